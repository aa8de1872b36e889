#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace varnel {

QByteArray codePageName(int codePage)
{
    switch (codePage) {
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    default: return {};
    }
}

bool codePageSupported(int codePage)
{
    const QByteArray name = codePageName(codePage);
    return !name.isEmpty() && QStringDecoder(name.constData()).isValid() &&
           QStringEncoder(name.constData()).isValid();
}

QByteArray encodeCodePage(const QString &text, int codePage)
{
    const QByteArray name = codePageName(codePage);
    auto makeEncoder = [&name] {
        QStringEncoder e(name.constData());
        return e.isValid() ? std::move(e) : QStringEncoder(QStringEncoder::Latin1);
    };
    QStringEncoder encoder = makeEncoder();
    QByteArray out;
    out.reserve(text.size());
    // Encode one character at a time so an unmappable one costs exactly one '?'.
    for (const QChar ch : text) {
        QByteArray one = encoder.encode(QStringView(&ch, 1));
        // The converter may substitute silently (0x1A): only a byte that decodes back counts.
        if (encoder.hasError() || one.size() != 1 || decodeCodePage(one, codePage) != QString(ch)) {
            encoder = makeEncoder(); // an error sticks to the encoder
            one = "?";
        }
        out += one;
    }
    return out;
}

QString decodeCodePage(const QByteArray &bytes, int codePage)
{
    QStringDecoder decoder(codePageName(codePage).constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    return decoder.decode(bytes);
}

} // namespace varnel
