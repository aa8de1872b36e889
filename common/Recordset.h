#pragma once
// Recordsets over one table of a graphic project or symbol library, as both graphic programs
// use them: one typed member per bound column, rows sorted by the table's id, moves, typed
// find criteria, and add-new / edit / update / delete.
//
// The rows are read into memory at open and requery, and every statement is finished at once:
// no statement, and so no read lock, stays open between calls. The monitor keeps the project
// file open while the plan editor commits into it.
//
// Writes name their row by its id column (unique in every table), inside a savepoint that is
// undone unless exactly one row changed. Updates write only the members that were set since
// the row was loaded; add-new followed by update inserts only those, so the table's defaults
// fill the rest.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <vector>

namespace varnel {

// Column types of the graphic databases. Yes/No is stored as -1 or 0 and read as non-zero.
enum class ColumnType { Long, Integer, YesNo, Text };
// The widest text a Text column takes; a longer value makes the update fail.
inline constexpr int kTextColumnWidth = 255;

// Which program's binding: the plan editor and the monitor bind different column subsets.
enum class Binding { PlanEditor, Monitor };

class Recordset;

class FieldBase {
public:
    FieldBase(const FieldBase &) = delete;
    FieldBase &operator=(const FieldBase &) = delete;
    virtual ~FieldBase() = default;

    const char *name() const { return name_; }
    ColumnType type() const { return type_; }
    // Set since the row was loaded (add-new and update write only these).
    bool isDirty() const { return dirty_; }
    // Not bound in this program: never read (stays zero or empty) nor written.
    bool isBound() const { return bound_; }

protected:
    FieldBase(Recordset *owner, const char *name, ColumnType type);
    bool dirty_ = false;

private:
    friend class Recordset;
    virtual QVariant stored() const = 0;            // the value as it is written
    virtual void load(const QVariant &value) = 0;   // NULL reads as zero or empty
    virtual void clear() = 0;

    const char *name_;
    ColumnType type_;
    bool bound_ = true;
};

template <typename T>
class Field final : public FieldBase {
    static_assert(std::is_same_v<T, qint32> || std::is_same_v<T, qint16> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, QString>);
    static constexpr ColumnType kType = std::is_same_v<T, qint32>   ? ColumnType::Long
                                        : std::is_same_v<T, qint16> ? ColumnType::Integer
                                        : std::is_same_v<T, bool>   ? ColumnType::YesNo
                                                                    : ColumnType::Text;

public:
    Field(Recordset *owner, const char *name) : FieldBase(owner, name, kType) {}

