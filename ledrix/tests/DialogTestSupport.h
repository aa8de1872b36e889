#pragma once
// Driving modal dialogs from tests: act on a dialog as soon as it shows, while the code under
// test waits in it.
#include "ModalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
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

} // namespace ledrix::test
