/*
 * Builds the pieces that the monitor's input dialogs share. exchangeInt checks a line edit's text
 * as an integer within a range, and on failure shows the reason, then focuses and selects the edit
 * so the user can type again. okCancelButtons stacks OK and Cancel in a column, names them by
 * their command ids and wires them to accept and reject.
 */
#include "DialogParts.h"

#include "GramonTexts.h"
#include "MonitorPrompts.h"
#include "Resources.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gramon {

std::optional<int> exchangeInt(QLineEdit *edit, int min, int max, MonitorPrompts &prompts)
{
    bool ok = false;
    // Blanks around the number are trimmed first, so " 12 " reads as 12; empty or non-numeric text
    // fails toInt and gets the plain "enter an integer" message rather than the range one.
    const int value = edit->text().trimmed().toInt(&ok);
    QString message;
    if (!ok)
        message = text(kStrEnterInteger);
    else if (value < min || value > max)
        message = text(kStrEnterIntegerRange).arg(min).arg(max);
    if (message.isEmpty())
        return value;
    prompts.message(message);
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

QBoxLayout *okCancelButtons(QDialog *dialog)
{
    auto *column = new QVBoxLayout;
    auto *ok = new QPushButton(text(kStrOk), dialog);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *cancel = new QPushButton(text(kStrCancel), dialog);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Both buttons get the width of seven M's in the OK button's font, so the pair lines up
    // whatever the length of their labels.
    const int width = ok->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMM"));
    for (QPushButton *b : {ok, cancel}) {
        b->setMinimumWidth(width);
        column->addWidget(b);
    }
    return column;
}

} // namespace gramon
