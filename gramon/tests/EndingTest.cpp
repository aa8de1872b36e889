// The monitor's ending while the panel talks: the monitoring panel simulator sends events over a
// pseudo-terminal without a pause, and another program holds the event log, so that their rows
// wait. A reply tells the panel that its event is kept: at every ending (Exit, a signal of the
// system, the application told to quit) each event the panel saw answered must be in the log or
// in the text file the ending writes, and no box may come while the monitor still answers.
#include "PanelLinkSupport.h"
#include "PanelStorm.h"

#include "ErrorOutput.h"
#include "Files.h"
#include "GramonTexts.h"
#include "SystemEnding.h"

#include <QAction>
#include <QDir>
#include <QProcess>

#include <csignal>

#include <signal.h>
#include <sys/types.h>

using namespace gramon;
using varnel::sim::MonitorExchange;
using varnel::sim::MonitorPanel;

namespace {

// A box stays up while the panel sends this many messages; with the port closed each waits
// kResendMs for nothing.
constexpr int kMessagesWhileShown = 3;
// Events the monitor answers with rows waiting before the ending begins.
constexpr int kAnsweredBefore = 5;

// QCoreApplication::exit ends every event loop, and every loop begun after it at once, until the
// application's own loop has run: the rest of a case needs loops that run.
void runTheApplicationLoopOnce()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

} // namespace

class Ending : public MonitorOnPanelLink {
protected:
    void SetUp() override
    {
        MonitorOnPanelLink::SetUp();
        ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps2", "77"));
        timings.logRetry = kNever;  // the log stays held: a retry would change nothing
    }
    void TearDown() override
    {
        storm.stop();
        holder.reset();
        MonitorOnPanelLink::TearDown();
    }

