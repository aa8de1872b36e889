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
//
// Then the same messages, one at a time with the real 25 ms wait before each reply, in two runs
// of 4.5 retry periods side by side: the log free, and the log held by another connection for
// its first 3.3 retry periods (its rows wait and go in at the retry after). Each run reports the
// 99th percentile of the replies (from the message's first byte to its reply's last, as the panel
// sees it) and the longest stall of the window's thread (the longest gap between two ticks of a
// 1 ms timer on it), with the longest time a retry took; held / free is at most 1.5 for the
// replies and 2 for the stall. Those runs go with the log in a folder on a disk and in one in
// memory (tmpfs): a commit waits for the disk, and the mode of the log decides how often.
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
#include <QCoreApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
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

// Message i of the mix: an alarm, a fault, a disablement, display lines, in turn.
QByteArray panelMessage(varnel::sim::MonitorPanel &panel, int i)
{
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
    switch (i % 4) {
    case 0:
        e.detail = std::uint8_t(i % 100);
        return panel.event(PanelMessageAlarm, e);
    case 1:
        e.detail = std::uint8_t(i % 5);
        return panel.event(PanelMessageFault, e);
    case 2:
        return panel.event(PanelMessageDisablement, e);
    default:
        return panel.displayLines("  PANEL 1 IN SERVICE", QStringLiteral("EVENT %1").arg(i).toStdString());
    }
}

// The monitor's window started on the project, in Manual mode, as the operator leaves it.
bool startMonitor(gramon::CMainFrame &frame, const QString &path)
{
    if (!frame.Create()) {
        std::fprintf(stderr, "the monitor did not start\n");
        return false;
    }
    auto *view = new gramon::CGramonView(frame);
    frame.setViewWidget(view);
    view->OnInitialUpdate();
    view->setMessageSink([](QMessageBox::Icon, const QString &) {});
    view->setFileChooser([&] { return path; });
    view->OnOpenProject();
    if (!frame.project().projectOpen()) {
        std::fprintf(stderr, "the project did not open\n");
        return false;
    }
    frame.deviceEvents().setSoundPlayer(std::make_unique<gramon::RecordingSoundPlayer>());
    frame.findChild<QRadioButton *>(QString::number(gramon::IDC_MANUAL))->setChecked(true);
    return true;
}

// What the log at the monitor's path holds, read through a connection of the benchmark's own:
// the monitor need not hold the file open between its writes.
qint64 logValue(gramon::CMainFrame &frame, const QString &sql)
{
    const QString name = QStringLiteral("bench-reader");
    qint64 value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(frame.eventLog().path());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            value = q.value(0).toLongLong();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

qint64 lastEventId(gramon::CMainFrame &frame)
{
    return logValue(frame, QStringLiteral("SELECT max(Id) FROM Eventos"));
}

struct PaceRun {
    std::vector<double> replies;  // seconds, message sent to reply in
    double longestStall = 0;      // seconds between two ticks of the window's thread
    double longestRetry = 0;      // seconds from the last tick to the end of a retry, at most
    int faulty = 0;               // unanswered, sent again or a faulty reply
    qint64 rows = 0;              // rows the log took
    int events = 0;               // messages of an event (all but display lines)
    int mostWaiting = 0;          // rows that waited at once, at most
    double heldFor = 0;           // seconds the log was held
};

// Messages one at a time for `periods` retry periods; with `holdPeriods` > 0 another
// connection holds the log from the start for that many periods. The run ends once no row waits.
PaceRun paceRun(gramon::CMainFrame &frame, varnel::sim::MonitorPanel &panel, const QString &log, int first,
                double periods, double holdPeriods)
{
    PaceRun run;
    const qint64 rowsBefore = lastEventId(frame);
    const QString holderName = QStringLiteral("holder");
    bool holding = false;
    QElapsedTimer clock;
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
        holder.setDatabaseName(log);
        holder.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (holdPeriods > 0) {
            holding = holder.open() && QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE"));
            if (!holding)
                std::fprintf(stderr, "the log could not be held\n");
        }
    }
    const double retry = frame.timings().logRetry / 1000.0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestStall = std::max(run.longestStall, sinceTick.nsecsElapsed() * 1e-9);
        sinceTick.restart();
    });
    // Connected after the window's own handler: runs as the retry ends.
    const QMetaObject::Connection retried = QObject::connect(frame.logRetryTimer(), &QTimer::timeout, [&] {
        run.longestRetry = std::max(run.longestRetry, sinceTick.nsecsElapsed() * 1e-9);
    });
    clock.start();
    sinceTick.start();
    ticker.start();
    for (int i = first;; ++i) {
        const double now = clock.nsecsElapsed() * 1e-9;
        if (holding && now >= holdPeriods * retry) {
            {
                QSqlDatabase holder = QSqlDatabase::database(holderName, false);
                QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
                holder.close();
            }
            holding = false;
            run.heldFor = now;
        }
        if (now >= periods * retry && !holding && frame.eventLog().waitingRows().empty())
            break;
        QElapsedTimer reply;
        reply.start();
        const varnel::sim::MonitorExchange x = panel.exchange(panelMessage(panel, i));
        run.replies.push_back(reply.nsecsElapsed() * 1e-9);
        run.events += i % 4 != 3 ? 1 : 0;
        run.faulty += x.ok() && x.attempts == 1 ? 0 : 1;
        run.mostWaiting = std::max(run.mostWaiting, int(frame.eventLog().waitingRows().size()));
    }
    ticker.stop();
    QObject::disconnect(retried);
    QSqlDatabase::removeDatabase(holderName);
    run.rows = lastEventId(frame) - rowsBefore;
    return run;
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

