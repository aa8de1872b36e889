// The monitor's receive road under a burst of 5,000 panel messages from the monitoring panel
// simulator over the in-memory line: alarms, faults, disablements and display lines over a
// project of 1,000 devices on 20 plans, in Manual mode, with the event log trimming at 2,000
// rows. The simulator sends each message once the previous reply is in and sends it again only
// after 1 s without one; the 25 ms wait before a reply is 0 here.
//
// The monitor's own time per message is the CPU time of its thread spent from the receiver's
// call for each byte of the message to the end of the road's work on it (decode, devices,
// texts, the committed log row, the reply), as a ratio to the wire time of the message and its
// reply at 9600 and 115200 baud, 8N1. The log commit is then timed on its own, wall time, on
// the disk that holds the program folder.
#include "DeviceEvents.h"
#include "GramonApp.h"
#include "MainFrame.h"
#include "MemoryLink.h"
#include "MonitorPanel.h"
#include "MonitorBenchSupport.h"
#include "PlanView.h"
#include "ProjectFixtures.h"
#include "ProtocolLibrary.h"
#include "Resources.h"
#include "SettingsStore.h"
#include "TiempoHilo.h"

#include <QApplication>
#include <QRadioButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPlans = 20;
constexpr int kDevices = 1000;
constexpr int kMessages = 5000;
constexpr int kLoops = 4;

// The home plan with a navigation object to each of the 19 others, the panel's row, and the
// detectors spread over every plan at panel 1, loops 1 to 4.
bool makeProject(const QString &path)
{
    std::vector<int> levels(kPlans, 1);
    levels[0] = 0;
    return bench::writeProject(path, levels, std::vector<int>(kPlans, 0), kLoops, kDevices);
}

// The monitor's own CPU time on the current message: each byte from its receiver call to the
// end of the road's work on it.
double g_byteStart = 0;
double g_messageCpu = 0;
std::chrono::steady_clock::time_point g_byteWallStart;
double g_messageWall = 0;

