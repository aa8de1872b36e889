#pragma once
// Windows code pages by number, for texts that travel as single bytes.
#include <QByteArray>
#include <QString>

namespace varnel {

// Name of the code page as Qt's converters know it ("windows-1251"), or empty if unknown.
QByteArray codePageName(int codePage);
// True when texts of this code page can be converted both ways.
bool codePageSupported(int codePage);
// One byte per UTF-16 unit: unmappable characters become '?'. An unknown code page is
// taken as Latin-1.
QByteArray encodeCodePage(const QString &text, int codePage);
QString decodeCodePage(const QByteArray &bytes, int codePage);
// The same for a single character or byte, without a container.
char encodeCodePageChar(QChar ch, int codePage);
QChar decodeCodePageByte(char byte, int codePage);

} // namespace varnel
