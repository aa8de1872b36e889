// The monitor end to end: the monitoring panel simulator talks to the monitor, started as the
// program starts it, over a pseudo-terminal; the project, the sounds and "Event.mdb" are those
// of a temporary program folder.
#include "MainFrameTestSupport.h"

#include "DeviceEvents.h"
#include "FirePanelDlg.h"
#include "GramonTexts.h"
#include "MonitorPanel.h"
#include "PanelCyrillicMap.h"
#include "PanelRoad.h"
#include "AnsiCodePage.h"
#include "EventTexts.h"
#include "Language.h"
#include "PlanView.h"
#include "PtyLink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "PanelKey.h"

using namespace gramon;
using varnel::sim::MonitorExchange;
using varnel::sim::MonitorPanel;

namespace {

// Plan 0 (home) holds the panel and detector 2.18; plan 1 holds detector 2.17.
const QStringList kRows = {
    "INSERT OR REPLACE INTO Planos VALUES (0, 'XX0.prt', 'Home', 0)",
    "INSERT INTO Planos VALUES (1, 'XX1.prt', 'First', 1)",
    "INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, Central, Lazo, Direccion, Puerto,"
    " ID_SubPlano, Estado, ValorPunto, X, Y, Denominacion, DenominacionZona, DenominacionPunto, FileName) VALUES"
    " (1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 40, 40, 'to First', '', '', ''),"
    " (2, 9, 0, 2, 1, 0, 0, 0, 0, 0, 0, 80, 40, 'Panel', '', '', ''),"
    " (3, 2, 1, 1, 1, 2, 17, 0, 0, 0, 0, 80, 80, 'Detector 17', 'zone', 'point', ''),"
    " (4, 2, 0, 1, 1, 2, 18, 0, 0, 0, 0, 120, 40, 'Detector 18', 'zone', 'point', '')",
};

constexpr char kZone[] = "NORTH WING ZONE 0009";   // 20 characters
constexpr char kPoint[] = "SMOKE DETECTOR 02.17";  // 20 characters

::sim::PanelEvent event(int loop, int address, std::string_view zone = kZone, std::string_view point = kPoint)
{
    ::sim::PanelEvent e;
    e.panel = 1;
    e.loop = std::uint8_t(loop);
    e.zone = 9;
    e.address = std::uint8_t(address);
    e.hour = 14;
    e.minute = 35;
    e.detail = 77;
    e.zoneText = zone;
    e.pointText = point;
    return e;
}

using Row = LogRow;

} // namespace

class PanelRoadTest : public Monitor {
protected:
    void SetUp() override
    {
        Monitor::SetUp();
        path = projectWithSounds(kRows);
        ASSERT_FALSE(path.isEmpty());
        timings.watchdog = 60000;  // no silence reports unless a test looks for them
        timings.rotation = 60000;  // the display stays as the last message left it
        // The receiver is one per process: one test's broken frame must not eat the next's.
        for (int i = 0; i < 600 && ::RXDecoder(0x55, 0, 0).result != DecodeError; ++i) {
        }
    }
    void TearDown() override
    {
        panel.detach();
        Monitor::TearDown();
    }
    // Starts the monitor on the pseudo-terminal with the project and the plan view, in Manual.
    void startLinked()
    {
        port9(pty.slavePath());
        settings({{"InitSheet", "Office"}, {"HardDir", 1}});
        ASSERT_TRUE(start());
        auto recording = std::make_unique<RecordingSoundPlayer>();
        player = recording.get();
        frame().deviceEvents().setSoundPlayer(std::move(recording));
        view = new CGramonView(frame());
        frame().setViewWidget(view);
        view->OnInitialUpdate();
        setAutomatic(false);
        prompts.messages.clear();
        panel.attach(&pty);
        panel.setDestination(0);
        // A reply that does not come in this time is a fault, however loaded the machine.
        panel.setReplyTimeout(20000);
        panel.setMaxAttempts(1);
    }
    void setAutomatic(bool on)
    {
        frame().findChild<QRadioButton *>(QString::number(on ? IDC_AUTOMATIC : IDC_MANUAL))->setChecked(true);
    }
    PanelRoad &road() { return *frame().findChild<PanelRoad *>(QStringLiteral("PanelRoad")); }
    QString label(int id) { return frame().label(id)->text(); }
    QStringList labels()
    {
        return {label(IDC_DISPLAY_LINE1), label(IDC_DISPLAY_LINE2), label(IDC_DISPLAY_LINE3), label(IDC_DISPLAY_LINE4)};
    }
    // The rows of the log after Session start, oldest first.
    QList<Row> logged() { return logRows(1); }
    // Estado, DenominacionZona and DenominacionPunto of a device, as stored.
    std::tuple<int, QString, QString> device(int id)
    {
        OtherConnection c(path, "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        q.prepare("SELECT Estado, DenominacionZona, DenominacionPunto FROM Dispositivos WHERE ID_Dispositivo = ?");
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return {-1, {}, {}};
        return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    }
    int state(int id) { return std::get<0>(device(id)); }
    // Sends a message and expects a good reply with `command`.
    MonitorExchange answered(const QByteArray &frame, int command)
    {
        const MonitorExchange x = panel.exchange(frame);
        EXPECT_TRUE(x.ok()) << "faults " << x.faults << " answered " << x.answered;
        EXPECT_EQ(x.reply.command, command);
        return x;
    }
    // Waits until the monitor has taken `n` more bytes.
    void sendRaw(const QByteArray &bytes)
    {
        int taken = 0;
        const auto c = QObject::connect(&frame(), &CMainFrame::byteReceived, [&] { ++taken; });
        panel.sendRaw(bytes);
        EXPECT_TRUE(varnel::EventWait(20000).wakeOn(&frame(), &CMainFrame::byteReceived).until([&] {
            return taken >= bytes.size();
        }));
        QObject::disconnect(c);
    }
    void firstMessage() { answered(panel.message(1), LinkFirstAcknowledge); }

    varnel::PtyLink pty;
    MonitorPanel panel;
    QString path;
    CGramonView *view = nullptr;
    RecordingSoundPlayer *player = nullptr;
};

TEST_F(PanelRoadTest, FirstMessageIsAcknowledgedAsFirstAndItsEventStaysOnScreen)
{
    startLinked();
    ASSERT_EQ(frame().pane(1)->text(), QString("··· NO COMMUNICATION ···"));
    const MonitorExchange first = answered(panel.event(PanelMessageAlarm, event(2, 17)), LinkFirstAcknowledge);
    EXPECT_EQ(first.reply.destination, 1);
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("***  ALARM  ***"));
    EXPECT_EQ(state(3), 1);
    EXPECT_EQ(player->played(), QStringList({"alarma.wav"}));
    EXPECT_EQ(logged().size(), 1);

