#pragma once
// What the programs may put on a line to a modem from their settings: a dial command and a
// telephone number, never a line end or other control that would start another command.
#include <QString>

namespace varnel {

// Only dial characters: 0-9 * # + , W P T ( ) - and space.
bool isDialNumber(const QString &number);
// Printable ASCII only (no CR, LF or other control).
bool isModemCommand(const QString &command);

} // namespace varnel
