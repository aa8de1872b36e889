#pragma once
// The event list's rows as a model over the recordset: each cell is read from the recordset's
// rows when the list shows it, so a large log costs the list no item per row. Rows join at the
// bottom as the recordset reads them, newest event first.
#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

namespace chronel {

class CTabla;

// The list's columns, in order.
enum ListColumn { kColumnTime, kColumnDate, kColumnEvent, kColumnDescription, kColumnDetails, kColumnCount };

class EventListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EventListModel(CTabla &tabla, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const QIcon &icon(qint64 evento) const;

    CTabla &tabla_;
    QStringList headings_;
    QIcon kindIcons_[3];
    QIcon noIcon_;  // keeps the time of a row without a kind icon in line with the others
};

} // namespace chronel