    const QByteArray second = panel.message(1);
    const MonitorExchange x = answered(second, LinkAcknowledge);
    EXPECT_EQ(road().LastReply(), x.reply.bytes);
    // The panel missed that reply and sends the message again: the same bytes, nothing else.
    const MonitorExchange again = panel.exchange(second);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.reply.bytes, x.reply.bytes);
    auto noAnswer = event(2, 18);
    noAnswer.detail = FaultNoAnswer;
    const MonitorExchange repeatedEvent = answered(panel.event(PanelMessageFault, noAnswer), LinkAcknowledge);
    const int rows = logged().size();
    const MonitorExchange sameEvent = panel.exchange(repeatedEvent.sent);
    EXPECT_EQ(sameEvent.reply.bytes, repeatedEvent.reply.bytes);
    EXPECT_EQ(logged().size(), rows);
    EXPECT_EQ(frame().eventDisplay().EventLines().size(), 2u);
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("***  ELEMENT DOES NOT ANSWER  ***"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(PanelRoadTest, AnAlarmIsLoggedBeforeItsReplyAndShownStoredNamedAndSounded)
{
    startLinked();
    firstMessage();
    QList<Row> atFirstReplyByte;
    QObject::connect(&panel, &MonitorPanel::bytesReceived, [&] {
        if (atFirstReplyByte.isEmpty())
            atFirstReplyByte = logged();
    });
    answered(panel.event(PanelMessageAlarm, event(2, 17)), LinkAcknowledge);
    const Row alarm{kEventAlarm, "ALARM", "Panel: 001 Loop: 002 Address: 017    NORTH WING ZONE 0009 SMOKE DETECTOR 02.17"};
    EXPECT_EQ(atFirstReplyByte, QList<Row>({alarm}));
    EXPECT_EQ(logged(), QList<Row>({alarm}));
    EXPECT_EQ(device(3), std::make_tuple(1, QString(kZone), QString(kPoint)));
    EXPECT_EQ(labels(), (QStringList{"Incident: 1 Of 1 at 14:35", "***  ALARM  ***",
                                     "Panel:   1  Zone:   9 NORTH WING ZONE 0009",
                                     "Loop:   2  Dir:  17 SMOKE DETECTOR 02.17"}));
    EXPECT_EQ(frame().pane(1)->text(), QString("                             >>>>>>"));

    answered(panel.event(PanelMessageCallPointAlarm, event(2, 18)), LinkAcknowledge);
    EXPECT_EQ(state(4), 1);
    EXPECT_EQ(player->played(), QStringList({"alarma.wav", "alarmaml.wav"}));
    ASSERT_FALSE(logged().isEmpty());
    EXPECT_EQ(logged().last().description, QString("ALARM IN CALL POINT"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 2 Of 2 at 14:35"));
}

TEST_F(PanelRoadTest, AnAutosearchIsAnsweredToItsSourceWhichBecomesThePanelAddress)
{
    startLinked();
    const MonitorExchange x = answered(panel.autosearch(5), LinkAutosearchAnswer);
    EXPECT_EQ(x.reply.destination, 5);
    EXPECT_EQ(frame().app().settings().HardDir, 5);
    EXPECT_EQ(varnel::openKey("Software\\VARNEL\\gramon\\Settings")->value("HardDir").toInt(), 5);
    EXPECT_EQ(logged(), QList<Row>({{kEventInformation, "", "Panel: 005 Loop: 000 Address: 000    Answering Autosearch..."}}));
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("***  FAULT  ***"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString("Answering Autosearch..."));
    // The answered autosearch counts as the first message.
    panel.setAddress(5);
    answered(panel.message(1), LinkAcknowledge);
    // Messages without event bytes take nothing from the messages before them.
    answered(panel.event(PanelMessageAlarm, event(2, 17)), LinkAcknowledge);
    answered(panel.message(7), LinkAcknowledge);
    ASSERT_FALSE(logged().isEmpty());
    EXPECT_EQ(logged().last(), (Row{kEventInformation, "", "Panel: 005 Loop: 000 Address: 000    "}));
}

TEST_F(PanelRoadTest, DisplayCommandsResetOrSilenceWithoutAReply)
{
    startLinked();
    firstMessage();
    answered(panel.event(PanelMessageAlarm, event(2, 17)), LinkAcknowledge);
    const int sequence = road().LastSequence();
    player->calls.clear();
    // A reply would come as soon as one to a message does; one that came later still would
    // arrive ahead of the reply to the message that follows.
    panel.setNoReplyWait(50);
    MonitorExchange x = panel.exchange(panel.displayCommand(DisplaySilenceSounds), false);
    EXPECT_TRUE(x.ok()) << x.faults;
    ASSERT_TRUE(varnel::EventWait(20000).until([&] { return !player->calls.isEmpty(); }));
    EXPECT_EQ(player->calls, QStringList({"stop"}));
    EXPECT_EQ(state(3), 1);
    x = panel.exchange(panel.displayCommand(DisplayReturnToNormal), false);
    EXPECT_TRUE(x.ok()) << x.faults;
    ASSERT_TRUE(varnel::EventWait(20000).until([&] { return label(IDC_DISPLAY_LINE2) == "ALL CONNECTED DEVICES"; }));
    for (int id : {1, 2, 3, 4})
        EXPECT_EQ(state(id), 0) << id;
    EXPECT_EQ(road().LastSequence(), sequence);
    answered(panel.message(1), LinkAcknowledge);
    EXPECT_TRUE(panel.unsolicited().isEmpty());
}

TEST_F(PanelRoadTest, ErrorsResetTheLinkAndSoDoMoreThanThreeHundredBytesWithoutAFrame)
{
    startLinked();
    firstMessage();
    LinkState &link = frame().linkState();
    const QByteArray ignored = panel.frame(40, 0);  // a function the monitor ignores: nine bytes counted
    const struct Case {
        const char *what;
        QByteArray bytes;
    } errors[] = {
        {"stray byte", QByteArray(1, '\x00')},
        {"bad header CRC", [&] {
             const auto f = ::sim::withBadHeaderCrc(::sim::headerFrame({0, 1, 9}, 26, 1));
             return QByteArray(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()));
         }()},
        {"bad data CRC", [&] {
             const QByteArray good = panel.event(PanelMessageFault, event(2, 17));
             QByteArray bad = good;
             bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x5A);
             return bad;
         }()},
    };
    for (const Case &c : errors) {
        SCOPED_TRACE(c.what);
        sendRaw(ignored);
        ASSERT_EQ(link.LinkResetCount, 9);
        sendRaw(c.bytes);
        EXPECT_EQ(link.LinkResetCount, 0);
        EXPECT_TRUE(link.NoByteSinceTick);
        EXPECT_TRUE(frame().portOpen());
        answered(panel.message(1), LinkAcknowledge);
    }
    EXPECT_TRUE(logged().isEmpty());

    // 33 ignored frames and the start of another: 300 bytes leave the link alone.
    for (int i = 0; i < 33; ++i)
        sendRaw(ignored);
    sendRaw(QByteArray("\xA5\x53\x00", 3));
    EXPECT_EQ(link.LinkResetCount, 300);
    sendRaw(QByteArray(1, '\x01'));
    EXPECT_EQ(link.LinkResetCount, 0);
}

TEST_F(PanelRoadTest, SilenceIsLoggedOnceAndTheNextAnsweredMessageLogsTheRecovery)
{
    timings.watchdog = kNever;  // the test runs the ticks
    startLinked();
    firstMessage();
    const qsizetype before = logged().size();
    // The tick after the message heard it, the next finds the line silent, more add nothing.
    for (int tick = 0; tick < 4; ++tick)
        fire(frame().watchdogTimer());
    EXPECT_EQ(logged().mid(before), QList<Row>({{kEventFault, "Communication error", "Panel: 001 Loop: 000 Address: 000    "}}));
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Communication error!"));
    EXPECT_EQ(frame().labelBackground(IDC_DISPLAY_LINE1), CMainFrame::kErrorBackground);
    answered(panel.message(1), LinkAcknowledge);
    EXPECT_EQ(logged().mid(before), QList<Row>({{kEventFault, "Communication error", "Panel: 001 Loop: 000 Address: 000    "},
                                                {kEventFault, "Communications Re-established.", "Panel: 001 Loop: 000 Address: 000    "}}));
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString());
    EXPECT_EQ(frame().labelBackground(IDC_DISPLAY_LINE1), CMainFrame::kNormalBackground);
    EXPECT_FALSE(frame().linkState().LinkFailed);
}

