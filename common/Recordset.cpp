/*
 * Keeps one table's rows in memory, sorted by the id member, and mirrors the current row into
 * typed Field members that register themselves with the set as they are constructed. open and
 * requery read every row through readRows, whose column list and positional value reads both
 * follow the fields_ order; standOn then moves the cursor and loads the members. addNew or edit
 * set a mode, update dispatches on it and writes through writeOneRow under a savepoint, and the
 * cached rows are then patched in place rather than reread. Failures other than open's throw go
 * through fail, which records the reason in error_.
 */
#include "Recordset.h"

#include "HostError.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace varnel {

namespace {
Q_LOGGING_CATEGORY(lcRecordset, "varnel.recordset", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

// Brackets, not double quotes: SQLite reads a double-quoted name that matches no column as a
// string, so a missing column would read as its own name instead of failing the open.
QString quoted(const char *name)
{
    return QLatin1Char('[') + QLatin1String(name) + QLatin1Char(']');
}

// Values as the members hold them, so that criteria compare what the program sees.
QVariant normalized(ColumnType type, const QVariant &v)
{
    // Cached rows hold the same values a member would hold after load, so find and sortKey compare
    // like the program does: YesNo 5 becomes -1 and null becomes 0, Integer 40000 becomes 32767,
    // and a null Text becomes an empty string.
    switch (type) {
    case ColumnType::Text:
        return v.isNull() ? QVariant(QString()) : QVariant(v.toString());
    case ColumnType::YesNo:
        return QVariant(qint64(!v.isNull() && v.toLongLong() != 0 ? -1 : 0));
    case ColumnType::Integer:
        return QVariant(std::clamp<qint64>(v.toLongLong(), std::numeric_limits<qint16>::min(),
                                           std::numeric_limits<qint16>::max()));
    case ColumnType::Long:
        return QVariant(std::clamp<qint64>(v.toLongLong(), std::numeric_limits<qint32>::min(),
                                           std::numeric_limits<qint32>::max()));
    }
    // A type outside the four enumerators passes through unchanged.
    return v;
}

// A column the read takes: bound, and not the one it leaves out.
bool selected(const FieldBase *field, const char *omitted)
{
    return field->isBound() && (omitted == nullptr || qstrcmp(field->name(), omitted) != 0);
}

// Every write runs inside its own savepoint, which nests in a caller's transaction.
constexpr char kSavepoint[] = "recordset_write";
} // namespace

FieldBase::FieldBase(Recordset *owner, const char *name, ColumnType type) : name_(name), type_(type)
{
    // The base Recordset is constructed before a derived class's Field members, so each member
    // appends itself here in declaration order; that order is the binding order that Row.values,
    // FindTerm.field and sortField_ index.
    owner->fields_.push_back(this);
}

Recordset::Recordset(const QString &connectionName, QString table, int sortField)
    : connection_(connectionName), table_(std::move(table)), sortField_(sortField)
{
}

Recordset::~Recordset() = default;

QSqlDatabase Recordset::database() const
{
    // The false argument keeps this lookup from opening the connection; callers test isOpen
    // themselves.
    return QSqlDatabase::database(connection_, false);
}

QString Recordset::selectList(const char *omitted) const
{
    QStringList names;
    for (const FieldBase *f : fields_) {
        if (selected(f, omitted))
            names << quoted(f->name());
    }
    return names.join(QStringLiteral(", "));
}

bool Recordset::readRows(std::vector<Row> &out, QString *why, const char *omitted, QSqlError *error) const
{
    const QSqlDatabase db = database();
    if (!db.isOpen()) {
        *why = QStringLiteral("The database of [%1] is not open.").arg(table_);
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Ties on the id fall back to rowid, so equal ids keep a fixed order; insertPosition relies on
    // rows_ being sorted by the id.
    const QString sql = QStringLiteral("SELECT %1 FROM [%2] ORDER BY %3, rowid")
                            .arg(selectList(omitted), table_, quoted(fields_[size_t(sortField_)]->name()));
    if (!q.exec(sql)) {
        *why = QStringLiteral("[%1]: %2").arg(table_, q.lastError().text());
        if (error)
            *error = q.lastError();
        return false;
    }
    out.clear();
    while (q.next()) {
        Row row;
        row.values.reserve(fields_.size());
        int column = 0;
        for (const FieldBase *f : fields_)
            row.values.push_back(selected(f, omitted) ? normalized(f->type(), q.value(column++)) : QVariant());
        out.push_back(std::move(row));
    }
    // An error while stepping ends the loop like the last row does, so it is only visible here;
    // callers discard the partial rows.
    if (q.lastError().isValid()) {
        *why = QStringLiteral("[%1]: %2").arg(table_, q.lastError().text());
        if (error)
            *error = q.lastError();
        return false;
    }
    return true;
}

void Recordset::open()
{
    std::vector<Row> rows;
    QString why;
    if (!readRows(rows, &why)) {
        // A table that has columns means the table exists and the failure came from a bound
        // column, so it is reported as ItemNotFound.
        const bool tableThere = database().isOpen() && !database().record(table_).isEmpty();
        throw HostError::runtime(tableThere ? HostError::ItemNotFound : HostError::TableNotFound, why);
    }
    // The rows are replaced only after a successful read; a throw leaves the previous rows and
    // position as they were.
    rows_ = std::move(rows);
    open_ = true;
    mode_ = EditMode::None;
    error_.clear();
    // On an empty set pos_ clamps to 0, which equals the size, so the set is at EOF and the
    // members are not loaded.
    standOn(0);
}

bool Recordset::readableWithout(const char *omitted, QSqlError *error) const
{
    std::vector<Row> rows;
    QString why;
    return readRows(rows, &why, omitted, error);
}

void Recordset::close()
{
    rows_.clear();
    open_ = false;
    mode_ = EditMode::None;
    deleted_ = false;
    pos_ = 0;
}

bool Recordset::requery()
{
    std::vector<Row> rows;
    QString why;
    if (!open_)
        return fail(QStringLiteral("[%1] is not open.").arg(table_));
    // On a failed read rows_, pos_ and the members keep their previous state.
    if (!readRows(rows, &why))
        return fail(why);
    rows_ = std::move(rows);
    error_.clear();
    standOn(0);
    return true;
}

void Recordset::loadFields(qsizetype index)
{
    const Row &row = rows_[size_t(index)];
    for (size_t i = 0; i < fields_.size(); ++i) {
        // Unbound members are cleared, so they read as zero or empty.
        if (fields_[i]->isBound())
            fields_[i]->load(row.values[i]);
        else
            fields_[i]->clear();
    }
}

// Moves to `index` (clamped to before-first .. after-last), ending any pending edit; the
// members show the row when there is one there.
void Recordset::standOn(qsizetype index)
{
    const qsizetype n = qsizetype(rows_.size());
    // With 3 rows, standOn(5) gives pos_ 3 (after the last) and standOn(-4) gives -1 (before the
    // first); the mode is reset in either case.
    pos_ = qBound<qsizetype>(-1, index, n);
    deleted_ = false;
    mode_ = EditMode::None;
    if (pos_ >= 0 && pos_ < n)
        loadFields(pos_);
}

void Recordset::moveFirst() { standOn(0); }
void Recordset::moveLast() { standOn(rows_.empty() ? 0 : qsizetype(rows_.size()) - 1); }
// After deleteRow, the erase has already moved the following row to pos_, so move-next stays at
// pos_: rows A, B, C standing on B, delete, and move-next stands on C at index 1.
void Recordset::moveNext() { standOn(isEOF() ? qsizetype(rows_.size()) : (deleted_ ? pos_ : pos_ + 1)); }
void Recordset::movePrev() { standOn(isBOF() ? -1 : pos_ - 1); }

bool Recordset::isBOF() const { return rows_.empty() || pos_ < 0; }
bool Recordset::isEOF() const { return rows_.empty() || pos_ >= qsizetype(rows_.size()); }
bool Recordset::hasCurrent() const { return open_ && !deleted_ && !isBOF() && !isEOF(); }

bool Recordset::find(const std::vector<FindTerm> &terms, qsizetype from)
{
    error_.clear();
    // A negative start is treated as 0; terms compare the cached normalized values as integers, so
    // YesNo terms need -1 or 0. An empty term list matches the first row from the start; a failed
    // search leaves the position unchanged.
    for (qsizetype i = qMax<qsizetype>(from, 0); i < qsizetype(rows_.size()); ++i) {
        const Row &row = rows_[size_t(i)];
        const bool match = std::all_of(terms.begin(), terms.end(), [&](const FindTerm &t) {
            return row.values[size_t(t.field)].toLongLong() == t.value;
        });
        if (match) {
            standOn(i);
            return true;
        }
    }
    return false;
}

bool Recordset::fail(const QString &why)
{
    error_ = why;
    // Returns false so callers can report and return in one statement.
    qCWarning(lcRecordset).noquote() << why;
    return false;
}

bool Recordset::addNew()
{
    if (!open_)
        return fail(QStringLiteral("[%1] is not open.").arg(table_));
    // Remembers the row to stand on again after update; -1 when before the first, after the last
    // or on a deleted row.
    beforeAdd_ = hasCurrent() ? pos_ : -1;
    // Clearing also resets every dirty flag, so the insert carries only members assigned after
    // this call.
    for (FieldBase *f : fields_)
        f->clear();
    mode_ = EditMode::AddNew;
    error_.clear();
    return true;
}

bool Recordset::edit()
{
    if (!hasCurrent())
        return fail(QStringLiteral("[%1]: no current row to edit.").arg(table_));
    // Reloading resets the dirty flags, dropping any assignments made to the members before
    // edit().
    loadFields(pos_);
    mode_ = EditMode::Edit;
    error_.clear();
    return true;
}

void Recordset::cancelUpdate()
{
    const EditMode was = mode_;
    mode_ = EditMode::None;
    // After an add-new that began on no row, the members stay cleared.
    if (was == EditMode::Edit && hasCurrent())
        loadFields(pos_);
    else if (was == EditMode::AddNew && beforeAdd_ >= 0 && beforeAdd_ < qsizetype(rows_.size()))
        loadFields(beforeAdd_);
}

Recordset::Row Recordset::rowFromFields() const
{
    Row row;
    for (const FieldBase *f : fields_)
        row.values.push_back(f->isBound() ? normalized(f->type(), f->stored()) : QVariant());
    return row;
}

qint64 Recordset::sortKey(const Row &row) const
{
    return row.values[size_t(sortField_)].toLongLong();
}

qsizetype Recordset::insertPosition(qint64 key) const
{
    // upper_bound places a new key after every row with the same id, so rows_ stays in id order.
    const auto it = std::upper_bound(rows_.begin(), rows_.end(), key,
                                     [this](qint64 k, const Row &r) { return k < sortKey(r); });
    return qsizetype(it - rows_.begin());
}

// Runs one INSERT, UPDATE or DELETE that must change exactly one row, undone otherwise.
bool Recordset::writeOneRow(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return fail(QStringLiteral("The database of [%1] is not open.").arg(table_));
    QSqlQuery q(db);
    // SQLite's SAVEPOINT starts a transaction when none is open and nests inside a caller's one;
    // RELEASE then commits or merges into it.
    if (!q.exec(QStringLiteral("SAVEPOINT %1").arg(QLatin1String(kSavepoint))))
        return fail(QStringLiteral("[%1]: %2").arg(table_, q.lastError().text()));
    auto undo = [&](const QString &why) {
        QSqlQuery r(db);
        // ROLLBACK TO leaves the savepoint on the stack, so the RELEASE that follows is needed to
        // remove it.
        r.exec(QStringLiteral("ROLLBACK TO %1").arg(QLatin1String(kSavepoint)));
        r.exec(QStringLiteral("RELEASE %1").arg(QLatin1String(kSavepoint)));
        return fail(why);
    };
    if (!q.prepare(sql))
        return undo(QStringLiteral("[%1]: %2").arg(table_, q.lastError().text()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return undo(QStringLiteral("[%1]: %2").arg(table_, q.lastError().text()));
    // Writes select the row by id: 0 means the row left the table after it was read, and 2 or more
    // means the id was shared; both are rolled back.
    const int changed = q.numRowsAffected();
    if (changed != 1)
        return undo(changed == 0 ? QStringLiteral("[%1]: the row is no longer in the table.").arg(table_)
                                 : QStringLiteral("[%1]: %2 rows share the id of the row.").arg(table_).arg(changed));
    // Resets the statement so it is no longer active when the savepoint is released.
    q.finish();
    if (!q.exec(QStringLiteral("RELEASE %1").arg(QLatin1String(kSavepoint))))
        return undo(QStringLiteral("[%1]: %2").arg(table_, q.lastError().text()));
    return true;
}

bool Recordset::update()
{
    if (!open_)
        return fail(QStringLiteral("[%1] is not open.").arg(table_));
    for (const FieldBase *f : fields_) {
        // Only dirty Text members are checked, by QString length; a 256-character text fails
        // before any SQL runs and keeps the pending mode.
        if (f->isBound() && f->isDirty() && f->type() == ColumnType::Text &&
            f->stored().toString().size() > kTextColumnWidth)
            return fail(QStringLiteral("[%1]: the text of %2 is longer than %3 characters.")
                            .arg(table_, QLatin1String(f->name()))
                            .arg(kTextColumnWidth));
    }
    switch (mode_) {
    case EditMode::Edit:
        return updateEdit();
    case EditMode::AddNew:
        return updateAddNew();
    case EditMode::None:
        break;
    }
    return fail(QStringLiteral("[%1]: update without add-new or edit.").arg(table_));
}

bool Recordset::updateEdit()
{
    if (!hasCurrent())
        return fail(QStringLiteral("[%1]: no current row to update.").arg(table_));
    QStringList sets;
    QVariantList values;
    for (const FieldBase *f : fields_) {
        if (f->isBound() && f->isDirty()) {
            sets << quoted(f->name()) + QStringLiteral(" = ?");
            values << f->stored();
        }
    }
    if (!sets.isEmpty()) {
        const FieldBase *key = fields_[size_t(sortField_)];
        // The WHERE value is the id as it was read, not the member's, so changing the id member
        // rewrites the row found by its old id.
        values << rows_[size_t(pos_)].values[size_t(sortField_)];
        const QString sql = QStringLiteral("UPDATE [%1] SET %2 WHERE %3 = ?")
                                .arg(table_, sets.join(QStringLiteral(", ")), quoted(key->name()));
        if (!writeOneRow(sql, values))
            return false;
    }
    Row row = rowFromFields();
    // Example: ids 10, 20, 30 and 10 edited to 25: the erase leaves 20, 30, insertPosition(25) is
    // 1, giving 20, 25, 30 with pos_ 1.
    if (sortKey(row) == sortKey(rows_[size_t(pos_)])) {
        rows_[size_t(pos_)] = std::move(row);
    } else {
        // A new id moves the row to its place in id order; the set goes with it.
        rows_.erase(rows_.begin() + pos_);
        pos_ = insertPosition(sortKey(row));
        rows_.insert(rows_.begin() + pos_, std::move(row));
    }
    standOn(pos_);
    return true;
}

bool Recordset::updateAddNew()
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const FieldBase *f : fields_) {
        if (f->isBound() && f->isDirty()) {
            names << quoted(f->name());
            marks << QStringLiteral("?");
            values << f->stored();
        }
    }
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO [%1] DEFAULT VALUES").arg(table_)
                            : QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                  .arg(table_, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The statement and the read of the new row (for the defaults the table filled in) are one
    // unit, so the row is never in the file without being in the set.
    QSqlDatabase db = database();
    QSqlQuery outer(db);
    // This outer savepoint encloses writeOneRow's own one, so the insert can still be undone after
    // the inner RELEASE if the read back fails.
    if (!outer.exec(QStringLiteral("SAVEPOINT recordset_add")))
        return fail(QStringLiteral("[%1]: %2").arg(table_, outer.lastError().text()));
    auto undo = [&](const QString &why) {
        QSqlQuery r(db);
        r.exec(QStringLiteral("ROLLBACK TO recordset_add"));
        r.exec(QStringLiteral("RELEASE recordset_add"));
        if (!why.isEmpty())
            return fail(why);
        return false;
    };
    // writeOneRow has already recorded its reason, so an empty one skips fail and keeps that
    // message.
    if (!writeOneRow(sql, values))
        return undo(QString());
    QSqlQuery back(db);
    back.setForwardOnly(true);
    // last_insert_rowid() on this connection names the row just inserted; every bound column is
    // read so table defaults reach the cache.
    if (!back.exec(QStringLiteral("SELECT %1 FROM [%2] WHERE rowid = last_insert_rowid()").arg(selectList(), table_)) ||
        !back.next())
        return undo(QStringLiteral("[%1]: the new row cannot be read back: %2").arg(table_, back.lastError().text()));
    Row row;
    int column = 0;
    for (const FieldBase *f : fields_)
        row.values.push_back(f->isBound() ? normalized(f->type(), back.value(column++)) : QVariant());
    back.finish();
    if (!outer.exec(QStringLiteral("RELEASE recordset_add")))
        return undo(QStringLiteral("[%1]: %2").arg(table_, outer.lastError().text()));

    const qsizetype at = insertPosition(sortKey(row));
    rows_.insert(rows_.begin() + at, std::move(row));
    qsizetype stay = beforeAdd_;
    // Example: ids 10, 20, 30 standing on 20 (beforeAdd_ 1); inserting 15 gives at 1, so stay
    // becomes 2 and the set still stands on 20.
    if (stay >= at)
        ++stay;
    standOn(stay >= 0 ? stay : at);
    beforeAdd_ = -1;
    return true;
}

bool Recordset::deleteRow()
{
    if (!hasCurrent())
        return fail(QStringLiteral("[%1]: no current row to delete.").arg(table_));
    // The mode is reset before the write, so a pending edit is dropped even when the delete fails.
    mode_ = EditMode::None;
    const FieldBase *key = fields_[size_t(sortField_)];
    const QString sql = QStringLiteral("DELETE FROM [%1] WHERE %2 = ?").arg(table_, quoted(key->name()));
    if (!writeOneRow(sql, {rows_[size_t(pos_)].values[size_t(sortField_)]}))
        return false;
    rows_.erase(rows_.begin() + pos_);
    // hasCurrent is false until the next move, and moveNext and findNext start at pos_, which now
    // holds the following row.
    deleted_ = true;
    error_.clear();
    return true;
}

} // namespace varnel
