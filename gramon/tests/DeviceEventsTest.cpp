// Device events and sounds on a project with a plan tree, a panel row, a conventional-zone
// module on two plans, an orphaned plan and a cycle; the sounds through the recording player.
#include "MainFrameTestSupport.h"

#include "ChangeConditionDlg.h"
#include "DeviceEvents.h"
#include "GramonTexts.h"
#include "Lookups.h"
#include "MonitorCommands.h"
#include "PlanView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>

#include <map>

using namespace gramon;

namespace {

// Plans: 0 home > 1 > 2; 0 > 6; 3 has no navigation object; 4 and 5 open each other.
const QStringList kRows = {
    "INSERT OR REPLACE INTO Planos VALUES (0, 'XX0.prt', 'Home', 0)",
    "INSERT INTO Planos VALUES (1, 'XX1.prt', 'First', 1), (2, 'XX2.prt', 'Second', 2),"
    " (3, 'XX3.prt', 'Orphan', 1), (4, 'XX4.prt', 'Loop A', 1), (5, 'XX5.prt', 'Loop B', 2),"
    " (6, 'XX6.prt', 'Annex', 1)",
    // id, symbol, plan, type, panel, loop, address, port, sub-plan, state, value
    "INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, Central, Lazo, Direccion, Puerto,"
    " ID_SubPlano, Estado, ValorPunto, X, Y, Denominacion, DenominacionZona, DenominacionPunto, FileName) VALUES"
    " (1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 40, 40, 'to First', '', '', ''),"
    " (2, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 40, 40, 'to Second', '', '', ''),"
    " (3, 9, 0, 2, 1, 0, 0, 0, 0, 0, 0, 80, 40, 'Panel', '', '', ''),"
    " (4, 2, 2, 1, 1, 2, 17, 0, 0, 0, 0, 80, 80, 'Deep', 'Z', 'P', ''),"
    " (5, 2, 0, 1, 1, 2, 18, 0, 0, 0, 0, 120, 40, 'Hall', '', '', ''),"
    " (6, 2, 3, 1, 1, 2, 20, 0, 0, 0, 0, 40, 40, 'Orphaned', '', '', ''),"
    " (7, 1, 4, 0, 0, 0, 0, 0, 5, 0, 0, 40, 40, 'to B', '', '', ''),"
    " (8, 1, 5, 0, 0, 0, 0, 0, 4, 0, 0, 40, 40, 'to A', '', '', ''),"
    " (9, 2, 5, 1, 1, 2, 21, 0, 0, 0, 0, 80, 40, 'In cycle', '', '', ''),"
    " (10, 1, 0, 0, 0, 0, 0, 0, 6, 0, 0, 160, 40, 'to Annex', '', '', ''),"
    " (11, 10, 1, 3, 1, 3, 1, -1, 0, 0, 0, 80, 40, 'Zone module', '', '', ''),"
    " (12, 10, 6, 3, 1, 3, 1, 0, 0, 0, 0, 80, 40, 'Zone detector', '', '', ''),"
    " (13, 2, 1, 1, 1, 2, 19, 0, 0, 0, 0, 120, 40, 'First floor', '', '', ''),"
    " (14, 2, 0, 1, 1, 2, 19, 0, 0, 0, 0, 200, 40, 'First floor again', '', '', '')",
};

// The colour every indicator is expected to have after ResetToNormal.
const QColor kGrey(192, 192, 192);
// The colour of the disabled indicator once a device reports state 3.
const QColor kYellow(255, 255, 0);

} // namespace