TEST_F(PanelRoadTest, WithTheFirePanelViewOpenRepliesCarryTheQueuedKeysAndItsLinesShowThePanel)
{
    timings.firePanelIdle = kNever;  // the test runs the idle ticks itself
    startLinked();
    firstMessage();
    CFirePanelDlg fire(frame().panelKeys(), frame().eventLog(), false, timings.firePanelIdle, &frame());
    fire.show();
    ASSERT_TRUE(frame().panelKeys().PanelDialogOpen);
    frame().panelKeys().PanelCommandQueue = QByteArray("\x07\x03");
    QList<std::pair<int, int>> replies;  // command, key code
    for (int i = 0; i < 4; ++i) {
        const MonitorExchange x = panel.exchange(panel.message(1));
        EXPECT_TRUE(x.ok()) << x.faults;
        replies << std::make_pair(x.reply.command, x.reply.keyCode());
    }
    // 7 is no command of its own and goes as data of command 25; 3 is one.
    EXPECT_EQ(replies, (QList<std::pair<int, int>>{{25, 7}, {3, -1}, {25, -1}, {0, -1}}));
    // A keypad key's code: '5' is 53.
    fire.findChild<PanelKey *>(QString::number(IDC_FP_DIGIT[5]))->click();
    EXPECT_EQ(panel.exchange(panel.message(1)).reply.keyCode(), 53);
    EXPECT_TRUE(frame().panelKeys().PanelCommandQueue.isEmpty());

    // A function key's code is a command of its own, taken at either half.
    fire.findChild<PanelKey *>(QString::number(IDC_FP_SOUNDERS_ON))->click();
    EXPECT_EQ(answered(panel.message(1), LinkSoundersOn).reply.keyCode(), -1);

    answered(panel.panelTexts({"LINE ONE", "  LINE TWO", "LINE THREE", "LINE FOUR"}), LinkPanelView);
    const int ids[] = {IDC_FP_LINE1, IDC_FP_LINE2, IDC_FP_LINE3, IDC_FP_LINE4};
    QStringList lines;
    for (int id : ids)
        lines << fire.findChild<QLabel *>(QString::number(id))->text();
    EXPECT_EQ(lines, (QStringList{"LINE ONE", "  LINE TWO", "LINE THREE", "LINE FOUR"}));
    // No autosearch answer while the view is open, and no settings written.
    const MonitorExchange search = panel.exchange(panel.autosearch(6));
    EXPECT_EQ(search.reply.command, LinkAcknowledge);
    EXPECT_EQ(search.reply.destination, 6);
    panel.setAddress(6);
    EXPECT_EQ(varnel::openKey("Software\\VARNEL\\gramon\\Settings")->value("HardDir").toInt(), 1);

    // Idle: a code still queued keeps the view open; once it is sent, the view closes at the
    // next idle tick.
    fire.findChild<PanelKey *>(QString::number(IDC_FP_DIGIT[8]))->click();
    Monitor::fire(fire.idleTimer());
    Monitor::fire(fire.idleTimer());
    EXPECT_TRUE(fire.isVisible());
    panel.exchange(panel.message(1));
    panel.exchange(panel.message(1));
    EXPECT_TRUE(frame().panelKeys().PanelCommandQueue.isEmpty());
    EXPECT_TRUE(fire.isVisible());
    Monitor::fire(fire.idleTimer());
    EXPECT_TRUE(varnel::EventWait(10000).until([&] { return !fire.isVisible(); }));
    EXPECT_FALSE(frame().panelKeys().PanelDialogOpen);
    // Closed again: the plain acknowledgement.
    answered(panel.message(1), LinkAcknowledge);
}

