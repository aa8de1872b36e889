/*
 * Parses `id "text"` lines into a hash keyed by id, reporting bad or repeated lines with source
 * and line number. addFile decodes a file as UTF-8 and hands it to addData; ids() and string()
 * only read the hash.
 */
#include "NumberedTexts.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace varnel {

bool NumberedTexts::addData(const QString &data, const QString &source, QStringList *errors)
{
    // The greedy middle group runs to the last quote, so a text may itself contain quotes.
    static const QRegularExpression line(QStringLiteral(R"re(^(\d+)[ \t]+"(.*)"[ \t]*$)re"));
    bool clean = true;
    auto fail = [&](int lineNo, const QString &why) {
        clean = false;
        if (errors)
            errors->append(QStringLiteral("%1:%2: %3").arg(source).arg(lineNo).arg(why));
    };
    const QStringList lines = data.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        // Splitting on LF alone leaves the CR of CRLF files, removed here so the end anchor still
        // matches.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (l.trimmed().isEmpty() || l.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = line.match(l);
        bool ok = false;
        // No match, or an id beyond int range such as 99999999999, leaves ok false and counts as
        // malformed.
        const int id = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        if (!ok) {
            fail(i + 1, QStringLiteral("not an id and a quoted text"));
            continue;
        }
        // The first occurrence wins, also against ids from an earlier call on the same object.
        if (strings_.contains(id)) {
            fail(i + 1, QStringLiteral("id %1 given twice").arg(id));
            continue;
        }
        QString text = m.captured(2);
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        text.replace(QLatin1String("\\t"), QLatin1String("\t"));
        strings_.insert(id, text);
    }
    return clean;
}

bool NumberedTexts::addFile(const QString &path, QStringList *errors)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errors)
            errors->append(QStringLiteral("%1: cannot be read: %2").arg(path, f.errorString()));
        return false;
    }
    return addData(QString::fromUtf8(f.readAll()), path, errors);
}

QList<int> NumberedTexts::ids() const
{
    QList<int> out = strings_.keys();
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<QString> NumberedTexts::string(qint64 id) const
{
    // Values outside int are refused before the narrowing cast, so no large id wraps onto a held
    // one.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
        return std::nullopt;
    const auto it = strings_.constFind(int(id));
    if (it == strings_.cend())
        return std::nullopt;
    return *it;
}

} // namespace varnel
