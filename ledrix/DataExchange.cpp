/*
 * Parses decimal text from line edits and checks it against a range, showing a warning box titled
 * with the application name on failure. parseUnsigned and parseInt only parse, giving nullopt on
 * any bad text. The exchange functions add the range check and, on failure, show the message,
 * focus the edit and select its text so the user can type over it.
 */
#include "DataExchange.h"

#include "LedrixTexts.h"

#include <QLineEdit>
#include <QMessageBox>

#include <limits>

namespace ledrix {

std::optional<std::uint32_t> parseUnsigned(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return std::nullopt;
    // Only ASCII 0-9 pass, so inner blanks, a second sign and letters are refused here rather than
    // left to toULongLong.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    // Example: "4294967296" parses but exceeds 0xFFFFFFFF, so it gives nullopt.
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return std::uint32_t(value);
}

void showExchangeMessage(QWidget *owner, const QString &message)
{
    QMessageBox box(QMessageBox::Warning, text(kStrAppName), message, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("exchangeMessage"));
    box.exec();
}

namespace {

// The value when it parsed and lies in min..max; otherwise the message of `notNumber` or of
// the range, and the edit gets the focus.
template <typename T>
std::optional<T> exchangeNumber(QLineEdit *edit, const std::optional<T> &value, T min, T max, int notNumber)
{
    QString message;
    if (!value)
        message = text(notNumber);
    else if (*value < min || *value > max)
        message = text(kStrEnterIntRange).arg(min).arg(max);
    if (message.isEmpty())
        return value;
    showExchangeMessage(edit->window(), message);
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> exchangeUnsigned(QLineEdit *edit, std::uint32_t min, std::uint32_t max)
{
    return exchangeNumber(edit, parseUnsigned(edit->text()), min, max, kStrEnterUnsigned);
}

std::optional<int> parseInt(const QString &text)
{
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    // One sign at most, right before the digits.
    if (digits.isEmpty() || !digits.front().isDigit())
        return std::nullopt;
    const std::optional<std::uint32_t> magnitude = parseUnsigned(digits);
    if (!magnitude)
        return std::nullopt;
    // The magnitude is widened to 64 bits before negating: "-2147483648" gives int's minimum,
    // while "+2147483648" exceeds int's maximum and is refused.
    const qint64 value = negative ? -qint64(*magnitude) : qint64(*magnitude);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

std::optional<int> exchangeInt(QLineEdit *edit, int min, int max)
{
    return exchangeNumber(edit, parseInt(edit->text()), min, max, kStrEnterInteger);
}

bool exchangeMaxChars(QWidget *owner, const QString &value, int maxChars, QWidget *focus)
{
    // QString::size counts UTF-16 code units, so a character outside the basic plane counts as
    // two.
    if (value.size() <= maxChars)
        return true;
    showExchangeMessage(owner, text(kStrEnterMaxChars).arg(maxChars));
    if (focus)
        focus->setFocus();
    return false;
}

} // namespace ledrix
