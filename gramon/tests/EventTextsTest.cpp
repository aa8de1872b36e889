// The event display: the texts of panel events on the four labels, the stored lines shown
// again, the rotation and the spin button, the second brand, and the panel's Cyrillic texts.
#include "MainFrameTestSupport.h"

#include "AnsiCodePage.h"
#include "EventTexts.h"
#include "GramonTexts.h"
#include "Language.h"
#include "DeviceEvents.h"
#include "Grab.h"
#include "CodePage.h"
#include "PanelCyrillicMap.h"

#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

using namespace gramon;

namespace {

// Name callback for the second brand; it goes with noFrame as the first two members of the brand
// description that the second-brand test passes to start().
const char *duvaneName()
{
    return "Duvane";
}
// Frame decoder for that brand that ignores its three bytes and returns an empty DecodedFrame, so
// no frame carries data in that test.
DecodedFrame noFrame(uint8_t, uint8_t, uint8_t)
{
    return DecodedFrame{};
}

// 20 characters of zone name and 20 of point name, as the panel sends them.
const QByteArray kAlarmText = "KITCHEN SECOND FLOORSMOKE DETECTOR 17   ";

} // namespace

// Each test starts the app itself, with startFirstBrand or start(...), then drives EventDisplay
// directly and reads back three things: the four labels, the stored EventLines and the rows of the
// event log database.
class EventTexts : public Monitor {
protected:
    EventTexts()
    {
        // The labels change only with what a test does: no silent-link report, no rotation,
        // unless a test runs a period of their timers itself.
        timings.watchdog = timings.watchdogSecondBrand = timings.watchdogSecondBrandDialog = kNever;
        // With rotation at kNever the lines never advance on their own; the rotation test steps
        // them with RotationTick or fires the timer by hand.
        timings.rotation = kNever;
    }
    void startFirstBrand()
    {
        // ASSERT_TRUE in a void helper returns only from the helper, not from the test, so a
        // failed start still lets the test body run on.
        ASSERT_TRUE(start());
    }
    EventDisplay &display() { return frame().eventDisplay(); }
    QString label(int id) { return frame().label(id)->text(); }
    // alignment() returns combined flags and the & tests one bit, so a label aligned
    // AlignHCenter|AlignVCenter still counts as centred.
    bool centred(int id) { return frame().label(id)->alignment() & Qt::AlignHCenter; }
    bool left(int id) { return frame().label(id)->alignment() & Qt::AlignLeft; }
    void setAutomatic(bool on)
    {
        // The radio buttons are found by object names equal to their decimal ids; checking one
        // sets the Automatic or Manual mode that RotationTick and SpinStep consult.
        frame().findChild<QRadioButton *>(QString::number(on ? IDC_AUTOMATIC : IDC_MANUAL))->setChecked(true);
    }
    // The defaults give an alarm-style state 1, detail 0 and 12:05, which the header prints as "at
    // 12:05". The last argument, always 1 here, is the one that turns on the Cyrillic conversion
    // under RUS.
    void event(int status, int zone, int panel, int loop, int address, const QByteArray &text, int state = 1,
               int detail = 0, QTime time = QTime(12, 5))
    {
        display().BuildEventText(EventDisplay::Event, status, zone, panel, loop, address, text, time, state, detail, 1);
    }
    // The details column of the log's rows, oldest first.
    QStringList details()
    {
        // Opens the log's file read-only on a separate connection, so reading it leaves the app's
        // own connection alone.
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        QStringList out;
        // If the query fails the list comes back empty rather than failing the test, which is why
        // callers assert non-emptiness before last(). Each row reads
        // "Evento|Descripcion|Detalles", e.g. "2|ALARM|Panel: 001 ...".
        if (q.exec("SELECT Evento, Descripcion, Detalles FROM Eventos ORDER BY Id"))
            while (q.next())
                out << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(),
                                                      q.value(2).toString());
        return out;
    }
};

