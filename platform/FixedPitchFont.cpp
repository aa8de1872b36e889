#include "FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace varnel {

namespace {

QFont inFamily(const QFont &wanted, const QString &family)
{
    QFont f = wanted;
    f.setFamilies({family});
    return f;
}

} // namespace

QString fixedPitchAlphabet()
{
    QString s = QStringLiteral("0123456789 :./-%");
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        s += QChar(c);
        s += QChar(char16_t(c + 0x20));
    }
    for (char16_t c = 0x0410; c <= 0x044F; ++c)  // А to я
        s += QChar(c);
    s += QChar(0x0401);  // Ё
    s += QChar(0x0451);  // ё
    return s;
}

bool hasOneAdvance(const QFont &font, const QString &alphabet)
{
    const QFontMetricsF m(font);
    if (alphabet.isEmpty())
        return true;
    const qreal first = m.horizontalAdvance(alphabet.at(0));
    if (first <= 0)
        return false;
    // A character the face lacks is measured in the face that draws it in its place.
    for (const QChar c : alphabet) {
        if (std::abs(m.horizontalAdvance(c) - first) > first / 1000)
            return false;
    }
    return true;
}

QFont fixedPitchFont(const QFont &wanted, const QString &alphabet)
{
    // Fonts are measured in the interface thread only; the choice is kept for the process.
    static QHash<QString, QString> chosen;
    const QString key = wanted.key() + QLatin1Char('|') + alphabet;
    if (const auto it = chosen.constFind(key); it != chosen.cend())
        return it->isEmpty() ? wanted : inFamily(wanted, *it);

    QString family;
    if (!hasOneAdvance(wanted, alphabet)) {
        const QString system = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        if (hasOneAdvance(inFamily(wanted, system), alphabet)) {
            family = system;
        } else {
            for (const QString &f : QFontDatabase::families()) {
                if (hasOneAdvance(inFamily(wanted, f), alphabet)) {
                    family = f;
                    break;
                }
            }
        }
    }
    chosen.insert(key, family);
    return family.isEmpty() ? wanted : inFamily(wanted, family);
}

} // namespace varnel
