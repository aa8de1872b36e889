// The plan editor's project work: opening a project of 10,000 devices on 50 plans (working
// copy, schema check, recordsets, every Estado reset), 1,000 device-row writes as a drag makes
// them, a size change of a project of 3 plans x 1,000 objects, and Save Project at 4,000 and at
// 40,000 devices (32 fully used panels). Each is the thread's CPU time, set against what bounds
// it: a plain copy of the project file, the interval of mouse moves, saving each plan once, and
// for the save the smaller project's save (linear work gives 10).
#include "DeviceButton.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "DrawView.h"
#include "EditorApp.h"
#include "EditorContext.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "PlanBenchSupport.h"
#include "PlanCommands.h"
#include "ProjectCommands.h"
#include "ProjectFixtures.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledrix;
using namespace ledrix::bench;

namespace {

// Plan 0 is the home plan; plans 1 to 49 are added by fillProject, each reached from plan 0
// through one linking device row.
constexpr int kPlans = 50;
// Counts every device row, the 49 linking rows included, so a project of kDevices devices has
// exactly that many rows in Dispositivos.
constexpr int kDevices = 10000;
// The two Save Project sizes differ tenfold, so a save cost that grows linearly gives a ratio of
// 10 at the end of main.
constexpr int kSmallSite = 4000;
constexpr int kLargeSite = 40000;
// A mouse reports its moves every 8 ms (125 Hz); fast ones every 1 ms.
constexpr double kMouseInterval = 0.008;
// Used only to give a second ratio; a write that fits a 1 ms move also fits an 8 ms one.
constexpr double kFastMouseInterval = 0.001;

// Builds one SQL batch inside BEGIN and COMMIT and runs it in a single execute call; the result is
// false when that call fails, and main then stops. Device id 123, for example, goes on plan 123 %
// 50 = 23, Lazo 4, Direccion 124, at X 143 and Y 143.
bool fillProject(const QString &prj, int devices = kDevices)
{
    // Plan 0 is only updated, not inserted, since the project made by makeGraphicProject is taken
    // to hold it already.
    QStringList sql{QStringLiteral("BEGIN"),
                    QStringLiteral("UPDATE Planos SET Denominacion = 'Bench', Nivel = 0 WHERE ID_Plano = 0")};
    for (int plan = 1; plan < kPlans; ++plan) {
        sql << QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (%1, 'XX%1.prt', 'Plan %1', 1)")
                   .arg(plan)
            << QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, ID_SubPlano) "
                              "VALUES (%1, 1, 0, 0, %2, 20, %3)")
                   .arg(plan - 1).arg(20 + plan * 12).arg(plan);
    }
    // Starts at 49 because ids 0 to 48 are already taken by the linking devices written in the
    // loop above.
    for (int id = kPlans - 1; id < devices; ++id) {
        sql << QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, Central, Lazo, "
                              "Direccion, X, Y, Denominacion, Estado) VALUES (%1, 2, %2, 1, 1, %3, %4, %5, %6, "
                              "'Optical smoke detector', 1)")
                   .arg(id).arg(id % kPlans).arg(1 + id % 5).arg(1 + id % 250).arg(20 + id % 800).arg(20 + id % 480);
    }
    sql << QStringLiteral("COMMIT");
    return varnel::fixtures::execute(prj, sql);
}

