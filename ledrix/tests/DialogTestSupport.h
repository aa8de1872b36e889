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

// Answers every message box with OK while it runs, and keeps their numbers.
class MessageWatch {
public:
    MessageWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown << box->objectName();
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        });
        timer_.start(5);
    }
    QStringList shown;

private:
    QTimer timer_;
};

} // namespace ledrix::test
