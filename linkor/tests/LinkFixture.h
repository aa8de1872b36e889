#pragma once
// A control wired to the panel simulator over an in-memory serial line named by the
// ports file, with a project made from the template in a temporary folder and short waits.
#include "MemoryLink.h"
#include "PanelSimulator.h"
#include "ProjectFixtures.h"
#include "VrConf.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline int hostErrorNumber(const std::function<void()> &f)
{
    try {
        f();
    } catch (const varnel::HostError &e) {
        return e.number();
    }
    return 0;
}

struct LinkFixture : ::testing::Test {
    static constexpr int kPort = 3;
    // The header and data waits on the in-memory line. The simulator's answer is in the
    // control's input one pass of the event loop after the request, whatever the waits, so
    // only silence waits them out: they are short to keep such tests quick.
    static constexpr int kEsperaMemoria = 10;
    QTemporaryDir dir;
    varnel::MemoryPipe pipe;
    varnel::sim::PanelSimulator panel;
    linkor::VrConf conf;
    QString database;

    LinkFixture()
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        setPortDevice(kPort, QStringLiteral("mem:panel"));
        varnel::MemoryPorts::publish(QStringLiteral("panel"), pipe.b());
        panel.attach(pipe.a());
        database = dir.path() + QStringLiteral("/project.tmp");
        EXPECT_TRUE(varnel::fixtures::copyTemplate(database));
        conf.setConfPort(kPort);
        conf.setDirCentral(1);
        conf.setDataBase(database);
        conf.setTiempos({400, 300, kEsperaMemoria, kEsperaMemoria});
    }
    ~LinkFixture() override
    {
        conf.setConfOpen(false);
        qunsetenv("XDG_CONFIG_HOME");
    }
    void setPortDevice(int port, const QString &device)
    {
        QSettings ports(dir.path() + QStringLiteral("/Varnel/Ports.ini"), QSettings::IniFormat);
        ports.setValue(QStringLiteral("COM%1").arg(port), device);
    }
    // What the control put on the line so far.
    QByteArray wire() const { return pipe.b()->written(); }
};
