/*
 * Shows a choice column's stored value as the display text of the matching item. Items are matched
 * by comparing text forms. An invalid value, or one that matches no item, falls back to the base
 * delegate's text. setDisplayValue fills in the texts later, by index.
 */
#include "ValueItemsDelegate.h"

namespace setvane {

ValueItemsDelegate::ValueItemsDelegate(QList<ValueItem> items, QObject *parent)
    : QStyledItemDelegate(parent), items_(std::move(items))
{
}

void ValueItemsDelegate::setDisplayValue(qsizetype index, const QString &text)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < items_.size())
        items_[index].displayValue = text;
}

const ValueItem *ValueItemsDelegate::itemFor(const QVariant &stored) const
{
    if (!stored.isValid())
        return nullptr;
    // Databases hand back the same code as int, long long or text: compare the text forms.
    const QString key = stored.toString();
    // The first match wins, so when two items share a value the earlier item's text is shown.
    for (const ValueItem &item : items_) {
        if (item.value.toString() == key)
            return &item;
    }
    return nullptr;
}

QString ValueItemsDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (const ValueItem *item = itemFor(value))
        return item->displayValue;
    return QStyledItemDelegate::displayText(value, locale);
}

} // namespace setvane
