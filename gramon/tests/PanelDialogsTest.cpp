// The fire-panel view and the panel emulation dialog, through their widgets: the codes the keys
// queue, the rows they write, the lamps, the restricted keys and every way of closing.
#include "MonitorTestSupport.h"

#include "FirePanelDlg.h"
#include "GramonTexts.h"
#include "LedIndicator.h"
#include "PanelEmulationDlg.h"
#include "PanelKey.h"
#include "Resources.h"
#include "TabEvent.h"

#include "Advances.h"
#include "EventWait.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace gramon;

namespace {

struct Row {
    int kind;
    QString description;
    QString details;
    bool operator==(const Row &) const = default;
};

void PrintTo(const Row &r, std::ostream *os)
{
    *os << "{" << r.kind << ", \"" << r.description.toStdString() << "\", \"" << r.details.toStdString() << "\"}";
}

class PanelDialogs : public MonitorFolder {
protected:
    void SetUp() override
    {
        MonitorFolder::SetUp();
        // The log is opened before any dialog is made, because every dialog takes it by reference;
        // if opening fails, the test stops and reports the log's own error.
        log = std::make_unique<CTabEvent>(folder());
        ASSERT_TRUE(log->Open()) << log->lastError().toStdString();
    }
    void TearDown() override
    {
        // The log is released before the base fixture's TearDown runs, so nothing of it is still
        // open while the folder is torn down.
        log.reset();
        MonitorFolder::TearDown();
    }
    // Reads the Eventos table through a separate read-only connection, so it sees only what the
    // log has written to the file. Ordering by Id gives the order of writing. If the query fails,
    // the result is an empty list, which the tests read the same as no rows.
    std::vector<Row> rows()
    {
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        std::vector<Row> out;
        if (q.exec("SELECT Evento, Descripcion, Detalles FROM Eventos ORDER BY Id"))
            while (q.next())
                out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
        return out;
    }
    // The information row a key writes.
    static Row keyRow(int textId) { return {kEventInformation, text(textId), QString()}; }
    // Builds one byte per code, in the order given. For example, {53, 12, 2, 2} gives four bytes,
    // and the queues are compared against that.
    static QByteArray bytes(std::initializer_list<int> codes)
    {
        QByteArray out;
        for (int c : codes)
            out.append(char(c));
        return out;
    }
    template <class Dialog>
    static PanelKey *key(Dialog &dialog, int id)
    {
        // Keys are found by object name, which is the decimal string of their resource id. The
        // template keyword is needed because Dialog is a dependent type. A key that is not found
        // fails the expectation with its id.
        auto *k = dialog.template findChild<PanelKey *>(QString::number(id));
        EXPECT_NE(k, nullptr) << id;
        return k;
    }

    // These are the state the dialogs and the tests share: the two key queues, PanelDialogOpen,
    // the silence lamp and the bound display lines. GoogleTest builds a new fixture for each test,
    // so every test starts with fresh keys.
    PanelKeys keys;
    std::unique_ptr<CTabEvent> log;
};

// The fire-panel view's keypad and navigation keys with their codes.
const std::pair<int, int> kFirePanelKeypad[] = {
    {IDC_FP_DIGIT[0], 48}, {IDC_FP_DIGIT[1], 49}, {IDC_FP_DIGIT[2], 50}, {IDC_FP_DIGIT[3], 51},
    {IDC_FP_DIGIT[4], 52}, {IDC_FP_DIGIT[5], 53}, {IDC_FP_DIGIT[6], 54}, {IDC_FP_DIGIT[7], 55},
    {IDC_FP_DIGIT[8], 56}, {IDC_FP_DIGIT[9], 57}, {IDC_FP_STAR, 11},     {IDC_FP_HASH, 12},
    {IDC_FP_ENTER, 13},    {IDC_FP_UP, 14},       {IDC_FP_DOWN, 15},     {IDC_FP_RIGHT, 16},
    {IDC_FP_LEFT, 17},
};

} // namespace

