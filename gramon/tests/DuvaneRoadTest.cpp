// The second brand's road: the monitor in-process with the test library's functions in its
// protocol table, against the panel simulator's second-brand panel over a pseudo-terminal.
#include "MainFrameTestSupport.h"

#include "AnsiCodePage.h"
#include "DeviceEvents.h"
#include "DuvaneFormat.h"
#include "DuvanePanel.h"
#include "DuvaneProtocol.h"
#include "DuvaneRoad.h"
#include "EventTexts.h"
#include "Language.h"
#include "MonitorFrames.h"
#include "PanelEmulationDlg.h"
#include "PanelKey.h"
#include "PtyLink.h"

#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

using namespace gramon;
using varnel::sim::DuvaneIncident;
using varnel::sim::DuvaneKey;

namespace {

constexpr int kPc = 5;
constexpr int kPanel = 1;

DuvaneIncident incident(int code, int loop, int address, const QByteArray &text, int detail = 0, int zone = 4)
{
    DuvaneIncident i;
    i.messageCode = code;
    i.panel = kPanel;
    i.loop = loop;
    i.zone = zone;
    i.address = address;
    i.detail = detail;
    i.text = text;
    return i;
}

class DuvaneRoadTest : public Monitor {
protected:
    void SetUp() override
    {
        Monitor::SetUp();
        // The library's receiver lives for the whole process: start the test at a frame's edge.
        for (int i = 0; i < 300 && duvane::RXDecoder(0, kPc, kPanel).result == DecodeByteTaken; ++i) {
        }
        panel.setAddress(kPanel);
        panel.attach(&pty);
        port9(pty.slavePath());
        settings({{"SoftDir", kPc}, {"HardDir", kPanel}});
    }
    bool startDuvane() { return start({&duvane::ProtocolName, &duvane::RXDecoder, &duvane::TXDecoder}); }
    // Looks again at each frame the panel takes and each byte the monitor takes.
    bool waitFor(const std::function<bool()> &condition, int ms = 8000)
    {
        varnel::EventWait wait(ms);
        wait.wakeOn(&panel, &varnel::sim::DuvanePanel::requestReceived);
        if (app && app->mainWindow())
            wait.wakeOn(&frame(), &CMainFrame::byteReceived);
        return wait.until(condition);
    }
    // The data bytes of the frames the panel received with `command`, in order.
    QList<int> data(int command) const
    {
        QList<int> out;
        for (const auto &r : panel.received())
            if (r.crcOk && r.command == command)
                out << r.data;
        return out;
    }
    const std::deque<EventLine> &lines() { return frame().eventDisplay().EventLines(); }
    QString label(int id) { return frame().label(id)->text(); }
    DuvaneRoad &road() { return *frame().findChild<DuvaneRoad *>("DuvaneRoad"); }
    std::unique_ptr<CPanelEmulationDlg> openDialog(bool restricted = false)
    {
        auto dialog = std::make_unique<CPanelEmulationDlg>(frame().panelKeys(), frame().eventLog(), restricted);
        dialog->show();
        return dialog;
    }
    static void press(CPanelEmulationDlg &dialog, int id)
    {
        auto *key = dialog.findChild<PanelKey *>(QString::number(id));
        ASSERT_NE(key, nullptr) << id;
        QTest::mouseClick(key, Qt::LeftButton);
    }
    // Runs one watchdog tick by hand and waits for the panel's answer, with the timer stopped.
    void tickAndAnswer()
    {
        frame().watchdogTick();
        frame().linkState().NoByteSinceTick = true;
        ASSERT_TRUE(waitFor([&] { return !frame().linkState().NoByteSinceTick; }));
        frame().watchdogTimer()->stop();
    }
    int communicationErrors() { return int(rows().count("Communication error")); }
    // Where the order of the frames is looked at, the test counts the watchdog's time: a tick
    // comes when the test runs one, never while an answer is under way however slow the machine.
    void countTicks()
    {
        timings.watchdogSecondBrand = kNever;
        timings.watchdogSecondBrandDialog = kNever - 1;  // told apart from the other
    }
    // One tick: its poll or request reaches the panel.
    void tick()
    {
        const qsizetype before = panel.received().size();
        fire(frame().watchdogTimer());
        ASSERT_TRUE(waitFor([&] { return panel.received().size() > before; }));
    }