    // Another program takes the log, so that rows wait.
    void holdTheLog()
    {
        holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
    }
    // Starts the monitor, has another program take its log and the panel begin its storm, and
    // returns once the monitor has answered a few events.
    void startTheStorm()
    {
        ASSERT_TRUE(start());
        ASSERT_TRUE(prompts.messages.isEmpty());
        ASSERT_NO_FATAL_FAILURE(holdTheLog());
        storm.start();
        ASSERT_TRUE(answeredAtLeast(kAnsweredBefore));
    }
    bool answeredAtLeast(qsizetype n)
    {
        return varnel::EventWait(kFaultMs).wakeOn(&panel, &MonitorPanel::exchangeFinished).until([&] {
            return storm.answered().size() >= n;
        });
    }
    QStringList textFiles() const { return textFilesBeside(eventFile()); }
    // Each event the panel saw answered is kept, once, in the log or in a text file.
    void expectEveryAnsweredEventKept()
    {
        storm.stop();
        holder.reset();
        const QStringList answered = storm.answered();
        EXPECT_GE(answered.size(), kAnsweredBefore);
        ::expectEveryAnsweredEventKept(answered, eventFile(),
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    PanelStorm storm{panel, 4};  // every fourth event an alarm
    std::unique_ptr<OtherConnection> holder;  // the other program on the log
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
        sentAtTheMessage = storm.sent();
        EXPECT_TRUE(varnel::EventWait(kMessagesWhileShown * kResendMs + kFaultMs)
                        .wakeOn(&panel, &MonitorPanel::frameSent)
                        .until([&] { return storm.sent() - sentAtTheMessage >= kMessagesWhileShown; }))
            << "the panel sent " << storm.sent() - sentAtTheMessage << " messages while the message was up";
    };
    // The panel goes on while the keypad is up; the password goes in after a few more replies.
    onKeypad([&](CSafetyKeysDlg &keys) {
        EXPECT_TRUE(answeredAtLeast(storm.answered().size() + 3));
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
    // The count is that of the events in the file (after its heading), the session's end named
    // apart: no fewer than the panel saw answered.
    const qsizetype events = lines.size() - 2;
    EXPECT_GE(events, storm.answered().size());
    EXPECT_TRUE(prompts.messages[0].startsWith(
        QString("The event log %1 is in use by another program. Events that were waiting: %2, and the entry for the "
                "end of this session. They have been saved")
            .arg(QDir::toNativeSeparators(eventFile()))
            .arg(events)))
        << prompts.messages[0].toStdString();
    expectEveryAnsweredEventKept();
}

// The program itself, at a shutdown's SIGTERM: it ends in order from its event loop, tells the
// text file's name on its error output, and leaves with 128 + the signal's number. Started with
// signals ignored, as `nohup` starts it (SIGHUP) and a script its background job (SIGINT), it
// keeps them ignored: they leave it answering the panel, and SIGTERM still ends it.
struct ProgramCase {
    const char *what;
    QList<int> ignored;  // at the program's start
};

void PrintTo(const ProgramCase &c, std::ostream *os)
{
    *os << c.what;
}

class ProgramEndingTest : public Ending, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramEndingTest, TheProgramItselfEndsInOrderAtSigtermAndOnlyThere)
{
    const QString program = copyProgram();
    ASSERT_FALSE(program.isEmpty());
    QProcess monitor;
    monitor.setProcessEnvironment(programEnvironment());
    const QList<int> ignored = GetParam().ignored;
    monitor.setChildProcessModifier([ignored] {
        for (int number : ignored)
            ::signal(number, SIG_IGN);
    });
    monitor.start(program, {});
    ASSERT_TRUE(monitor.waitForStarted(kFaultMs));
    storm.start();
    ASSERT_TRUE(answeredAtLeast(1));
    for (int number : ignored) {
        ::kill(pid_t(monitor.processId()), number);
        const qsizetype target = storm.answered().size() + kAnsweredBefore;
        const auto running = [&] { return monitor.state() != QProcess::NotRunning; };
        EXPECT_TRUE(varnel::EventWait(kFaultMs)
                        .wakeOn(&panel, &MonitorPanel::exchangeFinished)
                        .wakeOn(&monitor, &QProcess::finished)
                        .until([&] { return storm.answered().size() >= target || !running(); }));
        ASSERT_TRUE(running()) << "ended at signal " << number << " with status " << monitor.exitCode();
        EXPECT_GE(storm.answered().size(), target) << "no answer after signal " << number;
    }
    ASSERT_NO_FATAL_FAILURE(holdTheLog());
    ASSERT_TRUE(answeredAtLeast(storm.answered().size() + kAnsweredBefore));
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

INSTANTIATE_TEST_SUITE_P(Starts, ProgramEndingTest,
                         ::testing::Values(ProgramCase{"plain", {}},
                                           ProgramCase{"SIGHUP_SIGINT_ignored", {SIGHUP, SIGINT}}),
                         [](const ::testing::TestParamInfo<ProgramCase> &info) {
                             return std::string(info.param.what);
                         });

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
            EXPECT_TRUE(answeredAtLeast(storm.answered().size() + 3));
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
    EXPECT_TRUE(told.contains(QString("Lumora-Graphic: The event log %1 is in use by another program. Events that "
                                      "were waiting: ")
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
    // The rows still there: the events, and the session's end last.
    const std::deque<EventRow> &waiting = frame().eventLog().waitingRows();
    ASSERT_FALSE(waiting.empty());
    EXPECT_EQ(waiting.back().description, QString("Session end"));
    const qsizetype events = qsizetype(waiting.size()) - 1;
    EXPECT_GE(events, storm.answered().size());
    // The count is of those events; the session's end is named apart.
    const QString told = errors.text();
    EXPECT_TRUE(told.contains(QString("Events that were waiting: %1, and the entry for the end of this session. They "
                                      "could not be saved in the file ")
                                  .arg(events)))
        << told.toStdString();
    EXPECT_TRUE(told.contains("): they are lost.")) << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, SystemEndingTest,
                         ::testing::Values(SystemCase{"SIGTERM", SIGTERM, false},
                                           SystemCase{"SIGTERM_keypad", SIGTERM, true},
                                           SystemCase{"SIGINT", SIGINT, false},
                                           SystemCase{"SIGHUP_keypad", SIGHUP, true},
                                           SystemCase{"quit_keypad", 0, true}),
                         [](const ::testing::TestParamInfo<SystemCase> &info) { return std::string(info.param.what); });
