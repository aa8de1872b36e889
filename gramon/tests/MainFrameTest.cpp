/*
 * Tests the monitor's main window, brought up through the Monitor fixture's start, frame, rows,
 * prompts, timings and port settings. They cover refusals and warnings at start for event files
 * that are missing, read-only, damaged or held by another program. They also cover the link's
 * watchdog, resets and modem dialling over pseudo-terminals and in-memory pipes. Other tests cover
 * the closing with a password, which writes rows that still wait to a text file beside the log,
 * the band that tells why events wait, and the menus in each language. Many tests stop the
 * watchdog or set it to kNever, so that no "Communication error" row joins the log while they
 * wait.
 */
#include "MainFrameTestSupport.h"

#include "CommandPrompts.h"
#include "Files.h"
#include "GramonTexts.h"
#include "Language.h"
#include "LanguageFiles.h"
#include "MenuMnemonics.h"
#include "PlanView.h"
#include "MemoryLink.h"
#include "PtyLink.h"
#include "Rights.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolButton>

using namespace gramon;

namespace {

// The text prompted when the configured port cannot be opened.
const char kPortMessage[] = "The port is already in use or does not exist! Check the port configuration.";

// Waits up to `ms` for at least `n` bytes on the terminal's master side, waking on each readyRead,
// then returns everything available. That is fewer than `n` if the wait ran out.
QByteArray readPty(varnel::PtyLink &pty, int n, int ms = 10000)
{
    varnel::EventWait(ms).wakeOn(&pty, &varnel::Link::readyRead).until([&] { return pty.bytesAvailable() >= n; });
    return pty.readAll();
}

} // namespace