TEST_F(EventTexts, TheFirstAlarmShowsItsFourLinesLogsAndStoresThem)
{
    startFirstBrand();
    event(186, 5, 1, 2, 17, kAlarmText);
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 1 Of 1 at 12:05"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("***  ALARM  ***"));
    // Each number is right-aligned in four characters, e.g. "Zone:" followed by "   5" and "Dir:"
    // followed by "  17".
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString("Panel:   1  Zone:   5 KITCHEN SECOND FLOOR"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE4), QString("Loop:   2  Dir:  17 SMOKE DETECTOR 17"));
    EXPECT_TRUE(left(IDC_DISPLAY_LINE3));
    EXPECT_TRUE(left(IDC_DISPLAY_LINE4));
    ASSERT_EQ(display().EventLines().size(), 1u);
    const EventLine expected{"12:05", "***  ALARM  ***", "Panel:   1  Zone:   5 KITCHEN SECOND FLOOR",
                             LineAlignment::Left, "Loop:   2  Dir:  17 SMOKE DETECTOR 17", LineAlignment::Left,
                             QString(), QString()};
    EXPECT_EQ(display().EventLines().front(), expected);
    EXPECT_EQ(display().IncidentCounter(), 1);
    ASSERT_FALSE(details().isEmpty());
    // In the log the numbers are zero-padded to three digits, e.g. 017. Four blanks follow, then
    // both names untrimmed with a blank put between them. An alarm logs kind 2.
    EXPECT_EQ(details().last(),
              QString("2|ALARM|Panel: 001 Loop: 002 Address: 017    KITCHEN SECOND FLOOR SMOKE DETECTOR 17   "));
    // A fault of the panel's own (detail 100 on) logs its text untrimmed; kinds by state.
    event(180, 0, 1, 0, 0, "  MAINS FAILURE  ", 2, 100);
    // State 3 logs the same kind 1 as ZONE DISABLED.
    event(185, 3, 1, 0, 0, "ZONE THREE", 3);
    // State 0 logs kind 0 with an empty description.
    event(12, 0, 1, 0, 0, "RESET", 0);
    const QStringList rows = details();
    ASSERT_GE(rows.size(), 3);
    // Counted from the end, so rows written before these three don't shift them.
    EXPECT_EQ(rows.at(rows.size() - 3), QString("1|POWER FAULT|Panel: 001 Loop: 000 Address: 000      MAINS FAILURE  "));
    EXPECT_EQ(rows.at(rows.size() - 2), QString("1|ZONE DISABLED|Panel: 001 Loop: 000 Address: 000    ZONE THREE"));
    EXPECT_EQ(rows.last(), QString("0||Panel: 001 Loop: 000 Address: 000    RESET"));
}

TEST_F(EventTexts, PanelAndZoneEventsKeepTheirAlignmentWhenShownAgain)
{
    startFirstBrand();
    event(180, 0, 1, 0, 0, "  MAINS FAILURE  ", 2);
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString("MAINS FAILURE"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE4), QString("Panel: 1"));
    EXPECT_TRUE(centred(IDC_DISPLAY_LINE3) && centred(IDC_DISPLAY_LINE4));
    event(186, 5, 1, 2, 17, kAlarmText);
    event(185, 3, 1, 0, 0, "ZONE THREE           AND MORE", 3, 0, QTime(7, 9));
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 3 Of 3 at 07:09"));
    // The first 20 characters of the trimmed text, blanks included.
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString("Panel:   1  Zone:   3 ZONE THREE          "));
    EXPECT_TRUE(left(IDC_DISPLAY_LINE3));
    EXPECT_EQ(label(IDC_DISPLAY_LINE4), QString());
    EXPECT_TRUE(left(IDC_DISPLAY_LINE4));  // emptied; its alignment stays
    ASSERT_FALSE(display().EventLines().empty());
    EXPECT_EQ(display().EventLines().back().align2, LineAlignment::None);

    // The index is 0-based into EventLines. The header shows index+1 of the stored count with the
    // stored time, and each line's own alignments come back with it.
    display().ShowEventLine(0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 1 Of 3 at 12:05"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("***  POWER FAULT  ***"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString("MAINS FAILURE"));
    EXPECT_TRUE(centred(IDC_DISPLAY_LINE3) && centred(IDC_DISPLAY_LINE4));
    display().ShowEventLine(1);
    EXPECT_TRUE(left(IDC_DISPLAY_LINE3) && left(IDC_DISPLAY_LINE4));
    display().ShowEventLine(2);
    EXPECT_EQ(label(IDC_DISPLAY_LINE4), QString());
    // Here None produced centred, even though the live event left this label's alignment as it
    // was.
    EXPECT_TRUE(centred(IDC_DISPLAY_LINE4));
    EXPECT_TRUE(left(IDC_DISPLAY_LINE3));
    // Outside the lines nothing changes.
    display().ShowEventLine(3);
    display().ShowEventLine(-1);
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 3 Of 3 at 07:09"));
}