// The burst of kMessages without a reply wait, the monitor's CPU time per message, and the log
// commit alone. 0, or 1 when the burst did not finish, 2 when a reply was wrong.
int burst(gramon::CMainFrame &frame, varnel::MemoryPipe &line, const QString &folder);

namespace {

// The free and held runs with the log in one folder; their figures, for the side-by-side script.
struct FolderRuns {
    PaceRun free;
    PaceRun held;
};

// A program folder with the shipped log and the project inside `base`, the monitor on it: the
// burst (when asked), then the free and held runs. 0, 1 when something did not start or finish,
// 2 when a reply or a row was wrong.
int runIn(const QString &base, bool withBurst, FolderRuns &runs)
{
    QTemporaryDir dir(base + QStringLiteral("/monitor-link-bench-XXXXXX"));
    if (!dir.isValid() || !varnel::fixtures::makeGraphicProgramFolder(dir.path()) ||
        !QFile::copy(varnel::fixtures::binDir() + QStringLiteral("/Event.mdb"), dir.filePath(QStringLiteral("Event.mdb")))) {
        std::fprintf(stderr, "cannot make the program folder in %s\n", qPrintable(base));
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
    struct Withdraw {
        ~Withdraw() { varnel::MemoryPorts::withdraw(QStringLiteral("monitor")); }
    } withdraw;

    gramon::CGramonApp app(varnel::ProgramFolder(dir.path()), {&::ProtocolName, &timedReceiver, &::TXDecoder});
    app.InitInstance();
    bench::NoPrompts prompts;
    const QString log = dir.filePath(QStringLiteral("Event.mdb"));
    int status = 0;
    if (withBurst) {
        gramon::MonitorTimings timings;
        timings.replyWait = 0;
        gramon::CMainFrame frame(app, prompts, timings);
        if (!startMonitor(frame, path))
            return 1;
        status = burst(frame, line, dir.path());
        if (status == 1)
            return 1;
    }

    // The real reply wait and retry period, the log free and held, side by side.
    gramon::CMainFrame frame(app, prompts, gramon::MonitorTimings{});
    if (!startMonitor(frame, path))
        return 1;
    varnel::sim::MonitorPanel panel;
    panel.attach(line.b());
    panel.setDestination(0);
    panel.setReplyTimeout(1000);
    panel.setMaxAttempts(0);
    constexpr double kPeriods = 4.5;
    constexpr double kHeldPeriods = 3.3;
    runs.free = paceRun(frame, panel, log, 0, kPeriods, 0);
    runs.held = paceRun(frame, panel, log, int(runs.free.replies.size()), kPeriods, kHeldPeriods);
    const std::string where = fileSystemOf(dir.path());
    const auto report = [&where](const char *what, const PaceRun &r) {
        std::printf("  %s (%s): %d messages, %d not answered at once, %lld rows logged for %d events, at most %d "
                    "waiting; replies median %.1f ms, p99 %.1f ms, max %.1f ms; longest stall of the window %.1f ms; "
                    "a retry's write at most %.1f ms\n",
                    what, where.c_str(), int(r.replies.size()), r.faulty, static_cast<long long>(r.rows), r.events,
                    r.mostWaiting, percentile(r.replies, 0.5) * 1e3, percentile(r.replies, 0.99) * 1e3,
                    percentile(r.replies, 1.0) * 1e3, r.longestStall * 1e3, r.longestRetry * 1e3);
    };
    std::printf("the log free and held on %s, %s (reply wait %d ms, retry every %d ms, held %.1f s):\n", where.c_str(),
                qPrintable(base), frame.timings().replyWait, frame.timings().logRetry, runs.held.heldFor);
    report("free", runs.free);
    report("held", runs.held);
    const double replyRatio = percentile(runs.held.replies, 0.99) / percentile(runs.free.replies, 0.99);
    const double stallRatio = runs.held.longestStall / runs.free.longestStall;
    std::printf("  held / free: replies p99 %.2f (at most 1.5), longest stall %.2f (at most 2)%s\n", replyRatio,
                stallRatio, replyRatio <= 1.5 && stallRatio <= 2 ? "" : "  OVER");
    // Every event of both runs logged once, the held run's too.
    if (runs.free.faulty + runs.held.faulty != 0 || runs.free.rows - runs.free.events != runs.held.rows - runs.held.events)
        status = std::max(status, 2);
    return status;
}

// A folder on a disk for the log: VARNEL_BENCH_DISK_DIR, else the folder of this program (in the
// build tree), unless that is in memory too; empty when none is found.
QString diskFolder()
{
    QStringList candidates;
    if (!qEnvironmentVariableIsEmpty("VARNEL_BENCH_DISK_DIR"))
        candidates << qEnvironmentVariable("VARNEL_BENCH_DISK_DIR");
    candidates << QCoreApplication::applicationDirPath() << QStringLiteral("/var/tmp");
    for (const QString &c : candidates)
        if (QFileInfo(c).isDir() && QFileInfo(c).isWritable() && fileSystemOf(c) != "tmpfs")
            return c;
    return {};
}

} // namespace

// With the log on a disk, then in memory (tmpfs): the burst once, on the disk, and the free and
// held runs in both. The side-by-side comparison with another build is
// bench/monitor_link_pair.py.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QSettings(config.filePath(QStringLiteral("Varnel/Ports.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("COM9"), QStringLiteral("mem:monitor"));
    {
        auto s = varnel::openKey(QStringLiteral("Software\\VARNEL\\gramon\\Settings"));
        s->setValue(QStringLiteral("ComPort"), 9);
        s->setValue(QStringLiteral("HardDir"), 1);
        s->setValue(QStringLiteral("SoftDir"), 0);
    }
    const QString disk = diskFolder();
    const QString memory = QStringLiteral("/dev/shm");
    int status = 0;
    bool burstDone = false;
    for (const QString &base : {disk, memory}) {
        if (base.isEmpty() || !QFileInfo(base).isWritable()) {
            std::fprintf(stderr, "no writable folder %s for the log: skipped\n", base.isEmpty() ? "on a disk" : qPrintable(base));
            status = std::max(status, 1);
            continue;
        }
        FolderRuns runs;
        const int s = runIn(base, !burstDone, runs);
        burstDone = true;
        if (s == 1)
            return 1;
        status = std::max(status, s);
    }
    return status;
}

int burst(gramon::CMainFrame &frame, varnel::MemoryPipe &line, const QString &folder)
{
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
        const QByteArray frameBytes = panelMessage(panel, i);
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
    const int rows = int(logValue(frame, QStringLiteral("SELECT count(*) FROM Eventos")));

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
    std::printf("log commit alone (%s): median %.3f ms, p99 %.3f ms wall\n", fileSystemOf(folder).c_str(),
                percentile(commit, 0.5) * 1e3, percentile(commit, 0.99) * 1e3);
    frame.hooks().receiveRoad = road;
    return unanswered + resent + faulty + outOfOrder == 0 ? 0 : 2;
}
