// The monitor's start with the panel talking: the monitoring panel simulator sends its messages
// over a pseudo-terminal while the start's message about the event log is on screen, and a
// message stand-in runs the event loop as the modal box does. A reply tells the panel that its
// event is kept: none may go out while the monitor refuses its log and is about to end.
#include "PanelLinkSupport.h"

#include "Files.h"
#include "GramonTexts.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

using namespace gramon;
using varnel::sim::MonitorExchange;
using varnel::sim::MonitorPanel;

namespace {

// The panel's events while the box is up; each names itself in its zone text.
std::string zoneText(int n)
{
    return QStringLiteral("START %1").arg(n).leftJustified(20).toStdString();
}

} // namespace

// A port open under a refusal (the fault) shows as replies while the box is up.
class StartupLink : public MonitorOnPanelLink {
protected:
    static constexpr int kMessagesWhileShown = 3;

    void SetUp() override
    {
        MonitorOnPanelLink::SetUp();
        QObject::connect(&panel, &MonitorPanel::frameSent, [this] { ++sent; });
        QObject::connect(&panel, &MonitorPanel::bytesReceived, [this](const QByteArray &b) { received += b.size(); });
        prompts.whileShown = [this](const QString &) { boxUp(); };
    }

    // A box is up: the panel sends its events, one after the other, and the box stays until the
    // panel has sent three messages.
    void boxUp()
    {
        ++boxes;
        portHeldWhileShown = portHeldWhileShown || portHeld();
        const int before = sent;
        for (int n = 1; n <= kMessagesWhileShown; ++n) {
            ::sim::PanelEvent e;
            e.loop = 2;
            e.address = 17;
            zones.push_back(zoneText(boxes * 10 + n));
            e.zoneText = zones.back();
            e.pointText = "POINT";
            panel.post(panel.event(PanelMessageOtherEvent, e));
        }
        EXPECT_TRUE(varnel::EventWait(2 * kResendMs + kFaultMs).wakeOn(&panel, &MonitorPanel::frameSent).until([&] {
            return sent - before >= kMessagesWhileShown;
        })) << "the panel sent " << sent - before << " messages while the box was up";
        portHeldWhileShown = portHeldWhileShown || portHeld();
        receivedWhileShown += received;
    }
    // Something besides the panel's own end holds the pseudo-terminal's device: the monitor
    // has its port open.
    bool portHeld() const
    {
        const QString device = QFileInfo(pty.slavePath()).canonicalFilePath();
        int holders = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == device)
                ++holders;
        return holders > 1;  // the pseudo-terminal keeps its own
    }
    // Starts the monitor, which must refuse its log with `message`: the panel is never answered,
    // though it talks all the while the refusal is on screen, and the port is never opened.
    void expectRefused(const QString &message)
    {
        EXPECT_FALSE(start());
        EXPECT_EQ(app->mainWindow(), nullptr);
        EXPECT_EQ(prompts.messages, QStringList{message});
        EXPECT_EQ(boxes, 1);
        EXPECT_FALSE(portHeldWhileShown) << "the port was open while the refusal was on screen";
        EXPECT_EQ(receivedWhileShown, 0) << "bytes the monitor sent while the refusal was on screen";
        // Whatever the monitor wrote before it ended is read now.
        panel.abort();
        received += pty.readAll().size();
        EXPECT_EQ(received, 0);
        EXPECT_GE(sent, kMessagesWhileShown);
        for (const MonitorExchange &x : panel.exchanges())
            EXPECT_FALSE(x.answered);
    }
    QString file() const { return QDir::toNativeSeparators(eventFile()); }
    std::deque<std::string> zones;  // the texts the frames point at
    int sent = 0;                   // messages the panel sent, sendings again included
    qsizetype received = 0;         // bytes the panel received
    qsizetype receivedWhileShown = 0;
    int boxes = 0;
    bool portHeldWhileShown = false;
};