TEST_F(PanelRoadTest, InRussianTheViewLinesGoThroughThePanelMap)
{
    varnel::openKey(varnel::kLanguageKey)->setValue(varnel::kLanguageValue, "RUS");
    startLinked();
    firstMessage();
    CFirePanelDlg fire(frame().panelKeys(), frame().eventLog(), false, timings.firePanelIdle, &frame());
    fire.show();
    // Two codes of the panel's set that stand for Cyrillic letters.
    QByteArray cyrillic;
    for (int code = 0x80; code < 0x100 && cyrillic.size() < 2; ++code)
        if (varnel::PanelCyrillicMap::desdePanel(std::uint8_t(code)) >= 0xC0)
            cyrillic += char(code);
    ASSERT_EQ(cyrillic.size(), 2);
    answered(panel.panelTexts({cyrillic.toStdString(), "AB", "", ""}), LinkPanelView);
    const QString first = fire.findChild<QLabel *>(QString::number(IDC_FP_LINE1))->text();
    EXPECT_EQ(first, varnel::fromAnsi(PanelTextToAnsi(cyrillic)));
    EXPECT_EQ(fire.findChild<QLabel *>(QString::number(IDC_FP_LINE2))->text(), varnel::fromAnsi(PanelTextToAnsi("AB")));
    EXPECT_EQ(first.size(), 2);
    for (QChar ch : first)
        EXPECT_TRUE(ch.script() == QChar::Script_Cyrillic) << first.toStdString();
}

