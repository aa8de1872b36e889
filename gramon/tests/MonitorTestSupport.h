#pragma once
// A temporary program folder for the monitor, with a settings folder of its own: the graphic
// project template, the symbol libraries, the installed "Event.mdb" and the language files.
#include "ProgramFolder.h"
#include "OtherConnection.h"
#include "ProjectFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    QTemporaryDir dir;
    QTemporaryDir config;
};
