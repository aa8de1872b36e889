/*
 * Loads every row a whole-row query selects into memory, each with its row id, then walks them
 * with MoveNext. A row is changed by Edit, Asignar for each field, then Update, which writes only
 * the assigned fields back by that row id. Updates reuse one prepared statement while the set of
 * assigned fields stays the same.
 */
#include "Recordset.h"

#include "HostError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace linkor {

using varnel::HostError;

namespace {
HostError dbError(int number, const QString &text)
{
    return HostError::runtime(number, text);
}

QString quoted(const QString &name)
{
    // Doubles any inner double quote, so my"col becomes "my""col", usable as an SQL identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}
} // namespace

Recordset::Recordset(const QSqlDatabase &db, const QString &table, const QString &query,
                     const QVariantList &parameters, Modo modo)
    : db_(db), table_(table), modo_(modo)
{
    if (!db_.isValid() || !db_.isOpen())
        throw dbError(3420, QStringLiteral("Object invalid or no longer set."));
    static const QRegularExpression wholeRows(QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = wholeRows.match(query);
    Q_ASSERT(m.hasMatch());
    // The row id rides along so that each row can be written back where it came from, under
    // one of its names that no column of the table takes for itself.
    const QSqlRecord columnas = db_.record(table_);
    for (const char *name : {"rowid", "_rowid_", "oid"}) {
        if (columnas.indexOf(QLatin1String(name)) < 0) {
            rowId_ = QLatin1String(name);
            break;
        }
    }
    if (rowId_.isEmpty())
        throw dbError(NotUpdatable, QStringLiteral("The rows of '%1' cannot be told apart.").arg(table_));
    // The matched prefix is replaced, so "SELECT * FROM Locales ORDER BY id ASC" becomes "SELECT
    // rowid AS rowid_, * FROM Locales ORDER BY id ASC", with the row id in column 0.
    const QString withId = QStringLiteral("SELECT %1 AS rowid_, * FROM ").arg(rowId_) + query.mid(m.capturedEnd());

    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(withId)) {
        // A failed prepare counts as a missing table only when no table of that name exists, case
        // ignored; otherwise it carries the driver's own text.
        if (!db_.tables().contains(table_, Qt::CaseInsensitive))
            throw dbError(TableNotFound,
                          QStringLiteral("The database engine cannot find the input table or query '%1'.").arg(table_));
        throw dbError(3061, q.lastError().text());
    }
    for (const QVariant &p : parameters)
        q.addBindValue(p);
    if (!q.exec())
        throw dbError(3061, q.lastError().text());
    const QSqlRecord full = q.record();
    // Column 0 is the row id, so fields and values are stored one place lower than in the query.
    for (int i = 1; i < full.count(); ++i)
        record_.append(full.field(i));
    while (q.next()) {
        rowIds_.append(q.value(0).toLongLong());
        QVector<QVariant> row(full.count() - 1);
        for (int i = 1; i < full.count(); ++i)
            row[i - 1] = q.value(i);
        rows_.append(std::move(row));
    }
    // An empty result is an error, so a constructed set always starts on a row.
    if (rows_.isEmpty())
        throw dbError(NoCurrentRecord, QStringLiteral("No current record."));
}

void Recordset::MoveNext()
{
    if (editing_)
        editing_ = false; // moving off a row drops an edit that was not stored
    if (!atEnd())
        ++current_;
}

int Recordset::fieldIndex(const QString &field) const
{
    const int i = record_.indexOf(field);
    if (i < 0)
        throw dbError(ItemNotFound, QStringLiteral("Item '%1' not found in this collection.").arg(field));
    return i;
}

QVariant Recordset::Campo(const QString &field) const
{
    const int i = fieldIndex(field);
    if (atEnd())
        throw dbError(NoCurrentRecord, QStringLiteral("No current record."));
    // While editing, reads see the pending values, so a field just assigned reads back its new
    // value.
    return editing_ ? edit_[i] : rows_[current_][i];
}

void Recordset::Edit()
{
    if (modo_ != Modo::Actualizable)
        throw dbError(NotUpdatable, QStringLiteral("Database or object is read-only."));
    if (atEnd())
        throw dbError(NoCurrentRecord, QStringLiteral("No current record."));
    // Edit starts from the stored row and clears every changed flag, so a second Edit drops
    // assignments not yet stored.
    edit_ = rows_[current_];
    changed_ = QVector<bool>(edit_.size(), false);
    editing_ = true;
}

void Recordset::Asignar(const QString &field, const QVariant &value)
{
    const int i = fieldIndex(field);
    if (!editing_)
        throw dbError(UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    edit_[i] = value;
    changed_[i] = true;
}

void Recordset::Update()
{
    if (!editing_)
        throw dbError(UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QStringList sets;
    QVariantList values;
    // Only assigned fields go into SET; a field assigned its old value still counts.
    for (int i = 0; i < edit_.size(); ++i) {
        if (!changed_[i])
            continue;
        sets << quoted(record_.fieldName(i)) + QStringLiteral(" = ?");
        values << edit_[i];
    }
    // With nothing assigned no statement runs, yet the edit still ends.
    if (!sets.isEmpty()) {
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(quoted(table_), sets.join(QStringLiteral(", ")), rowId_);
        // Rows of a section change the same fields: prepare the statement once.
        if (sql != updateSql_) {
            updateQuery_ = QSqlQuery(db_);
            // The text is cleared first so that a failed prepare leaves no cached text matching an
            // unprepared query.
            updateSql_.clear();
            if (!updateQuery_.prepare(sql))
                throw dbError(UpdateFailed, updateQuery_.lastError().text());
            updateSql_ = sql;
        }
        QSqlQuery &q = updateQuery_;
        for (const QVariant &v : values)
            q.addBindValue(v);
        // The row id binds last, matching the WHERE placeholder after the SET ones.
        q.addBindValue(rowIds_[current_]);
        if (!q.exec())
            throw dbError(UpdateFailed, QStringLiteral("The field cannot take this value: %1").arg(q.lastError().text()));
        // Zero rows changed means the row id is no longer in the table.
        if (q.numRowsAffected() != 1)
            throw dbError(UpdateFailed, QStringLiteral("The row is no longer in '%1'.").arg(table_));
    }
    // The copy in memory takes the edit only after the database accepts it; a throw above leaves
    // the row as read and the edit open.
    rows_[current_] = edit_;
    editing_ = false;
}

} // namespace linkor