TEST_F(PanelRoadTest, EventsOfThePanelItselfZonesShortTextsAndDisplayLines)
{
    startLinked();
    firstMessage();
    // A sounders fault: the panel's row only, no names.
    answered(panel.event(PanelMessageFault, [] {
        auto e = event(2, 17);
        e.detail = FaultSounders;
        return e;
    }()), LinkAcknowledge);
    EXPECT_EQ(state(2), 2);
    EXPECT_EQ(state(3), 0);
    EXPECT_EQ(device(3), std::make_tuple(0, QString("zone"), QString("point")));
    ASSERT_FALSE(logged().isEmpty());
    EXPECT_EQ(logged().last().description, QString("SOUNDERS FAULT"));
    // A zone disablement.
    answered(panel.event(PanelMessageDisablement, [] {
        auto e = event(0, 0);
        e.zone = 7;
        return e;
    }()), LinkAcknowledge);
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("***  ZONE DISABLED  ***"));
    ASSERT_FALSE(logged().isEmpty());
    EXPECT_EQ(logged().last().kind, kEventFault);
    // A text of 39 characters names nothing.
    answered(panel.event(PanelMessageAlarm, event(2, 18, kZone, "SMOKE DETECTOR 2.18")), LinkAcknowledge);
    EXPECT_EQ(device(4), std::make_tuple(1, QString("zone"), QString("point")));

    // Sub-code 0 by Automatic and the fault flag.
    const struct Case {
        bool automatic;
        bool fault;
        QStringList labels;
    } cases[] = {
        {true, false, {"TOP LINE", "inner 1", "inner 2", "BOTTOM LINE"}},
        {false, false, {"TOP LINE", "inner 1", "inner 2", "BOTTOM LINE"}},
        {true, true, {"", "TOP LINE", "BOTTOM LINE", ""}},
        {false, true, {"before 1", "inner 1", "inner 2", "before 4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.automatic << c.fault);
        setAutomatic(c.automatic);
        frame().deviceEvents().state().faultActive = c.fault;
        const QStringList before{"before 1", "inner 1", "inner 2", "before 4"};
        for (int i = 0; i < 4; ++i)
            frame().label(IDC_DISPLAY_LINE1 + i)->setText(before[i]);
        const int rows = logged().size();
        answered(panel.displayLines("  TOP LINE ", " BOTTOM LINE"), LinkAcknowledge);
        EXPECT_EQ(labels(), c.labels);
        EXPECT_EQ(logged().size(), rows);
    }
}

TEST_F(PanelRoadTest, MessagesDuringTheFirstResetAndABrokenPlanChangeAreAnsweredInOrderOnce)
{
    startLinked();
    // Plan 1's picture is broken: bringing detector 2.17 into view cannot show it.
    for (const char *file : {"XX1.prt", "XX1.prd"}) {
        QFile f(QFileInfo(path).dir().filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a plan");
    }
    setAutomatic(true);
    bool modal = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            modal = true;
            w->close();
        }
    });
    watch.start(5);
    const QList<QByteArray> frames{panel.event(PanelMessageAlarm, event(2, 17)), panel.message(1),
                                   panel.event(PanelMessageFault, event(2, 18)), panel.message(1)};
    const QList<MonitorExchange> replies = panel.burst(frames);
    ASSERT_EQ(replies.size(), frames.size());
    QList<int> commands;
    for (const MonitorExchange &x : replies) {
        EXPECT_TRUE(x.ok()) << x.faults;
        EXPECT_EQ(x.attempts, 1);
        commands << x.reply.command;
    }
    EXPECT_EQ(commands, (QList<int>{1, 0, 0, 0}));
    EXPECT_FALSE(modal);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(state(3), 1);
    EXPECT_EQ(logged().size(), 2);
    spin(50);
    EXPECT_TRUE(panel.unsolicited().isEmpty());
}