TEST_F(StartupLink, AMissingEventFileIsRefusedWithoutAReplyToThePanel)
{
    ASSERT_TRUE(QFile::remove(eventFile()));
    expectRefused(QString("Cannot find the event file %1.").arg(file()));
    EXPECT_FALSE(QFileInfo::exists(eventFile()));
}

TEST_F(StartupLink, ADamagedEventFileIsRefusedWithoutAReplyToThePanel)
{
    const QByteArray noLog(4096, 'e');
    ASSERT_TRUE(varnel::test::writeFileBytes(eventFile(), noLog));
    expectRefused(QString("The event file %1 is damaged: it is not an event log.").arg(file()));
    EXPECT_EQ(varnel::test::fileBytes(eventFile()), noLog);
}

// A sound log whose file refuses writes in a folder that takes them: SQLite would open it for
// reading only without a word.
TEST_F(StartupLink, AnEventFileThatCannotBeWrittenIsRefusedWithoutAReplyToThePanel)
{
    const QByteArray before = varnel::test::fileBytes(eventFile());
    varnel::test::ImmutableFile frozen(eventFile());
    if (!frozen.ok())
        GTEST_SKIP() << "the immutable attribute cannot be set on " << eventFile().toStdString()
                     << " (file system or rights): no file here refuses root's writes";
    expectRefused(QString("The event file %1 cannot be written.").arg(file()));
    EXPECT_EQ(varnel::test::fileBytes(eventFile()), before);
}

// A failure that is none of the others (here a full disc: the file SQLite keeps beside the log
// cannot grow) is told with the system's cause, and is no reason to call the log damaged.
// SQLite's own words are the box's detail, never part of the sentence.
TEST_F(StartupLink, AnEventFileThatFailsOtherwiseIsRefusedWithItsCauseWithoutAReplyToThePanel)
{
    for (const char *beside : {"-wal", "-shm"})
        ASSERT_FALSE(QFileInfo::exists(eventFile() + beside)) << beside;
    {
        varnel::test::FileSizeLimit full(1024);
        expectRefused(QString("The event file %1 cannot be used: %2.").arg(file(), qt_error_string(EFBIG)));
    }
    EXPECT_EQ(prompts.details, QStringList{QString("disk I/O error (%1)").arg(qt_error_string(EFBIG))});
}

// Only held by another program: the monitor runs and answers the panel while it says so, and
// the session's start is its first row, before every event the panel sent meanwhile; none is lost.
TEST_F(StartupLink, AnEventFileInUseLogsTheSessionStartFirstThenWhatThePanelSentWhileItWasTold)
{
    timings.logRetry = 50;
    // Every message is answered: a sending again would only say the machine was slow.
    panel.setReplyTimeout(kFaultMs);
    auto holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(start());
    EXPECT_EQ(prompts.messages,
              QStringList{QString("The event file %1 is in use by another program. Events are kept until it can be "
                                  "written.")
                              .arg(file())});
    EXPECT_TRUE(portHeldWhileShown);
    EXPECT_TRUE(panel.waitIdle(kFaultMs));
    ASSERT_EQ(panel.exchanges().size(), kMessagesWhileShown);
    for (const MonitorExchange &x : panel.exchanges())
        EXPECT_TRUE(x.ok()) << "faults " << x.faults << " answered " << x.answered;
    EXPECT_EQ(frame().eventLog().waitingRows().size(), 1u + kMessagesWhileShown);
    EXPECT_FALSE(frame().eventLogWarning()->isHidden());

    holder->exec("ROLLBACK");
    holder.reset();
    EXPECT_TRUE(varnel::EventWait(kFaultMs).until([&] { return frame().eventLog().waitingRows().empty(); }));
    QList<LogRow> expected{{kEventInformation, "Session start", ""}};
    for (int n = 1; n <= kMessagesWhileShown; ++n)
        expected << LogRow{kEventInformation, "",
                        "Panel: 001 Loop: 002 Address: 017    " + QString::fromStdString(zoneText(10 + n)) + " POINT"};
    EXPECT_EQ(logRows(), expected);
    EXPECT_TRUE(frame().eventLogWarning()->isHidden());
}