TEST_F(EventTexts, AccentedLettersOfThePanelTextComeBackWhole)
{
    startFirstBrand();
    // "á", "é" and "í" in the Western code page.
    const QByteArray text = "Caf\xe9 \xe1rea \xedntima  D\xe9tecteur \xe9t\xe9   ";
    // The split counts bytes, with each accented letter one byte. The first 20 bytes end in "Dé",
    // and the rest, "tecteur été" after trimming, is the point name.
    event(186, 2, 1, 4, 9, text);
    // A text shorter than 20 bytes becomes the zone part whole.
    event(186, 2, 1, 4, 10, "Caf\xe9 (\xe9)");
    display().ShowEventLine(0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString::fromUtf8("Panel:   1  Zone:   2 Café área íntima  Dé"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE4), QString::fromUtf8("Loop:   4  Dir:   9 tecteur été"));
    display().ShowEventLine(1);
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString::fromUtf8("Panel:   1  Zone:   2 Café (é)"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 2 Of 2 at 12:05"));
}

TEST_F(EventTexts, StatusIdsGiveTheirTextsAndAnyOtherShowsFault)
{
    startFirstBrand();
    const std::pair<int, const char *> cases[] = {
        {174, "ELEMENT DOES NOT ANSWER"}, {178, "LOOP FAULT"}, {184, "DISABLED"}, {186, "ALARM"},
        {187, "ALARM IN CALL POINT"},     {188, "PRE - ALARM"}, {202, "TYPE CHANGED"}, {207, "RS-485/232 FAULT"},
        {-1, "FAULT"}, {12, "FAULT"}, {173, "FAULT"}, {189, "FAULT"}, {165, "FAULT"}, {0, "FAULT"},
    };
    for (const auto &[id, expected] : cases) {
        event(id, 0, 1, 0, 0, "X", 2);
        EXPECT_EQ(label(IDC_DISPLAY_LINE2), QStringLiteral("***  %1  ***").arg(expected)) << id;
    }
    // An id with some other text of the table is never logged as that text.
    EXPECT_FALSE(details().contains(QString("1|Communication error|Panel: 001 Loop: 000 Address: 000    X")));
    const std::pair<int, const char *> second[] = {{1, "IN ALARM"}, {5, "TEST MODE"}, {10, "FIRE"},
                                                   {11, "ALERT ALARMS"}, {0, "FAULT"}, {12, "FAULT"}};
    // secondBrandStatusTextId maps the second brand's kinds to text ids; kinds 0 and 12 lie
    // outside its table and give FAULT.
    for (const auto &[kind, expected] : second)
        EXPECT_EQ(text(secondBrandStatusTextId(kind)), QString(expected)) << kind;
}

TEST_F(EventTexts, TheRotationShowsEveryLineInAutomaticOnly)
{
    startFirstBrand();
    for (int minute : {1, 2, 3})
        event(186, 5, 1, 2, minute, kAlarmText, 1, 0, QTime(10, minute));
    display().setRotationIndex(3);  // as after a counted event
    setAutomatic(true);
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        display().RotationTick();
        shown << label(IDC_DISPLAY_LINE1);
    }
    EXPECT_EQ(shown, QStringList({"Incident: 1 Of 3 at 10:01", "Incident: 2 Of 3 at 10:02",
                                  "Incident: 3 Of 3 at 10:03", "Incident: 1 Of 3 at 10:01"}));
    // The timer drives the same tick.
    EXPECT_TRUE(frame().rotationTimer()->isActive());
    fire(frame().rotationTimer());
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 2 Of 3 at 10:02"));
    fire(frame().rotationTimer());
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 3 Of 3 at 10:03"));
    // Stopped so it cannot tick during the Manual checks that follow.
    frame().rotationTimer()->stop();
    setAutomatic(false);
    const QString before = label(IDC_DISPLAY_LINE1);
    const int index = display().RotationIndex();
    // In Manual a tick changes neither the label nor the index.
    display().RotationTick();
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), before);
    EXPECT_EQ(display().RotationIndex(), index);
    // The reset clears the lines; ticks then show nothing.
    frame().ResetToNormal();
    EXPECT_TRUE(display().EventLines().empty());
    EXPECT_EQ(display().IncidentCounter(), 0);
    setAutomatic(true);
    display().RotationTick();
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("ALL CONNECTED DEVICES"));
}