TEST_F(PanelRoadTest, ALockedLogStillGetsTheReplyOutAndItsRowWaitsUnderAWarning)
{
    startLinked();
    firstMessage();
    QElapsedTimer clock;
    clock.start();
    answered(panel.event(PanelMessageFault, event(2, 17)), LinkAcknowledge);
    const qint64 usual = clock.elapsed();
    {
        OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        clock.restart();
        const MonitorExchange x = panel.exchange(panel.event(PanelMessageAlarm, event(2, 17)));
        const qint64 locked = clock.elapsed();
        EXPECT_TRUE(x.ok()) << x.faults;
        EXPECT_EQ(x.attempts, 1);
        RecordProperty("usual_ms", int(usual));
        RecordProperty("locked_ms", int(locked));
        EXPECT_FALSE(frame().eventLogWarning()->isHidden());
        EXPECT_EQ(frame().eventLog().waitingRows().size(), 1u);
        EXPECT_EQ(state(3), 1);
        holder.exec("ROLLBACK");
    }
    // The next row joins the one that waits, the file free or not: the retry writes them.
    answered(panel.event(PanelMessageDisablement, event(2, 18)), LinkAcknowledge);
    EXPECT_EQ(frame().eventLog().waitingRows().size(), 2u);
    EXPECT_EQ(logged().size(), 1);
    EXPECT_FALSE(frame().eventLogWarning()->isHidden());
    EXPECT_TRUE(frame().logRetryTimer()->isActive());
    EXPECT_TRUE(frame().eventLog().retry());  // the retry timer's work
    QStringList descriptions;
    for (const Row &r : logged())
        descriptions << r.description;
    EXPECT_EQ(descriptions, QStringList({"", "ALARM", "DISABLED"}));  // a fault of a type without a text
    EXPECT_TRUE(frame().eventLogWarning()->isHidden());
}

