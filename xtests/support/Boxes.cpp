/*
 * Drives boxes the way a person meets them. answerWithReturn waits for a focused dialog, reads its
 * text, checks it is drawn, presses Return and waits for it to close. openAndCloseWithReturn
 * reaches such a box through a menu with the mouse, then waits for a main window to have the focus
 * again.
 */
#include "Boxes.h"

#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>

namespace varnel::xtest {

QString answerWithReturn(Person &person)
{
    QPointer<QDialog> box = person.waitForFocusedWindow<QDialog>();
    if (!box)
        return {};
    const QString text = person.gui([&] {
        auto *message = qobject_cast<QMessageBox *>(box.data());
        // A message box is identified by its text; any other dialog is identified by its window
        // title.
        return message ? message->text() : box->windowTitle();
    });
    EXPECT_FALSE(person.waitUntilDrawn(box, "the box " + text.toStdString()).isNull());
    person.key(Qt::Key_Return);
    // The QPointer turns null if the box is deleted when it closes, so a deleted box and a hidden
    // box both count as closed.
    person.waitFor([&] { return !box || !box->isVisible(); }, "the box " + text.toStdString() + " to close");
    return text;
}

void openAndCloseWithReturn(Person &person, QMainWindow *windowPtr, const QString &actionName)
{
    const QPointer<QMainWindow> window(windowPtr);
    const QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(window->menuBar()); });
    const QPointer<QAction> item = person.gui([&] { return QPointer<QAction>(window->findChild<QAction *>(actionName)); });
    ASSERT_TRUE(item) << "no menu item " << actionName.toStdString();
    ASSERT_TRUE(chooseWithMouse(person, bar, item));
    EXPECT_FALSE(answerWithReturn(person).isNull());
    // The wait runs after the box has closed, so the next step's keys reach the main window and
    // not a box on its way out.
    person.waitForFocusedWindow<QMainWindow>();
}

} // namespace varnel::xtest