TEST_F(PanelDialogs, FirePanelKeysQueueTheirCodesAndFunctionKeysLogBeforeQueueing)
{
    CFirePanelDlg view(keys, *log, false);
    view.show();
    ASSERT_TRUE(keys.PanelDialogOpen);
    EXPECT_EQ(view.objectName(), QString::number(IDD_FIRE_PANEL));
    EXPECT_EQ(view.windowTitle(), QString("Master fire panel"));
    // The 22 keys are the 17 keypad keys, the four function keys that queue a code and EVACUATION.
    EXPECT_EQ(view.findChildren<PanelKey *>().size(), 22);
    EXPECT_EQ(view.findChildren<CLedIndicator *>().size(), 57);

    // expected grows by one byte per click. Each check therefore also shows that earlier codes
    // stay queued, in click order.
    QByteArray expected;
    for (auto [id, code] : kFirePanelKeypad) {
        key(view, id)->click();
        expected.append(char(code));
        EXPECT_EQ(keys.PanelCommandQueue, expected) << id;
    }
    EXPECT_TRUE(rows().empty()) << "keypad keys write no rows";

    // Each function key's row is in the log by the time its code is queued.
    const struct {
        int id, code, textId;
    } functions[] = {{IDC_FP_RESET, 2, kStrResetPushed},
                     {IDC_FP_SOUNDERS_ON, 3, kStrSoundAlarmsPushed},
                     {IDC_FP_SOUNDERS_SILENCE, 4, kStrSilenceAlarmsPushed},
                     {IDC_FP_SILENCE_BUZZER, 5, kStrMutePushed}};
    std::vector<Row> logged;
    // The queue is emptied so that each function key's check sees only its own code.
    keys.PanelCommandQueue.clear();
    for (const auto &f : functions) {
        key(view, f.id)->click();
        logged.push_back(keyRow(f.textId));
        EXPECT_EQ(keys.PanelCommandQueue, bytes({f.code})) << f.id;
        // Both checks run after the click returns. The running list means each press adds exactly
        // one row, in press order.
        EXPECT_EQ(rows(), logged) << f.id;
        keys.PanelCommandQueue.clear();
    }
    // EVACUATION exists but neither queues a code nor writes a row.
    key(view, IDC_FP_EVACUATION)->click();
    EXPECT_TRUE(keys.PanelCommandQueue.isEmpty());
    EXPECT_EQ(rows(), logged) << "EVACUATION does nothing";
}

TEST_F(PanelDialogs, FirePanelQueuesOneCodeAPressInOrder)
{
    CFirePanelDlg view(keys, *log, false);
    view.show();
    key(view, IDC_FP_DIGIT[5])->click();
    key(view, IDC_FP_HASH)->click();
    key(view, IDC_FP_RESET)->click();
    key(view, IDC_FP_RESET)->click();
    // The digit 5 gives 53, hash gives 12 and each RESET gives 2. Repeated presses are not merged.
    EXPECT_EQ(keys.PanelCommandQueue, bytes({53, 12, 2, 2}));
    EXPECT_EQ(rows(), (std::vector<Row>{keyRow(kStrResetPushed), keyRow(kStrResetPushed)}));
}

TEST_F(PanelDialogs, RestrictedFirePanelShowsItsKeypadButIgnoresItWhileFunctionKeysWork)
{
    // The last argument, true, makes this the restricted view.
    CFirePanelDlg view(keys, *log, true);
    view.show();
    ASSERT_TRUE(view.restricted());
    for (auto [id, code] : kFirePanelKeypad) {
        PanelKey *k = key(view, id);
        EXPECT_TRUE(k->isEnabled() && k->isVisible()) << id << ": shown as usual";
        // Neither click() nor a real mouse press gets through. isDown staying false shows that the
        // press itself is swallowed, not just the click.
        k->click();
        QTest::mousePress(k, Qt::LeftButton);
        EXPECT_FALSE(k->isDown()) << id << ": a locked key does not go down";
        // The release matches the press, so no key is left holding the mouse for the next
        // iteration.
        QTest::mouseRelease(k, Qt::LeftButton);
    }
    EXPECT_TRUE(keys.PanelCommandQueue.isEmpty());
    EXPECT_TRUE(rows().empty());

    // Real mouse clicks are used here, so function keys are shown to work through mouse events
    // even in the restricted view.
    for (int id : {IDC_FP_RESET, IDC_FP_SOUNDERS_ON, IDC_FP_SOUNDERS_SILENCE, IDC_FP_SILENCE_BUZZER})
        QTest::mouseClick(key(view, id), Qt::LeftButton);
    EXPECT_EQ(keys.PanelCommandQueue, bytes({2, 3, 4, 5}));
    EXPECT_EQ(rows(), (std::vector<Row>{keyRow(kStrResetPushed), keyRow(kStrSoundAlarmsPushed),
                                        keyRow(kStrSilenceAlarmsPushed), keyRow(kStrMutePushed)}));
}