TEST_F(EventTexts, TheSpinButtonStepsThroughTheLinesInManualOnly)
{
    startFirstBrand();
    for (int minute : {1, 2, 3})
        event(186, 5, 1, 2, minute, kAlarmText, 1, 0, QTime(10, minute));
    display().setRotationIndex(3);
    setAutomatic(true);
    // SpinStep is ignored in Automatic, so the header still shows the last event, 3 Of 3.
    display().SpinStep(+1);
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 3 Of 3 at 10:03"));  // nothing in Automatic
    setAutomatic(false);
    auto *up = frame().findChild<QWidget *>(QString::number(IDC_SPIN))->findChild<QToolButton *>("up");
    auto *down = frame().findChild<QWidget *>(QString::number(IDC_SPIN))->findChild<QToolButton *>("down");
    QStringList shown;
    // Up steps to older lines and down to newer ones, each wrapping at the ends. From index 3 the
    // first up shows "2 Of 3", two behind the index; the same step later turns index 9 into "8 Of
    // 2001".
    for (QToolButton *b : {up, up, up, up, down, down, down, down}) {
        b->click();
        shown << label(IDC_DISPLAY_LINE1).left(16);
    }
    EXPECT_EQ(shown, QStringList({"Incident: 2 Of 3", "Incident: 1 Of 3", "Incident: 3 Of 3", "Incident: 2 Of 3",
                                  "Incident: 3 Of 3", "Incident: 1 Of 3", "Incident: 2 Of 3", "Incident: 3 Of 3"}));
    // An index left over from more lines stays inside the lines there are.
    frame().ResetToNormal();
    event(186, 5, 1, 2, 7, kAlarmText, 1, 0, QTime(11, 7));
    event(186, 5, 1, 2, 8, kAlarmText, 1, 0, QTime(11, 8));
    // Index 9 lies past both lines; either button then shows the newest, "2 Of 2".
    display().setRotationIndex(9);
    up->click();
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 2 Of 2 at 11:08"));
    display().setRotationIndex(9);
    down->click();
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 2 Of 2 at 11:08"));
    // One line: the spin does nothing.
    frame().ResetToNormal();
    event(186, 5, 1, 2, 7, kAlarmText, 1, 0, QTime(11, 9));
    display().ShowEventLine(0);
    // With a single line the spin leaves the label on it.
    up->click();
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 1 Of 1 at 11:09"));
}

TEST_F(EventTexts, TheStoredLinesAreTheNewestAsManyAsTheLogKeepsRows)
{
    startFirstBrand();
    // With the log closed, only the in-memory lines are checked here.
    frame().eventLog().Close();  // the log's rows are not what this is about: they only wait
    // The time tells the events apart: event n at n / 100 : n % 100.
    const auto at = [](int n) { return QString::asprintf("%02d:%02d", n / 100, n % 100); };
    // Three more events than the log keeps rows, so events 0 to 2 (00:00 to 00:02) are dropped and
    // the front line is event 3.
    const int events = kEventLogRows + 3;
    for (int n = 0; n < events; ++n)
        display().BuildEventText(EventDisplay::Event, 186, 5, 1, 2, 17, kAlarmText, EventTime(n / 100, n % 100), 1,
                                 0, 1);
    ASSERT_EQ(int(display().EventLines().size()), kEventLogRows);
    EXPECT_EQ(display().EventLines().front().time, at(3));
    EXPECT_EQ(display().EventLines().back().time, at(events - 1));
    EXPECT_EQ(display().IncidentCounter(), kEventLogRows);
    // Both numbers in the header follow the stored count and the incident counter, kEventLogRows,
    // not the total of events built.
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 2001 Of 2001 at ") + at(events - 1));
    display().ShowEventLine(0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 1 Of 2001 at ") + at(3));

    // The rotation's index moves with the lines that go, and stops at the oldest.
    for (const auto &[index, after] : {std::pair{10, 9}, std::pair{1, 0}, std::pair{0, 0}}) {
        display().setRotationIndex(index);
        display().BuildEventText(EventDisplay::Event, 186, 5, 1, 2, 17, kAlarmText, EventTime(23, 59), 1, 0, 1);
        EXPECT_EQ(display().RotationIndex(), after) << index;
        EXPECT_EQ(int(display().EventLines().size()), kEventLogRows);
    }
    // Stepping by hand from there shows the kept lines.
    setAutomatic(false);
    display().setRotationIndex(9);
    // After three more drops the front line is at(6), so up from index 9 shows line index 7, "8 Of
    // 2001", timed at(13).
    frame().findChild<QWidget *>(QString::number(IDC_SPIN))->findChild<QToolButton *>("up")->click();
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("Incident: 8 Of 2001 at ") + at(13));
}

