// A plan editor killed at each step of a deletion followed by Save Project: whatever step it
// dies at, every plan the project file lists still has its file (files without rows may stay).
#include "GraphicTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

struct StopCase {
    const char *step;        // where the editor is killed; "" lets the save finish
    bool deletionCommitted;  // whether the project file no longer lists the deleted plans
};

class DeletionStopTest : public GraphicFolder, public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override
    {
        GraphicFolder::SetUp();
        prj = project(QStringLiteral("Office"));
        projectDir = QFileInfo(prj).absolutePath() + QLatin1Char('/');
        // Plan 1 under the home plan through navigation object 101, plan 2 under plan 1 through
        // 102, plan 3 under the home plan through 103: deleting 101 deletes plans 1 and 2.
        QStringList statements{QStringLiteral("UPDATE Planos SET Denominacion = 'Office', Nivel = 0 WHERE ID_Plano = 0")};
        const struct { int id, level, parent; } plans[] = {{1, 1, 0}, {2, 2, 1}, {3, 1, 0}};
        for (const auto &p : plans) {
            statements << QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) "
                                         "VALUES (%1, 'XX%1.prt', 'Plan %1', %2)").arg(p.id).arg(p.level)
                       << QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, "
                                         "ID_SubPlano, Denominacion) VALUES (%1, 1, %2, 0, 200, 100, %3, 'Door')")
                              .arg(100 + p.id).arg(p.parent).arg(p.id);
            for (const char *ext : {"prt", "prd"}) {
                QFile f(projectDir + QStringLiteral("XX%1.%2").arg(p.id).arg(QLatin1String(ext)));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("x");
            }
        }
        ASSERT_TRUE(varnel::fixtures::execute(prj, statements));
    }

    // The plans the project file lists, each with whether its file is on disc.
    QMap<int, bool> plansOnDisc()
    {
        OtherConnection file(prj);
        QSqlQuery q(file.db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ID_Plano, Fondo FROM Planos ORDER BY 1")));
        QMap<int, bool> out;
        while (q.next())
            out[q.value(0).toInt()] = QFileInfo::exists(projectDir + q.value(1).toString());
        return out;
    }

    QString prj;
    QString projectDir;
};

TEST_P(DeletionStopTest, EveryPlanTheProjectFileListsKeepsItsFile)
{
    const StopCase c = GetParam();
    const QString step = QString::fromLatin1(c.step);
    QProcess editor;
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ledrix_deletion_stop"),
                 {dir.path(), prj, QStringLiteral("101"), step});
    ASSERT_TRUE(editor.waitForStarted(30'000));

    // Wait for the editor to reach the step (or, with no step, to finish the save).
    const QByteArray expected = step.isEmpty() ? QByteArray("saved\n") : "stopped " + step.toUtf8() + '\n';
    QByteArray out;
    const QDeadlineTimer bound(120'000);
    while (!out.contains(expected) && !bound.hasExpired() && editor.state() == QProcess::Running) {
        editor.waitForReadyRead(1'000);
        out += editor.readAllStandardOutput();
    }
    out += editor.readAllStandardOutput();
    if (step.isEmpty()) {
        ASSERT_TRUE(editor.waitForFinished(30'000));
        EXPECT_EQ(editor.exitCode(), 0);
    } else {
        editor.kill(); // SIGKILL: no handler, no clean-up
        ASSERT_TRUE(editor.waitForFinished(30'000));
        EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit);
    }
    ASSERT_TRUE(out.contains(expected)) << "editor said: " << out.toStdString() << ", exit " << editor.exitCode();

    const QMap<int, bool> plans = plansOnDisc();
    for (auto it = plans.begin(); it != plans.end(); ++it)
        EXPECT_TRUE(it.value()) << "plan " << it.key() << " is listed without its file";
    EXPECT_EQ(plans.keys(), c.deletionCommitted ? (QList<int>{0, 3}) : (QList<int>{0, 1, 2, 3}));
    // The plan that stays keeps its file whatever happens to the others.
    EXPECT_TRUE(QFileInfo::exists(projectDir + QStringLiteral("XX3.prt")));
    if (step.isEmpty()) {
        for (const char *name : {"XX1.prt", "XX1.prd", "XX2.prt", "XX2.prd"})
            EXPECT_FALSE(QFileInfo::exists(projectDir + QLatin1String(name))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, DeletionStopTest,
                         ::testing::Values(StopCase{"commit", false}, StopCase{"committed", true},
                                           StopCase{"removed XX1.prt", true}, StopCase{"removed XX1.prd", true},
                                           StopCase{"removed XX2.prt", true}, StopCase{"removed XX2.prd", true},
                                           StopCase{"", true}),
                         [](const ::testing::TestParamInfo<StopCase> &info) {
                             QString name = QString::fromLatin1(info.param.step);
                             name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
                             return name.isEmpty() ? std::string("SaveFinishes") : name.toStdString();
                         });

} // namespace
