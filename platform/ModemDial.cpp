/*
 * Validates modem-bound settings text: dial numbers by a pattern, commands by character range.
 */
#include "ModemDial.h"

#include <QRegularExpression>

namespace varnel {

bool isDialNumber(const QString &number)
{
    // Anchored: every character must match; an empty number passes.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[0-9*#+,WPT()\\- ]*")));
    return re.match(number).hasMatch();
}

bool isModemCommand(const QString &command)
{
    for (const QChar c : command)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

} // namespace varnel
