// The monitor's device events on a project of 10,000 devices on 200 plans, five levels deep,
// with a panel row and a navigation object per sub-plan: an alarm on the deepest plan in
// automatic mode (stored, walked up to the home plan, flags, sound, and the plan change with
// its buttons), and the reset of every device. Times are the thread's CPU time and wall time,
// as a ratio to the 100 ms an operator would notice.
#include "DeviceEvents.h"
#include "Lookups.h"
#include "Resources.h"
#include "GramonApp.h"
#include "MainFrame.h"
#include "MonitorBenchSupport.h"
#include "PlanView.h"
#include "ProjectFixtures.h"
#include "ProtocolLibrary.h"
#include "TiempoHilo.h"

#include <QApplication>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPlans = 200;
constexpr int kDevices = 10000;
constexpr double kGoalSeconds = 0.100;

// Plans by level: 1 home, 4, 16, 64, and the rest (115) at level 4, each under a plan of the
// level above. Returns the deepest plan.
int makeProject(const QString &path)
{
    std::vector<int> level(kPlans, 0);
    std::vector<int> parent(kPlans, -1);
    const int firstOfLevel[] = {0, 1, 5, 21, 85, kPlans};
    for (int l = 1; l <= 4; ++l) {
        for (int p = firstOfLevel[l]; p < firstOfLevel[l + 1]; ++p) {
            level[size_t(p)] = l;
            const int above = firstOfLevel[l + 1] - firstOfLevel[l];
            const int width = firstOfLevel[l] - firstOfLevel[l - 1];
            parent[size_t(p)] = firstOfLevel[l - 1] + (p - firstOfLevel[l]) * width / above;
        }
    }
    // The detectors at loops 1 to 5, addresses 1 to 250 and on.
    if (!bench::writeProject(path, level, parent, 5, kDevices))
        return -1;
    return kPlans - 1;
}

struct Sample {
    double cpu;
    double wall;
};

template <class Work>
Sample timed(Work work)
{
    const double c0 = bench::threadCpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    work();
    const auto w1 = std::chrono::steady_clock::now();
    return {bench::threadCpuSeconds() - c0, std::chrono::duration<double>(w1 - w0).count()};
}

Sample median(std::vector<Sample> v)
{
    std::sort(v.begin(), v.end(), [](const Sample &a, const Sample &b) { return a.cpu < b.cpu; });
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    if (!varnel::fixtures::makeGraphicProgramFolder(dir.path())) {
        std::fprintf(stderr, "cannot make the program folder\n");
        return 1;
    }
    const QString path = varnel::fixtures::makeGraphicProject(dir.path(), QStringLiteral("Tower"));
    const int deepest = makeProject(path);
    if (deepest < 0) {
        std::fprintf(stderr, "cannot fill the project\n");
        return 1;
    }

    gramon::CGramonApp app(varnel::ProgramFolder(dir.path()), {&::ProtocolName, &::RXDecoder, &::TXDecoder});
    app.InitInstance();
    bench::NoPrompts prompts;
    gramon::CMainFrame frame(app, prompts);
    auto *view = new gramon::CGramonView(frame);
    frame.setViewWidget(view);
    view->OnInitialUpdate();
    view->setFileChooser([&] { return path; });
    view->OnOpenProject();
    if (!frame.project().projectOpen()) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    frame.deviceEvents().setSoundPlayer(std::make_unique<gramon::RecordingSoundPlayer>());
    frame.findChild<QRadioButton *>(QString::number(gramon::IDC_AUTOMATIC))->setChecked(true);

    // A detector of the deepest plan.
    varnel::DispositivosActivos &d = *frame.project().project().dispositivos();
    if (!d.findFirst(varnel::DispositivosActivos::byTypeAndPlan(varnel::kAnalogueDevice, deepest))) {
        std::fprintf(stderr, "no detector on the deepest plan\n");
        return 1;
    }
    const int loop = d.Lazo;
    const int address = d.Direccion;

    const int rounds = 15;
    std::vector<Sample> alarms;
    std::vector<Sample> resets;
    int buttons = 0;
    for (int i = 0; i < rounds; ++i) {
        alarms.push_back(timed([&] { frame.ApplyDeviceEvent(1, loop, address, varnel::kStateAlarm, 100 + i); }));
        if (frame.project().project().planos()->ID_Plano != deepest) {
            std::fprintf(stderr, "the alarm did not bring its plan into view\n");
            return 1;
        }
        buttons = int(varnel::deviceButtons(view).size());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resets.push_back(timed([&] { frame.deviceEvents().ResetDeviceStates(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const Sample a = median(alarms);
    const Sample r = median(resets);
    std::printf("project of %d devices on %d plans, 5 levels; alarm on plan %d (%d buttons)\n", kDevices, kPlans,
                deepest, buttons);
    std::printf("ApplyDeviceEvent, alarm, automatic: %7.2f ms CPU %7.2f ms wall; ratio to 100 ms: CPU %.3f wall %.3f\n",
                a.cpu * 1e3, a.wall * 1e3, a.cpu / kGoalSeconds, a.wall / kGoalSeconds);
    std::printf("ResetDeviceStates:                  %7.2f ms CPU %7.2f ms wall; ratio to 100 ms: CPU %.3f wall %.3f\n",
                r.cpu * 1e3, r.wall * 1e3, r.cpu / kGoalSeconds, r.wall / kGoalSeconds);
    std::printf("(medians of %d rounds)\n", rounds);
    return 0;
}
