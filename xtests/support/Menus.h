#pragma once
// Menus as a person uses them: the mouse on the bar and on the item, or the mnemonics.
#include "Person.h"

#include <QAction>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>

namespace varnel::xtest {

// The mnemonic of a menu text ("&File" gives 'F'), or a null character when it has none.
QChar mnemonicOf(const QString &text);
// The menu of `bar` that holds `item`.
QMenu *menuHolding(QMenuBar *bar, QAction *item);
// Opens the menu that holds `item` with a click on its title and clicks the item.
bool chooseWithMouse(Person &person, const QPointer<QMenuBar> &bar, const QPointer<QAction> &item);
// Opens the menu that holds `item` with Alt and its title's mnemonic and presses the item's
// mnemonic; false (with a failure) when either has none.
bool chooseWithKeys(Person &person, const QPointer<QMenuBar> &bar, const QPointer<QAction> &item);

} // namespace varnel::xtest
