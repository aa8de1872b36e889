#pragma once
// A temporary program folder for the monitor, with a settings folder of its own: the graphic
// project template, the symbol libraries, the installed "Event.mdb" and the language files.
#include "ProgramFolder.h"
#include "OtherConnection.h"
#include "ProjectFixtures.h"
#include "SqliteFiles.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

// Readable texts in the failures of tests.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class MonitorFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        ASSERT_TRUE(varnel::fixtures::makeGraphicProgramFolder(dir.path()));
        for (const char *file : {"Event.mdb", "gramonlen_RUS.txt"}) {
            const QString to = dir.filePath(QLatin1String(file));
            ASSERT_TRUE(QFile::copy(varnel::fixtures::binDir() + QLatin1Char('/') + QLatin1String(file), to)) << file;
            QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
        }
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    varnel::ProgramFolder folder() const { return varnel::ProgramFolder(dir.path()); }
    QString eventFile() const { return dir.filePath(QStringLiteral("Event.mdb")); }
    // The files of the settings folder.
    QStringList settingsFiles() const
    {
        return QDir(config.filePath(QStringLiteral("Varnel"))).entryList(QDir::Files);
    }
    QString project(const QString &name = QStringLiteral("Office"))
    {
        return varnel::fixtures::makeGraphicProject(dir.path(), name);
    }

    // Puts `from` at `to` in one step, over whatever is there, as `mv` does.
    static bool renameOver(const QString &from, const QString &to)
    {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }
    // The shipped empty log copied to `to`, writable, as an operator puts one back.
    static bool copyShippedLog(const QString &to)
    {
        return QFile::copy(varnel::fixtures::binDir() + QStringLiteral("/Event.mdb"), to) &&
               QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
    }
    // Fills the log `path` with pages of rows, all in the file itself, and overwrites the second
    // half of the file: the header stays sound, so an opening passes and a write fails.
    static void damagePagesOf(const QString &path)
    {
        {
            OtherConnection c(path);
            ASSERT_TRUE(c.exec(QStringLiteral("BEGIN")));
            for (int i = 0; i < 300; ++i)  // several pages of rows
                ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO Eventos (Descripcion, Detalles) VALUES (?, ?)"),
                                   {QStringLiteral("row %1").arg(i), QString(100, QLatin1Char('x'))}));
            ASSERT_TRUE(c.exec(QStringLiteral("COMMIT")));
            ASSERT_TRUE(c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 3 * 4096);
        f.seek(f.size() / 2);
        f.write(QByteArray(int(f.size() / 2), char(0xA5)));
    }
    // The descriptions of the rows of the log `path`, oldest first.
    static QStringList descriptionsOf(const QString &path)
    {
        OtherConnection c(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(c.db);
        QStringList out;
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Descripcion FROM Eventos ORDER BY Id"))) << path.toStdString();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    QTemporaryDir dir;
    QTemporaryDir config;
};
