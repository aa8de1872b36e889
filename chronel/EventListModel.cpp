/*
 * Serves the list from the recordset's rows without copying them: rowCount and data read the rows
 * anew on each call. The recordset's signals bracket each change, rowsAboutToArrive and
 * rowsArrived around appended rows, aboutToClear and cleared around a reset, so attached views
 * stay in step. Headings and kind icons are fetched once, when the model is built, and keep the
 * language in use then.
 */
#include "EventListModel.h"

#include "Artwork.h"
#include "ChronelTexts.h"
#include "EventReport.h"
#include "Tabla.h"

#include <QPixmap>

namespace chronel {

namespace {
constexpr int kHeadings[kColumnCount] = {kStrTime, kStrDate, kStrEvent, kStrDescription, kStrDetails};
} // namespace

EventListModel::EventListModel(CTabla &tabla, QObject *parent) : QAbstractTableModel(parent), tabla_(tabla)
{
    for (int heading : kHeadings)
        headings_ << text(heading);
    for (int kind = 0; kind < 3; ++kind)
        kindIcons_[kind] = kindIcon(kind);
    // Sized as the list's 16-pixel icons, and fully transparent.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    noIcon_ = QIcon(blank);

    connect(&tabla_, &CTabla::rowsAboutToArrive, this,
            [this](qsizetype first, qsizetype last) { beginInsertRows({}, int(first), int(last)); });
    connect(&tabla_, &CTabla::rowsArrived, this, [this] { endInsertRows(); });
    connect(&tabla_, &CTabla::aboutToClear, this, [this] { beginResetModel(); });
    connect(&tabla_, &CTabla::cleared, this, [this] { endResetModel(); });
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; a valid parent has none.
    return parent.isValid() ? 0 : int(tabla_.rows().size());
}

int EventListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

const QIcon &EventListModel::icon(qint64 evento) const
{
    return evento >= 0 && evento < 3 ? kindIcons_[evento] : noIcon_;
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    // An index past the recordset's current row count yields an empty value rather than a read out
    // of range.
    if (!index.isValid() || index.row() >= tabla_.rows().size())
        return {};
    const EventSnapshot &rows = tabla_.rows();
    const qsizetype row = index.row();
    if (role == Qt::DecorationRole && index.column() == kColumnTime)
        return icon(rows.evento(row));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kColumnTime:
        return rows.text(row, EventField::Hora);
    case kColumnDate:
        return rows.text(row, EventField::Fecha);
    case kColumnEvent:
        // The kind's text, or the number itself for other kinds, so kind 7 shows "7".
        return kindText(rows.evento(row));
    case kColumnDescription:
        return rows.text(row, EventField::Descripcion);
    case kColumnDetails:
        return rows.text(row, EventField::Detalles);
    default:
        return {};
    }
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return headings_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags EventListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

} // namespace chronel