// A thousand panel messages while another program holds the event log for a while in the
// middle: every message is answered, the warning stands while rows wait, and the log ends up
// with every event once, in order, each with the time of its event.
TEST_F(PanelRoadTest, AStormWhileAnotherProgramHoldsTheLogIsAnsweredAndLoggedWholeInOrderOnce)
{
    constexpr int kMessages = 1000;
    constexpr int kLockAt = 300;
    constexpr int kAnsweredWhileLocked = 50;
    startLinked();
    firstMessage();
    panel.setReplyTimeout(10000);
    panel.setMaxAttempts(3);
    // The clock of the rows is the number of the message being handled, in seconds.
    const QDateTime base(QDate(2024, 3, 7), QTime(8, 0, 0));
    int current = 0;
    frame().eventLog().setClock([&] { return base.addSecs(current); });
    QWidget *warning = frame().eventLogWarning();
    auto *warningText = warning->findChild<QLabel *>("eventLogWarningText");

    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start("sqlite3", {eventFile()});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray said;
    const auto tell = [&](const QByteArray &sql, const QByteArray &answer) {
        holder.write(sql + "\nSELECT '" + answer + "';\n");
        return varnel::EventWait(30000).wakeOn(&holder, &QProcess::readyReadStandardOutput).until([&] {
            said += holder.readAllStandardOutput();
            return said.contains(answer);
        });
    };

    QStringList expected;
    for (int i = 0; i < kMessages; ++i) {
        if (i == kLockAt) {
            // The monitor holds no lock between two messages: the wait only covers a slow start.
            ASSERT_TRUE(tell(".timeout 20000\nBEGIN EXCLUSIVE;", "locked"));
        }
        if (i == kLockAt + kAnsweredWhileLocked) {
            ASSERT_TRUE(tell("COMMIT;", "released"));
            // The retry timer's work: the rows that wait go in before the next message.
            ASSERT_TRUE(frame().eventLog().retry());
        }
        current = i;
        const std::string zone = QString("STORM %1").arg(i, 4, 10, QChar('0')).leftJustified(20).toStdString();
        // Every tenth a device fault; the others events without work of their own.
        const bool fault = i % 10 == 9;
        ::sim::PanelEvent e = event(2, 17, zone, "POINT");
        e.detail = FaultNoAnswer;
        const MonitorExchange x = panel.exchange(panel.event(fault ? PanelMessageFault : PanelMessageOtherEvent, e));
        ASSERT_TRUE(x.answered && x.faults == 0) << i << " faults " << x.faults;
        ASSERT_EQ(x.reply.command, LinkAcknowledge) << i;
        const int waiting = int(frame().eventLog().waitingRows().size());
        if (i >= kLockAt && i < kLockAt + kAnsweredWhileLocked) {
            ASSERT_EQ(waiting, i - kLockAt + 1) << i;
            ASSERT_FALSE(warning->isHidden()) << i;
            ASSERT_TRUE(warningText->text().contains(QString(": %1.").arg(waiting))) << warningText->text().toStdString();
        } else {
            ASSERT_EQ(waiting, 0) << i;
            ASSERT_TRUE(warning->isHidden()) << i;
        }
        expected << QString("%1|%2|%3|%4")
                        .arg(fault ? kEventFault : kEventInformation)
                        .arg(fault ? "ELEMENT DOES NOT ANSWER" : "")
                        .arg(base.addSecs(i).toString("dd/MM/yyyy hh:mm:ss"))
                        .arg("Panel: 001 Loop: 002 Address: 017    " + QString::fromStdString(zone) + " POINT");
    }
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(10000));

    OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
    QSqlQuery q(c.db);
    ASSERT_TRUE(q.exec("SELECT Evento, Descripcion, Fecha, Hora, Detalles FROM Eventos WHERE Id > 1 ORDER BY Id"));
    QStringList actual;
    while (q.next())
        actual << QString("%1|%2|%3 %4|%5")
                      .arg(q.value(0).toInt())
                      .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString());
    ASSERT_EQ(actual.size(), kMessages);
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(actual[i], expected[i]) << i;
}

TEST_F(PanelRoadTest, KeysStillQueuedWhenTheViewClosesAreDroppedAndCountedWhicheverWayItCloses)
{
    startLinked();
    firstMessage();
    const struct {
        const char *what;
        std::function<void(QDialog &)> close;
    } ways[] = {
        {"close box", [](QDialog &d) { d.close(); }},
        {"Escape", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Enter", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Return); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        {
            CFirePanelDlg fire(frame().panelKeys(), frame().eventLog(), false, timings.firePanelIdle, &frame());
            fire.show();
            // The panel is silent meanwhile: RESET and a digit wait for its next message.
            fire.findChild<PanelKey *>(QString::number(IDC_FP_RESET))->click();
            fire.findChild<PanelKey *>(QString::number(IDC_FP_DIGIT[5]))->click();
            EXPECT_EQ(frame().panelKeys().PanelCommandQueue, QByteArray("\x02" "5"));
            way.close(fire);
            EXPECT_FALSE(fire.isVisible());
        }
        EXPECT_TRUE(frame().panelKeys().PanelCommandQueue.isEmpty());
        const QList<Row> rows = logged();
        ASSERT_GE(rows.size(), 2);
        EXPECT_EQ(rows[rows.size() - 2].description, QString("RESET pushed in the Panel Emulation"));
        EXPECT_EQ(rows.last(), (Row{kEventInformation,
                                    "Panel view closed: key presses not yet sent to the panel were dropped: 2", ""}));
        // Opened again, perhaps by another operator: the replies carry none of them.
        CFirePanelDlg again(frame().panelKeys(), frame().eventLog(), false, timings.firePanelIdle, &frame());
        again.show();
        QList<std::pair<int, int>> replies;
        for (int i = 0; i < 2; ++i) {
            const MonitorExchange x = panel.exchange(panel.message(1));
            EXPECT_TRUE(x.ok()) << x.faults;
            replies << std::make_pair(x.reply.command, x.reply.keyCode());
        }
        EXPECT_EQ(replies, (QList<std::pair<int, int>>{{LinkPanelView, -1}, {LinkAcknowledge, -1}}));
        // Nothing left, nothing to tell.
        again.close();
        EXPECT_EQ(logged().size(), rows.size());
    }
}

