#pragma once
// The program's message boxes: one text of the table in the current language, the
// exclamation icon and the title AppTitle.
#include <QMessageBox>
#include <memory>

namespace setvane {

// OK only, but for the two questions: the exit question has OK and Cancel with Cancel as the
// default, the delete question Yes and No with No as the default.
std::unique_ptr<QMessageBox> makeMessageBox(int baseId, QWidget *owner);

// Shows the box modally over `owner` and returns the button pressed.
QMessageBox::StandardButton showMessage(int baseId, QWidget *owner);

} // namespace setvane
