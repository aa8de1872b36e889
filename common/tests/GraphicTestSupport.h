#pragma once
// A temporary program folder for the graphic programs, with a settings folder of its own.
#include "GraphicProject.h"
#include "ProgramFolder.h"
#include "ProjectFixtures.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

class GraphicFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        ASSERT_TRUE(varnel::fixtures::makeGraphicProgramFolder(dir.path()));
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    varnel::ProgramFolder folder() const { return varnel::ProgramFolder(dir.path()); }
    QString project(const QString &name = QStringLiteral("Office"))
    {
        return varnel::fixtures::makeGraphicProject(dir.path(), name);
    }
    // Opens the project, the English library and the recordsets.
    void open(varnel::GraphicProject &p, const QString &path)
    {
        p.openProjectDatabase(path);
        p.openSymbolLibrary(varnel::graphic::symbolLibrary(folder(), QStringLiteral("ENG")));
        p.openRecordsets();
        p.setProjectOpen(true);
    }

    QTemporaryDir dir;
    QTemporaryDir config;
};

// A second connection to a database file, as another program would hold it.
struct OtherConnection {
    QString name = QUuid::createUuid().toString();
    QSqlDatabase db;
    explicit OtherConnection(const QString &path)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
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
        return q.exec();
    }
};
