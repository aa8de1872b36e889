#pragma once
// Checking the status prompts and tool tips of a window's commands (tests only).
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <string>

namespace varnel::test {

struct PromptCheck {
    std::string faults;  // empty when all is well
    QList<int> prompts;  // the numbers whose text is a prompt with a tool-tip part, as found
};

// Every object below `window` that is named by a number and shows a status prompt (commands'
// actions, dialog-bar buttons): its prompt and its tool tip are not empty and hold no line
// break, tab or escape written out ("\n", "\t"). Where the text of that number, `text(number)`
// in the program's language, has a tool-tip part, the prompt is the part before the line break
// and an action's tool tip the part after it.
inline PromptCheck commandPromptFaults(const QObject &window, const std::function<QString(int)> &text)
{
    PromptCheck out;
    QStringList faults;
    const auto unclean = [](const QString &s) {
        return s.trimmed().isEmpty() || s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\t')) ||
               s.contains(QLatin1Char('\\'));
    };
    for (const QObject *o : window.findChildren<QObject *>()) {
        bool numbered = false;
        const int id = o->objectName().toInt(&numbered);
        const QString status = o->property("statusTip").toString();
        if (!numbered || status.isEmpty())
            continue;
        const QString tip = o->property("toolTip").toString();
        const QString what = QStringLiteral("%1 %2: \"%3\" / \"%4\"")
                                 .arg(QLatin1String(o->metaObject()->className())).arg(id).arg(status, tip);
        if (unclean(status) || unclean(tip))
            faults << QStringLiteral("empty or not plain: ") + what;
        const QString prompt = text(id);
        const qsizetype cut = prompt.indexOf(QLatin1Char('\n'));
        if (cut < 0)
            continue;
        out.prompts << id;
        if (status != prompt.left(cut))
            faults << QStringLiteral("not the status part: ") + what;
        if (o->inherits("QAction") && tip != prompt.mid(cut + 1))
            faults << QStringLiteral("not the tool-tip part: ") + what;
    }
    out.faults = faults.join(QStringLiteral("; ")).toStdString();
    return out;
}

} // namespace varnel::test