TEST_F(PanelDialogs, FirePanelLampsShowTheSameFixedColoursAtEveryOpening)
{
    // Lamps that are not in keyLamps are expected in the palette's button colour.
    const QColor face = QApplication::palette().color(QPalette::Button);
    const std::map<int, QColor> keyLamps = {{IDC_FP_LAMP_SOUNDERS_ON, QColor(125, 125, 125)},
                                            {IDC_FP_LAMP_SOUNDERS_SILENCE, QColor(255, 0, 0)},
                                            {IDC_FP_LAMP_RESET, QColor(0, 125, 0)},
                                            {IDC_FP_LAMP_SILENCE_BUZZER, QColor(125, 125, 125)},
                                            {IDC_FP_LAMP_EVACUATION, QColor(125, 125, 125)}};
    std::map<QString, QRgb> first;
    // There are two openings, and the second is restricted. The lamps must match between them, so
    // neither the restriction nor the earlier opening may change a lamp.
    for (int opening = 0; opening < 2; ++opening) {
        CFirePanelDlg view(keys, *log, opening == 1);
        view.show();
        // What a panel message does while the view is open: the display changes, nothing else.
        keys.setDisplayLine(0, "ZONE 3 ALARM");
        EXPECT_EQ(view.findChild<QLabel *>(QString::number(IDC_FP_LINE1))->text(), QString("ZONE 3 ALARM"));
        std::map<QString, QRgb> seen;
        for (CLedIndicator *lamp : view.findChildren<CLedIndicator *>()) {
            const int id = lamp->objectName().toInt();
            const auto it = keyLamps.find(id);
            EXPECT_EQ(lamp->color(), it != keyLamps.end() ? it->second : face) << id;
            EXPECT_EQ(lamp->dotColor(), QColor(150, 150, 150)) << id;
            seen[lamp->objectName()] = lamp->color().rgb();
        }
        // Lamps are keyed by object name. Getting 57 entries from 57 lamps means every name is
        // distinct.
        EXPECT_EQ(seen.size(), 57u);
        if (opening == 0)
            first = seen;
        else
            EXPECT_EQ(seen, first);
        view.reject();
    }
}

TEST_F(PanelDialogs, FirePanelDisplayIsFixedPitchBlackOnItsColourAndBoundOnlyWhileOpen)
{
    // The view is made on the heap so it can be destroyed after closing. PanelDialogOpen is
    // checked only once the view is gone.
    auto view = std::make_unique<CFirePanelDlg>(keys, *log, false);
    // Before show() no line is bound, so binding happens at opening, not at construction.
    EXPECT_FALSE(keys.displayLines[0]) << "bound at opening";
    view->show();
    const int ids[4] = {IDC_FP_LINE1, IDC_FP_LINE2, IDC_FP_LINE3, IDC_FP_LINE4};
    for (int i = 0; i < 4; ++i) {
        auto *line = view->findChild<QLabel *>(QString::number(ids[i]));
        ASSERT_NE(line, nullptr);
        // Binding is by pointer: PanelKeys holds the label itself, and setDisplayLine writes into
        // it.
        EXPECT_EQ(keys.displayLines[i], line);
        // Measured in the font the label draws with, whatever faces are installed.
        EXPECT_EQ(varnel::test::otherAdvances(line->font(), line).toStdString(), "")
            << ids[i] << ' ' << QFontInfo(line->font()).family().toStdString();
        EXPECT_EQ(line->palette().color(QPalette::Window), QColor(253, 243, 189));
        EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(Qt::black));
        keys.setDisplayLine(i, QString("line %1").arg(i + 1));
        EXPECT_EQ(line->text(), QString("line %1").arg(i + 1));
    }
    // Accepting unbinds all four lines, so later panel text has nowhere to go.
    view->accept();
    for (const auto &line : keys.displayLines)
        EXPECT_FALSE(line);
    keys.setDisplayLine(0, "after closing");  // nowhere to go, and no harm
    view.reset();
    // PanelDialogOpen is false by the time the view has been destroyed.
    EXPECT_FALSE(keys.PanelDialogOpen);
}