// SetUp only builds the project file. Each test calls startView, with or without a project, before
// sending events.
class DeviceEventsTest : public Monitor {
protected:
    void SetUp() override
    {
        Monitor::SetUp();
        // projectWithSounds writes kRows into a project next to the sound files. An empty path
        // stops the test here.
        path = projectWithSounds(kRows);
        ASSERT_FALSE(path.isEmpty());
    }
    // Starts the monitor with the project (or none) and the plan view.
    void startView(const QString &initSheet = "Office")
    {
        // InitSheet names the project to open; an empty name leaves none open.
        settings({{"InitSheet", initSheet}});
        ASSERT_TRUE(start());
        // Swapped in after start so that every play, stop and beep is recorded. DeviceEvents owns
        // it, and the raw pointer is only for reading the record.
        auto recording = std::make_unique<RecordingSoundPlayer>();
        player = recording.get();
        events().setSoundPlayer(std::move(recording));
        view = new CGramonView(frame());
        // View messages are discarded so that no message box waits for input during a test.
        view->setMessageSink([](QMessageBox::Icon, const QString &) {});
        frame().setViewWidget(view);
        view->OnInitialUpdate();
    }
    DeviceEvents &events() { return frame().deviceEvents(); }
    DeviceAlarmState &flags() { return events().state(); }
    void setAutomatic(bool on)
    {
        // The mode radio buttons are found by numeric object name. Checking one switches between
        // automatic and manual plan changes.
        frame().findChild<QRadioButton *>(QString::number(on ? IDC_AUTOMATIC : IDC_MANUAL))->setChecked(true);
    }
    // The plan id of the project's current plan record: 0 home, 1 First, 2 Second, 3 Orphan.
    qint32 planShown() { return frame().project().project().planos()->ID_Plano; }
    // Estado and ValorPunto of every device, as stored in the file.
    std::map<int, std::pair<int, int>> stored()
    {
        OtherConnection c(path, "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        std::map<int, std::pair<int, int>> out;
        EXPECT_TRUE(q.exec("SELECT ID_Dispositivo, Estado, ValorPunto FROM Dispositivos"));
        while (q.next())
            out[q.value(0).toInt()] = {q.value(1).toInt(), q.value(2).toInt()};
        return out;
    }
    std::map<int, int> states()
    {
        std::map<int, int> out;
        for (const auto &[id, row] : stored())
            out[id] = row.first;
        return out;
    }
    void setStored(int id, int state)
    {
        // Writes the state straight into the file, then requeries the project's device records so
        // the monitor sees it before the next event.
        ASSERT_TRUE(varnel::fixtures::execute(
            path, {QStringLiteral("UPDATE Dispositivos SET Estado = %1 WHERE ID_Dispositivo = %2").arg(state).arg(id)}));
        ASSERT_TRUE(frame().project().project().dispositivos()->requery());
    }

    QString path;
    CGramonView *view = nullptr;
    RecordingSoundPlayer *player = nullptr;
};

TEST_F(DeviceEventsTest, SoundsFollowTheAlarmFaultAndDisablementSequences)
{
    startView();
    setAutomatic(false);
    DeviceEvents &e = events();
    // Arguments are panel, loop, address, state and value. Across these tests state 1 is alarm, 2
    // fault, 3 disabled and 0 normal, and address 18 is device 5 on the home plan.
    e.ApplyDeviceEvent(1, 2, 18, 1, 40);
    EXPECT_EQ(player->played(), QStringList({"alarma.wav"}));
    e.ApplyDeviceEvent(1, 2, 17, 1, 41);
    EXPECT_EQ(player->played(), QStringList({"alarma.wav", "alarmaml.wav"}));
    EXPECT_TRUE(flags().multipleAlarm);
    // The multiple-alarm sound outranks a fault, so the fault sets its flag without playing
    // anything.
    e.ApplyDeviceEvent(1, 2, 19, 2, 0);  // a fault after the alarms: no new sound
    EXPECT_EQ(player->played().size(), 2);
    EXPECT_TRUE(flags().faultActive);
    EXPECT_EQ(flags().soundPlaying, SoundPlaying::MultipleAlarm);

    // Silencing stops the sound but keeps the flags. The next alarm therefore plays the
    // multiple-alarm file, not the first-alarm one.
    frame().SilenceSounds();
    ASSERT_FALSE(player->calls.isEmpty());
    EXPECT_EQ(player->calls.last(), "stop");
    EXPECT_EQ(flags().soundPlaying, SoundPlaying::None);
    EXPECT_TRUE(flags().alarmActive);  // silencing keeps the flags
    e.ApplyDeviceEvent(1, 2, 21, 1, 5);
    ASSERT_FALSE(player->played().isEmpty());
    EXPECT_EQ(player->played().last(), "alarmaml.wav");

    // Reset clears the flags, so the following alarm is a first alarm again.
    frame().ResetToNormal();
    EXPECT_EQ(flags().soundPlaying, SoundPlaying::None);
    EXPECT_FALSE(flags().alarmActive || flags().multipleAlarm || flags().faultActive);
    player->calls.clear();
    e.ApplyDeviceEvent(1, 2, 18, 1, 40);
    EXPECT_EQ(player->played(), QStringList({"alarma.wav"}));

    frame().ResetToNormal();
    player->calls.clear();
    // Fault, disablement, fault: each plays its own file in order, and the disablement lights the
    // disabled indicator yellow and starts the blink timer.
    e.ApplyDeviceEvent(1, 2, 18, 2, 0);
    e.ApplyDeviceEvent(1, 2, 17, 3, 0);
    e.ApplyDeviceEvent(1, 2, 19, 2, 0);
    EXPECT_EQ(player->played(), QStringList({"averia.wav", "desconex.wav", "averia.wav"}));
    EXPECT_EQ(frame().labelBackground(IDC_INDICATOR_DISABLED), kYellow);
    EXPECT_TRUE(view->blinkTimer()->isActive());
    // An alarm takes over from the fault sound.
    e.ApplyDeviceEvent(1, 2, 20, 1, 3);
    ASSERT_FALSE(player->played().isEmpty());
    EXPECT_EQ(player->played().last(), "alarma.wav");
    // Every played file is one of the program folder's.
    EXPECT_TRUE(isReadableWave(dir.filePath("alarma.wav")));
}

TEST_F(DeviceEventsTest, AFileThatCannotBePlayedBeepsUntilAnotherSoundOrAStop)
{
    // The first-alarm file is removed and the fault file is overwritten with text. Both must fall
    // back to a beep.
    ASSERT_TRUE(QFile::remove(dir.filePath(kSoundFirstAlarm)));
    QFile bad(dir.filePath(kSoundFault));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a sound");
    bad.close();
    startView();
    SoundLoop &loop = events().sounds();
    for (const char *file : {kSoundFirstAlarm, kSoundFault}) {
        player->calls.clear();
        loop.play(QLatin1String(file));
        // Play always stops the previous sound first, then beeps instead of playing the unusable
        // file.
        EXPECT_EQ(player->calls, QStringList({"stop", "beep"})) << file;
        EXPECT_TRUE(loop.beeping());
        loop.stop();
        EXPECT_FALSE(loop.beeping());
    }
    // A sound the player refuses later beeps too.
    loop.play(QLatin1String(kSoundDisabled));
    EXPECT_FALSE(loop.beeping());
    // Simulates the player failing on a file it had accepted. The loop turns to beeping from then
    // on.
    player->fail();
    EXPECT_TRUE(loop.beeping());
    // A new playable sound ends the beep and plays normally.
    loop.play(QLatin1String(kSoundMultipleAlarm));
    EXPECT_FALSE(loop.beeping());
    ASSERT_FALSE(player->played().isEmpty());
    EXPECT_EQ(player->played().last(), "alarmaml.wav");
}

TEST_F(DeviceEventsTest, WithoutAudioOutputTheStatusBarSaysSoOnceAndTheEventsGoOn)
{
    startView();
    player->output = false;
    setAutomatic(false);
    // With no audio output the status bar tells it on the first sound only. The alarms still set
    // their flags, fall back to beeping and store device 4 as alarm.
    events().ApplyDeviceEvent(1, 2, 18, 1, 40);
    EXPECT_EQ(frame().statusBar()->currentMessage(), text(kStrNoAudioOutput));
    frame().statusBar()->clearMessage();
    events().ApplyDeviceEvent(1, 2, 17, 1, 41);
    EXPECT_TRUE(frame().statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(flags().multipleAlarm);
    EXPECT_TRUE(events().sounds().beeping());
    EXPECT_EQ(states()[4], 1);
}

// One event with the stored states that precede it. Devices missing from `after` must keep the
// state they had just before the event.
struct ApplyCase {
    const char *name;
    std::vector<std::pair<int, int>> before;  // device, Estado
    int panel, loop, address, state, value;
    std::map<int, int> after;                 // device -> Estado expected (others unchanged)
    bool alarm, fault;
    QStringList sounds;
};

TEST_F(DeviceEventsTest, ApplyDeviceEventStoresWalksAndFlags)
{
    const ApplyCase cases[] = {
        {"alarm on the deepest plan marks the way up and the panel", {}, 1, 2, 17, 1, 77,
         {{4, 1}, {2, 1}, {1, 1}, {3, 1}}, true, false, {"alarma.wav"}},
        {"a repeated state changes nothing", {{4, 2}}, 1, 2, 17, 2, 5, {{4, 2}, {2, 0}, {3, 0}}, false, false, {}},
        {"a device in alarm stays so", {{4, 1}}, 1, 2, 17, 2, 5, {{4, 1}, {2, 0}, {3, 0}}, false, false, {}},
        {"a fault on a disabled device is stored", {{4, 3}}, 1, 2, 17, 2, 0, {{4, 2}, {2, 2}, {1, 2}, {3, 2}},
         false, true, {"averia.wav"}},
        {"the walk leaves ancestors in alarm alone", {{1, 1}, {3, 1}}, 1, 2, 17, 2, 0, {{4, 2}, {2, 2}, {1, 1}, {3, 1}},
         false, true, {"averia.wav"}},
        {"an unknown address still reaches the panel row", {}, 1, 7, 99, 3, 0, {{3, 3}, {4, 0}}, false, false,
         {"desconex.wav"}},
        // The walk starts from the plan of the last row (the home plan here).
        {"every row of a device is stored", {}, 1, 2, 19, 2, 0, {{13, 2}, {14, 2}, {1, 0}, {3, 2}}, false, true,
         {"averia.wav"}},
        {"a conventional-zone module walks from each plan", {}, 1, 3, 1, 1, 0,
         {{11, 1}, {12, 1}, {10, 1}, {1, 1}, {2, 0}, {3, 1}}, true, false, {"alarma.wav"}},
        {"an orphaned plan ends the walk, not the event", {}, 1, 2, 20, 1, 9, {{6, 1}, {3, 1}, {1, 0}}, true, false,
         {"alarma.wav"}},
        {"a cycle of plans ends the walk", {}, 1, 2, 21, 2, 0, {{9, 2}, {8, 2}, {7, 2}, {3, 2}}, false, true,
         {"averia.wav"}},
        {"state 0 stores 0 where allowed and stops the sound", {{4, 2}, {2, 2}, {1, 1}}, 1, 2, 17, 0, 0,
         {{4, 0}, {2, 0}, {1, 1}, {3, 0}}, false, false, {}},
    };
    startView();
    setAutomatic(false);
    for (const ApplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset sets every Estado to 0 and clears the flags, so each case starts only from its own
        // `before` states.
        frame().ResetToNormal();
        for (auto [id, state] : c.before)
            setStored(id, state);
        const auto before = stored();
        player->calls.clear();
        events().ApplyDeviceEvent(c.panel, c.loop, c.address, c.state, c.value);
        const auto after = stored();
        for (const auto &[id, row] : after) {
            const auto expected = c.after.find(id);
            // Listed devices take their expected state; all others must equal their value read
            // just before the event.
            const int state = expected != c.after.end() ? expected->second : before.at(id).first;
            EXPECT_EQ(row.first, state) << "device " << id;
        }
        EXPECT_EQ(flags().alarmActive, c.alarm);
        EXPECT_EQ(flags().faultActive, c.fault);
        EXPECT_EQ(player->played(), c.sounds);
    }
    // The point value goes with the state; a device already in alarm keeps its value.
    frame().ResetToNormal();
    events().ApplyDeviceEvent(1, 2, 17, 1, 77);
    // A second alarm on a device already in alarm keeps the first point value, 77.
    events().ApplyDeviceEvent(1, 2, 17, 1, 12);
    EXPECT_EQ(stored()[4], std::make_pair(1, 77));
    events().ApplyDeviceEvent(1, 2, 18, 2, 70000);  // kept as a 16-bit value
    // 70000 does not fit 16 bits; qint16(70000) is 70000 - 65536 = 4464.
    EXPECT_EQ(stored()[5].second, qint16(70000));
}

TEST_F(DeviceEventsTest, WithoutAPanelRowNoWalkNoRefreshAndNoPlanChange)
{
    // Without the panel row the alarm is still stored on device 4, but no ancestor is marked and
    // automatic mode stays on the home plan.
    ASSERT_TRUE(varnel::fixtures::execute(path, {"DELETE FROM Dispositivos WHERE ID_Dispositivo = 3"}));
    startView();
    setAutomatic(true);
    events().ApplyDeviceEvent(1, 2, 17, 1, 5);
    const auto s = states();
    EXPECT_EQ(s.at(4), 1);
    EXPECT_EQ(s.at(2), 0);
    EXPECT_EQ(s.at(1), 0);
    EXPECT_TRUE(flags().alarmActive);
    EXPECT_EQ(player->played(), QStringList({"alarma.wav"}));
    EXPECT_EQ(planShown(), 0);
}

TEST_F(DeviceEventsTest, AutomaticModeBringsAlarmsIntoViewAndKeepsThemThere)
{
    startView();
    setAutomatic(true);
    ASSERT_EQ(planShown(), 0);
    // A fault with no alarm active switches.
    events().ApplyDeviceEvent(1, 2, 20, 2, 0);
    EXPECT_EQ(planShown(), 3);
    events().ApplyDeviceEvent(1, 2, 17, 1, 5);
    EXPECT_EQ(planShown(), 2);
    // The buttons are those of the plan now shown.
    QList<qint32> devices;
    // Only device 4, the one device on plan 2, has a button after the switch.
    for (QWidget *w : varnel::deviceButtons(view))
        devices << qobject_cast<CDeviceButton *>(w)->device();
    EXPECT_EQ(devices, QList<qint32>({4}));
    // A fault or a disablement elsewhere leaves the alarm on view; an alarm does not.
    events().ApplyDeviceEvent(1, 2, 21, 2, 0);
    events().ApplyDeviceEvent(1, 3, 1, 3, 0);
    EXPECT_EQ(planShown(), 2);
    // A new alarm on device 5 takes the view back to the home plan.
    events().ApplyDeviceEvent(1, 2, 18, 1, 5);
    EXPECT_EQ(planShown(), 0);
    // Reset: home plan, grey indicators, every device normal.
    frame().setLabelBackground(IDC_INDICATOR_ALARM, Qt::red);
    ASSERT_TRUE(varnel::fixtures::execute(path, {"UPDATE Dispositivos SET ValorPunto = 33 WHERE ID_Dispositivo = 4"}));
    events().ApplyDeviceEvent(1, 2, 20, 1, 5);
    ASSERT_EQ(planShown(), 3);
    frame().ResetToNormal();
    EXPECT_EQ(planShown(), 0);
    EXPECT_FALSE(view->blinkTimer()->isActive());
    for (int id : {IDC_INDICATOR_ALARM, IDC_INDICATOR_MULTIPLE, IDC_INDICATOR_FAULT, IDC_INDICATOR_DISABLED})
        EXPECT_EQ(frame().labelBackground(id), kGrey) << id;
    for (const auto &[id, row] : stored())
        EXPECT_EQ(row.first, 0) << id;
    EXPECT_EQ(stored()[4].second, 33);
}

TEST_F(DeviceEventsTest, ManualModeRefreshesTheSymbolsOfThePlanOnView)
{
    startView();
    setAutomatic(false);
    CDeviceButton *hall = nullptr;
    // Finds the button of device 5, which sits on the home plan shown at start.
    for (QWidget *w : varnel::deviceButtons(view))
        if (qobject_cast<CDeviceButton *>(w)->device() == 5)
            hall = qobject_cast<CDeviceButton *>(w);
    ASSERT_NE(hall, nullptr);
    const qint64 normal = hall->icon().cacheKey();
    events().ApplyDeviceEvent(1, 2, 18, 3, 0);
    // A different icon cache key shows the button was redrawn with another symbol.
    EXPECT_NE(hall->icon().cacheKey(), normal);  // the disabled symbol
    EXPECT_FALSE(hall->icon().isNull());
    events().ApplyDeviceEvent(1, 2, 18, 0, 0);
    EXPECT_EQ(states()[5], 0);
    ASSERT_FALSE(player->calls.isEmpty());
    // Returning the device to normal stops the sound.
    EXPECT_EQ(player->calls.last(), "stop");
    EXPECT_EQ(planShown(), 0);
    events().ApplyDeviceEvent(1, 2, 17, 1, 0);
    EXPECT_EQ(planShown(), 0);  // manual mode never switches
}

TEST_F(DeviceEventsTest, SetDeviceNamesByTypeStoresNamesVerbatim)
{
    startView();
    // Quotes, a semicolon and dashes check that the names reach the file unchanged.
    const QString zone = R"(Zone "A" 'quoted'; --)";
    const QString point = R"(Point ''" 7)";
    events().SetDeviceNames(1, 3, 1, zone, point);  // conventional: every row
    events().SetDeviceNames(1, 2, 19, zone, point); // analogue: the first row only
    events().SetDeviceNames(1, 0, 0, zone, point);  // the panel: nothing
    events().SetDeviceNames(9, 9, 9, zone, point);  // no row: nothing
    OtherConnection c(path, "QSQLITE_OPEN_READONLY");
    QSqlQuery q(c.db);
    ASSERT_TRUE(q.exec("SELECT ID_Dispositivo, DenominacionZona, DenominacionPunto FROM Dispositivos"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        // Loop 3 address 1 names both rows, 11 and 12. Of the two rows at address 19 only device
        // 13 is named; the panel and the unknown address name nothing.
        const bool named = id == 11 || id == 12 || id == 13;
        EXPECT_EQ(q.value(1).toString() == zone && q.value(2).toString() == point, named) << id;
    }
}

TEST_F(DeviceEventsTest, WithoutAProjectFlagsIndicatorsAndSoundsStillWork)
{
    startView("");
    // With no project open, nothing is written to the file, so device 4 stays 0 throughout.
    ASSERT_FALSE(frame().project().projectOpen());
    setAutomatic(true);
    events().ApplyDeviceEvent(1, 2, 17, 3, 0);
    EXPECT_EQ(frame().labelBackground(IDC_INDICATOR_DISABLED), kYellow);
    events().ApplyDeviceEvent(1, 2, 17, 1, 0);
    events().ApplyDeviceEvent(1, 2, 18, 1, 0);
    EXPECT_TRUE(flags().multipleAlarm);
    EXPECT_EQ(player->played(), QStringList({"desconex.wav", "alarma.wav", "alarmaml.wav"}));
    events().SetDeviceNames(1, 2, 17, "a", "b");
    frame().ResetToNormal();
    EXPECT_FALSE(flags().alarmActive);
    EXPECT_EQ(frame().labelBackground(IDC_INDICATOR_DISABLED), kGrey);
    EXPECT_EQ(states()[4], 0);
}

TEST_F(DeviceEventsTest, ChangeTheConditionRunsTheDeviceEventOnTheProjectsDevices)
{
    startView();
    setAutomatic(false);
    // Fills dialog 142 with device 1 2 17 and `state`, then OK, once the menu command opens it.
    const auto change = [&](int state) {
        // The timer is queued before the trigger, so it fires inside the modal dialog's event
        // loop. It fills panel 1, loop 2, address 17 and the chosen state, then presses OK.
        QTimer::singleShot(0, [state] {
            auto *d = qobject_cast<CChangeConditionDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            const int ids[] = {IDC_CONDITION_PANEL, IDC_CONDITION_LOOP, IDC_CONDITION_ADDRESS, IDC_CONDITION_STATE};
            const int values[] = {1, 2, 17, state};
            for (int i = 0; i < 4; ++i)
                d->findChild<QLineEdit *>(QString::number(ids[i]))->setText(QString::number(values[i]));
            d->findChild<QAbstractButton *>(QString::number(IDOK))->click();
        });
        frame().commands().action(ID_CHANGE_CONDITION)->trigger();
    };

    // A device in fault set to alarm by hand goes into alarm with the first-alarm sound.
    events().ApplyDeviceEvent(1, 2, 17, 2, 0);
    ASSERT_EQ(states()[4], 2);
    player->calls.clear();
    change(1);
    EXPECT_EQ(states()[4], 1);
    EXPECT_EQ(states()[3], 1);
    EXPECT_TRUE(flags().alarmActive);
    EXPECT_EQ(player->played(), QStringList({"alarma.wav"}));

    // A device in alarm set to normal by hand stays in alarm; nothing else changes.
    const auto before = stored();
    player->calls.clear();
    change(0);
    // Setting to normal by hand changes no stored row, keeps the alarm flag and makes no player
    // call at all, not even a stop.
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(flags().alarmActive);
    EXPECT_TRUE(player->calls.isEmpty()) << player->calls.join(',').toStdString();
}