    varnel::PtyLink pty;
    varnel::sim::DuvanePanel panel;
};

} // namespace

TEST_F(DuvaneRoadTest, EachIncidentIsFetchedInTurnShownByItsCodeAndKeptOutOfTheEventLog)
{
    // Message code, detail, loop, address -> the status text the event line shows.
    const struct {
        int code, detail, loop, address;
        const char *status;
    } cases[] = {
        {22, 0, 1, 3, "DISABLED"},        {30, 1, 1, 4, "DISABLED"},         {30, 2, 1, 5, "FAULT"},
        {30, 0, 1, 6, "NO RESPONSE"},     {30, 0, 0, 0, "FAULT"},            {30, 1, 0, 0, "DISABLED"},
        {56, 0, 1, 7, "IN PRE-ALARM"},    {58, 0, 1, 7, "DAY ALARMS"},       {62, 0, 1, 7, "ALARM. NOT LOC."},
        {64, 0, 1, 7, "ALERT ALARMS"},    {66, 0, 1, 8, "EVACUATION"},       {70, 9, 2, 17, "IN ALARM"},
        {1, 0, 1, 7, "FAULT"},            {10, 0, 1, 7, "FAULT"},            {68, 0, 1, 7, "FAULT"},
        {99, 0, 1, 7, "FAULT"},
    };
    for (const auto &c : cases)
        panel.addIncident(incident(c.code, c.loop, c.address, "TEXT " + QByteArray::number(c.code), c.detail));
    const int n = int(std::size(cases));
    countTicks();
    ASSERT_TRUE(startDuvane());
    // By hand, so that the newest event stays on the labels.
    frame().findChild<QRadioButton *>(QString::number(IDC_MANUAL))->setChecked(true);
    // The tick's poll; its status brings request 1, and each answer the next request.
    tick();
    ASSERT_TRUE(waitFor([&] { return int(lines().size()) == n; }));
    tick();
    ASSERT_TRUE(waitFor([&] { return panel.commands().size() > n + 1; }));

    // One poll, the requests 1 to n one after the other, then polling again.
    QList<int> expected{duvane::CommandPoll};
    for (int i = 0; i < n; ++i)
        expected << duvane::CommandIncident;
    expected << duvane::CommandPoll;
    EXPECT_EQ(panel.commands().mid(0, n + 2), expected);
    QList<int> numbers;
    for (int i = 1; i <= n; ++i)
        numbers << i;
    EXPECT_EQ(data(duvane::CommandIncident), numbers);
    EXPECT_EQ(road().state().IncidentsKnown, n);
    EXPECT_EQ(road().state().IncidentsRead, n);

    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(lines()[size_t(i)].status, QString(cases[i].status)) << cases[i].code;
        EXPECT_EQ(lines()[size_t(i)].text, "TEXT " + QString::number(cases[i].code));
    }
    EXPECT_EQ(lines()[11].coordinates, QString("      Z:4 C:1  L:2 D:17"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE2),
              QString("%1 DE %1 FAULT      Z:4 C:1  L:1 D:7").arg(n));
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString("TEXT 99"));
    // The alarm and fault codes drive the devices; the event log gets no panel event.
    EXPECT_TRUE(frame().deviceEvents().state().alarmActive);
    EXPECT_TRUE(frame().deviceEvents().state().faultActive);
    EXPECT_EQ(rows(), QStringList{"Session start"});

    // Nothing new: the statuses that follow only keep the polling going.
    const qsizetype before = panel.commands().size();
    for (int i = 0; i < 3; ++i)
        tick();
    ASSERT_TRUE(waitFor([&] { return panel.commands().size() >= before + 3; }));
    EXPECT_EQ(panel.commands().mid(before), QList<int>(panel.commands().size() - before, duvane::CommandPoll));
    EXPECT_EQ(data(duvane::CommandIncident).size(), n);
}