TEST_F(PanelDialogs, EveryWayOfClosingAPanelDialogClearsPanelDialogOpen)
{
    // Each way of closing is paired with the result exec must return. The close box and Escape
    // give IDCANCEL; Enter and keypad Enter give IDOK.
    const struct {
        const char *what;
        std::function<void(QDialog &)> close;
        int result;
    } ways[] = {
        {"close box", [](QDialog &d) { d.close(); }, IDCANCEL},
        {"Escape", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {"Enter", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Return); }, IDOK},
        {"keypad Enter", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Enter, Qt::KeypadModifier); }, IDOK},
    };
    for (const auto &way : ways) {
        // Both dialog types go through every way of closing.
        for (int which = 0; which < 2; ++which) {
            std::unique_ptr<QDialog> dialog;
            if (which == 0)
                dialog = std::make_unique<CFirePanelDlg>(keys, *log, false);
            else
                dialog = std::make_unique<CPanelEmulationDlg>(keys, *log, false);
            bool openWhileShown = false;
            // singleShot(0) fires only once exec's event loop is running, so the dialog is shown
            // and modal when it is closed. Reading PanelDialogOpen there shows that it was set
            // while the dialog was open.
            QTimer::singleShot(0, [&] {
                openWhileShown = keys.PanelDialogOpen;
                way.close(*dialog);
            });
            EXPECT_EQ(dialog->exec(), way.result) << way.what << " " << which;
            EXPECT_TRUE(openWhileShown) << way.what << " " << which;
            EXPECT_FALSE(keys.PanelDialogOpen) << way.what << " " << which;
            EXPECT_FALSE(keys.displayLines[0]) << way.what << " " << which;
            if (auto *view = qobject_cast<CFirePanelDlg *>(dialog.get())) {
                // For the fire-panel view, the idle timer must also be stopped, so it cannot tick
                // after the dialog is closed.
                EXPECT_FALSE(view->idleTimer()->isActive()) << way.what;
            }
        }
    }
}

TEST_F(PanelDialogs, FirePanelIdleCloseWaitsUntilNothingIsLeftToSend)
{
    // A code that nobody takes keeps the view open through several ticks; once it is taken,
    // the next tick closes the view. Codes left from earlier count the same.
    keys.PanelCommandQueue = bytes({7});
    // The fourth argument is the idle interval in milliseconds: a 40 ms tick.
    CFirePanelDlg view(keys, *log, false, 40);
    ASSERT_EQ(view.idleTimer()->objectName(), QString("15"));
    QSignalSpy ticks(view.idleTimer(), &QTimer::timeout);
    int ticksWhenTaken = 0;
    // This slot is connected after the spy, so when it runs the spy's count already includes the
    // current tick. On tick 3 the code is taken; tick 4 finds the queue empty and closes the view,
    // which gives four ticks.
    QObject::connect(view.idleTimer(), &QTimer::timeout, [&] {
        if (ticks.size() == 3) {
            EXPECT_TRUE(view.isVisible()) << "still open with a code queued";
            keys.PanelCommandQueue.remove(0, 1);  // as the reply road takes it
            ticksWhenTaken = ticks.size();
        }
    });
    // Closing at idle returns IDCANCEL from exec.
    EXPECT_EQ(view.exec(), IDCANCEL);
    EXPECT_EQ(ticksWhenTaken, 3);
    EXPECT_EQ(ticks.size(), 4) << "closed at the first tick with an empty queue";
    EXPECT_FALSE(keys.PanelDialogOpen);
}