// Without the event file, neither the monitor started in process nor the program started from a
// copy of its folder will start. Both name the file, and neither creates it.
TEST_F(Monitor, WithoutTheEventFileTheMonitorSaysSoAndDoesNotStart)
{
    QFile::remove(eventFile());
    EXPECT_FALSE(start());
    EXPECT_EQ(app->mainWindow(), nullptr);
    ASSERT_FALSE(prompts.messages.isEmpty());
    EXPECT_EQ(prompts.messages.last(), QString("Cannot find the event file %1.").arg(eventFile()));
    // The monitor does not create a new log at the path it could not find.
    EXPECT_FALSE(QFileInfo::exists(eventFile()));

    // The program itself, from a copy of the program folder.
    const QString gramon = copyProgram();
    // An empty path means the program could not be copied, and nothing below could run.
    ASSERT_FALSE(gramon.isEmpty());
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.start(gramon, {});
    // Twenty seconds for the program to give up. On a time-out, its error output is printed with
    // the failure.
    ASSERT_TRUE(p.waitForFinished(20000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // A normal exit, but with a non-zero code, and the message goes to standard error.
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("Cannot find the event file " + eventFile()));
    EXPECT_FALSE(QFileInfo::exists(eventFile()));
}

// A log the monitor's user may only read, in a folder that user may write, is refused at start
// as one that cannot be written, and its reading leaves nothing beside it: once its rights are
// mended, the next start takes it.
TEST_F(Monitor, ALogRefusedAsReadOnlyLeavesNothingBesideItAndOpensOnceItsRightsAreMended)
{
    // In WAL mode, as the monitor has written its log so far.
    ASSERT_TRUE(varnel::test::sql(eventFile(), {"PRAGMA journal_mode=WAL"}));
    // Read-only for owner, group and others, while the folder itself stays writable.
    ASSERT_TRUE(QFile::setPermissions(eventFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    bool started = true;
    {
        // The start runs only while this guard lives. If the guard cannot take effect, the test is
        // skipped, since the read-only rights would then not bind.
        const varnel::test::WithoutRightsOverride user;
        if (!user.ok())
            GTEST_SKIP() << "root's power over file rights cannot be given up here";
        started = start();
    }
    EXPECT_FALSE(started);
    ASSERT_FALSE(prompts.messages.isEmpty());
    // The path in the message is in native separators, as the monitor prints paths.
    EXPECT_EQ(prompts.messages.last(), gramon::text(kStrEventFileReadOnly).arg(QDir::toNativeSeparators(eventFile())));
    // Reading the refused log, even in WAL mode, leaves none of its side files behind.
    for (const char *side : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(eventFile() + side)) << side;

    // The refused instance is ended and its messages cleared before the rights are mended, so the
    // second start is judged on its own.
    app.reset();
    prompts.messages.clear();
    ASSERT_TRUE(QFile::setPermissions(eventFile(), QFile::permissions(eventFile()) | QFile::WriteOwner |
                                                       QFile::WriteGroup | QFile::WriteOther));
    {
        const varnel::test::WithoutRightsOverride user;
        started = start();
    }
    EXPECT_TRUE(started) << prompts.messages.join('|').toStdString();
    EXPECT_FALSE(prompts.messages.contains(gramon::text(kStrEventFileReadOnly).arg(QDir::toNativeSeparators(eventFile()))));
    // The "Session start" row shows the log was opened for writing.
    EXPECT_TRUE(rows().contains(gramon::text(kStrSessionStart))) << rows().join('|').toStdString();
}

// With a port that does not exist the monitor still runs. The watchdog writes one "Communication
// error" row for the silent link and none for the ticks after it.
TEST_F(Monitor, AMissingPortIsToldAndTheWatchdogReportsTheSilentLinkOnce)
{
    port9("/dev/varnel-no-such-port");
    // The HardDir setting of 3 reappears as "Panel: 003" in the row's details checked below.
    settings({{"HardDir", 3}});
    // A 30 ms watchdog so the silent link is reported quickly.
    timings.watchdog = 30;
    ASSERT_TRUE(start());
    EXPECT_EQ(prompts.messages, QStringList{kPortMessage});
    EXPECT_TRUE(frame().isVisible());
    EXPECT_FALSE(frame().portOpen());
    EXPECT_EQ(rows(), QStringList{"Session start"});
    QLabel *line1 = frame().label(IDC_DISPLAY_LINE1);
    // The second row is the watchdog's report; the first is "Session start".
    ASSERT_TRUE(varnel::EventWait(20000).until([&] { return rows().size() == 2; }));
    EXPECT_EQ(rows().last(), QString("Communication error"));
    {
        // A separate read-only connection reads the newest row's event code and details as stored.
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        EXPECT_EQ(c.one("SELECT Evento FROM Eventos ORDER BY Id DESC").toInt(), 1);
        EXPECT_EQ(c.one("SELECT Detalles FROM Eventos ORDER BY Id DESC").toString(),
                  QString("Panel: 003 Loop: 000 Address: 000    "));
    }
    EXPECT_EQ(line1->text(), QString("Communication error!"));
    EXPECT_EQ(frame().labelBackground(IDC_DISPLAY_LINE1), QColor(255, 255, 0));
    // While the error is shown, the rotation timer is stopped.
    EXPECT_FALSE(frame().rotationTimer()->isActive());
    // Further silent ticks add no row.
    int ticks = 0;
    // Counts the watchdog's own ticks, so the test can wait for three more silent ones.
    QObject::connect(frame().watchdogTimer(), &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(varnel::EventWait(20000).until([&] { return ticks >= 3; }));
    EXPECT_EQ(rows().size(), 2);
    EXPECT_TRUE(frame().linkState().LinkFailed);
}

// The watchdog is driven by hand: the timer is stopped and each watchdogTick call is one tick.
// Traffic is simulated by clearing NoByteSinceTick.
TEST_F(Monitor, AWatchdogTickWithTrafficClearsTheErrorOnceAndWatchesAgain)
{
    port9("/dev/varnel-no-such-port");
    ASSERT_TRUE(start());
    frame().watchdogTimer()->stop();
    frame().watchdogTick();
    ASSERT_EQ(frame().labelBackground(IDC_DISPLAY_LINE1), QColor(255, 255, 0));
    frame().linkState().NoByteSinceTick = false;  // a byte was handled
    frame().watchdogTick();
    EXPECT_EQ(frame().label(IDC_DISPLAY_LINE1)->text(), QString());
    EXPECT_EQ(frame().labelBackground(IDC_DISPLAY_LINE1), QColor(255, 255, 255));
    EXPECT_FALSE(frame().linkState().LinkFailed);
    EXPECT_TRUE(frame().linkState().ErrorLabelCleared);
    EXPECT_TRUE(frame().linkState().NoByteSinceTick);
    // Cleared once: a text shown meanwhile stays at the next tick with traffic.
    frame().label(IDC_DISPLAY_LINE1)->setText("Incident: 1 Of 1 at 12:05");
    frame().linkState().NoByteSinceTick = false;
    // ErrorLabelCleared is already set, so this tick with traffic leaves the new text alone.
    frame().watchdogTick();
    EXPECT_EQ(frame().label(IDC_DISPLAY_LINE1)->text(), QString("Incident: 1 Of 1 at 12:05"));
    // Silent again: reported again, once.
    frame().watchdogTick();
    EXPECT_EQ(rows(), (QStringList{"Session start", "Communication error", "Communication error"}));
}

// The dial string is the command, then the number, then a carriage return: "ATDT" + "0,123 456" +
// "\r" is 4 + 9 + 1 = 14 bytes, read from the terminal's master side.
TEST_F(Monitor, OnAPseudoTerminalSessionStartComesFirstAndTheModemIsDialledExactly)
{
    varnel::PtyLink pty;
    port9(pty.slavePath());
    settings({{"UseModem", 1}, {"MCommand", "ATDT"}, {"NTelf", "0,123 456"}});
    ASSERT_TRUE(start());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    EXPECT_TRUE(frame().portOpen());
    EXPECT_EQ(rows(), QStringList{"Session start"});
    EXPECT_EQ(readPty(pty, 14), QByteArray("ATDT0,123 456\r"));
    EXPECT_EQ(frame().pane(1)->text(), QString("             MODEM   >>>>>>"));
    // After 50 ms nothing more has arrived, so the number was dialled once.
    spin(50);
    EXPECT_EQ(pty.readAll(), QByteArray());
}

// A letter in the number, or a carriage return that would start a second command in either
// setting, makes the monitor send nothing and say so in pane 1.
TEST_F(Monitor, ModemSettingsWithOtherThanDialCharactersSendNothing)
{
    struct Case {
        const char *command;
        const char *number;
    } cases[] = {{"ATDT", "12a"}, {"ATDT", "1\rATH"}, {"ATDT\r+++", "1"}};
    for (const Case &c : cases) {
        varnel::PtyLink pty;
        port9(pty.slavePath());
        settings({{"UseModem", 1}, {"MCommand", c.command}, {"NTelf", c.number}});
        ASSERT_TRUE(start()) << c.number;
        EXPECT_EQ(frame().pane(1)->text(), QString("The modem settings are not valid: nothing was dialled."));
        spin(50);
        EXPECT_EQ(pty.readAll(), QByteArray()) << c.number;
        // Each case ends its instance and opens a new terminal, so bytes from one case cannot
        // reach the next.
        app.reset();
    }
}

TEST_F(Monitor, TheBarsAndPanesStartWithTheirTextsAndTheWindowStaysMaximised)
{
    ASSERT_TRUE(start());  // port 0: no port
    CMainFrame &f = frame();
    EXPECT_EQ(f.pane(1)->text(), QString("··· NO COMMUNICATION ···"));
    EXPECT_EQ(f.pane(2)->text(), QString("Plan:--------------------[Without name]--------------------"));
    EXPECT_EQ(f.pane(3)->text(), QString("Level: 0   "));
    EXPECT_EQ(f.pane(0)->text(), QString());
    // The date and time panes are fixed to exactly the width of their text, so that width neither
    // grows nor shrinks.
    for (int i : {4, 5}) {
        QLabel *p = f.pane(i);
        EXPECT_EQ(p->width(), p->fontMetrics().horizontalAdvance(p->text())) << i;
        EXPECT_EQ(p->minimumWidth(), p->maximumWidth()) << i;
    }
    // The date is followed by one space and the time by two, as the panes print them.
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} $").match(f.pane(4)->text()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d  $").match(f.pane(5)->text()).hasMatch());
    EXPECT_EQ(f.pane(4)->objectName(), QString("110"));
    EXPECT_EQ(f.pane(5)->objectName(), QString("111"));

    EXPECT_EQ(f.label(IDC_DISPLAY_LINE2)->text(), QString("ALL CONNECTED DEVICES"));
    EXPECT_EQ(f.label(IDC_DISPLAY_LINE3)->text(), QString("ARE IN NORMAL STATE"));
    EXPECT_TRUE(f.label(IDC_DISPLAY_LINE3)->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(f.findChild<QRadioButton *>(QString::number(IDC_AUTOMATIC))->isChecked());
    EXPECT_TRUE(f.IsAutomaticMode());
    struct Tip {
        int id;
        const char *text;
    } tips[] = {{IDC_HOME, "Back to the main page"}, {IDC_UP, "Up a level"}, {IDC_FIRE_PANEL, "View fire panel"}};
    for (const Tip &t : tips) {
        auto *b = f.findChild<QToolButton *>(QString::number(t.id));
        ASSERT_NE(b, nullptr) << t.id;
        EXPECT_EQ(b->toolTip(), QString(t.text));
        EXPECT_FALSE(b->icon().isNull());
    }
    for (int id : {IDC_SPIN, IDC_MANUAL, IDC_INDICATOR_ALARM, IDC_INDICATOR_MULTIPLE, IDC_INDICATOR_FAULT,
                   IDC_INDICATOR_DISABLED, IDC_LABEL_1033, IDC_LABEL_1037, ID_APP_ABOUT, IDD_DIALOGBAR})
        EXPECT_NE(f.findChild<QWidget *>(QString::number(id)), nullptr) << id;
    EXPECT_EQ(f.findChild<QLabel *>(QString::number(IDC_INDICATOR_ALARM))->text(), QString("ALARM"));
    EXPECT_EQ(f.windowTitle(), QString("Untitled - Lumora-Graphic (Graphic Monitor)"));

    // The timers as started, before the waits below let the short watchdog act.
    EXPECT_EQ(f.watchdogTimer()->interval(), shortTimings().watchdog);
    EXPECT_TRUE(f.watchdogTimer()->isActive());
    EXPECT_EQ(f.rotationTimer()->interval(), shortTimings().rotation);
    EXPECT_TRUE(f.rotationTimer()->isActive());
    EXPECT_TRUE(f.clockTimer()->isActive());

    // With no maximise or minimise buttons, the window is kept maximised. Restoring it, or
    // minimising it, returns it to exactly the maximised state within ten seconds.
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
    f.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(varnel::EventWait(10000).until([&] { return bool(f.windowState() & Qt::WindowMaximized); }));
    f.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(varnel::EventWait(10000).until([&] { return f.windowState() == Qt::WindowMaximized; }));

}

// Only password 1 is stored. A wrong entry, and also Cancel, refuse the closing, write no row and
// leave the log open.
TEST_F(Monitor, AWrongPasswordKeepsTheMonitorRunningAndLogsNothing)
{
    ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps1", "1234"));
    ASSERT_TRUE(start());
    // Stopped so that the rows hold only what the closing writes.
    frame().watchdogTimer()->stop();  // no silent-link row meanwhile
    onKeypad([](CSafetyKeysDlg &keys) { enter(keys, "999"); });
    // close returns false: the window refuses to close and stays visible.
    EXPECT_FALSE(frame().close());
    EXPECT_TRUE(frame().isVisible());
    EXPECT_EQ(rows(), QStringList{"Session start"});
    EXPECT_TRUE(frame().eventLog().IsOpen());
    // Cancel too.
    onKeypad([](CSafetyKeysDlg &keys) { keys.findChild<QPushButton *>(QString::number(IDCANCEL))->click(); });
    EXPECT_FALSE(frame().close());
    EXPECT_EQ(rows(), QStringList{"Session start"});
}

// Password 2 closes the monitor. It writes "Session end", closes the port, the log and the
// project, and removes the device buttons through the hook. Output sent just before is still
// delivered.
TEST_F(Monitor, TheRightPasswordEndsTheSessionAndClosesThePort)
{
    ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps2", "77"));
    varnel::PtyLink pty;
    port9(pty.slavePath());
    ASSERT_TRUE(start());
    frame().watchdogTimer()->stop();  // no silent-link row meanwhile
    const QString project = this->project();
    frame().project().SetProjectPaths(project);
    ASSERT_TRUE(frame().project().OpenProject(project));
    bool buttonsRemoved = false;
    // The hook replaces the removal of the device buttons, so the test can see that the closing
    // calls it.
    frame().hooks().removeDeviceButtons = [&] { buttonsRemoved = true; };
    // Sent just before the closing. It arrives on the terminal after close returns, so the closing
    // lets pending output go out before the port closes.
    frame().SendText(QByteArray("reply"));
    onKeypad([](CSafetyKeysDlg &keys) { enter(keys, "77"); });
    EXPECT_TRUE(frame().close());
    EXPECT_FALSE(frame().isVisible());
    EXPECT_EQ(rows(), (QStringList{"Session start", "Session end"}));
    EXPECT_FALSE(frame().portOpen());
    EXPECT_FALSE(frame().eventLog().IsOpen());
    EXPECT_FALSE(frame().project().projectOpen());
    EXPECT_TRUE(buttonsRemoved);
    // The output drained, so no question about sending was asked.
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(readPty(pty, 5), QByteArray("reply"));
}

// With output that never drains, each closing asks about the failure. Retry asks again, Abort
// cancels the closing, and Ignore closes anyway.
TEST_F(Monitor, OutputThatDoesNotDrainAsksAbortKeepsTheMonitorAndIgnoreCloses)
{
    varnel::MemoryPipe pipe;
    varnel::MemoryPorts::publish("monitor", pipe.b());
    port9("mem:monitor");
    timings.closeWait = 100;  // the stalled output never drains: every wait for it runs out
    ASSERT_TRUE(start());
    ASSERT_TRUE(frame().portOpen());
    frame().watchdogTimer()->stop();  // no silent-link row meanwhile
    // From here on the pipe's far end takes no bytes, so what SendText queues stays queued.
    pipe.b()->setOutputStalled(true);
    frame().SendText(QByteArray("stuck"));
    ASSERT_GT(frame().link()->bytesToWrite(), 0);

    // Answers are used in order: Retry asks the same question a second time, and Abort ends the
    // closing there.
    prompts.answers = {MonitorPrompts::Answer::Retry, MonitorPrompts::Answer::Abort};
    onKeypad([](CSafetyKeysDlg &keys) { enter(keys, ""); });  // both passwords empty
    EXPECT_FALSE(frame().close());
    EXPECT_EQ(prompts.questions, (QStringList{"Failure sending information!", "Failure sending information!"}));
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(frame().portOpen());
    // The log is still open after Abort, since a second "Session start" can be written and no
    // "Session end" was written.
    EXPECT_TRUE(frame().eventLog().LogEvent(kEventInformation, kStrSessionStart, QString(), 0, 0, 0));
    EXPECT_EQ(rows(), (QStringList{"Session start", "Session start"}));

    // Ignore gives up on the queued bytes and lets the closing finish.
    prompts.answers = {MonitorPrompts::Answer::Ignore};
    onKeypad([](CSafetyKeysDlg &keys) { enter(keys, ""); });
    EXPECT_TRUE(frame().close());
    ASSERT_FALSE(rows().isEmpty());
    EXPECT_EQ(rows().last(), QString("Session end"));
    EXPECT_FALSE(frame().portOpen());
    varnel::MemoryPorts::withdraw("monitor");
}

// ResetLink closes and reopens the port once, discards unread bytes, zeroes LinkResetCount and
// restarts the watchdog. A port closed by an error opens again at the watchdog's next tick.
TEST_F(Monitor, ALinkResetReopensThePortAndRestartsTheWatchdog)
{
    varnel::MemoryPipe pipe;
    varnel::MemoryPorts::publish("monitor", pipe.b());
    port9("mem:monitor");
    ASSERT_TRUE(start());
    // The receiving road is replaced with a no-op, so the bytes "old" are read without any reset
    // of their own.
    frame().hooks().receiveRoad = [](const DecodedFrame &) {};  // the noise below resets nothing on its own
    int closes = 0, opens = 0;
    // Counts each state change as an open or a close, by whether the port is open just after it.
    QObject::connect(frame().link(), &varnel::Link::stateChanged, [&] { ++(frame().portOpen() ? opens : closes); });
    // Preset to 250 so that its return to 0 can be seen.
    frame().linkState().LinkResetCount = 250;
    pipe.a()->write("old");
    spin(20);
    // Stopped so that the restart seen below can only come from ResetLink.
    frame().watchdogTimer()->stop();
    frame().ResetLink();
    EXPECT_GE(closes, 1);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(frame().portOpen());
    // The "old" bytes waiting in the port are gone after the reset.
    EXPECT_EQ(frame().link()->bytesAvailable(), 0);
    EXPECT_EQ(frame().linkState().LinkResetCount, 0);
    EXPECT_TRUE(frame().watchdogTimer()->isActive());
    EXPECT_EQ(frame().watchdogTimer()->interval(), shortTimings().watchdog);

    // A port that an error closed opens again at the next tick.
    pipe.b()->close();
    EXPECT_FALSE(frame().portOpen());
    ASSERT_TRUE(varnel::EventWait(10000).until([&] { return frame().portOpen(); }));
    QByteArray seen;
    QObject::connect(&frame(), &CMainFrame::byteReceived, [&](quint8 b) { seen += char(b); });
    pipe.a()->write("ok");
    // Bytes written after the reopening reach byteReceived, so the reopened port reads again.
    EXPECT_TRUE(varnel::EventWait(10000).until([&] { return seen == "ok"; }));
    varnel::MemoryPorts::withdraw("monitor");
}

// When the first frame's road resets the display, and more bytes come in during the reset, those
// bytes are handed on only after the reset returns, after the byte that caused it, and in the
// order they came.
TEST_F(Monitor, BytesArrivingWhileTheDisplayIsResetReachTheRoadAfterItInOrder)
{
    varnel::PtyLink pty;
    port9(pty.slavePath());
    ASSERT_TRUE(start());
    QStringList trace;
    // Only the first call resets, so the road's later calls for "B" and "C" leave the trace alone.
    frame().hooks().receiveRoad = [&](const DecodedFrame &) {
        if (trace.isEmpty()) {
            trace << "reset";
            frame().ResetToNormal();
            trace << "reset done";
        }
    };
    // The wait below is inside the reset, so bytes "B" and "C" are read into the port during it,
    // before ResetToNormal returns.
    frame().hooks().resetDeviceStates = [&] {
        // More bytes come while the reset runs; a handler that waits lets them be read (into
        // the port, which does not announce them again while its announcement is handled).
        bool read = false;
        const auto c = QObject::connect(frame().link(), &varnel::Link::readyRead, [&] { read = true; });
        pty.write("BC");
        // The wait ends once readyRead was seen, or once both bytes are buffered.
        varnel::EventWait(20000).wakeOn(frame().link(), &varnel::Link::readyRead).until([&] {
            return read || frame().link()->bytesAvailable() >= 2;
        });
        QObject::disconnect(c);
        trace << "devices";
    };
    QObject::connect(&frame(), &CMainFrame::byteReceived, [&](quint8 b) { trace << QString(QChar(b)); });
    pty.write("A");
    ASSERT_TRUE(varnel::EventWait(20000).until([&] { return trace.size() >= 6; })) << trace.join(',').toStdString();
    // The expected trace puts "A" after "reset done", and "B" and "C" after it, even though they
    // were read during the reset.
    EXPECT_EQ(trace, (QStringList{"reset", "devices", "reset done", "A", "B", "C"}));
}

TEST_F(Monitor, ResetToNormalRestoresTheTextsAndRunsItsStepsInOrder)
{
    ASSERT_TRUE(start());
    CMainFrame &f = frame();
    QStringList steps;
    f.hooks().resetEventCounters = [&] { steps << "counters"; };
    f.hooks().clearEventLines = [&] { steps << "lines"; };
    f.hooks().resetDeviceStates = [&] {
        steps << "devices:" + f.label(IDC_DISPLAY_LINE2)->text();
    };
    for (int id : {IDC_DISPLAY_LINE1, IDC_DISPLAY_LINE2, IDC_DISPLAY_LINE3, IDC_DISPLAY_LINE4})
        f.label(id)->setText("event");
    // Preset to 12 and the watchdog stopped, so that the reset's zeroing and restart can be seen.
    f.linkState().LinkResetCount = 12;
    f.watchdogTimer()->stop();
    f.findChild<QAction *>(QString::number(ID_RESET))->trigger();
    EXPECT_EQ(steps, (QStringList{"counters", "lines", "devices:ALL CONNECTED DEVICES"}));
    EXPECT_EQ(f.label(IDC_DISPLAY_LINE1)->text(), QString());
    EXPECT_EQ(f.label(IDC_DISPLAY_LINE3)->text(), QString("ARE IN NORMAL STATE"));
    EXPECT_EQ(f.label(IDC_DISPLAY_LINE4)->text(), QString());
    EXPECT_EQ(f.linkState().LinkResetCount, 0);
    EXPECT_TRUE(f.watchdogTimer()->isActive());
    EXPECT_EQ(f.watchdogTimer()->interval(), shortTimings().watchdog);
    int silenced = 0;
    // SilenceSounds calls its hook exactly once.
    f.hooks().silenceSounds = [&] { ++silenced; };
    f.SilenceSounds();
    EXPECT_EQ(silenced, 1);
}

namespace {
// The name callback of the second brand passed to start below.
const char *duvaneName()
{
    return "Duvane";
}
// The frame decoder of the second brand: it returns an empty DecodedFrame for any three bytes.
DecodedFrame noFrame(uint8_t, uint8_t, uint8_t)
{
    return DecodedFrame{};
}
} // namespace

// Under the second brand the normal texts differ and the watchdog uses watchdogSecondBrand.
// ResetToNormal reopens the port once. Three watchdog intervals of silence add no "Communication
// error" row.
TEST_F(Monitor, TheSecondBrandReopensItsPortAtResetAndWatchesEveryTwoSeconds)
{
    varnel::MemoryPipe pipe;
    varnel::MemoryPorts::publish("monitor", pipe.b());
    port9("mem:monitor");
    ASSERT_TRUE(start({duvaneName, noFrame, nullptr}));
    CMainFrame &f = frame();
    EXPECT_EQ(f.label(IDC_DISPLAY_LINE3)->text(), QString("ALL THE DEVICES IN NORMAL CONDITION"));
    EXPECT_EQ(f.label(IDC_DISPLAY_LINE2)->text(), QString());
    EXPECT_EQ(f.watchdogTimer()->interval(), shortTimings().watchdogSecondBrand);
    int closes = 0, opens = 0;
    QObject::connect(f.link(), &varnel::Link::stateChanged, [&] { ++(f.portOpen() ? opens : closes); });
    f.ResetToNormal();
    EXPECT_GE(closes, 1);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(f.portOpen());
    EXPECT_EQ(f.watchdogTimer()->interval(), shortTimings().watchdogSecondBrand);
    // The first brand's report is not the second brand's.
    spin(3 * shortTimings().watchdogSecondBrand);
    EXPECT_EQ(rows(), QStringList{"Session start"});
    varnel::MemoryPorts::withdraw("monitor");
}

// A press in the monitor's own pane keeps the caption flashing. A press in a dialog, or on a
// widget inside the plan view, stops it.
TEST_F(Monitor, TheCaptionFlashesUntilAPressInADialog)
{
    ASSERT_TRUE(start());
    frame().StartFrameFlash();
    EXPECT_TRUE(frame().flashing());
    EXPECT_EQ(frame().flashTimer()->interval(), shortTimings().flash);
    // A press in the monitor's own window does not stop it; one in a dialog does.
    QMouseEvent inFrame(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(frame().pane(1), &inFrame);
    EXPECT_TRUE(frame().flashing());
    QDialog dialog(&frame());
    dialog.show();
    QMouseEvent inDialog(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                         Qt::NoModifier);
    QApplication::sendEvent(&dialog, &inDialog);
    EXPECT_FALSE(frame().flashing());
    // And so does a press on the plan view.
    frame().StartFrameFlash();
    // The pressed widget is a child of the view, not the view itself, so a press anywhere inside
    // the plan view counts.
    auto *view = new QWidget;
    auto *button = new QWidget(view);
    frame().setViewWidget(view);
    QMouseEvent onButton(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(button, &onButton);
    EXPECT_FALSE(frame().flashing());
}

// For each language: while another connection holds the log exclusively, the error row waits. The
// warning shows the waiting count with the file's path and language, and that count grows with
// each row. Once the file is free, the 50 ms retry writes both rows in order, hides the warning
// and stops its timer.
TEST_F(Monitor, EventsWaitingForTheLogShowAWarningInTheWindowUntilTheRetryWritesThem)
{
    const struct {
        const char *language;
        const char *inUse;
    } languages[] = {{"ENG", "is in use by another program"}, {"RUS", "занят другой программой"}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        ASSERT_TRUE(varnel::writeLanguage(l.language));
        timings.logRetry = 50;
        ASSERT_TRUE(start());
        frame().watchdogTimer()->stop();
        QWidget *warning = frame().eventLogWarning();
        auto *text = warning->findChild<QLabel *>("eventLogWarningText");
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(warning->isHidden());
        {
            // A busy time-out of 0 makes the monitor's writes fail at once while this connection
            // holds the file.
            OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
            ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
            frame().watchdogTick();  // logs the communication error, which waits
            EXPECT_EQ(frame().label(IDC_DISPLAY_LINE1)->text(), gramon::text(kStrCommunicationErrorLabel));
            EXPECT_FALSE(warning->isHidden());
            EXPECT_TRUE(text->text().contains(l.inUse)) << text->text().toStdString();
            EXPECT_TRUE(text->text().contains(QDir::toNativeSeparators(eventFile())));
            EXPECT_TRUE(text->text().contains(": 1.")) << text->text().toStdString();
            frame().eventLog().LogEvent(kEventInformation, kStrSessionEnd, QString(), 0, 0, 0);
            EXPECT_TRUE(text->text().contains(": 2.")) << text->text().toStdString();
            EXPECT_TRUE(frame().logRetryTimer()->isActive());
            // The warning is the band's own label, not the status bar's first pane, which stays
            // empty.
            EXPECT_TRUE(frame().pane(0)->text().isEmpty());  // not a status-bar text
            holder.exec("ROLLBACK");
        }
        // No new event: the retry alone writes them, and the warning goes.
        EXPECT_TRUE(varnel::EventWait(10000).until([&] { return warning->isHidden(); }));
        EXPECT_FALSE(frame().logRetryTimer()->isActive());
        EXPECT_EQ(rows().mid(rows().size() - 2),
                  QStringList({gramon::text(kStrCommunicationError), gramon::text(kStrSessionEnd)}));
        // The instance is ended so the next language starts afresh.
        app.reset();
    }
}

// A log taken away or damaged during the session is told in the band by what happened to it;
// its rows wait under it, and the band goes once a log at the path takes them.
TEST_F(Monitor, TheBandTellsALogTakenAwayOrDamagedUntilALogAtThePathTakesTheRows)
{
    // A fresh instance per case sees the log taken away, deleted, renamed, replaced or damaged. An
    // alarm logged then waits, and the band names the cause with a count of 1. Once a log is at
    // the path again, the waiting row is written there and the band goes.
    const QString archive = dir.filePath("Archive.mdb");
    const QString replacement = dir.filePath("Replacement.mdb");
    // Removes the log with its -wal and -shm files, then copies the shipped log back, so the cure
    // starts from a log with no rows.
    const auto putBackTheShippedLog = [&] {
        for (const char *side : {"", "-wal", "-shm"})
            QFile::remove(eventFile() + side);
        ASSERT_TRUE(copyShippedLog(eventFile()));
    };
    const struct {
        const char *what;
        const char *band;
        std::function<void()> takeAway;
        std::function<void()> cure;
        QStringList ownRows;  // of the log that takes the rows
    } cases[] = {
        {"deleted", "is missing", [&] { ASSERT_TRUE(QFile::remove(eventFile())); }, putBackTheShippedLog, {}},
        {"renamed", "is missing", [&] { ASSERT_TRUE(QFile::rename(eventFile(), archive)); }, putBackTheShippedLog,
         {}},
        {"replaced", "is missing", [&] { ASSERT_TRUE(renameOver(replacement, eventFile())); }, [] {},
         {"its own row"}},
        {"a damaged page", "is damaged",
         [&] {
             ASSERT_NO_FATAL_FAILURE(damagePagesOf(eventFile()));
             ASSERT_TRUE(frame().eventLog().Open());  // without the pages it had read before
         },
         putBackTheShippedLog, {}},
    };
    // A 50 ms retry brings the cure's effect quickly; with the watchdog never ticking, no silence
    // row mixes in.
    timings.logRetry = 50;
    timings.watchdog = kNever;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        // The archive and the replacement from the previous case are removed, so rename and
        // renameOver find free names.
        for (const QString &file : {archive, replacement})
            QFile::remove(file);
        ASSERT_NO_FATAL_FAILURE(putBackTheShippedLog());
        ASSERT_TRUE(copyShippedLog(replacement));
        {
            // The replacement gets one row of its own, so the "replaced" case can show that the
            // waiting row went into that file.
            OtherConnection other(replacement);
            ASSERT_TRUE(other.exec("INSERT INTO Eventos (Descripcion) VALUES ('its own row')"));
        }
        ASSERT_TRUE(start());
        QWidget *band = frame().eventLogWarning();
        auto *text = band->findChild<QLabel *>("eventLogWarningText");
        ASSERT_TRUE(band->isHidden());
        ASSERT_NO_FATAL_FAILURE(c.takeAway());
        frame().eventLog().LogText(kEventAlarm, "ALARM", "", 1, 2, 3);
        EXPECT_FALSE(band->isHidden());
        EXPECT_TRUE(text->text().contains(c.band)) << text->text().toStdString();
        EXPECT_TRUE(text->text().contains(": 1.")) << text->text().toStdString();
        EXPECT_EQ(frame().eventLog().waitingRows().size(), 1u);
        ASSERT_NO_FATAL_FAILURE(c.cure());
        EXPECT_TRUE(varnel::EventWait(20000).until([&] { return band->isHidden(); })) << text->text().toStdString();
        // The log that took the rows passes SQLite's integrity check.
        EXPECT_EQ(varnel::test::integrityCheck(eventFile()), QString("ok"));
        EXPECT_EQ(rows(), c.ownRows + QStringList{"ALARM"});
    }
}

// A log taken away while no event comes is told all the same, and nothing of it lies beside the
// path for a log put back.
TEST_F(Monitor, ALogTakenAwayWhileNoEventComesIsToldInTheBand)
{
    // With no event logged, the log's renaming is still found by the retry timer and told in the
    // band with a count of 0. Once the shipped log is put back, the next row goes into it.
    timings.logRetry = 50;
    timings.watchdog = kNever;
    ASSERT_TRUE(start());
    QWidget *band = frame().eventLogWarning();
    auto *text = band->findChild<QLabel *>("eventLogWarningText");
    const QString archive = dir.filePath("Archive.mdb");
    ASSERT_TRUE(QFile::rename(eventFile(), archive));
    EXPECT_TRUE(varnel::EventWait(20000).until([&] { return !band->isHidden(); }));
    EXPECT_TRUE(text->text().contains("is missing")) << text->text().toStdString();
    EXPECT_TRUE(text->text().contains(": 0.")) << text->text().toStdString();
    // No side file is left at the old path, so a log put back there starts clean.
    EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
    // The moved file kept only the session's start, so nothing was written to it after the move.
    EXPECT_EQ(descriptionsOf(archive), QStringList{"Session start"});
    ASSERT_TRUE(copyShippedLog(eventFile()));
    EXPECT_TRUE(varnel::EventWait(20000).until([&] { return band->isHidden(); }));
    EXPECT_TRUE(frame().eventLog().LogText(kEventInformation, "after", "", 0, 0, 0));
    // The put-back log holds only the new row; "Session start" is not written again.
    EXPECT_EQ(rows(), QStringList{"after"});
}

// Why the events wait is told in the band's tooltip in the monitor's language: a log that left
// its path, and a log that is not open.
TEST_F(Monitor, TheBandsTooltipTellsWhyTheEventsWaitInTheLanguage)
{
    // The band's tooltip gives the reason in the monitor's language: after the log is renamed,
    // that the file is no longer the one opened; after it is closed, that it is not open.
    const struct {
        const char *language;
        const char *moved;
        const char *notOpen;
    } languages[] = {{"ENG", "is no longer the file that was opened", "the event log is not open"},
                     {"RUS", "больше не тот файл, который был открыт", "журнал событий не открыт"}};
    const QString archive = dir.filePath("Archive.mdb");
    // Both timers are off, so only the explicit calls below change the tooltip.
    timings.logRetry = kNever;
    timings.watchdog = kNever;
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        ASSERT_TRUE(varnel::writeLanguage(l.language));
        ASSERT_TRUE(start());
        QWidget *band = frame().eventLogWarning();
        ASSERT_TRUE(QFile::rename(eventFile(), archive));
        EXPECT_FALSE(frame().eventLog().LogText(kEventAlarm, "ALARM", "", 1, 2, 3));
        EXPECT_TRUE(band->toolTip().contains(l.moved)) << band->toolTip().toStdString();
        EXPECT_TRUE(band->toolTip().contains(QDir::toNativeSeparators(eventFile()))) << band->toolTip().toStdString();
        // Closing the log makes the next retry fail, for the second reason.
        frame().eventLog().Close();
        EXPECT_FALSE(frame().eventLog().retry());
        EXPECT_TRUE(band->toolTip().contains(l.notOpen)) << band->toolTip().toStdString();
        app.reset();
        // The file is renamed back after the instance ends, so the next language starts with the
        // log in place.
        ASSERT_TRUE(QFile::rename(archive, eventFile()));
    }
}

// The closing with the user password "77" while rows wait for the log.
class MonitorExit : public Monitor {
protected:
    // Starts the monitor and makes its silence report wait for the log that `holder` takes.
    void startWithARowWaiting(OtherConnection &holder)
    {
        // Password 2 is "77", the entry closeWithThePassword makes.
        ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps2", "77"));
        ASSERT_TRUE(start());
        frame().watchdogTimer()->stop();
        prompts.messages.clear();  // the missing port's
        // The exclusive hold makes the next tick's error row wait instead of being written.
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        frame().watchdogTick();
        // Exactly one row waits: the error report. "Session start" was written before the hold.
        ASSERT_EQ(frame().eventLog().waitingRows().size(), 1u);
    }
    bool closeWithThePassword()
    {
        // The keypad's action is set before close, and close is the call that has to pass the
        // password.
        onKeypad([](CSafetyKeysDlg &keys) { enter(keys, "77"); });
        return frame().close();
    }
};

// Rows still waiting when the monitor closes go to one new Event-unwritten-*.txt file beside the
// log. The operator's message names the log's fault, the count and the file, and the log itself
// receives none of them.
TEST_F(MonitorExit, EventsThatStillWaitGoToATextFileBesideTheLogAndTheOperatorIsTold)
{
    OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_NO_FATAL_FAILURE(startWithARowWaiting(holder));
    // The band under the message would still say that the rows are written later.
    bool bandShownWithTheMessage = true;
    // Sampled while the message is shown. The band must be hidden by then, since the message
    // already says where the rows went.
    prompts.whileShown = [&](const QString &) { bandShownWithTheMessage = !frame().eventLogWarning()->isHidden(); };
    EXPECT_TRUE(closeWithThePassword());
    EXPECT_FALSE(bandShownWithTheMessage);
    EXPECT_FALSE(frame().eventLog().IsOpen());
    EXPECT_FALSE(frame().logRetryTimer()->isActive());
    // Exactly one file is written per closing.
    const QStringList files = QDir(dir.path()).entryList({"Event-unwritten-*.txt"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = dir.filePath(files[0]);
    // The fault as the band named it; the event that waited counted apart from the ending's own row.
    EXPECT_EQ(prompts.messages, QStringList{"The event log " + QDir::toNativeSeparators(eventFile()) +
                                            " is in use by another program. Events that were waiting: 1, and the "
                                            "entry for the end of this session. They have been saved, with their "
                                            "times, in the file " + QDir::toNativeSeparators(file)});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4}\t\\d\\d:\\d\\d:\\d\\d\t1\tCommunication error\t$")
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("\t0\tSession end\t")) << lines[2].toStdString();
    holder.exec("ROLLBACK");
    // After the hold is released, the log still holds only "Session start": the waiting rows went
    // to the file instead.
    EXPECT_EQ(rows(), QStringList({"Session start"}));
}

// The closing is the last try for the rows that wait: a file free again by then takes them,
// after the session's end has joined them.
TEST_F(MonitorExit, RowsThatWaitGoIntoALogThatIsFreeAgain)
{
    timings.logRetry = kNever;  // the closing's own try alone
    OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_NO_FATAL_FAILURE(startWithARowWaiting(holder));
    // Released before the closing, so the closing's own try writes the waiting row and then
    // "Session end", with no message and no file.
    holder.exec("ROLLBACK");
    EXPECT_TRUE(closeWithThePassword());
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({"Event-unwritten-*.txt"}, QDir::Files).isEmpty());
    EXPECT_EQ(rows(), QStringList({"Session start", "Communication error", "Session end"}));
}

// The error row plus kEventLogRows more rows without an alarm is 1 + kEventLogRows rows. One is
// dropped, so the list holds kEventLogRows rows. At exit the session's end drops a second one,
// leaving kEventLogRows - 1 earlier events beside it. The message gives both counts.
TEST_F(MonitorExit, TheMessageAlsoCountsTheEventsDroppedFromAFullWaitingList)
{
    OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_NO_FATAL_FAILURE(startWithARowWaiting(holder));
    // The waiting list full, one past it; the session's end at exit drops one more.
    for (int n = 0; n < kEventLogRows; ++n)
        frame().eventLog().LogText(kEventInformation, QString("row %1").arg(n), QString(), 0, 0, 0);
    ASSERT_EQ(frame().eventLog().droppedRows(), 1);
    EXPECT_TRUE(closeWithThePassword());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains(
        QString(" Events that were waiting: %1, and the entry for the end of this session. ").arg(kEventLogRows - 1)))
        << prompts.messages[0].toStdString();
    EXPECT_TRUE(prompts.messages[0].endsWith("\n\nThe waiting list was full: events without an alarm dropped: 2."))
        << prompts.messages[0].toStdString();
    holder.exec("ROLLBACK");
}

