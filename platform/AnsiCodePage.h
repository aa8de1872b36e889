#pragma once
// Linux has no system code page. Each program keeps one process-wide value in its place,
// set from its interface language; every single-byte text to or from a panel uses it.
#include <QByteArray>
#include <QString>

namespace varnel {

int ansiCodePage();              // 1252 until set
void setAnsiCodePage(int codePage);
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);
// One character or byte, for texts taken a character at a time ('?' when unmappable).
char toAnsiChar(QChar ch);
QChar fromAnsiChar(char byte);

} // namespace varnel
