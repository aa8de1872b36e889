#pragma once
// Driving modal dialogs from tests: act on a dialog as soon as it shows, while the code under
// test waits in it.
#include "ModalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ledrix::test {

using varnel::test::whenModal;

// Presses a button of the dialog's button box "buttons".
inline void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttons"));
    ASSERT_NE(buttons, nullptr);
    buttons->button(which)->click();
}

// While it lives, answers every message box that shows with `answer` (OK where the box has no
// such button) and records their numbers and texts.
class AnswerBoxes {
public:
    explicit AnswerBoxes(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown << box->objectName();
            texts << box->text();
            if (QAbstractButton *b = box->button(answer) ? box->button(answer) : box->button(QMessageBox::Ok))
                b->click();
            else
                box->reject();
        });
        timer_.start();
    }
    QStringList shown;
    QStringList texts;

private:
    QTimer timer_;
};

} // namespace ledrix::test
