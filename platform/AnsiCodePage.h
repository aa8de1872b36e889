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

} // namespace varnel