// A waiting list full of alarms has no room for the session's end: the message counts the alarms
// and names no ending row that is not in the file.
TEST_F(MonitorExit, AListFullOfAlarmsIsCountedWithoutTheSessionsEndItHadNoRoomFor)
{
    // The error row plus kEventLogRows alarms. The error row is the one that gives way, and the
    // session's end finds no room either, so the message counts kEventLogRows alarms and no ending
    // row.
    OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_NO_FATAL_FAILURE(startWithARowWaiting(holder));
    for (int n = 0; n < kEventLogRows; ++n)
        frame().eventLog().LogText(kEventAlarm, QString("alarm %1").arg(n), QString(), 1, 2, 3);
    EXPECT_TRUE(closeWithThePassword());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains(QString(" Events that were waiting: %1. They have been saved").arg(kEventLogRows)))
        << prompts.messages[0].toStdString();
    const QStringList files = QDir(dir.path()).entryList({"Event-unwritten-*.txt"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QStringList lines =
        QString::fromUtf8(varnel::test::fileBytes(dir.filePath(files[0]))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + kEventLogRows);  // the heading, the line of the dropped count, the alarms
    // The last line of the file is an alarm, not the session's end.
    EXPECT_FALSE(lines.last().contains("Session end")) << lines.last().toStdString();
    holder.exec("ROLLBACK");
}

// One fault, one name: the message at Exit names the log's fault in the words of the band that
// showed it, whatever the fault: a log replaced by a file that is not a log is damaged at Exit
// too, a log taken away is missing, a log another program holds is in use.
TEST_F(MonitorExit, TheMessageNamesTheLogsFaultAsTheBandNamedIt)
{
    // Spoils the log in one of three ways before a row waits. The band's first sentence and the
    // closing message's first sentence must then be the same fault sentence.
    const QString log = QDir::toNativeSeparators(eventFile());
    // Held outside the table, so the holding connection lasts until the end of its case and is
    // released there.
    std::unique_ptr<OtherConnection> holder;
    const struct {
        const char *what;
        std::function<void()> spoil;
        const char *fault;  // the band's first sentence and the message's
    } cases[] = {
        {"replaced by a file that is not a log",
         [&] {
             const QString junk = dir.filePath("junk");
             ASSERT_TRUE(varnel::test::writeFileBytes(junk, QByteArray(8192, 'e')));
             ASSERT_TRUE(renameOver(junk, eventFile()));
         },
         "The event log %1 is damaged."},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(eventFile())); },
         "The event log %1 is missing: it was deleted, renamed or replaced."},
        {"held by another program",
         [&] {
             holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
             ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
         },
         "The event log %1 is in use by another program."},
    };
    ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps2", "77"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Off, so only the explicit retry below reads the file as it is after the spoiling.
        timings.logRetry = kNever;  // the test's own retry below
        ASSERT_TRUE(start());
        frame().watchdogTimer()->stop();
        prompts.messages.clear();  // the missing port's
        ASSERT_NO_FATAL_FAILURE(c.spoil());
        frame().watchdogTick();  // a row that waits
        frame().eventLog().retry();  // as the band's clock does: the file as it is now
        const QString fault = QString(c.fault).arg(log);
        auto *band = frame().eventLogWarning()->findChild<QLabel *>("eventLogWarningText");
        ASSERT_NE(band, nullptr);
        // The band's text starts with the fault sentence followed by a space.
        EXPECT_TRUE(band->text().startsWith(fault + ' ')) << band->text().toStdString();
        EXPECT_TRUE(closeWithThePassword());
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_TRUE(prompts.messages[0].startsWith(fault + " Events that were waiting: 1, and the entry for the end "
                                                           "of this session. They have been saved"))
            << prompts.messages[0].toStdString();
        // The instance and any holder are ended, the files named Event* are removed and the
        // shipped log is put back, so each case starts from the same folder.
        app.reset();
        holder.reset();
        for (const QString &file : QDir(dir.path()).entryList({"Event*"}, QDir::Files))
            QFile::remove(dir.filePath(file));
        ASSERT_TRUE(copyShippedLog(eventFile()));
    }
}