TEST_F(DuvaneRoadTest, AStatusWithReturnToNormalOnlyReturnsTheDisplayToNormal)
{
    panel.addIncident(incident(70, 2, 17, "ALARM"));
    panel.queueStatusFlags(0);
    panel.queueStatusFlags(duvane::StatusReturnToNormal);
    countTicks();
    ASSERT_TRUE(startDuvane());
    // Just after the status with bit 1: what it changed, and what the monitor sent so far.
    struct {
        bool seen = false;
        size_t lines = 0;
        QString line3;
        qsizetype sent = 0;
        bool lamp = false;
        bool alarm = true;
    } after;
    auto receive = frame().hooks().receiveRoad;
    frame().hooks().receiveRoad = [&, receive](const DecodedFrame &f) {
        receive(f);
        if (f.result == SecondBrandStatus && f.statusFlags == duvane::StatusReturnToNormal && !after.seen) {
            after = {true, lines().size(), label(IDC_DISPLAY_LINE3), panel.received().size(),
                     frame().panelKeys().SilenceLampOn, frame().deviceEvents().state().alarmActive};
        }
    };
    int silenced = 0;
    frame().hooks().silenceSounds = [&] { ++silenced; };
    // The first status brings incident 1; the tick after its answer brings the second status.
    tick();
    ASSERT_TRUE(waitFor([&] { return lines().size() == 1 && road().state().requestedIncident == 0; }));
    tick();
    ASSERT_TRUE(waitFor([&] { return after.seen; }));
    tick();
    ASSERT_TRUE(waitFor([&] { return panel.received().size() > after.sent; }));
    EXPECT_EQ(after.lines, 0u);
    EXPECT_EQ(after.line3, QString("ALL THE DEVICES IN NORMAL CONDITION"));
    EXPECT_FALSE(after.lamp);
    // The status asks for nothing: the next frame is a poll, though the panel reports incident 1.
    EXPECT_EQ(panel.received().at(after.sent).command, int(duvane::CommandPoll));
    EXPECT_EQ(panel.commands().mid(0, after.sent).count(duvane::CommandIncident), 1);
    EXPECT_FALSE(after.alarm);
    EXPECT_EQ(silenced, 0);
}

TEST_F(DuvaneRoadTest, EmulationKeysGoOutOnThePollTurnsWithWhatEachKeyDoes)
{
    panel.addIncident(incident(70, 2, 17, "ALARM"));
    ASSERT_TRUE(startDuvane());
    ASSERT_TRUE(waitFor([&] { return lines().size() == 1; }));
    int silenced = 0;
    frame().hooks().silenceSounds = [&] { ++silenced; };
    auto dialog = openDialog();

    // Reset: three frames of command 200 with data 6 to every panel, then the display is normal.
    press(*dialog, IDC_EM_RESET);
    ASSERT_TRUE(waitFor([&] { return panel.keys().size() >= 3; }));
    EXPECT_EQ(panel.keys(), QList<DuvaneKey>(3, DuvaneKey{200, 6, 0}));
    ASSERT_TRUE(waitFor([&] { return lines().empty(); }));
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString("ALL THE DEVICES IN NORMAL CONDITION"));
    EXPECT_TRUE(frame().portOpen());

    // Acknowledge (mute): three frames with data 2, then the monitor's sounds stop.
    panel.clearLog();
    const int before = silenced;
    press(*dialog, IDC_EM_ACKNOWLEDGE);
    ASSERT_TRUE(waitFor([&] { return panel.keys().size() >= 3 && silenced > before; }));
    EXPECT_EQ(panel.keys(), QList<DuvaneKey>(3, DuvaneKey{200, 2, 0}));

    // A digit: one frame of command 38 with the code, to the panel.
    panel.clearLog();
    press(*dialog, IDC_EM_DIGIT0 + 7);
    ASSERT_TRUE(waitFor([&] { return !panel.keys().isEmpty() && panel.commands().size() >= 4; }));
    EXPECT_EQ(panel.keys(), QList<DuvaneKey>{(DuvaneKey{38, 7, kPanel})});
    EXPECT_TRUE(frame().panelKeys().EmulationKeyQueue.isEmpty());
    dialog->reject();
}