TEST_F(PanelDialogs, AKeypadKeyRestartsTheIdleTimerAndAFunctionKeyDoesNot)
{
    const int idle = 600000;  // far beyond any wait of the test, on any machine
    CFirePanelDlg view(keys, *log, false, idle);
    view.show();
    ASSERT_TRUE(view.idleTimer()->isActive());
    EXPECT_EQ(view.idleTimer()->interval(), idle);
    // A restart shows as more time left than just before the click. A coarse timer may round
    // either reading by a hundred ms or so; a precise one reads true, so a short wait shows it.
    const auto precise = [](CFirePanelDlg &dlg) {
        dlg.idleTimer()->setTimerType(Qt::PreciseTimer);
        dlg.idleTimer()->start();
        // The predicate never holds, so this just lets about 100 ms pass. The remaining time is
        // then clearly below the interval, and a restart can show up as a rise.
        varnel::EventWait(100).until([] { return false; });
    };
    precise(view);
    // Returns the remaining time read just before the click and just after it.
    auto leftAfter = [](CFirePanelDlg &dlg, PanelKey *button) {
        const int before = dlg.idleTimer()->remainingTime();
        button->click();
        return std::make_pair(before, dlg.idleTimer()->remainingTime());
    };
    for (int id : {IDC_FP_RESET, IDC_FP_SILENCE_BUZZER}) {
        const auto [before, after] = leftAfter(view, key(view, id));
        // With a 600000 ms interval, after the wait about 599900 ms remain. A key that does not
        // restart the timer leaves "after" at or below "before". A restart brings it back near
        // 600000, which is over before + 50. The 50 ms margin absorbs rounding in the readings.
        EXPECT_LT(after, before + 50) << id << ": not restarted";
    }
    const auto [before, after] = leftAfter(view, key(view, IDC_FP_DIGIT[1]));
    EXPECT_GT(after, before + 50) << "restarted";
    EXPECT_EQ(view.idleTimer()->interval(), idle);

    // A locked key restarts nothing either.
    CFirePanelDlg restricted(keys, *log, true, idle);
    restricted.show();
    precise(restricted);
    const auto [lockedBefore, lockedAfter] = leftAfter(restricted, key(restricted, IDC_FP_UP));
    EXPECT_LT(lockedAfter, lockedBefore + 50);
}

TEST_F(PanelDialogs, EmulationKeysQueueTheirCodesAndCommandKeysLog)
{
    CPanelEmulationDlg dialog(keys, *log, false);
    dialog.show();
    ASSERT_TRUE(keys.PanelDialogOpen);
    EXPECT_EQ(dialog.objectName(), QString::number(IDD_PANEL_EMULATION));
    EXPECT_EQ(dialog.windowTitle(), QString("Panel Emulation"));

    const struct {
        int id, code, textId;  // code -1: none; textId 0: no row
    } presses[] = {
        {IDC_EM_DIGIT0 + 7, 7, 0},  {IDC_EM_CHANGE, 12, 0},   {IDC_EM_SHIFT, -1, 0},
        {IDC_EM_DIGIT0, 0, 0},      {IDC_EM_DIGIT0 + 9, 9, 0}, {IDC_EM_NEXT, 10, 0},
        {IDC_EM_PREVIOUS, 11, 0},   {IDC_EM_YES, 13, 0},       {IDC_EM_NO, 14, 0},
        {IDC_EM_ENTER, 15, 0},      {IDC_EM_RESET, 60, kStrResetPushed},
        {IDC_EM_ACKNOWLEDGE, 20, kStrMutePushed},              {IDC_EM_STOP_SIRENS, 30, kStrSoundAlarmsPushed},
    };
    QByteArray expected;
    std::vector<Row> logged;
    // A code of -1 adds no byte, and a textId of 0 adds no row, so expected and logged grow only
    // as each press says.
    for (const auto &p : presses) {
        key(dialog, p.id)->click();
        if (p.code >= 0)
            expected.append(char(p.code));
        if (p.textId)
            logged.push_back(keyRow(p.textId));
        EXPECT_EQ(keys.EmulationKeyQueue, expected) << p.id;
        EXPECT_EQ(rows(), logged) << p.id;
    }
    // The emulation dialog fills EmulationKeyQueue only. The fire-panel queue stays empty.
    EXPECT_TRUE(keys.PanelCommandQueue.isEmpty());
    // Shift is pressed exactly once, so it is left checked.
    EXPECT_TRUE(key(dialog, IDC_EM_SHIFT)->isChecked()) << "Shift toggles, and that is all";
}