TEST_F(PanelRoadTest, AnEventTimeOutOfTheClocksRangeIsShownAsThePanelSentIt)
{
    startLinked();
    firstMessage();
    const struct {
        int hour, minute;
        const char *shown;
    } cases[] = {{14, 35, "14:35"}, {25, 61, "25:61"}, {24, 0, "24:00"}, {255, 7, "255:07"}, {0, 99, "00:99"}};
    for (const auto &c : cases) {
        auto e = event(2, 17);
        e.hour = std::uint8_t(c.hour);
        e.minute = std::uint8_t(c.minute);
        answered(panel.event(PanelMessageOtherEvent, e), LinkAcknowledge);
        EXPECT_TRUE(label(IDC_DISPLAY_LINE1).endsWith(QString(" at ") + c.shown)) << label(IDC_DISPLAY_LINE1).toStdString();
        ASSERT_FALSE(frame().eventDisplay().EventLines().empty());
        EXPECT_EQ(frame().eventDisplay().EventLines().back().time, QString(c.shown));
    }
    // Shown again from its stored line, the same.
    frame().eventDisplay().ShowEventLine(1);
    EXPECT_TRUE(label(IDC_DISPLAY_LINE1).endsWith(" at 25:61")) << label(IDC_DISPLAY_LINE1).toStdString();
}

TEST_F(PanelRoadTest, TheProgramItselfAnswersOnAPseudoTerminalAndLogsTheRows)
{
    const QString gramon = copyProgram();
    ASSERT_FALSE(gramon.isEmpty());
    port9(pty.slavePath());
    settings({{"HardDir", 1}});
    QProcess program;
    program.setProcessEnvironment(programEnvironment());
    program.start(gramon, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Its port is open and emptied before it logs the session's start: nothing sent after that
    // is lost.
    ASSERT_TRUE(varnel::EventWait(20000).until([&] { return rows().contains("Session start"); }))
        << program.readAllStandardError().toStdString();

    panel.attach(&pty);
    panel.setDestination(0);
    // The port is open: a message sent once is answered once, a resent one could be answered
    // twice. A reply that does not come in this time is a fault, however loaded the machine.
    panel.setReplyTimeout(20000);
    panel.setMaxAttempts(1);
    const MonitorExchange first = panel.exchange(panel.message(1));
    EXPECT_TRUE(first.ok()) << first.faults << program.readAllStandardError().toStdString();
    EXPECT_EQ(first.reply.command, LinkFirstAcknowledge);
    const MonitorExchange alarm = panel.exchange(panel.event(PanelMessageAlarm, event(2, 17)));
    EXPECT_TRUE(alarm.ok()) << alarm.faults;
    EXPECT_EQ(alarm.reply.command, LinkAcknowledge);
    const MonitorExchange again = panel.exchange(alarm.sent);
    EXPECT_EQ(again.reply.bytes, alarm.reply.bytes);

    QStringList descriptions;
    for (const Row &r : logged())
        descriptions << r.description;
    EXPECT_EQ(descriptions, QStringList({"ALARM"}));
    ASSERT_FALSE(rows().isEmpty());
    EXPECT_EQ(rows().first(), QString("Session start"));
    program.kill();
    program.waitForFinished(5000);
}

// Pictures of the display after panel messages, in English and in Russian:
// VARNEL_GRAB_DIR=/tmp/grabs QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" gramon_road_tests --gtest_filter='*Grab*'
TEST_F(PanelRoadTest, GrabTheDisplaysAfterPanelMessages)
{
    const QString grabs = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (grabs.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(grabs);
    const auto save = [&](QWidget &w, const QString &name) {
        if (!w.isVisible())
            w.show();
        QApplication::processEvents();
        QPixmap pixmap(w.size());
        pixmap.fill(Qt::white);
        w.render(&pixmap);
        EXPECT_TRUE(pixmap.save(QStringLiteral("%1/%2.png").arg(grabs, name)));
    };
    for (const char *language : {"ENG", "RUS"}) {
        varnel::writeLanguage(QLatin1String(language));
        startLinked();
        const QString suffix = QString::fromLatin1(language).toLower();
        frame().resize(1280, 720);
        firstMessage();
        answered(panel.event(PanelMessageAlarm, event(2, 17)), LinkAcknowledge);
        save(frame(), "road_alarm_" + suffix);
        answered(panel.autosearch(1), LinkAutosearchAnswer);
        save(frame(), "road_autosearch_" + suffix);
        {
            CFirePanelDlg fire(frame().panelKeys(), frame().eventLog(), false, timings.firePanelIdle, &frame());
            fire.show();
            answered(panel.panelTexts({"  FIRE ALARM  ZONE 009", "NORTH WING ZONE 0009", "SMOKE DETECTOR 02.17",
                                       "14:35  1 ALARM"}),
                     LinkPanelView);
            save(fire, "road_firepanel_" + suffix);
        }
        panel.detach();
        app.reset();
    }
}
