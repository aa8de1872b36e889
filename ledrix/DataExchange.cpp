#include "DataExchange.h"

#include "LedrixTexts.h"

#include <QLineEdit>
#include <QMessageBox>

namespace ledrix {

std::optional<std::uint32_t> parseUnsigned(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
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

std::optional<std::uint32_t> exchangeUnsigned(QLineEdit *edit, std::uint32_t min, std::uint32_t max)
{
    const std::optional<std::uint32_t> value = parseUnsigned(edit->text());
    QString message;
    if (!value)
        message = text(kStrEnterUnsigned);
    else if (*value < min || *value > max)
        message = text(kStrEnterIntRange).arg(min).arg(max);
    if (message.isEmpty())
        return value;
    showExchangeMessage(edit->window(), message);
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

} // namespace ledrix