// Each reason the log cannot be opened is told as it is, names the file, and leaves it as it was.
TEST_F(Monitor, AnEventFileThatIsNoLogIsToldAsDamagedAndLeftAsItWas)
{
    // The current log's bytes, used for the "cut off" case.
    const QByteArray aLog = [&] {
        QFile f(eventFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(aLog.isEmpty());
    // The same message, with the path as eventFile gives it, for every case below.
    const QString damaged = QString("The event file %1 is damaged: it is not an event log.").arg(eventFile());
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"not a database", QByteArray(4096, 'e')},
        {"empty", QByteArray()},
        {"cut off", aLog.left(100)},
        {"no Eventos", [&] {
             // The "no Eventos" case uses the bytes of gramon.bin from the test folder.
             QFile f(dir.filePath("gramon.bin"));
             return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
         }()},
    };
    for (const auto &c : cases) {
        {
            QFile f(eventFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file is overwritten with the case's bytes and closed before start reads it.
            f.write(c.bytes);
        }
        prompts.messages.clear();
        app.reset();
        EXPECT_FALSE(start()) << c.what;
        // value() on the last index gives an empty string when no message came, so the comparison
        // fails instead of reading past the list.
        EXPECT_EQ(prompts.messages.value(prompts.messages.size() - 1), damaged) << c.what;
        QFile f(eventFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The refused file keeps exactly the bytes written, so start changed nothing in it.
        EXPECT_EQ(f.readAll(), c.bytes) << c.what;
    }
}

// A log that another program holds at start-up does not stop the monitor: it is told, and
// the monitor watches the panel.
TEST_F(Monitor, AnEventFileInUseAtStartUpIsToldAndTheMonitorRuns)
{
    // A 50 ms retry writes the session's start soon after the file is freed.
    timings.logRetry = 50;
    // However long the wait below takes, no silent-link row joins the log meanwhile.
    timings.watchdog = kNever;
    auto holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(start());
    ASSERT_FALSE(prompts.messages.isEmpty());
    EXPECT_EQ(prompts.messages.last(),
              QString("The event file %1 is in use by another program. Events are kept until it can be written.")
                  .arg(eventFile()));
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(frame().watchdogTimer()->isActive());
    // The session's start waits, told by the window's warning, until the file is free.
    EXPECT_FALSE(frame().eventLog().waitingRows().empty());
    EXPECT_TRUE(frame().eventLogWarning()->isVisible());
    holder->exec("ROLLBACK");
    // The other connection is closed, not just out of its transaction.
    holder.reset();
    EXPECT_TRUE(varnel::EventWait(20000).until([&] { return frame().eventLog().waitingRows().empty(); }));
    EXPECT_FALSE(frame().eventLogWarning()->isVisible());
    // Once freed, the log gets the one "Session start" row that waited.
    EXPECT_EQ(rows(), QStringList{"Session start"});
}

// Started in each language with the shipped file, the menus, the display and Qt's standard
// buttons speak that language, the menus stand as File, Edit, View, Tools, About, no menu has
// two items on one key, and each command's status prompt and tool tip are the two parts of its
// prompt text.
TEST_F(Monitor, StartsInEveryLanguageOfTheSuite)
{
    // For each language: the shipped language file is copied and chosen before start. Then the
    // menu bar, its mnemonics, Qt's Cancel text and each command's prompt and tool tip are checked
    // against that language's texts.
    struct Case {
        const char *code;
        const char *fileMenu;
        const char *qtCancel;
    } cases[] = {
        {"ENG", "&File", "Cancel"},  {"ESP", "&Archivo", "Cancelar"}, {"ITA", "&File", "Annulla"},
        {"RUS", "&Файл", "Отмена"}, {"PL", "&Plik", "Anuluj"},         {"DK", "&Filer", "Annuller"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(varnel::test::copyLanguageFile(varnel::fixtures::binDir(), dir.path(),
                                                   QLatin1String(gramon::kLanguageFileStem), QLatin1String(c.code)));
        ASSERT_TRUE(varnel::writeLanguage(QLatin1String(c.code)));
        ASSERT_TRUE(start());
        const QMenuBar *bar = frame().menuBar();
        ASSERT_FALSE(bar->actions().isEmpty());
        EXPECT_EQ(bar->actions().first()->text(), QString::fromUtf8(c.fileMenu));
        QStringList titles, expected;
        for (const QAction *title : bar->actions())
            titles << title->text();
        for (int id : {kStrMenuFile, kStrMenuEdit, kStrMenuView, kStrMenuTools, kStrMenuAbout})
            expected << text(id);
        // The menu titles, in order, are the language's texts for File, Edit, View, Tools and
        // About.
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(varnel::test::menuBarMnemonicFaults(*bar), "");
        EXPECT_EQ(varnel::test::qtCancelText(), QString::fromUtf8(c.qtCancel));
        frame().setViewWidget(new CGramonView(frame()));  // as the program starts: its buttons take their prompts
        // Prompt texts are looked up by id through text(), the same lookup the menus use, for the
        // language just chosen.
        const varnel::test::PromptCheck prompts = varnel::test::commandPromptFaults(frame(), [](int id) { return text(id); });
        EXPECT_EQ(prompts.faults, "");
        for (int id : {ID_VIEW_HOME, ID_VIEW_UP, ID_VIEW_FIRE_PANEL, ID_EVENT_VIEWER, ID_CONFIGURATION})
            EXPECT_TRUE(prompts.prompts.contains(id)) << id;
        // The dialog bar's Home button shows its command's status prompt too.
        EXPECT_EQ(prompts.prompts.count(IDC_HOME), 2);
        // Each language gets a fresh instance.
        app.reset();
    }
}