// The emulation's Reset closes the port and opens it again once its key is out. A tick that
// sends it after the monitor has ended (one back from its wait for the output, say) leaves the
// port closed, and so do the timers.
TEST_F(DuvaneRoadTest, OnceTheMonitorHasEndedTheResetKeyLeavesThePortClosed)
{
    countTicks();
    ASSERT_TRUE(startDuvane());
    ASSERT_TRUE(frame().portOpen());
    auto dialog = openDialog();
    frame().endSession(CMainFrame::Ending::System);
    press(*dialog, IDC_EM_RESET);
    ASSERT_FALSE(frame().panelKeys().EmulationKeyQueue.isEmpty());
    // With the dialog open the ticks take turns: a poll, then the key.
    road().tick();
    road().tick();
    EXPECT_TRUE(frame().panelKeys().EmulationKeyQueue.isEmpty());
    EXPECT_FALSE(frame().portOpen());
    fire(frame().watchdogTimer());
    EXPECT_FALSE(frame().portOpen());
    EXPECT_FALSE(frame().watchdogTimer()->isActive());
    dialog->reject();
}

TEST_F(DuvaneRoadTest, KeysLeftWhenTheDialogClosesAreDroppedAndNeverReachThePanelLater)
{
    ASSERT_TRUE(startDuvane());
    // No tick has run yet: with the timer stopped nothing is polled, so nothing is answered and
    // nothing starts it again while the keys are pressed.
    frame().watchdogTimer()->stop();
    {
        auto dialog = openDialog();
        press(*dialog, IDC_EM_RESET);
        press(*dialog, IDC_EM_DIGIT0 + 7);
        press(*dialog, IDC_EM_SILENCE);
        EXPECT_EQ(frame().panelKeys().EmulationKeyQueue, QByteArray("\x3c\x07\x32"));
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_TRUE(frame().panelKeys().EmulationKeyQueue.isEmpty());
    EXPECT_FALSE(frame().panelKeys().SilenceLampOn);
    EXPECT_EQ(rows().mid(rows().size() - 3),
              QStringList({"RESET pushed in the Panel Emulation", "SILENCE ALARMS pushed in the Panel Emulation",
                           "Panel view closed: key presses not yet sent to the panel were dropped: 3"}));
    // Opened again and polled: only polls go, never a key.
    auto dialog = openDialog();
    frame().watchdogTimer()->start(timings.watchdogSecondBrandDialog);
    ASSERT_TRUE(waitFor([&] { return panel.commands().size() >= 6; }));
    EXPECT_TRUE(panel.keys().isEmpty());
    for (int command : panel.commands())
        EXPECT_TRUE(command == duvane::CommandPoll || command == duvane::CommandPollDialog) << command;
    const int logged = int(rows().size());
    dialog->reject();
    EXPECT_EQ(rows().size(), logged);
}

TEST_F(DuvaneRoadTest, WithTheDialogOpenThePollsAlternateAndClosedOnlyThePlainPollGoes)
{
    // Each poll goes at a tick whatever became of the one before: the ticks come as the test
    // runs them, each once the frame of the one before has reached the panel.
    countTicks();
    ASSERT_TRUE(startDuvane());
    tick();
    auto dialog = openDialog();
    panel.clearLog();
    for (int i = 0; i < 6; ++i)
        tick();
    ASSERT_TRUE(waitFor([&] { return panel.commands().size() >= 6; }));
    const QList<int> open = panel.commands();
    for (qsizetype i = 0; i < open.size(); ++i) {
        EXPECT_TRUE(open[i] == duvane::CommandPoll || open[i] == duvane::CommandPollDialog) << open[i];
        if (i > 0) {
            EXPECT_NE(open[i], open[i - 1]) << i;
        }
    }
    // The answers restart the polling at the shorter period while the dialog is open.
    EXPECT_EQ(frame().watchdogTimer()->interval(), timings.watchdogSecondBrandDialog);

    dialog->reject();
    panel.clearLog();
    for (int i = 0; i < 4; ++i)
        tick();
    ASSERT_TRUE(waitFor([&] { return panel.commands().size() >= 4; }));
    EXPECT_EQ(panel.commands(), QList<int>(panel.commands().size(), duvane::CommandPoll));
    // The answers restart the polling at the usual period once the dialog is closed.
    ASSERT_TRUE(waitFor([&] { return frame().watchdogTimer()->interval() == timings.watchdogSecondBrand; }));
}

TEST_F(DuvaneRoadTest, TwentySilentTicksInARowReportTheLinkOnceUntilItIsHeardAgain)
{
    panel.setSilent(true);
    // Silent ticks hear nothing however short they are.
    timings.watchdogSecondBrand = 20;
    ASSERT_TRUE(startDuvane());
    ASSERT_TRUE(waitFor([&] { return communicationErrors() == 1; }));
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Communication error!"));
    EXPECT_EQ(frame().labelBackground(IDC_DISPLAY_LINE1), QColor(255, 255, 0));
    EXPECT_TRUE(frame().linkState().LinkFailed);
    // Twenty more silent ticks show the label again but write no second row.
    int ticks = 0;
    QObject::connect(frame().watchdogTimer(), &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(waitFor([&] { return ticks >= 25; }));
    EXPECT_EQ(communicationErrors(), 1);
    // The panel answers again: the next tick clears the label, with no row of its own.
    panel.setSilent(false);
    ASSERT_TRUE(waitFor([&] { return label(IDC_DISPLAY_LINE1).isEmpty(); }));
    EXPECT_EQ(frame().labelBackground(IDC_DISPLAY_LINE1), QColor(255, 255, 255));
    EXPECT_FALSE(frame().linkState().LinkFailed);
    EXPECT_EQ(rows(), (QStringList{"Session start", "Communication error"}));
}

TEST_F(DuvaneRoadTest, SilentTicksCountOnlyInARow)
{
    countTicks();
    ASSERT_TRUE(startDuvane());
    frame().watchdogTimer()->stop();
    tickAndAnswer();
    // Twice: a tick that heard the answer, eighteen silent ones, and one whose poll is answered.
    panel.setSilent(true);
    for (int round = 0; round < 2; ++round) {
        frame().watchdogTick();
        EXPECT_EQ(road().state().SilentTicks, 0);
        for (int i = 0; i < 18; ++i)
            frame().watchdogTick();
        panel.setSilent(false);
        tickAndAnswer();
        panel.setSilent(true);
        EXPECT_EQ(road().state().SilentTicks, 19);
    }
    EXPECT_EQ(communicationErrors(), 0);
    // Twenty in a row.
    frame().watchdogTick();
    for (int i = 0; i < 20; ++i)
        frame().watchdogTick();
    EXPECT_EQ(communicationErrors(), 1);
}

TEST_F(DuvaneRoadTest, TheFirstStatusOfALetterStartsTheIncidentsAfreshOnce)
{
    panel.addIncident(incident(70, 2, 17, "FIRST"));
    panel.addIncident(incident(66, 2, 18, "SECOND"));
    countTicks();
    ASSERT_TRUE(startDuvane());
    // Each tick once the incidents its status brought are in.
    const auto fetched = [&] { return lines().size() == 2 && road().state().requestedIncident == 0; };
    tick();
    ASSERT_TRUE(waitFor(fetched));
    EXPECT_EQ(frame().eventDisplay().IncidentCounter(), 2);

    for (char letter : {'F', 'B'}) {
        SCOPED_TRACE(letter);
        panel.setStatusCode(letter);
        const qsizetype requests = data(duvane::CommandIncident).size();
        // The lines are cleared and both incidents fetched again, once only.
        tick();
        ASSERT_TRUE(waitFor([&] { return data(duvane::CommandIncident).size() == requests + 2; }));
        ASSERT_TRUE(waitFor(fetched));
        // Two more statuses with the letter fetch nothing more.
        const qsizetype sent = panel.commands().size();
        tick();
        tick();
        ASSERT_TRUE(waitFor([&] { return panel.commands().size() >= sent + 2; }));
        EXPECT_EQ(data(duvane::CommandIncident).size(), requests + 2);
        EXPECT_EQ(lines().size(), 2u);
        EXPECT_EQ(frame().eventDisplay().IncidentCounter(), 2);
    }
    EXPECT_EQ(data(duvane::CommandIncident), (QList<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_TRUE(road().state().FSeen && road().state().BSeen);
    // A return to normal starts them afresh as well.
    frame().ResetToNormal();
    EXPECT_FALSE(road().state().FSeen || road().state().BSeen);
    tick();
    ASSERT_TRUE(waitFor([&] { return data(duvane::CommandIncident).size() == 8; }));
    EXPECT_TRUE(waitFor([&] { return lines().size() == 2; }));
}

TEST_F(DuvaneRoadTest, ATextMessageFillsTheDialogDisplayConvertedForRussian)
{
    // "ПОЖАР" in the panel's Cyrillic set.
    const QByteArray fire = QByteArray("\xA8\x4F\xA3\x41\x50", 5);
    for (const char *language : {"", "RUS"}) {
        SCOPED_TRACE(language);
        varnel::openKey(varnel::kLanguageKey)->setValue(varnel::kLanguageValue, QString(language));
        ASSERT_TRUE(startDuvane());
        auto dialog = openDialog();
        panel.queueText("12:30 1", fire);
        auto *line1 = dialog->findChild<QLabel *>(QString::number(IDC_EM_LINE1));
        auto *line2 = dialog->findChild<QLabel *>(QString::number(IDC_EM_LINE2));
        ASSERT_TRUE(waitFor([&] { return line1->text() == "12:30 1"; }));
        EXPECT_EQ(line2->text(), *language ? QString::fromUtf8("ПОЖАР") : varnel::fromAnsi(fire));
        EXPECT_EQ(frame().watchdogTimer()->interval(), shortTimings().watchdogSecondBrandDialog);
        dialog->reject();
        dialog.reset();
        app.reset();
    }
}

TEST_F(DuvaneRoadTest, AStatusSilencingTheSirensLightsTheLampOfTheNextOpening)
{
    panel.queueStatusFlags(duvane::StatusSilenceLampOn);
    ASSERT_TRUE(startDuvane());
    ASSERT_TRUE(waitFor([&] { return frame().panelKeys().SilenceLampOn; }));
    auto dialog = openDialog();
    auto *lamp = dialog->findChild<QLabel *>(QString::number(IDC_EM_SILENCE_LAMP));
    EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(255, 255, 0));
    press(*dialog, IDC_EM_SILENCE);
    EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(192, 192, 192));
    ASSERT_TRUE(waitFor([&] { return panel.keys().size() == 3; }));
    EXPECT_EQ(panel.keys(), QList<DuvaneKey>(3, DuvaneKey{200, 9, 0}));
    // The panel reports the sirens silenced again while the dialog is open.
    panel.queueStatusFlags(duvane::StatusSilenceLampOn);
    ASSERT_TRUE(waitFor([&] { return frame().panelKeys().SilenceLampOn; }));
    EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(255, 255, 0));
    panel.queueStatusFlags(duvane::StatusSilenceLampOff);
    ASSERT_TRUE(waitFor([&] { return !frame().panelKeys().SilenceLampOn; }));
    EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(192, 192, 192));
    dialog->reject();
}