// Gives the CPU seconds of one round. The old copy is removed first because QFile::copy does not
// overwrite an existing file; without the removal every round after the first would copy nothing.
double copySeconds(const QString &from, const QString &to, int rounds)
{
    return measure([&] {
        QFile::remove(to);
        QFile::copy(from, to);
    }, rounds).cpu;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both folders must outlive the application object declared below, so they are created before
    // it.
    QTemporaryDir dir;
    QTemporaryDir config;
    // Set before QApplication is built, so settings written through the XDG config location go to
    // this empty temporary folder and no earlier run's settings are read.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (!varnel::fixtures::makeGraphicProgramFolder(dir.path())) {
        std::fprintf(stderr, "no program folder\n");
        return 1;
    }
    const QString prj = varnel::fixtures::makeGraphicProject(dir.path(), QStringLiteral("Bench"));
    // An empty path means the fixture could not make the project.
    if (prj.isEmpty() || !fillProject(prj)) {
        std::fprintf(stderr, "no project\n");
        return 1;
    }
    const int rounds = 5;

    // ---- opening ----
    CEditorApp editor{varnel::ProgramFolder(dir.path())};
    editor.InitInstance({});
    CProjectCommands &commands = *editor.projectCommands();
    CProjectStore &store = commands.store();
    store.SetProjectPaths(prj);
    // Each round sets the paths again and reopens, so every round times a complete open of the
    // same file.
    const Times open = measure([&] {
        store.SetProjectPaths(prj);
        store.OpenProjectDb();
    }, rounds);
    // With the home plan shown: its 249 device buttons.
    const Times openAndShow = measure([&] {
        // Removes the previous round's buttons before the plan is loaded again; the
        // deferred-delete flush on the next line deletes objects queued by deleteLater at once,
        // since no event loop runs here.
        varnel::DestroyDeviceButtons(editor.mainFrame()->view());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store.SetProjectPaths(prj);
        store.OpenProjectDb();
        commands.LoadPlan(0);
    }, rounds);
    // The baseline for both open ratios: the CPU cost of copying the same project file once.
    const double copy = copySeconds(prj, dir.filePath(QStringLiteral("copy.prj")), rounds);
    std::printf("project of %d devices on %d plans, %lld bytes\n", kDevices, kPlans,
                qlonglong(QFileInfo(prj).size()));
    std::printf("open:                   %8.2f ms CPU %8.2f ms wall; ratio to a plain copy of the file %.1f\n",
                open.cpu * 1e3, open.wall * 1e3, open.cpu / copy);
    std::printf("open and show plan 0:   %8.2f ms CPU %8.2f ms wall; ratio to a plain copy of the file %.1f\n",
                openAndShow.cpu * 1e3, openAndShow.wall * 1e3, openAndShow.cpu / copy);

    // ---- device drag writes ----
    EditorContext::current().g_projectSize = QSize(865, 525);
    DeviceButtonHost &host = commands.buttonHost();
    int step = 0;
    // A single round of 1000 writes; step keeps running, so step 777, for example, moves device
    // 327 to x 277 and y 277. Device ids stay between 50 and 549, and each of them exists because
    // fillProject writes ids 49 up to kDevices - 1.
    const Times writes = measure([&] {
        for (int i = 0; i < 1000; ++i, ++step)
            SetDevicePosition(host, kPlans + (step % 500), 100 + step % 300, 100 + step % 200);
    }, 1);
    // A ratio below 1 means a write finishes before the next mouse move is reported.
    const double perWrite = writes.cpu / 1000;
    std::printf("1000 SetDevicePosition: %8.2f ms CPU %8.2f ms wall; per write %.3f ms, ratio to a mouse move "
                "every 8 ms %.3f (every 1 ms %.3f)\n",
                writes.cpu * 1e3, writes.wall * 1e3, perWrite * 1e3, perWrite / kMouseInterval,
                perWrite / kFastMouseInterval);
    store.CloseProject();

    // ---- size change of 3 plans x 1,000 objects ----
    const QString small = varnel::fixtures::makeGraphicProject(dir.path(), QStringLiteral("Three"));
    // The home plan gets two linking devices, to plans 1 and 2, so ChangePlan can reach all three.
    varnel::fixtures::execute(small, {
        QStringLiteral("UPDATE Planos SET Denominacion = 'Three', Nivel = 0 WHERE ID_Plano = 0"),
        QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (1, 'XX1.prt', 'One', 1)"),
        QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (2, 'XX2.prt', 'Two', 1)"),
        QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, ID_SubPlano) VALUES (0, 1, 0, 0, 40, 40, 1)"),
        QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, ID_SubPlano) VALUES (1, 1, 0, 0, 80, 40, 2)")});
    store.SetProjectPaths(small);
    store.OpenProjectDb();
    EditorContext::current().g_projectSize = QSize(865, 525);
    CDrawDoc &doc = editor.document();
    CDrawView &view = *editor.mainFrame()->view();
    int saves = 0;
    // Counts only the project saves the view reports through commandRun, so the size change can be
    // checked for one save per plan.
    QObject::connect(&view, &CDrawView::commandRun, [&](int id) { saves += id == ID_SAVE_PROJECT; });
    // This pass only fills each plan with 1000 rectangles and saves it; it is not timed.
    for (int plan : {0, 1, 2}) {
        commands.ChangePlan(plan);
        for (int i = 0; i < 1000; ++i)
            doc.AddObject(new CDrawRect(PlanRect(-400 + i % 700, 250 - i % 400, -380 + i % 700, 230 - i % 400)));
        commands.SaveProject();
    }
    // The baseline: visiting the three plans and saving each once, with the objects already in
    // place.
    const Times saveAll = measure([&] {
        for (int plan : {0, 1, 2}) {
            commands.ChangePlan(plan);
            commands.SaveProject();
        }
    }, 1);
    commands.ChangePlan(0);
    // Reset so the count printed below holds only the saves made by the size change itself.
    saves = 0;
    const Times grow = measure([&] { view.ApplyProjectSize(QSize(965, 625)); }, 1);
    std::printf("size change, 3 plans x 1000 objects: %8.2f ms CPU %8.2f ms wall, %d plan saves; ratio to "
                "visiting and saving each plan once %.2f\n",
                grow.cpu * 1e3, grow.wall * 1e3, saves, grow.cpu / saveAll.cpu);
    store.CloseProject();

    // ---- Save Project at 4,000 and 40,000 devices, alternately ----
    struct Site {
        int devices;
        QString prj;
        // cpu and wall add up a third of each round's time, ending as the mean of the three saves.
        double cpu = 0;
        double wall = 0;
    };
    Site sites[] = {{kSmallSite, {}}, {kLargeSite, {}}};
    for (Site &site : sites) {
        const QString name = QStringLiteral("Site%1").arg(site.devices);
        site.prj = varnel::fixtures::makeGraphicProject(dir.path(), name);
        if (site.prj.isEmpty() || !fillProject(site.prj, site.devices)) {
            std::fprintf(stderr, "no project of %d devices\n", site.devices);
            return 1;
        }
    }
    const int saveRounds = 3;
    // Sizes alternate within each round so both projects meet the machine in the same state.
    for (int round = 0; round < saveRounds; ++round) {
        for (Site &site : sites) {
            store.SetProjectPaths(site.prj);
            if (!store.OpenProjectDb()) {
                std::fprintf(stderr, "project of %d devices not opened\n", site.devices);
                return 1;
            }
            // The home plan is loaded before saving, as it is when the editor shows the project.
            commands.LoadPlan(0);
            bool saved = false;
            const Times t = measure([&] { saved = commands.SaveProject(); }, 1);
            // A failed save would give a meaningless time, so the benchmark stops instead.
            if (!saved) {
                std::fprintf(stderr, "project of %d devices not saved\n", site.devices);
                return 1;
            }
            site.cpu += t.cpu / saveRounds;
            site.wall += t.wall / saveRounds;
            store.CloseProject();
        }
    }
    for (const Site &site : sites)
        std::printf("Save Project, %5d devices: %9.2f ms CPU %9.2f ms wall\n", site.devices, site.cpu * 1e3,
                    site.wall * 1e3);
    // sites[1] is the 40,000-device project and sites[0] the 4,000-device one.
    std::printf("Save Project, ratio %d / %d devices: %.2f (linear 10)\n", kLargeSite, kSmallSite,
                sites[1].cpu / sites[0].cpu);
    return 0;
}
