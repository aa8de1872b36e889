#pragma once
// Windows code pages by number, for texts that travel as single bytes.
#include <QByteArray>
#include <QString>

namespace varnel {

// Name of the code page as Qt's converters know it ("windows-1251"), or empty if unknown.
QByteArray codePageName(int codePage);
// True when texts of this code page can be converted both ways.
bool codePageSupported(int codePage);
// Unmappable characters become '?'.
QByteArray encodeCodePage(const QString &text, int codePage);
QString decodeCodePage(const QByteArray &bytes, int codePage);

} // namespace varnel
