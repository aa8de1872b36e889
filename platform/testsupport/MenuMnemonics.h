#pragma once
// Checking the marked letters of a menu (tests only).
#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <string>

namespace varnel::test {

// What is wrong with the marked letters of one menu's entries (or of a menu bar's captions):
// an entry without a letter, or two entries with the same one; empty when all is well.
// Separators have none.
inline std::string mnemonicFaults(const QList<QAction *> &entries)
{
    QStringList faults;
    QHash<QChar, QString> taken;
    for (const QAction *a : entries) {
        if (a->isSeparator())
            continue;
        const QString text = a->text();
        qsizetype at = text.indexOf(u'&');
        while (at >= 0 && at + 1 < text.size() && text.at(at + 1) == u'&')  // "&&" is a plain "&"
            at = text.indexOf(u'&', at + 2);
        if (at < 0 || at + 1 >= text.size()) {
            faults << QStringLiteral("no letter: ") + text;
            continue;
        }
        const QChar letter = text.at(at + 1).toUpper();
        if (taken.contains(letter))
            faults << QStringLiteral("same letter: %1 / %2").arg(taken.value(letter), text);
        else
            taken.insert(letter, text);
    }
    return faults.join(QStringLiteral("; ")).toStdString();
}

// The same for a menu bar: its captions as one menu, then each of its menus; the faults of
// each menu after its caption.
inline std::string menuBarMnemonicFaults(const QMenuBar &bar)
{
    std::string faults = mnemonicFaults(bar.actions());
    for (const QAction *caption : bar.actions()) {
        if (!caption->menu())
            continue;
        const std::string own = mnemonicFaults(caption->menu()->actions());
        if (!own.empty())
            faults += (faults.empty() ? "" : "; ") + caption->text().toStdString() + ": " + own;
    }
    return faults;
}

} // namespace varnel::test