    Field &operator=(const T &value)
    {
        value_ = value;
        dirty_ = true;
        return *this;
    }
    Field &operator=(const Field &other) { return *this = other.value_; }
    operator const T &() const { return value_; }
    const T &value() const { return value_; }

private:
    QVariant stored() const override
    {
        if constexpr (std::is_same_v<T, bool>)
            return QVariant(value_ ? -1 : 0);
        else if constexpr (std::is_same_v<T, QString>)
            return QVariant(value_.isNull() ? QString(QLatin1String("")) : value_);
        else
            return QVariant(static_cast<int>(value_));
    }
    void load(const QVariant &v) override
    {
        if constexpr (std::is_same_v<T, QString>) {
            value_ = v.isNull() ? QString() : v.toString();
        } else if constexpr (std::is_same_v<T, bool>) {
            value_ = !v.isNull() && v.toLongLong() != 0;
        } else {
            // A value from outside the column's range (a file not made by these programs) is
            // held at the nearest end of the range rather than wrapped.
            const qint64 n = v.isNull() ? 0 : v.toLongLong();
            value_ = static_cast<T>(std::clamp<qint64>(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        }
        dirty_ = false;
    }
    void clear() override
    {
        value_ = T{};
        dirty_ = false;
    }
    T value_{};
};

// A find criterion of one recordset class: column = value terms joined by AND. Each class
// makes its own, one per find expression the programs use, so a criterion cannot be given to
// another set and no value ever becomes SQL text.
struct FindTerm {
    int field;     // index of the member in the set's binding order
    qint64 value;  // Yes/No as -1 or 0
};

template <class Set>
class FindCriterion {
public:
    const std::vector<FindTerm> &terms() const { return terms_; }

private:
    friend Set;
    explicit FindCriterion(std::vector<FindTerm> terms) : terms_(std::move(terms)) {}
    std::vector<FindTerm> terms_;
};

class Recordset {
public:
    enum class EditMode { None, Edit, AddNew };

    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;
    virtual ~Recordset();

    const QString &table() const { return table_; }
    // The fields in binding order.
    const std::vector<FieldBase *> &fields() const { return fields_; }

    // Reads every row, sorted by the id column, and stands on the first. Throws
    // varnel::HostError: TableNotFound when the connection is closed or the table is missing,
    // ItemNotFound when a bound column is missing.
    void open();
    void close();
    bool isOpen() const { return open_; }
    // Reads the rows again and stands on the first; false (the set unchanged) on a database error.
    bool requery();
    // Makes the read open() makes, without the column `omitted`, and keeps nothing: whether the
    // set would open once that column is there. The set itself is left as it is. On failure
    // `error` (when given) gets the database's error, which tells a missing table or column
    // from a damaged or locked file.
    bool readableWithout(const char *omitted, QSqlError *error = nullptr) const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrev();
    // Before the first row / after the last; both are true for an empty set.
    bool isBOF() const;
    bool isEOF() const;
    // Standing on a row that exists (not before the first, after the last, or deleted).
    bool hasCurrent() const;
    qsizetype recordCount() const { return qsizetype(rows_.size()); }

    // A new row: every member cleared, nothing set yet.
    bool addNew();
    // Edits the current row; false without one.
    bool edit();
    // Writes the pending add-new or edit. After an add-new the set stands on the row it stood
    // on before (on the new row when it stood on none); the new row takes its place in id order.
    bool update();
    // Deletes the current row. The set then stands on no row; move-next reaches the row that
    // followed it.
    bool deleteRow();
    // Drops a pending add-new or edit; the members show the current row again.
    void cancelUpdate();
    EditMode editMode() const { return mode_; }

    // Why the last failed operation failed.
    const QString &lastError() const { return error_; }

protected:
    // `sortField` is the index of the id member, which also names the row in writes.
    Recordset(const QString &connectionName, QString table, int sortField);
    // Derived classes mark the members their binding leaves out, after constructing them.
    void unbind(FieldBase &field) { field.bound_ = false; }

    template <class Set>
    bool findFirst(const FindCriterion<Set> &criterion) { return find(criterion.terms(), 0); }
    template <class Set>
    bool findNext(const FindCriterion<Set> &criterion)
    {
        return find(criterion.terms(), deleted_ ? pos_ : pos_ + 1);
    }

private:
    friend class FieldBase;
    struct Row {
        std::vector<QVariant> values;  // one per field, in binding order (unbound: null)
    };
    bool find(const std::vector<FindTerm> &terms, qsizetype from);
    QSqlDatabase database() const;
    // `omitted` names a bound column the read leaves out (its value reads as null); none when null.
    bool readRows(std::vector<Row> &out, QString *why, const char *omitted = nullptr,
                  QSqlError *error = nullptr) const;
    QString selectList(const char *omitted = nullptr) const;
    Row rowFromFields() const;
    void loadFields(qsizetype index);
    void standOn(qsizetype index);
    qint64 sortKey(const Row &row) const;
    qsizetype insertPosition(qint64 key) const;
    bool writeOneRow(const QString &sql, const QVariantList &values);
    bool fail(const QString &why);
    bool updateEdit();
    bool updateAddNew();

    QString connection_;
    QString table_;
    int sortField_;
    std::vector<FieldBase *> fields_;
    std::vector<Row> rows_;
    qsizetype pos_ = 0;        // -1 before the first row, size() after the last
    bool deleted_ = false;     // the row at pos_ took the place of the deleted current row
    qsizetype beforeAdd_ = -1; // the row current when add-new began, -1 for none
    EditMode mode_ = EditMode::None;
    bool open_ = false;
    QString error_;
};

} // namespace varnel