TEST_F(PanelDialogs, SilenceKeyTogglesBetweenSilenceAndReactivateWithItsLamp)
{
    CPanelEmulationDlg dialog(keys, *log, false);
    dialog.show();
    auto *lamp = dialog.findChild<QLabel *>(QString::number(IDC_EM_SILENCE_LAMP));
    ASSERT_NE(lamp, nullptr);
    auto lampColour = [&] { return lamp->palette().color(QPalette::Window); };
    EXPECT_EQ(lampColour(), QColor(192, 192, 192));

    // The first press queues 50, sets SilenceLampOn, turns the lamp yellow and logs the silence
    // row.
    key(dialog, IDC_EM_SILENCE)->click();
    EXPECT_EQ(keys.EmulationKeyQueue, bytes({50}));
    EXPECT_TRUE(keys.SilenceLampOn);
    EXPECT_EQ(lampColour(), QColor(255, 255, 0));
    EXPECT_EQ(rows(), (std::vector<Row>{keyRow(kStrSilenceAlarmsPushed)}));

    // The second press queues 90 and turns the lamp back to grey. It also writes a row, though
    // that row's text is not checked.
    key(dialog, IDC_EM_SILENCE)->click();
    EXPECT_EQ(keys.EmulationKeyQueue, bytes({50, 90}));
    EXPECT_FALSE(keys.SilenceLampOn);
    EXPECT_EQ(lampColour(), QColor(192, 192, 192));
    EXPECT_EQ(rows().size(), 2u);

    // The panel reports its sirens silenced while the dialog is open: the lamp follows.
    keys.setSilenceLamp(true);
    EXPECT_EQ(lampColour(), QColor(255, 255, 0));
}

TEST_F(PanelDialogs, AReopenedEmulationDialogShowsTheLampAsSilenceLampOnSays)
{
    // As after a status saying the sirens are silenced, with no dialog open.
    keys.setSilenceLamp(true);
    // The lamp is set before any dialog exists. So the first opening shows it on, and pressing
    // SILENCE sends 90 and turns it off. The second opening finds it off and sends 50.
    for (bool on : {true, false}) {
        CPanelEmulationDlg dialog(keys, *log, false);
        dialog.show();
        auto *lamp = dialog.findChild<QLabel *>(QString::number(IDC_EM_SILENCE_LAMP));
        EXPECT_EQ(lamp->palette().color(QPalette::Window), on ? QColor(255, 255, 0) : QColor(192, 192, 192));
        keys.EmulationKeyQueue.clear();
        key(dialog, IDC_EM_SILENCE)->click();
        EXPECT_EQ(keys.EmulationKeyQueue, bytes({on ? 90 : 50}));
        keys.EmulationKeyQueue.clear();  // as the polling road takes it
        if (on) {
            EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(192, 192, 192));
            dialog.reject();
        } else {
            dialog.reject();
            // The queue was emptied before closing, so nothing is dropped, and the flag set by the
            // press stays true after the dialog is gone.
            EXPECT_TRUE(keys.SilenceLampOn) << "the flag outlives the dialog";
        }
        // The lamp widget is unbound at every close, whichever state it was left in.
        EXPECT_FALSE(keys.silenceLamp);
    }
}

