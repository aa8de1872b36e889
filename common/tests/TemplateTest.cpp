/*
 * Opens the built project template read-only and checks each table's row count. It also checks
 * that the key columns cover each row once and that no column holds NULL. It then checks the two
 * older projects the fixtures make from it. Db wraps one named Qt SQLite connection; its one()
 * returns the first value of a query, or an invalid value when no row comes back.
 */
#include "ProjectFixtures.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct Db {
    QSqlDatabase db;
    // The connection name is fixed, so only one Db may exist at a time; the second test gives each
    // its own block for this.
    explicit Db(const QString &path)
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "template-test");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        EXPECT_TRUE(db.open());
    }
    ~Db()
    {
        // The handle is dropped first so the connection is no longer in use when it is removed.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("template-test");
    }
    QVariant one(const QString &sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    QStringList columns(const QString &table) const { return varnel::fixtures::columnNames(db, table); }
};
} // namespace

TEST(Template, HoldsEveryTableRowAndKey)
{
    Db t(varnel::fixtures::templatePath());
    struct Case { const char *table; int rows; const char *keyCheck; };
    // Each key check counts distinct keys within their ranges; when that count equals the row
    // count, no key repeats or strays. Lazo times 1000 plus Direccion is unique because Direccion
    // stays below 1000: 5 loops of 255 give 1275, and 100 by 100 give 10000.
    const Case cases[] = {
        {"Elementos", 1275, "SELECT count(DISTINCT Lazo * 1000 + Direccion) FROM Elementos WHERE Lazo BETWEEN 1 AND 5 AND Direccion BETWEEN 1 AND 255"},
        {"Zonas", 100, "SELECT count(DISTINCT Zona) FROM Zonas WHERE Zona BETWEEN 1 AND 100"},
        {"Locales", 4, "SELECT count(DISTINCT id) FROM Locales WHERE id BETWEEN 0 AND 3 AND Tipo IN (6, 8)"},
        {"Maniobras", 10000, "SELECT count(DISTINCT Maniobra * 1000 + Zona) FROM Maniobras WHERE Maniobra BETWEEN 1 AND 100 AND Zona BETWEEN 1 AND 100"},
        {"Ev_Logicos", 20, "SELECT count(DISTINCT Ev_logico) FROM Ev_Logicos WHERE Ev_logico BETWEEN 1 AND 20"},
        {"GeneralEvents", 4, "SELECT count(DISTINCT EvNum) FROM GeneralEvents WHERE EvNum BETWEEN 0 AND 3"},
        {"DB_Properties", 1, "SELECT count(*) FROM DB_Properties WHERE Name = 'DB_VERSION' AND Value = '1'"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(t.one(QString("SELECT count(*) FROM %1").arg(c.table)).toInt(), c.rows) << c.table;
        EXPECT_EQ(t.one(c.keyCheck).toInt(), c.rows) << c.table;
        // No NULL in any column of any row.
        for (const QString &col : t.columns(c.table))
            EXPECT_EQ(t.one(QString("SELECT count(*) FROM %1 WHERE %2 IS NULL").arg(c.table, col)).toInt(), 0)
                << c.table << "." << col.toStdString();
    }
    EXPECT_EQ(t.columns("Elementos").size(), 20);
    EXPECT_EQ(t.one("SELECT count(*) FROM Elementos WHERE length(TxtPunto) = 20 AND trim(TxtPunto) = ''").toInt(), 1275);
    EXPECT_EQ(t.one("SELECT count(*) FROM Zonas WHERE txtzona = '                    '").toInt(), 100);
    EXPECT_EQ(t.one("SELECT count(*) FROM Locales WHERE Tipo = 6").toInt(), 2);
    // Names resolve whatever their case.
    EXPECT_EQ(t.one("SELECT count(*) FROM ev_logicos WHERE nuevo_evento = 0").toInt(), 20);
    EXPECT_EQ(t.one("SELECT count(txtPunto) FROM elementos").toInt(), 1275);
}

TEST(Template, OlderProjectFixtures)
{
    QTemporaryDir dir;
    const QString noGeneral = dir.path() + "/old1.vr7";
    const QString noVersion = dir.path() + "/old0.vr7";
    ASSERT_TRUE(varnel::fixtures::makeProjectWithoutGeneralEvents(noGeneral));
    ASSERT_TRUE(varnel::fixtures::makeProjectWithoutVersion(noVersion));
    {
        Db t(noGeneral);
        EXPECT_FALSE(t.db.tables().contains("GeneralEvents"));
        EXPECT_TRUE(t.db.tables().contains("DB_Properties"));
    }
    {
        Db t(noVersion);
        EXPECT_FALSE(t.db.tables().contains("DB_Properties"));
        // The template's 20 columns, less the six the fixture drops, leave 14.
        EXPECT_EQ(t.columns("Elementos").size(), 14);
        EXPECT_FALSE(t.columns("Elementos").contains("ConvertedAlarm"));
        EXPECT_EQ(t.one("SELECT count(*) FROM Elementos").toInt(), 1275);
    }
}
