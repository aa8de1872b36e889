// The monitor's ending while the panel talks: the monitoring panel simulator sends events over a
// pseudo-terminal without a pause, and another program holds the event log, so that their rows
// wait. A reply tells the panel that its event is kept: at every ending (Exit, a signal of the
// system, the application told to quit) each event the panel saw answered must be in the log or
// in the text file the ending writes, and no box may come while the monitor still answers.
#include "MainFrameTestSupport.h"

#include "ErrorOutput.h"
#include "Files.h"
#include "GramonTexts.h"
#include "MonitorPanel.h"
#include "PtyLink.h"
#include "SystemEnding.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <iostream>

#include <sys/types.h>
#include <signal.h>

using namespace gramon;
using varnel::sim::MonitorExchange;
using varnel::sim::MonitorPanel;

namespace {

// Only a fault makes a wait last this long.
constexpr int kFaultMs = 30000;
// The panel gives a message up after this long without a reply and sends its next. A monitor
// that listens answers far sooner, however loaded the machine; one that has closed its port
// never does, and a box stays up for three such periods.
constexpr int kResendMs = 2000;
constexpr int kMessagesWhileShown = 3;
// Events the monitor answers before the ending begins, and again while it is on its way.
constexpr int kAnsweredBefore = 5;

QString eventName(int n)
{
    return QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
}

// The event a text names, or "".
QString namedEvent(const QString &text)
{
    static const QRegularExpression name(QStringLiteral("\\d{7}"));
    return name.match(text).captured();
}

// QCoreApplication::exit ends every event loop, and every loop begun after it at once, until the
// application's own loop has run: the rest of a case needs loops that run.
void runTheApplicationLoopOnce()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

} // namespace

class Ending : public Monitor {
protected:
    void SetUp() override
    {
        Monitor::SetUp();
        // The receiver is one per process: an earlier test's broken frame must not eat these.
        for (int i = 0; i < 600 && ::RXDecoder(0x55, 0, 0).result != DecodeError; ++i) {
        }
        port9(pty.slavePath());
        settings({{"HardDir", 1}});
        ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps2", "77"));
        timings.watchdog = kNever;
        timings.rotation = kNever;
        timings.logRetry = kNever;  // the log stays held: a retry would change nothing
        panel.attach(&pty);
        panel.setDestination(0);
        panel.setReplyTimeout(kResendMs);
        panel.setMaxAttempts(1);
        // The storm: each message sent puts the next behind it, so the panel never pauses.
        QObject::connect(&panel, &MonitorPanel::frameSent, [this] {
            ++sent;
            if (storming)
                postEvent();
        });
    }
    void TearDown() override
    {
        storming = false;
        panel.abort();
        panel.detach();
        holder.reset();
        Monitor::TearDown();
    }

