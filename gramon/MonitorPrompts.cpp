/*
 * Shows the monitor's prompts as Qt message boxes over the parent, or writes them to the error
 * output when the platform has no screen. message goes through detailedMessage with an empty
 * detail, while abortRetryIgnore builds its own three buttons and maps the clicked one back to an
 * Answer. The screen check runs at each call.
 */
#include "MonitorPrompts.h"

#include "GramonTexts.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>

#include <cstdio>

namespace gramon {

namespace {
// Without a screen nobody can ever answer a box: the text goes to the error output instead,
// and a question takes its safe answer.
bool headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}
} // namespace

void toErrorOutput(const QString &text)
{
    QTextStream(stderr) << gramon::text(kStrAppTitle) << ": " << text << Qt::endl;
}

void MessageBoxPrompts::message(const QString &text)
{
    detailedMessage(text, QString());
}

void MessageBoxPrompts::detailedMessage(const QString &text, const QString &detail)
{
    if (headless()) {
        // Without a screen, the detail follows the text on its own line, so SQLite's words still
        // reach the error output.
        toErrorOutput(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
        return;
    }
    // The box starts with no buttons and OK is added with the program's own text, so the button
    // follows the monitor's language.
    QMessageBox box(QMessageBox::NoIcon, gramon::text(kStrAppTitle), text, QMessageBox::NoButton, parent_);
    box.addButton(gramon::text(kStrOk), QMessageBox::AcceptRole);
    box.setDetailedText(detail);
    box.exec();
}

MonitorPrompts::Answer MessageBoxPrompts::abortRetryIgnore(const QString &text)
{
    if (headless()) {
        toErrorOutput(text);
        return Answer::Abort;
    }
    QMessageBox box(QMessageBox::Warning, gramon::text(kStrAppTitle), text, QMessageBox::NoButton, parent_);
    QPushButton *abort = box.addButton(gramon::text(kStrAbort), QMessageBox::RejectRole);
    QPushButton *retry = box.addButton(gramon::text(kStrRetry), QMessageBox::AcceptRole);
    QPushButton *ignore = box.addButton(gramon::text(kStrIgnore), QMessageBox::DestructiveRole);
    // The names carry the numbers of the classic box answers, so findChild can reach each button
    // by number.
    abort->setObjectName(QStringLiteral("3"));   // IDABORT
    retry->setObjectName(QStringLiteral("4"));   // IDRETRY
    ignore->setObjectName(QStringLiteral("5"));  // IDIGNORE
    // Abort is both the default and the escape button, so Enter, Escape or closing the box all
    // give Abort, the same answer as without a screen.
    box.setDefaultButton(abort);
    box.setEscapeButton(abort);
    box.exec();
    if (box.clickedButton() == retry)
        return Answer::Retry;
    if (box.clickedButton() == ignore)
        return Answer::Ignore;
    return Answer::Abort;
}

} // namespace gramon