TEST_F(DuvaneRoadTest, AnUnansweredIncidentRequestIsAskedAgainAtEachTickAndReported)
{
    panel.addIncident(incident(70, 2, 17, "ALARM"));
    panel.setAnswerIncidents(false);
    countTicks();
    ASSERT_TRUE(startDuvane());
    tick();
    ASSERT_TRUE(waitFor([&] { return !data(duvane::CommandIncident).isEmpty(); }));
    // Once the request is out, nothing more is answered: every tick asks again.
    for (int i = 0; i < 100 && communicationErrors() == 0; ++i)
        tick();
    ASSERT_EQ(communicationErrors(), 1);
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Communication error!"));
    // After the first poll, every tick asked for incident 1 again.
    const QList<int> commands = panel.commands();
    ASSERT_GE(commands.size(), 21);
    EXPECT_EQ(commands.front(), int(duvane::CommandPoll));
    EXPECT_EQ(commands.mid(1), QList<int>(commands.size() - 1, duvane::CommandIncident));
    EXPECT_EQ(data(duvane::CommandIncident), QList<int>(commands.size() - 1, 1));
    EXPECT_TRUE(frame().watchdogTimer()->isActive());

    // Once the panel answers, the incident is shown once and the polling goes on: the next
    // tick after the answer polls, and the one after that hears the panel again.
    panel.setAnswerIncidents(true);
    tick();
    ASSERT_TRUE(waitFor([&] { return !lines().empty() && road().state().requestedIncident == 0; }));
    tick();
    ASSERT_TRUE(waitFor([&] { return !frame().linkState().NoByteSinceTick; }));
    EXPECT_EQ(panel.commands().last(), int(duvane::CommandPoll));
    EXPECT_EQ(lines().size(), 1u);
    tick();
    ASSERT_TRUE(waitFor([&] { return label(IDC_DISPLAY_LINE1).isEmpty(); }));
}