TEST_F(EventTexts, DisplayLinesAreTrimmedOntoTheirLabels)
{
    startFirstBrand();
    // The form and state pick the label. DisplayLine1 with -1 goes to label 2 and with 0 to label
    // 1; DisplayLine2 with -1 goes to label 3 and with 0 to label 4. Each text is trimmed first.
    display().BuildEventText(EventDisplay::DisplayLine1, -1, 0, 0, 0, 0, "  FIRE PANEL  ", QTime(), -1, 0, 0);
    display().BuildEventText(EventDisplay::DisplayLine1, -1, 0, 0, 0, 0, " 12/05 ", QTime(), 0, 0, 0);
    display().BuildEventText(EventDisplay::DisplayLine2, -1, 0, 0, 0, 0, " SYSTEM OK ", QTime(), -1, 0, 0);
    display().BuildEventText(EventDisplay::DisplayLine2, -1, 0, 0, 0, 0, " LINE 4 ", QTime(), 0, 0, 0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("FIRE PANEL"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE1), QString("12/05"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString("SYSTEM OK"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE4), QString("LINE 4"));
    EXPECT_TRUE(centred(IDC_DISPLAY_LINE3) && centred(IDC_DISPLAY_LINE4));
    // These forms store no line and count no incident.
    EXPECT_TRUE(display().EventLines().empty());
}

TEST_F(EventTexts, TheSecondBrandShowsStatusCoordinatesAndTextWithoutLogging)
{
    ASSERT_TRUE(start({duvaneName, noFrame, nullptr}));
    // Taken before the events, so the final check shows this brand writes no log rows.
    const int rowsBefore = int(details().size());
    const QByteArray text = "SMOKE DETECTOR IN THE SERVER ROOM     \xe9!";
    display().BuildEventText(EventDisplay::Event, 1, 4, 2, 3, 9, text, QTime(), 1, 0, 0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("1 DE 1 IN ALARM      Z:4 C:2  L:3 D:9"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString::fromUtf8("SMOKE DETECTOR IN THE SERVER ROOM     é!"));
    // Status 99 is missing from this brand's table, so it shows FAULT as event 2 of 2.
    display().BuildEventText(EventDisplay::Event, 99, 0, 2, 0, 0, "PANEL", QTime(), 2, 0, 0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("2 DE 2 FAULT      Z:0 C:2  L:0 D:0"));
    // Other forms show nothing on this road.
    display().BuildEventText(EventDisplay::DisplayLine1, -1, 0, 0, 0, 0, "X", QTime(), -1, 0, 0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("2 DE 2 FAULT      Z:0 C:2  L:0 D:0"));
    display().ShowEventLine(0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE2), QString("1 DE 2 IN ALARM      Z:4 C:2  L:3 D:9"));
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString::fromUtf8("SMOKE DETECTOR IN THE SERVER ROOM     é!"));
    EXPECT_EQ(int(details().size()), rowsBefore);
}