    // Starts the monitor, has another program take its log and the panel begin its storm, and
    // returns once the monitor has answered a few events.
    void startTheStorm()
    {
        ASSERT_TRUE(start());
        ASSERT_TRUE(prompts.messages.isEmpty());
        holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
        storming = true;
        postEvent();
        ASSERT_TRUE(answeredAtLeast(kAnsweredBefore));
    }
    // Every fourth event an alarm; each names itself in its zone text.
    void postEvent()
    {
        ::sim::PanelEvent e;
        e.loop = 2;
        e.address = 17;
        const int n = ++posted;
        const std::string zone = eventName(n).leftJustified(20).toStdString();
        e.zoneText = zone;
        e.pointText = "POINT";
        panel.post(panel.event(n % 4 == 0 ? PanelMessageAlarm : PanelMessageOtherEvent, e));
    }
    bool answeredAtLeast(int n)
    {
        return varnel::EventWait(kFaultMs).wakeOn(&panel, &MonitorPanel::exchangeFinished).until([&] {
            return answered().size() >= n;
        });
    }
    // The events the panel saw answered, in order.
    QStringList answered() const
    {
        QStringList out;
        for (const MonitorExchange &x : panel.exchanges())
            if (x.ok())
                out << namedEvent(QString::fromLatin1(x.sent));
        return out;
    }
    // The events in the log, in order, once the other program has let it go.
    QStringList eventsInTheLog()
    {
        holder.reset();
        QStringList out;
        for (const LogRow &row : logRows())
            if (const QString name = namedEvent(row.details); !name.isEmpty())
                out << name;
        return out;
    }
    // The text files the ending wrote beside the log.
    QStringList textFiles() const
    {
        QStringList out;
        for (const QString &name : QDir(dir.path()).entryList({"Event-unwritten-*.txt"}, QDir::Files))
            out << dir.filePath(name);
        return out;
    }
    // The events in those files, in order.
    QStringList eventsInTheTextFiles() const
    {
        QStringList out;
        for (const QString &file : textFiles()) {
            const QStringList lines = QString::fromUtf8(varnel::test::fileBytes(file)).split('\n');
            for (qsizetype i = 1; i < lines.size(); ++i)  // after the header
                if (const QStringList fields = lines[i].split('\t'); fields.size() == 5)
                    if (const QString name = namedEvent(fields[4]); !name.isEmpty())
                        out << name;
        }
        return out;
    }
    // Each event the panel saw answered is kept, once, in the log or in a text file.
    void expectEveryAnsweredEventKept()
    {
        storming = false;
        panel.abort();
        const QStringList replied = answered();
        const QStringList inLog = eventsInTheLog();
        const QStringList inFiles = eventsInTheTextFiles();
        QStringList kept = inLog + inFiles;
        QStringList lost;
        for (const QString &name : replied)
            if (!kept.contains(name))
                lost << name;
        EXPECT_TRUE(lost.isEmpty()) << lost.size() << " answered but kept nowhere, the first: "
                                    << lost.mid(0, 10).join(", ").toStdString();
        EXPECT_EQ(kept.removeDuplicates(), 0);
        // An event handled as the port closed may be kept without its reply reaching the panel,
        // which then sends it again: kept twice is no loss.
        EXPECT_GE(kept.size(), replied.size());
        EXPECT_GE(replied.size(), kAnsweredBefore);
        std::cout << "[          ] answered " << replied.size() << ", kept " << kept.size() << " (log "
                  << inLog.size() << ", text file " << inFiles.size() << ")" << std::endl;
    }

    varnel::PtyLink pty;
    MonitorPanel panel;
    std::unique_ptr<OtherConnection> holder;  // the other program on the log
    bool storming = false;
    int posted = 0;
    int sent = 0;  // messages the panel sent
};

// File > Exit with the password while the panel keeps sending: the port closes before the
// session's end and the text file, and the message about the file comes last. The messages the
// panel sends while that message is on screen go unanswered, and none is lost.
TEST_F(Ending, ExitKeepsEveryAnsweredEventAndAnswersNoneAfterItsLastSave)
{
    ASSERT_NO_FATAL_FAILURE(startTheStorm());
    int sentAtTheMessage = -1;
    prompts.whileShown = [&](const QString &) {
        EXPECT_FALSE(frame().portOpen());
        sentAtTheMessage = sent;
        EXPECT_TRUE(varnel::EventWait(kMessagesWhileShown * kResendMs + kFaultMs)
                        .wakeOn(&panel, &MonitorPanel::frameSent)
                        .until([&] { return sent - sentAtTheMessage >= kMessagesWhileShown; }))
            << "the panel sent " << sent - sentAtTheMessage << " messages while the message was up";
    };
    // The panel goes on while the keypad is up; the password goes in after a few more replies.
    onKeypad([&](CSafetyKeysDlg &keys) {
        EXPECT_TRUE(answeredAtLeast(int(answered().size()) + 3));
        enter(keys, "77");
    });
    frame().findChild<QAction *>(QString::number(ID_APP_EXIT))->trigger();
    EXPECT_FALSE(frame().isVisible());
    EXPECT_TRUE(frame().ended());
    EXPECT_FALSE(frame().portOpen());
    ASSERT_EQ(prompts.messages.size(), 1);
    ASSERT_EQ(textFiles().size(), 1);
    EXPECT_TRUE(prompts.messages[0].endsWith(QDir::toNativeSeparators(textFiles()[0])))
        << prompts.messages[0].toStdString();
    // What the panel sent once the message was up found the port closed.
    const QList<MonitorExchange> exchanges = panel.exchanges();
    ASSERT_GE(exchanges.size(), sentAtTheMessage);
    for (qsizetype i = sentAtTheMessage; i < exchanges.size(); ++i)
        EXPECT_FALSE(exchanges[i].answered) << i;
    // The session's end is the last row: no event comes after it.
    const QStringList lines =
        QString::fromUtf8(varnel::test::fileBytes(textFiles()[0])).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.last().endsWith("\t0\tSession end\t")) << lines.last().toStdString();
    expectEveryAnsweredEventKept();
}

