#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstdint>
#include <memory>

namespace varnel {

namespace {

// One code page as two tables, made once from Qt's converters: every byte's character, and
// every UTF-16 unit's byte ('?' where the code page has none). Texts then convert without a
// converter per call, which costs microseconds each.
struct Tabla {
    std::array<char16_t, 256> caracter{};
    std::array<std::uint8_t, 0x10000> byte{};
};

std::unique_ptr<const Tabla> hacerTabla(const QByteArray &name)
{
    QStringDecoder decoder(name.constData());
    QStringEncoder encoder(name.constData());
    if (!decoder.isValid() || !encoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Latin1);
        encoder = QStringEncoder(QStringEncoder::Latin1);
    }
    auto t = std::make_unique<Tabla>();
    t->byte.fill('?');
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const QString s = decoder.decode(QByteArrayView(&c, 1));
        // Single-byte code pages give one unit per byte; anything else is no character.
        t->caracter[std::size_t(b)] = s.size() == 1 ? s.front().unicode() : char16_t(0xFFFD);
    }
    for (int b = 0; b < 256; ++b) {
        const char16_t ch = t->caracter[std::size_t(b)];
        if (ch == 0xFFFD)
            continue;
        // A character counts only when the converter gives back this very byte: it may
        // substitute silently (0x1A), and a byte outside the code page decodes to U+FFFD.
        QStringEncoder e(name.constData());
        if (!e.isValid())
            e = QStringEncoder(QStringEncoder::Latin1);
        const QChar q(ch);
        const QByteArray one = e.encode(QStringView(&q, 1));
        if (!e.hasError() && one.size() == 1 && static_cast<std::uint8_t>(one[0]) == b)
            t->byte[ch] = static_cast<std::uint8_t>(b);
    }
    return t;
}

const Tabla &tabla(int codePage)
{
    // Made on first use, safely across threads.
    switch (codePage) {
    case 1250: {
        static const auto t = hacerTabla(codePageName(1250));
        return *t;
    }
    case 1251: {
        static const auto t = hacerTabla(codePageName(1251));
        return *t;
    }
    case 1252: {
        static const auto t = hacerTabla(codePageName(1252));
        return *t;
    }
    default: {
        static const auto t = hacerTabla(QByteArray());
        return *t;
    }
    }
}

} // namespace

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

char encodeCodePageChar(QChar ch, int codePage)
{
    return static_cast<char>(tabla(codePage).byte[ch.unicode()]);
}

QChar decodeCodePageByte(char byte, int codePage)
{
    return QChar(tabla(codePage).caracter[static_cast<std::uint8_t>(byte)]);
}

QByteArray encodeCodePage(const QString &text, int codePage)
{
    const Tabla &t = tabla(codePage);
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    for (const QChar ch : text)
        *o++ = static_cast<char>(t.byte[ch.unicode()]);
    return out;
}

QString decodeCodePage(const QByteArray &bytes, int codePage)
{
    const Tabla &t = tabla(codePage);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (const char b : bytes)
        *o++ = QChar(t.caracter[static_cast<std::uint8_t>(b)]);
    return out;
}

} // namespace varnel
