#pragma once
// A set of rows of one table, walked in the query's order, each row updated in place by
// its row id. Rows are never added or deleted. Field names match whatever their case.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

namespace linkor {

class Recordset {
public:
    enum class Modo { Actualizable, SoloLectura };

    // query must read whole rows of table: "SELECT * FROM <table> ...", with ? parameters.
    // Throws varnel::HostError when the table is missing or the query fails, and
    // NoCurrentRecord when it finds no row.
    Recordset(const QSqlDatabase &db, const QString &table, const QString &query,
              const QVariantList &parameters, Modo modo);

    bool atEnd() const { return current_ >= rows_.size(); }
    int rowCount() const { return int(rows_.size()); }
    // Moves on; harmless at the end.
    void MoveNext();

    // Value of a field of the current row; NoCurrentRecord at the end, ItemNotFound for a
    // field the table lacks.
    QVariant Campo(const QString &field) const;
    bool tieneCampo(const QString &field) const { return record_.indexOf(field) >= 0; }

    // Editing the current row: Edit, then assignments, then Update to store them.
    void Edit();
    void Asignar(const QString &field, const QVariant &value);
    void Update();

    // Error numbers of the database engine.
    static constexpr int NoCurrentRecord = 3021;
    static constexpr int ItemNotFound = 3265;
    static constexpr int TableNotFound = 3078;
    static constexpr int UpdateWithoutEdit = 3020;
    static constexpr int UpdateFailed = 3197;
    static constexpr int NotUpdatable = 3027;

private:
    int fieldIndex(const QString &field) const;

    QSqlDatabase db_;
    QString table_;
    QString rowId_; // the name the row id goes by in this table
    Modo modo_;
    QSqlRecord record_;            // field names, without the row id
    QVector<qint64> rowIds_;
    QVector<QVector<QVariant>> rows_;
    int current_ = 0;
    bool editing_ = false;
    QVector<QVariant> edit_;
    QVector<bool> changed_;
    QString updateSql_;
    QSqlQuery updateQuery_;
};

} // namespace linkor