TEST_F(DuvaneRoadTest, AnAnswerUnderWayAtATickIsNotAskedForTwice)
{
    countTicks();
    ASSERT_TRUE(startDuvane());
    frame().watchdogTimer()->stop();
    panel.detach();  // the test plays the panel
    auto sendFrame = [&](const sim::Frame &f) { pty.write(QByteArray(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()))); };
    std::vector<std::uint8_t> status(duvane::StatusData::size, 0);
    status[duvane::StatusData::incidentNumber] = 1;
    sendFrame(sim::dataFrame({kPc, kPanel, 1}, duvane::kFunctionFromPanel, duvane::KindStatus, status));
    ASSERT_TRUE(waitFor([&] { return road().state().requestedIncident == 1; }));
    frame().watchdogTimer()->stop();

    std::vector<std::uint8_t> data(duvane::IncidentData::size, 0);
    data[duvane::IncidentData::incidentNumber] = 1;
    data[duvane::IncidentData::messageCode] = 70;
    data[duvane::IncidentData::panel] = kPanel;
    const sim::Frame answer = sim::dataFrame({kPc, kPanel, 2}, duvane::kFunctionFromPanel, duvane::KindIncident, data);
    const QByteArray bytes(reinterpret_cast<const char *>(answer.data()), qsizetype(answer.size()));
    pty.write(bytes.left(12));
    // The request the status brought has reached this end whole before it is put aside.
    ASSERT_TRUE(waitFor([&] {
        return road().state().byteSinceRequest && frame().link()->bytesToWrite() == 0 && pty.bytesAvailable() > 0;
    }));
    pty.readAll();
    frame().watchdogTick();
    EXPECT_TRUE(waitFor([&] { return pty.bytesAvailable() > 0; }, 300) == false) << "asked again while answered";
    pty.write(bytes.mid(12));
    ASSERT_TRUE(waitFor([&] { return lines().size() == 1; }));
    EXPECT_EQ(road().state().IncidentsRead, 1);
    EXPECT_EQ(road().state().requestedIncident, 0);
}

TEST_F(DuvaneRoadTest, TheProgramWithTheSecondBrandsLibraryPollsItsPanel)
{
    // The real program and the test library under the delivered library's name.
    panel.addIncident(incident(70, 2, 17, "ALARM"));
    const QString gramon = copyProgram();
    ASSERT_FALSE(gramon.isEmpty());
    ASSERT_TRUE(QFile::remove(dir.filePath("libprotocol.so.1")));
    ASSERT_TRUE(QFile::copy(DUVANE_LIBRARY_FILE, dir.filePath("libprotocol.so.1")));
    QProcess program;
    program.setProcessEnvironment(programEnvironment());
    program.start(gramon, {});
    ASSERT_TRUE(program.waitForStarted());
    // Its watchdog polls every two seconds; the status brings the request for incident 1.
    const bool polled = waitFor([&] { return data(duvane::CommandIncident) == QList<int>{1}; }, 20000);
    program.kill();
    program.waitForFinished();
    ASSERT_TRUE(polled) << program.readAllStandardError().toStdString();
    EXPECT_EQ(panel.commands().front(), int(duvane::CommandPoll));
    EXPECT_EQ(panel.received().front().source, kPc);
    EXPECT_EQ(panel.received().front().destination, kPanel);
}