TEST_F(PanelDialogs, ClosingDropsTheKeysNotSentAndTheSilenceLampForgetsItsUnsentPresses)
{
    // %1 is the number of presses dropped.
    const QString dropped = "Panel view closed: key presses not yet sent to the panel were dropped: %1";
    const struct {
        const char *what;
        bool lampBefore;
        int silencePresses;
        std::function<void()> meanwhile;  // after the presses, before closing
        bool lampAfter;
    } cases[] = {
        {"silence", false, 1, {}, false},
        {"reactivate", true, 1, {}, true},
        {"silence and reactivate", false, 2, {}, false},
        {"the panel told since", false, 1, [&] { keys.setSilenceLamp(false); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // This sets the lamp state before the dialog opens, as a panel status would.
        keys.setSilenceLamp(c.lampBefore);
        const std::size_t before = rows().size();
        {
            CPanelEmulationDlg dialog(keys, *log, false);
            dialog.show();
            // The digit is always one press, so the count is 1 + silencePresses; for example, two
            // SILENCE presses drop 3.
            key(dialog, IDC_EM_DIGIT0 + 3)->click();
            for (int i = 0; i < c.silencePresses; ++i)
                key(dialog, IDC_EM_SILENCE)->click();
            if (c.meanwhile)
                c.meanwhile();
            dialog.reject();
            // In every case the flag ends as it was before the presses, or as the panel last set
            // it. Dropped presses leave nothing on it.
            EXPECT_EQ(keys.SilenceLampOn, c.lampAfter);
        }
        EXPECT_TRUE(keys.EmulationKeyQueue.isEmpty());
        const std::vector<Row> now = rows();
        // There is one row per SILENCE press, plus the drop notice. The digit writes no row.
        ASSERT_EQ(now.size(), before + size_t(c.silencePresses) + 1);
        EXPECT_EQ(now.back(), (Row{kEventInformation, dropped.arg(1 + c.silencePresses), QString()}));
    }
    // A view that goes away open, with its owner, drops its keys the same way.
    {
        // This view is destroyed while still open, without any call that closes it.
        CFirePanelDlg view(keys, *log, false);
        view.show();
        key(view, IDC_FP_DIGIT[4])->click();
    }
    EXPECT_FALSE(keys.PanelDialogOpen);
    EXPECT_TRUE(keys.PanelCommandQueue.isEmpty());
    ASSERT_FALSE(rows().empty());
    EXPECT_EQ(rows().back(), (Row{kEventInformation, dropped.arg(1), QString()}));
    // Nothing queued: nothing logged.
    const std::size_t before = rows().size();
    // This temporary is shown and then destroyed at the end of the statement. Its queue is empty,
    // so no drop notice is written.
    CFirePanelDlg(keys, *log, false).show();
    EXPECT_EQ(rows().size(), before);
}

TEST_F(PanelDialogs, RestrictedEmulationGreysTheSixteenKeypadKeysOnly)
{
    CPanelEmulationDlg dialog(keys, *log, true);
    dialog.show();
    // The six navigation keys plus the ten digits make sixteen.
    std::vector<int> keypad = {IDC_EM_NEXT, IDC_EM_PREVIOUS, IDC_EM_CHANGE, IDC_EM_YES, IDC_EM_NO, IDC_EM_ENTER};
    for (int d = 0; d <= 9; ++d)
        keypad.push_back(IDC_EM_DIGIT0 + d);
    ASSERT_EQ(keypad.size(), 16u);
    for (int id : keypad) {
        PanelKey *k = key(dialog, id);
        // Disabled keys ignore both click() and a real mouse click.
        EXPECT_FALSE(k->isEnabled()) << id;
        k->click();
        QTest::mouseClick(k, Qt::LeftButton);
    }
    EXPECT_TRUE(keys.EmulationKeyQueue.isEmpty());

    // Shift is enabled and clickable, but it queues nothing. That is why five clicks leave only
    // four codes.
    for (int id : {IDC_EM_RESET, IDC_EM_ACKNOWLEDGE, IDC_EM_SILENCE, IDC_EM_STOP_SIRENS, IDC_EM_SHIFT}) {
        EXPECT_TRUE(key(dialog, id)->isEnabled()) << id;
        QTest::mouseClick(key(dialog, id), Qt::LeftButton);
    }
    EXPECT_EQ(keys.EmulationKeyQueue, bytes({60, 20, 50, 30}));
    EXPECT_EQ(rows(), (std::vector<Row>{keyRow(kStrResetPushed), keyRow(kStrMutePushed),
                                        keyRow(kStrSilenceAlarmsPushed), keyRow(kStrSoundAlarmsPushed)}));
}

TEST_F(PanelDialogs, EmulationDisplayLinesAreBoundWhileOpen)
{
    CPanelEmulationDlg dialog(keys, *log, false);
    dialog.show();
    for (auto [i, id] : {std::pair{0, IDC_EM_LINE1}, std::pair{1, IDC_EM_LINE2}}) {
        auto *line = dialog.findChild<QLabel *>(QString::number(id));
        ASSERT_NE(line, nullptr);
        // The emulation lines share one background colour, which is checked for each line.
        EXPECT_EQ(line->palette().color(QPalette::Window), QColor(128, 255, 128));
        keys.setDisplayLine(i, QString("text %1").arg(i + 1));
        EXPECT_EQ(line->text(), QString("text %1").arg(i + 1));
    }
    // The emulation dialog binds only two lines, so the third stays unbound.
    EXPECT_FALSE(keys.displayLines[2]);
    dialog.accept();
    // Accepting unbinds the lines and clears PanelDialogOpen.
    EXPECT_FALSE(keys.displayLines[0]);
    EXPECT_FALSE(keys.PanelDialogOpen);
}
