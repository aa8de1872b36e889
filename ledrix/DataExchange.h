#pragma once
// Moving a dialog's field values out of its controls on OK. A value that fails its check shows
// the framework's message, gives the control the focus and keeps the dialog open.
#include <QString>
#include <cstdint>
#include <optional>

class QLineEdit;
class QWidget;

namespace ledrix {

// Decimal digits, with blanks around them and an optional '+', that fit 32 bits.
std::optional<std::uint32_t> parseUnsigned(const QString &text);

// A message box with the exclamation icon and the application's name as its title.
void showExchangeMessage(QWidget *owner, const QString &message);

// The edit's text as an unsigned integer in min..max, or nullopt after showing why not.
std::optional<std::uint32_t> exchangeUnsigned(QLineEdit *edit, std::uint32_t min, std::uint32_t max);

// Decimal digits with an optional sign and blanks around them that fit a signed 32-bit int.
std::optional<int> parseInt(const QString &text);
// The edit's text as an integer in min..max, or nullopt after showing why not.
std::optional<int> exchangeInt(QLineEdit *edit, int min, int max);
// True when `value` holds at most `maxChars` characters; otherwise shows why and gives
// `focus` (when any) the focus.
bool exchangeMaxChars(QWidget *owner, const QString &value, int maxChars, QWidget *focus = nullptr);

} // namespace ledrix
