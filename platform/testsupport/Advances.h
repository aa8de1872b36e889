#pragma once
// Fixed pitch as a reader sees it (tests only): the characters of a text that take another
// advance than the digit zero in a font, measured as a widget or printer would draw them.
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>

#include <cmath>

namespace varnel::test {

// Digits, Latin and Cyrillic letters of both cases, the blank and ":./-%".
inline QString fixedPitchTestAlphabet()
{
    return QString::fromUtf8("0123456789 :./-%ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                             "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
}

// The characters of `text` whose advance in `font` differs from that of '0', each with its
// advance; empty when all have one width.
inline QString otherAdvances(const QFont &font, const QPaintDevice *device,
                             const QString &text = fixedPitchTestAlphabet())
{
    const QFontMetricsF m(font, device);
    const qreal zero = m.horizontalAdvance(QLatin1Char('0'));
    QString out;
    for (const QChar c : text) {
        const qreal a = m.horizontalAdvance(c);
        if (std::abs(a - zero) > zero / 1000)
            out += QStringLiteral("'%1' %2 (not %3); ").arg(c).arg(a).arg(zero);
    }
    return out;
}

} // namespace varnel::test
