#pragma once
// What the monitor's input dialogs share: the OK and Cancel buttons, and reading integer
// fields on OK. A field that fails its check is told in a message, gets the focus, and the
// dialog stays open.
#include <optional>

class QBoxLayout;
class QDialog;
class QLineEdit;

namespace gramon {

class MonitorPrompts;

// The edit's text (blanks around it allowed) as an integer from `min` to `max`; nullopt after
// telling why not.
std::optional<int> exchangeInt(QLineEdit *edit, int min, int max, MonitorPrompts &prompts);

// OK (the default button, IDOK) and Cancel (IDCANCEL) of `dialog`, one under the other in the
// returned layout, wired to accept and reject.
QBoxLayout *okCancelButtons(QDialog *dialog);

} // namespace gramon