TEST(PanelText, PanelCodesComeBackAsWindows1251)
{
    struct Case {
        QByteArray panel;
        QByteArray ansi;
    };
    const Case cases[] = {
        {"\xa8\x50\xa5\x42\x45\x54", "\xcf\xd0\xc8\xc2\xc5\xd2"},  // П Р И В Е Т
        {"Acy", "\xc0\xf1\xf3"},                                // Latin look-alikes become А с у
        {"\xa0", "\xc1"},                                       // 160: Б
        {"\x01\x1f\\{\x9f\xa2\xb5\xc8\xdf\xe7\xff", "???????????"},
        {QByteArray("\x00 09Z[]z", 8), QByteArray("\x00 09Z[]z", 8)},  // passes unchanged
        {"MOCKBA", "\xcc\xce\xd1\xca\xc2\xc0"},                // ends in a look-alike: all of it
        {"", ""},
    };
    // The panel bytes are printed as hex on failure, since many of them don't print.
    for (const Case &c : cases)
        EXPECT_EQ(PanelTextToAnsi(c.panel), c.ansi) << c.panel.toHex().constData();
}

TEST_F(EventTexts, RussianPanelTextsAreConvertedWhenAsked)
{
    // Set before start() so the app starts with the Russian language.
    varnel::openKey(varnel::kLanguageKey)->setValue(varnel::kLanguageValue, "RUS");
    startFirstBrand();
    // Last argument 1 asks for the conversion; with 0 the same bytes show as Latin letters.
    display().BuildEventText(EventDisplay::DisplayLine2, -1, 0, 0, 0, 0, "MOCKBA", QTime(), -1, 0, 1);
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString::fromUtf8("МОСКВА"));
    display().BuildEventText(EventDisplay::DisplayLine2, -1, 0, 0, 0, 0, "MOCKBA", QTime(), -1, 0, 0);
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString::fromUtf8("MOCKBA"));
    event(186, 5, 1, 2, 17, "\xa8\x50\xa5\x42\x45\x54");
    // Under Russian the fixed words of the line are translated too, and the four-character number
    // padding is kept.
    EXPECT_EQ(label(IDC_DISPLAY_LINE3), QString::fromUtf8("Панель:   1  Зона:   5 ПРИВЕТ"));
    // The app is torn down before code page 1252 is set back, so later tests see the Western code
    // page again.
    app.reset();
    varnel::setAnsiCodePage(1252);
}

// Pictures of the dialog bar with an event and lit indicators, in English and in Russian:
// VARNEL_GRAB_DIR=/tmp/grabs QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" gramon_tests --gtest_filter='*Grab*'
TEST_F(EventTexts, GrabEventDisplay)
{
    const QString dir = qEnvironmentVariable("VARNEL_GRAB_DIR");
    // Skipped unless the variable names a directory, so ordinary runs write no pictures.
    if (dir.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(dir);
    for (const char *language : {"ENG", "RUS"}) {
        // Written before start() so each pass starts in its own language.
        varnel::writeLanguage(QLatin1String(language));
        ASSERT_TRUE(start());
        const bool russian = QLatin1String(language) == QLatin1String("RUS");
        // Stopped so nothing but the event below changes the dialog bar before the grab.
        frame().watchdogTimer()->stop();
        frame().resize(1280, 720);
        // The Russian names as the panel sends them, in its display set.
        QByteArray panelText;
        // The Russian names are encoded to 1251, then each byte is mapped with haciaPanel, giving
        // the panel's bytes that event() converts back.
        for (char c : varnel::encodeCodePage(QString::fromUtf8("КОРИДОР 2 ЭТАЖ      ДЫМОВОЙ ИЗВЕЩАТЕЛЬ  "), 1251))
            panelText += char(varnel::PanelCyrillicMap::haciaPanel(quint8(c)));
        event(186, 5, 1, 2, 17, russian ? panelText : kAlarmText);
        frame().deviceEvents().ApplyDeviceEvent(1, 2, 17, 1, 40);
        frame().deviceEvents().ApplyDeviceEvent(1, 2, 18, 1, 40);
        frame().deviceEvents().ApplyDeviceEvent(1, 2, 19, 3, 0);
        for (int id : {IDC_INDICATOR_ALARM, IDC_INDICATOR_MULTIPLE})
            frame().setLabelBackground(id, QColor(255, 0, 0));
        EXPECT_TRUE(varnel::test::saveGrabs(frame(), dir, QStringLiteral("event_") + QString::fromLatin1(language).toLower()));
        // Each pass ends the app so the next start() builds it anew in the other language.
        app.reset();
    }
    // Restores English and code page 1252 for the tests that follow.
    varnel::writeLanguage(QStringLiteral("ENG"));
    varnel::setAnsiCodePage(1252);
}