DecodedFrame timedReceiver(uint8_t byte, uint8_t ownAddress, uint8_t peerAddress)
{
    g_byteWallStart = std::chrono::steady_clock::now();
    g_byteStart = bench::threadCpuSeconds();
    return ::RXDecoder(byte, ownAddress, peerAddress);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

QByteArray zoneAndPoint(int n)
{
    return QStringLiteral("ZONE %1").arg(n % 50, 3, 10, QLatin1Char('0')).leftJustified(20).toLatin1() +
           QStringLiteral("DETECTOR %1").arg(n, 4, 10, QLatin1Char('0')).leftJustified(20).toLatin1();
}

std::string fileSystemOf(const QString &path)
{
    struct statfs s{};
    if (statfs(path.toLocal8Bit().constData(), &s) != 0)
        return "unknown";
    switch (s.f_type) {
    case 0x01021994: return "tmpfs";
    case 0xEF53: return "ext2/3/4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794c7630: return "overlayfs";
    default: return "other";
    }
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
    if (!varnel::fixtures::makeGraphicProgramFolder(dir.path()) ||
        !QFile::copy(varnel::fixtures::binDir() + QStringLiteral("/Event.mdb"), dir.filePath(QStringLiteral("Event.mdb")))) {
        std::fprintf(stderr, "cannot make the program folder\n");
        return 1;
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("Event.mdb")), QFile::ReadOwner | QFile::WriteOwner);
    const QString path = varnel::fixtures::makeGraphicProject(dir.path(), QStringLiteral("Tower"));
    if (!makeProject(path)) {
        std::fprintf(stderr, "cannot fill the project\n");
        return 1;
    }

    // The monitor's port 9 is the in-memory line.
    varnel::MemoryPipe line;
    varnel::MemoryPorts::publish(QStringLiteral("monitor"), line.a());
    QSettings(config.filePath(QStringLiteral("Varnel/Ports.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("COM9"), QStringLiteral("mem:monitor"));
    {
        auto s = varnel::openKey(QStringLiteral("Software\\VARNEL\\gramon\\Settings"));
        s->setValue(QStringLiteral("ComPort"), 9);
        s->setValue(QStringLiteral("HardDir"), 1);
        s->setValue(QStringLiteral("SoftDir"), 0);
    }

    gramon::CGramonApp app(varnel::ProgramFolder(dir.path()), {&::ProtocolName, &timedReceiver, &::TXDecoder});
    app.InitInstance();
    bench::NoPrompts prompts;
    gramon::MonitorTimings timings;
    timings.replyWait = 0;
    gramon::CMainFrame frame(app, prompts, timings);
    if (!frame.Create()) {
        std::fprintf(stderr, "the monitor did not start\n");
        return 1;
    }
    auto *view = new gramon::CGramonView(frame);
    frame.setViewWidget(view);
    view->OnInitialUpdate();
    view->setMessageSink([](QMessageBox::Icon, const QString &) {});
    view->setFileChooser([&] { return path; });
    view->OnOpenProject();
    if (!frame.project().projectOpen()) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    frame.deviceEvents().setSoundPlayer(std::make_unique<gramon::RecordingSoundPlayer>());
    frame.findChild<QRadioButton *>(QString::number(gramon::IDC_MANUAL))->setChecked(true);

    std::vector<double> cpu;
    std::vector<double> wall;
    std::vector<double> wireBytes;  // message and reply
    cpu.reserve(kMessages);
    const auto road = frame.hooks().receiveRoad;
    frame.hooks().receiveRoad = [&](const DecodedFrame &f) {
        road(f);
        g_messageCpu += bench::threadCpuSeconds() - g_byteStart;
        g_messageWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - g_byteWallStart).count();
        if (f.result == FunctionPanelMessage) {
            cpu.push_back(g_messageCpu);
            wall.push_back(g_messageWall);
            g_messageCpu = 0;
            g_messageWall = 0;
        }
    };

    varnel::sim::MonitorPanel panel;
    panel.attach(line.b());
    panel.setDestination(0);
    panel.setReplyTimeout(1000);
    panel.setMaxAttempts(0);
    int kinds[4] = {};
    for (int i = 0; i < kMessages; ++i) {
        const int device = (i * 7919) % (kDevices - kPlans);
        ::sim::PanelEvent e;
        e.panel = 1;
        e.loop = std::uint8_t(1 + device % kLoops);
        e.address = std::uint8_t(1 + device / kLoops);
        e.zone = std::uint8_t(1 + device % 50);
        e.hour = std::uint8_t(i / 60 % 24);
        e.minute = std::uint8_t(i % 60);
        const QByteArray names = zoneAndPoint(device);
        const std::string zone = names.left(20).toStdString();
        const std::string point = names.mid(20).toStdString();
        e.zoneText = zone;
        e.pointText = point;
        QByteArray frameBytes;
        switch (i % 4) {
        case 0:
            e.detail = std::uint8_t(i % 100);
            frameBytes = panel.event(PanelMessageAlarm, e);
            break;
        case 1:
            e.detail = std::uint8_t(i % 5);
            frameBytes = panel.event(PanelMessageFault, e);
            break;
        case 2:
            frameBytes = panel.event(PanelMessageDisablement, e);
            break;
        default:
            frameBytes = panel.displayLines("  PANEL 1 IN SERVICE", QStringLiteral("EVENT %1").arg(i).toStdString());
            break;
        }
        ++kinds[i % 4];
        panel.post(frameBytes);
    }
    const auto start = std::chrono::steady_clock::now();
    if (!panel.waitIdle(600000)) {
        std::fprintf(stderr, "the burst did not finish\n");
        return 1;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Every message answered once, on its first attempt, by a good reply to it, in order.
    int unanswered = 0, resent = 0, faulty = 0, outOfOrder = 0;
    int previousSequence = -1;
    for (const varnel::sim::MonitorExchange &x : panel.exchanges()) {
        unanswered += x.answered ? 0 : 1;
        resent += x.attempts > 1 ? 1 : 0;
        faulty += x.faults != 0 ? 1 : 0;
        const int sequence = x.reply.sequence;
        if (previousSequence >= 0 && sequence != ((previousSequence + 1) & 0xFF))
            ++outOfOrder;
        previousSequence = sequence;
        wireBytes.push_back(double(x.sent.size() + x.reply.bytes.size()));
    }
    const int rows = [&] {
        QSqlQuery q(QSqlDatabase::database(frame.eventLog().connectionName()));
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Eventos")) && q.next() ? q.value(0).toInt() : -1;
    }();

    // The wire time of each message with its reply.
    std::vector<double> ratio9600, ratio115200;
    for (size_t i = 0; i < cpu.size() && i < wireBytes.size(); ++i) {
        ratio9600.push_back(cpu[i] / (wireBytes[i] * bench::kBitsPerByte / 9600.0));
        ratio115200.push_back(cpu[i] / (wireBytes[i] * bench::kBitsPerByte / 115200.0));
    }

    // The log commit alone: the same rows as the burst's, one transaction each, on this disk.
    std::vector<double> commit;
    for (int i = 0; i < 500; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        frame.eventLog().LogEvent(varnel::kEventAlarm, 186, QStringLiteral("ZONE 001             DETECTOR 0001"), 1,
                                  1 + i % kLoops, 1 + i % 200);
        commit.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }

    std::printf("%d panel messages (%d alarms, %d faults, %d disablements, %d display lines) on %d devices, %d plans, "
                "Manual; log limit 2000 rows, %d rows at the end\n",
                int(panel.exchanges().size()), kinds[0], kinds[1], kinds[2], kinds[3], kDevices, kPlans, rows);
    std::printf("replies: %d unanswered, %d sent again, %d faulty, %d out of order; %d messages timed; %.2f s in all\n",
                unanswered, resent, faulty, outOfOrder, int(cpu.size()), elapsed);
    std::printf("monitor CPU per message: median %.3f ms, p99 %.3f ms, max %.3f ms (wall: median %.3f ms, p99 %.3f ms)\n",
                percentile(cpu, 0.5) * 1e3, percentile(cpu, 0.99) * 1e3, percentile(cpu, 1.0) * 1e3,
                percentile(wall, 0.5) * 1e3, percentile(wall, 0.99) * 1e3);
    std::printf("ratio to the wire time of message and reply:   9600 baud: median %.3f, p99 %.3f\n",
                percentile(ratio9600, 0.5), percentile(ratio9600, 0.99));
    std::printf("                                              115200 baud: median %.3f, p99 %.3f\n",
                percentile(ratio115200, 0.5), percentile(ratio115200, 0.99));
    std::printf("log commit alone (%s): median %.3f ms, p99 %.3f ms wall\n", fileSystemOf(dir.path()).c_str(),
                percentile(commit, 0.5) * 1e3, percentile(commit, 0.99) * 1e3);
    varnel::MemoryPorts::withdraw(QStringLiteral("monitor"));
    return unanswered + resent + faulty + outOfOrder == 0 ? 0 : 2;
}
