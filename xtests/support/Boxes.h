#pragma once
// Boxes as a person meets them: a box opened from the menu, seen drawn, closed with Return.
#include "Menus.h"

namespace varnel::xtest {

// Chooses the item named `actionName` of `window`'s menu bar with the mouse; the window that
// opens must draw and close with Return, after which `window` has the focus again.
void openAndCloseWithReturn(Person &person, QMainWindow *window, const QString &actionName);
// The focused message box or dialog must draw and close with Return; its text (a message
// box's) or title.
QString answerWithReturn(Person &person);

} // namespace varnel::xtest
