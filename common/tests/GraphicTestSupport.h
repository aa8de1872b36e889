#pragma once
// A temporary program folder for the graphic programs, with a settings folder of its own.
#include "GraphicProject.h"
#include "ProgramFolder.h"
#include "OtherConnection.h"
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
