/*
 * A test-only second SQLite connection to a file, opened on construction and removed on
 * destruction; one() returns the first value of a query with positional bind values, and exec()
 * only reports success.
 */
#pragma once
// A second connection to a database file, as another program would hold it (tests only).
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

struct OtherConnection {
    // A fresh UUID for each object, so several may be open at once.
    QString name = QUuid::createUuid().toString();
    QSqlDatabase db;
    // `options`: Qt's SQLite connect options, such as "QSQLITE_OPEN_READONLY".
    explicit OtherConnection(const QString &path, const QString &options = QString())
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        EXPECT_TRUE(db.open());
    }
    ~OtherConnection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QVariant one(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        // No EXPECT here, so a test can expect a statement to fail.
        return q.exec();
    }
};
