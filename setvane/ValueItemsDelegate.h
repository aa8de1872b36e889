#pragma once
// A choice column of a grid: each stored value is shown as the text of its value item.
// The text of an item comes from the string table through its base id when the window is
// localised; a value without an item shows as itself.
#include <QList>
#include <QStyledItemDelegate>
#include <QVariant>

namespace setvane {

struct ValueItem {
    QVariant value;        // as stored in the column
    QVariant displayId;    // base id of the shown text (a whole number), or nothing
    QString displayValue;  // the shown text
};

class ValueItemsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ValueItemsDelegate(QList<ValueItem> items, QObject *parent = nullptr);

    const QList<ValueItem> &items() const { return items_; }
    void setDisplayValue(qsizetype index, const QString &text);
    // The item whose value matches a stored one, or nullptr.
    const ValueItem *itemFor(const QVariant &stored) const;

    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    QList<ValueItem> items_;
};

} // namespace setvane