// The program itself, at a shutdown's SIGTERM: it ends in order from its event loop, tells the
// text file's name on its error output, and leaves with 128 + the signal's number.
TEST_F(Ending, TheProgramItselfEndsInOrderAtSigterm)
{
    const QString program = copyProgram();
    ASSERT_FALSE(program.isEmpty());
    QProcess monitor;
    monitor.setProcessEnvironment(programEnvironment());
    monitor.start(program, {});
    ASSERT_TRUE(monitor.waitForStarted(kFaultMs));
    storming = true;
    postEvent();
    ASSERT_TRUE(answeredAtLeast(1));
    holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(answeredAtLeast(int(answered().size()) + kAnsweredBefore));
    ::kill(pid_t(monitor.processId()), SIGTERM);
    EXPECT_TRUE(varnel::EventWait(kFaultMs).wakeOn(&monitor, &QProcess::finished).until([&] {
        return monitor.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 128 + SIGTERM);
    ASSERT_EQ(textFiles().size(), 1);
    const QString told = QString::fromUtf8(monitor.readAllStandardError());
    EXPECT_TRUE(told.contains(" in the file " + QDir::toNativeSeparators(textFiles()[0]))) << told.toStdString();
    expectEveryAnsweredEventKept();
}

// Once ended, the monitor's port stays closed whatever would open it again: a link reset, a
// return to normal, a watchdog tick, a road's wait that returns.
TEST_F(Ending, NothingOpensThePortAgainOnceTheMonitorHasEnded)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(frame().portOpen());
    frame().endSession(CMainFrame::Ending::System);
    EXPECT_FALSE(frame().portOpen());
    const struct {
        const char *what;
        std::function<void()> act;
    } cases[] = {
        {"a link reset", [&] { frame().ResetLink(); }},
        {"a return to normal", [&] { frame().ResetToNormal(); }},
        {"a watchdog tick", [&] { fire(frame().watchdogTimer()); }},
        {"the port's opening", [&] { EXPECT_FALSE(frame().OpenSerialPort()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_FALSE(frame().portOpen());
        EXPECT_FALSE(frame().watchdogTimer()->isActive());
    }
}

// The system ends the monitor: a signal, as at a shutdown (SIGTERM), a logout (SIGHUP) or a ^C
// (SIGINT), also while the keypad is up; and the application told to quit, as the session
// manager does at the session's end. The monitor ends without the keypad and without a box;
// the text file's name goes to the error output.
struct SystemCase {
    const char *what;
    int signal;   // 0: the application's quit
    bool keypad;  // while the keypad of Exit is up
};

void PrintTo(const SystemCase &c, std::ostream *os)
{
    *os << c.what;
}

class SystemEndingTest : public Ending, public ::testing::WithParamInterface<SystemCase> {
protected:
    // Ends the monitor the case's way, the panel still sending; the program's exit status.
    std::optional<int> endTheSystemsWay(SystemEnding &ending)
    {
        const SystemCase c = GetParam();
        const auto end = [&] {
            EXPECT_TRUE(answeredAtLeast(int(answered().size()) + 3));
            if (c.signal != 0) {
                std::raise(c.signal);
                // The handler only wrote a byte; the ending runs from the event loop.
                EXPECT_TRUE(varnel::EventWait(kFaultMs).until([&] { return ending.status().has_value(); }));
            } else {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            }
        };
        if (c.keypad) {
            onKeypad([&](CSafetyKeysDlg &) { end(); });
            frame().close();
        } else {
            end();
        }
        // Both leave with QCoreApplication::exit, a quit once the windows are closed.
        runTheApplicationLoopOnce();
        return ending.status();
    }
    void expectEndedWithoutABox(const std::optional<int> &status)
    {
        const SystemCase c = GetParam();
        if (c.signal != 0) {
            EXPECT_EQ(status, 128 + c.signal);
        }
        EXPECT_TRUE(frame().ended());
        EXPECT_FALSE(frame().portOpen());
        EXPECT_FALSE(frame().eventLog().IsOpen());
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
};

TEST_P(SystemEndingTest, EveryAnsweredEventIsKeptAndTheErrorOutputNamesTheTextFile)
{
    SystemEnding ending;  // as main installs it
    ASSERT_NO_FATAL_FAILURE(startTheStorm());
    ending.setFrame(&frame());
    varnel::test::CapturedErrorOutput errors;
    ASSERT_TRUE(errors.ok());
    const std::optional<int> status = endTheSystemsWay(ending);
    errors.restore();
    expectEndedWithoutABox(status);
    ASSERT_EQ(textFiles().size(), 1);
    const QString told = errors.text();
    EXPECT_TRUE(told.contains(QString("Lumora-Graphic: The event log %1 could not be written.")
                                  .arg(QDir::toNativeSeparators(eventFile()))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(" in the file " + QDir::toNativeSeparators(textFiles()[0]))) << told.toStdString();
    expectEveryAnsweredEventKept();
}

// Neither the log nor the folder for the text file takes a write: the count of the events lost
// goes to the error output.
TEST_P(SystemEndingTest, WithNeitherFileWritableTheErrorOutputCountsTheEventsLost)
{
    SystemEnding ending;
    ASSERT_NO_FATAL_FAILURE(startTheStorm());
    ending.setFrame(&frame());
    varnel::test::ImmutableFile frozen(dir.path());
    if (!frozen.ok())
        GTEST_SKIP() << "the immutable attribute cannot be set on " << dir.path().toStdString()
                     << " (file system or rights): no folder here refuses root's writes";
    varnel::test::CapturedErrorOutput errors;
    ASSERT_TRUE(errors.ok());
    const std::optional<int> status = endTheSystemsWay(ending);
    errors.restore();
    expectEndedWithoutABox(status);
    EXPECT_TRUE(textFiles().isEmpty());
    const qsizetype waiting = qsizetype(frame().eventLog().waitingRows().size());
    // The answered events and the session's end, at least.
    EXPECT_GE(waiting, answered().size() + 1);
    const QString told = errors.text();
    EXPECT_TRUE(told.contains(QString(" Events lost: %1.").arg(waiting))) << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, SystemEndingTest,
                         ::testing::Values(SystemCase{"SIGTERM", SIGTERM, false},
                                           SystemCase{"SIGTERM_keypad", SIGTERM, true},
                                           SystemCase{"SIGINT", SIGINT, false},
                                           SystemCase{"SIGHUP_keypad", SIGHUP, true},
                                           SystemCase{"quit_keypad", 0, true}),
                         [](const ::testing::TestParamInfo<SystemCase> &info) { return std::string(info.param.what); });
