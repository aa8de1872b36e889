// The plan view on a small project: the start-up project, the buttons of a plan, navigation,
// the device dialogs, the project commands and the blinking.
#include "MainFrameTestSupport.h"
#include "AdditionalConfigDlg.h"
#include "MonitorCommands.h"

#include "Dib.h"
#include "Grab.h"
#include "Language.h"
#include "DeviceInfoDlg.h"
#include "GramonTexts.h"
#include "IconCache.h"
#include "Lookups.h"
#include "ModalWatch.h"
#include "PlanView.h"
#include "RtfViewerDlg.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSaveFile>
#include <QTest>
#include <QTextBrowser>

using namespace gramon;

namespace {

// Plans 0 (home, level 0) > 1 (level 1) > 2 (level 2), each with its picture in its own colour.
const QStringList kProjectRows = {
    "INSERT OR REPLACE INTO Planos VALUES (0, 'XX0.prt', 'Ground floor', 0)",
    "INSERT INTO Planos VALUES (1, 'XX1.prt', 'First floor', 1)",
    "INSERT INTO Planos VALUES (2, 'XX2.prt', 'Server room', 2)",
    // id, symbol, plan, type, panel, loop, address, x, y, name, zone, sub-plan, point, value, file
    "INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, Central, Lazo, Direccion, X, Y,"
    " Denominacion, DenominacionZona, ID_SubPlano, DenominacionPunto, ValorPunto, FileName) VALUES"
    " (1, 1, 0, 0, 0, 0, 0, 100, 50, 'Stairs', '', 1, '', 0, ''),"
    " (2, 1, 1, 0, 0, 0, 0, 40, 40, 'Server door', '', 2, '', 0, ''),"
    " (3, 2, 0, 1, 1, 2, 3, 150, 50, 'Smoke hall', 'Zone A', 0, 'Point 7', 55, ''),"
    " (4, 9, 0, 2, 4, 0, 0, 200, 50, 'Main panel', '', 0, '', 0, ''),"
    " (5, 10, 0, 3, 1, 5, 6, 250, 50, 'Conventional smoke', 'Zone B', 0, 'Point 8', 9, ''),"
    " (6, 13, 0, 4, 0, 0, 0, 100, 150, 'Notes', '', 0, '', 0, 'notes.rtf'),"
    " (7, 13, 0, 4, 0, 0, 0, 150, 150, 'Lost notes', '', 0, '', 0, 'missing.rtf'),"
    " (8, 14, 0, 1, 1, 2, 4, 200, 150, 'Smoke office', '', 0, '', 0, ''),"
    " (9, 99, 0, 1, 1, 2, 5, 250, 150, 'Unknown symbol', '', 0, '', 0, '')",
};

// Drives the monitor's plan view against a three-level project built in each test's folder. SetUp
// fills the plan and device tables, adds a symbol that shares another's icons, writes a
// solid-colour picture for each plan and writes an RTF note. startView() starts the application
// with an InitSheet and routes the view's messages into `shown` and its dialogs to the replaceable
// `dialog` callback. Tests then click buttons and trigger commands, and read back the plan,
// picture colour, panes and icons. The last test instead starts the application the way the
// program does and answers real message boxes.
bool writePicture(const QString &path, QColor colour)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(colour);
    const varnel::CDib dib = varnel::dibFromImage(image);
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && dib.Write(f) && f.commit();
}

class PlanView : public Monitor {
protected:
    void SetUp() override
    {
        Monitor::SetUp();
        // `path` is the project database that the rows below are written into, and several tests
        // reopen it.
        path = project();
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(varnel::fixtures::execute(path, kProjectRows));
        // Symbol 14 shares the smoke detector's icon files.
        ASSERT_TRUE(varnel::fixtures::execute(
            dir.filePath("Objects/LibreriaObjetos_ENG.bdo"),
            {"INSERT INTO Simbolos (ID_Simbolo, Denominacion, Tipo, BitmapNormal, BitmapAlarma, BitmapAveria,"
             " BitmapDesconexion) SELECT 14, 'Smoke 2', Tipo, BitmapNormal, BitmapAlarma, BitmapAveria,"
             " BitmapDesconexion FROM Simbolos WHERE ID_Simbolo = 2"}));
        const QString folder = QFileInfo(path).path() + '/';
        const QColor colours[] = {Qt::blue, Qt::green, Qt::red};
        // Each plan i gets an empty XXi.prt beside the project, while XXi.prd holds its picture:
        // blue for plan 0, green for 1 and red for 2, which pictureColour() tells apart.
        for (int i = 0; i < 3; ++i) {
            QFile prt(folder + QStringLiteral("XX%1.prt").arg(i));
            ASSERT_TRUE(prt.open(QIODevice::WriteOnly));
            ASSERT_TRUE(writePicture(folder + QStringLiteral("XX%1.prd").arg(i), colours[i]));
        }
        // Device 6 names notes.rtf, so the note is written into the Information folder; device 7's
        // missing.rtf is never written.
        ASSERT_TRUE(QDir(dir.path()).mkpath("Information"));
        QFile info(dir.filePath("Information/notes.rtf"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("{\\rtf1 Fire exits}");
    }
    // Starts the monitor with `initSheet` and shows the view.
    void startView(const QString &initSheet = "Office")
    {
        // IconSize 24 sets the button size that the geometry checks below depend on.
        settings({{"InitSheet", initSheet}, {"IconSize", 24}});
        ASSERT_TRUE(start());
        view = new CGramonView(frame());
        // Messages are recorded as "<icon number> <text>" instead of being shown, so tests can
        // compare `shown` against exact strings.
        view->setMessageSink([this](QMessageBox::Icon icon, const QString &text) {
            shown << QStringLiteral("%1 %2").arg(int(icon)).arg(text);
        });
        // Modal dialogs are passed to the `dialog` member, which a test may replace before
        // clicking; the default does nothing with them.
        view->setDialogRunner([this](QDialog &d) { dialog(d); });
        frame().setViewWidget(view);
        view->OnInitialUpdate();
    }
    QList<CDeviceButton *> buttons()
    {
        QList<CDeviceButton *> out;
        for (QWidget *w : varnel::deviceButtons(view))
            out << qobject_cast<CDeviceButton *>(w);
        // Sorting by device id makes buttons()[0] device 1, whatever order the view created them
        // in.
        std::sort(out.begin(), out.end(), [](auto *a, auto *b) { return a->device() < b->device(); });
        return out;
    }
    CDeviceButton *button(qint32 device)
    {
        for (CDeviceButton *b : buttons())
            if (b->device() == device)
                return b;
        return nullptr;
    }
    // Each picture is a single solid colour, so any pixel identifies which plan's picture is
    // loaded.
    QColor pictureColour() { return view->document().picture().pixelColor(5, 5); }
    qint32 planShown() { return frame().project().project().planos()->ID_Plano; }
    void setAutomatic(bool on)
    {
        // Controls are found by an object name equal to their numeric id.
        frame().findChild<QRadioButton *>(QString::number(on ? IDC_AUTOMATIC : IDC_MANUAL))->setChecked(true);
    }
    bool enabled(int id) { return frame().findChild<QAbstractButton *>(QString::number(id))->isEnabled(); }
    void setState(qint32 device, qint32 state)
    {
        auto *d = frame().project().project().dispositivos();
        ASSERT_TRUE(varnel::FindDevice(*d, device));
        ASSERT_TRUE(d->edit());
        d->Estado = state;
        ASSERT_TRUE(d->update());
    }
    // Deferred deletions are delivered too, so widgets queued for deletion by a plan change are
    // gone before buttons() counts again.
    static void settle() { QApplication::processEvents(); QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QString path;
    CGramonView *view = nullptr;
    QStringList shown;
    std::function<void(QDialog &)> dialog = [](QDialog &) {};
};

} // namespace

TEST_F(PlanView, StartupProjectShowsTheHomePlanWithItsPanes)
{
    startView();
    EXPECT_TRUE(frame().project().projectOpen());
    EXPECT_EQ(planShown(), 0);
    EXPECT_EQ(pictureColour(), QColor(Qt::blue));
    // writePicture made 320×200 pictures, and both the document and the canvas take that size.
    EXPECT_EQ(view->document().size(), QSize(320, 200));
    EXPECT_EQ(view->canvas()->size(), QSize(320, 200));
    EXPECT_EQ(frame().pane(2)->text(), QStringLiteral("Plan: Ground floor"));
    EXPECT_EQ(frame().pane(3)->text(), QStringLiteral("Level: 0"));
    EXPECT_TRUE(frame().windowTitle().startsWith("Office"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(PlanView, StartupNamesThatOpenNothing)
{
    // Empty, parent-relative, nested and control-character names all leave the project closed.
    // Only the empty name produces no message.
    for (const char *name : {"", "../x", "a/b", "..", "x\ty"}) {
        SCOPED_TRACE(name);
        startView(name);
        EXPECT_FALSE(frame().project().projectOpen());
        EXPECT_TRUE(buttons().isEmpty());
        if (QString(name).isEmpty())
            EXPECT_TRUE(shown.isEmpty());
        else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].endsWith(text(kStrProjectNotFound)));
        }
        shown.clear();
        // The application is torn down so that the next name starts fresh.
        app.reset();
    }
}

TEST_F(PlanView, ButtonsSitOnTheirDevicesWithTooltipsAndIcons)
{
    startView();
    const QList<CDeviceButton *> b = buttons();
    ASSERT_EQ(b.size(), 8);  // the devices of plan 0
    // Device 1 sits at (100, 50), so a 24-pixel button centred on it spans 88..111 across and
    // 38..61 down.
    EXPECT_EQ(b[0]->geometry(), QRect(88, 38, 24, 24));
    EXPECT_EQ(b[0]->geometry().right() + 1, 112);
    EXPECT_EQ(b[0]->geometry().bottom() + 1, 62);
    EXPECT_EQ(b[0]->objectName(), QStringLiteral("1000"));
    // Device 1 has sub-plan 1, so its tooltip names that plan; device 3 has none and shows its own
    // name.
    EXPECT_EQ(b[0]->toolTip(), QStringLiteral("Access to: First floor"));
    EXPECT_EQ(b[1]->toolTip(), QStringLiteral("Smoke hall"));
    EXPECT_EQ(b[0]->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(planShown(), 0);  // the tooltip's lookup put the plan back

    // Shared icon files are one loaded icon; a symbol missing from the library gives none.
    EXPECT_FALSE(button(3)->icon().isNull());
    // Device 8's symbol 14 was copied from symbol 2 in SetUp, so both buttons share one cached
    // icon.
    EXPECT_EQ(button(3)->icon().cacheKey(), button(8)->icon().cacheKey());
    EXPECT_TRUE(button(9)->icon().isNull());
    EXPECT_EQ(button(9)->text(), QStringLiteral("1 "));
}

TEST_F(PlanView, NavigationInManualModeOnly)
{
    startView();
    setAutomatic(false);
    // On the home plan, at level 0, both Home and Up are disabled.
    EXPECT_FALSE(enabled(IDC_HOME));
    EXPECT_FALSE(enabled(IDC_UP));
    // The next button id is saved so the counter can be checked across plan changes.
    const int firstIds = view->nextButtonId();

    // Device 1 leads to plan 1, and settle() lets the plan change and the deletion of the old
    // buttons complete.
    button(1)->click();
    settle();
    EXPECT_EQ(planShown(), 1);
    EXPECT_EQ(pictureColour(), QColor(Qt::green));
    EXPECT_TRUE(enabled(IDC_HOME));
    // Plan 1 holds only device 2.
    ASSERT_EQ(buttons().size(), 1);
    EXPECT_EQ(buttons()[0]->objectName(), QString::number(firstIds));  // ids keep rising
    button(2)->click();
    settle();
    EXPECT_EQ(planShown(), 2);
    EXPECT_EQ(frame().pane(3)->text(), QStringLiteral("Level: 2"));
    EXPECT_TRUE(buttons().isEmpty());
    // One button was made on plan 1 and none on plan 2, so the counter moved by exactly one.
    EXPECT_EQ(view->nextButtonId(), firstIds + 1);

    // In automatic mode Up and Home change nothing, so plan 2 stays on display.
    setAutomatic(true);
    view->OnUp();
    view->OnHome();
    EXPECT_EQ(planShown(), 2);
    setAutomatic(false);
    frame().findChild<QAbstractButton *>(QString::number(IDC_UP))->click();
    EXPECT_EQ(planShown(), 1);  // one level up, not home
    view->OnHome();
    EXPECT_EQ(planShown(), 0);

    // Automatic mode also stops a device click from opening its sub-plan.
    setAutomatic(true);
    button(1)->click();
    settle();
    EXPECT_EQ(planShown(), 0);

    // With no project open, Home is disabled again.
    view->OnCloseProject();
    EXPECT_FALSE(enabled(IDC_HOME));
}

TEST_F(PlanView, RightClickAndDeviceDialogs)
{
    startView();
    QMap<QString, QString> fields;
    // The callback records the dialog's object name, plus the text and file label for the RTF
    // viewer. Any other dialog is read as a DeviceInfoDlg, keeping only the labels it actually
    // contains.
    dialog = [&](QDialog &d) {
        fields.clear();
        fields["dialog"] = d.objectName();
        if (auto *viewer = qobject_cast<CRtfViewerDlg *>(&d)) {
            fields["text"] = viewer->textControl()->toPlainText();
            fields["1135"] = viewer->findChild<QLabel *>("1135")->text();
            return;
        }
        auto &info = static_cast<DeviceInfoDlg &>(d);
        for (int id : {IDC_INFO_TYPE, IDC_INFO_DEVICE, IDC_INFO_PLAN_LEVEL, IDC_INFO_ZONE, IDC_INFO_POINT,
                       IDC_INFO_PANEL, IDC_INFO_LOOP, IDC_INFO_ADDRESS, IDC_INFO_POINT_VALUE, IDC_INFO_PRE_ALARM})
            if (d.findChild<QLabel *>(QString::number(id)))
                fields[QString::number(id)] = info.field(id);
    };
    // Right-clicking a device that has a sub-plan opens its info dialog without leaving the
    // current plan.
    QTest::mouseClick(button(1), Qt::RightButton);
    EXPECT_EQ(fields["dialog"], "122");
    EXPECT_EQ(fields["141"], "Object Entry");
    EXPECT_EQ(fields["135"], "Stairs");
    EXPECT_EQ(fields["143"], "First floor");
    EXPECT_EQ(planShown(), 0);

    fields.clear();
    // Device 3 has no sub-plan, so right-clicking it opens nothing.
    QTest::mouseClick(button(3), Qt::RightButton);
    EXPECT_TRUE(fields.isEmpty());

    // Left clicks open one dialog per device type: 143 for device 3, 144 for the panel, 145 for
    // the conventional device and 152 for the RTF viewer.
    button(3)->click();
    EXPECT_EQ(fields["dialog"], "143");
    EXPECT_EQ(fields["141"], "Analogue device");
    EXPECT_EQ(fields["126"], "Zone A");
    EXPECT_EQ(fields["1110"], "Point 7");
    EXPECT_EQ(fields["147"], "0");  // not in alarm, whatever ValorPunto holds
    EXPECT_EQ(fields["150"], "-----");
    // The three fields concatenate device 3's Central 1, Lazo 2 and Direccion 3.
    EXPECT_EQ(fields["127"] + fields["129"] + fields["131"], "123");
    // Once device 3 is in state 1, the same field shows its ValorPunto of 55.
    setState(3, 1);
    button(3)->click();
    EXPECT_EQ(fields["147"], "55");

    button(4)->click();
    EXPECT_EQ(fields["dialog"], "144");
    EXPECT_EQ(fields["141"], "Analogue panel");
    EXPECT_EQ(fields["127"], "4");

    button(5)->click();
    EXPECT_EQ(fields["dialog"], "145");
    EXPECT_EQ(fields["141"], "Conventional device");
    EXPECT_EQ(fields["126"], "Zone B");
    EXPECT_EQ(fields["127"] + fields["129"] + fields["131"], "156");

    // Device 7's file was never written, so a warning is shown instead of the viewer.
    button(7)->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("%1 File missing.rtf could not be found.").arg(int(QMessageBox::Warning)));
    shown.clear();
    button(6)->click();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(fields["dialog"], "152");
    EXPECT_EQ(fields["text"], "Fire exits");
    EXPECT_EQ(fields["1135"], "notes.rtf");
}

TEST_F(PlanView, FailedOpenKeepsThePictureAndCloseKeepsTheTexts)
{
    startView();
    // An empty path from the chooser counts as cancel and leaves the open project alone.
    view->setFileChooser([] { return QString(); });
    view->OnOpenProject();  // cancelled
    EXPECT_TRUE(frame().project().projectOpen());

    // A file that is not a database closes the current project, but plan 0's picture stays on
    // screen.
    const QString bad = dir.filePath("Projects/Bad/Bad.prj");
    QDir().mkpath(QFileInfo(bad).path());
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    view->setFileChooser([bad] { return bad; });
    view->OnOpenProject();
    EXPECT_FALSE(frame().project().projectOpen());
    EXPECT_EQ(pictureColour(), QColor(Qt::blue));
    EXPECT_TRUE(buttons().isEmpty());

    view->setFileChooser([this] { return path; });
    view->OnOpenProject();
    ASSERT_TRUE(frame().project().projectOpen());
    const QString title = frame().windowTitle();
    const QString plan = frame().pane(2)->text();
    // Closing keeps the window title and plan pane text that the open project had set.
    view->OnCloseProject();
    settle();
    EXPECT_FALSE(frame().project().projectOpen());
    EXPECT_TRUE(buttons().isEmpty());
    EXPECT_EQ(pictureColour(), QColor(Qt::blue));
    EXPECT_EQ(frame().windowTitle(), title);
    EXPECT_EQ(frame().pane(2)->text(), plan);
}

TEST_F(PlanView, BlinkingAlternatesAlarmAndFaultOnly)
{
    startView();
    // Devices 3, 4 and 5 get states 1, 2 and 3, and showing plan 0 again rebuilds the buttons with
    // those states.
    setState(3, 1);
    setState(4, 2);
    setState(5, 3);
    view->ChangePlan(0);
    settle();
    varnel::IconCache &icons = *view->iconCache();
    const auto key = [&](const char *file) { return icons.icon(file).cacheKey(); };
    const qint64 normal5 = button(5)->icon().cacheKey();
    const qint64 normal8 = button(8)->icon().cacheKey();
    EXPECT_EQ(button(3)->icon().cacheKey(), key("SmokeAL.ico"));
    // The alarm flag is set directly so its indicator blinks; the fault flag stays off.
    view->alarmState().alarmActive = true;
    const QColor rest = frame().labelBackground(IDC_INDICATOR_FAULT);

    view->OnBlinkTick();  // on
    EXPECT_EQ(button(3)->icon().cacheKey(), key("SmokeAL.ico"));
    EXPECT_EQ(button(4)->icon().cacheKey(), key("PanelAV.ico"));
    EXPECT_EQ(frame().labelBackground(IDC_INDICATOR_ALARM), QColor(Qt::red));
    // With no fault active, the fault indicator keeps its resting colour.
    EXPECT_EQ(frame().labelBackground(IDC_INDICATOR_FAULT), rest);
    view->OnBlinkTick();  // off
    EXPECT_EQ(button(3)->icon().cacheKey(), key("SmokeNO.ico"));
    EXPECT_EQ(button(4)->icon().cacheKey(), key("PanelNO.ico"));
    EXPECT_EQ(frame().labelBackground(IDC_INDICATOR_ALARM), QColor(192, 192, 192));
    // Device 5 in state 3 and the unchanged device 8 keep the same icon on both ticks, so only
    // states 1 and 2 blink.
    EXPECT_EQ(button(5)->icon().cacheKey(), normal5);
    EXPECT_EQ(button(8)->icon().cacheKey(), normal8);

    // A plan without buttons still blinks the indicators.
    view->ChangePlan(2);
    settle();
    ASSERT_TRUE(buttons().isEmpty());
    view->alarmState().faultActive = true;
    view->OnBlinkTick();
    const QColor a = frame().labelBackground(IDC_INDICATOR_FAULT);
    view->OnBlinkTick();
    EXPECT_NE(frame().labelBackground(IDC_INDICATOR_FAULT), a);
    EXPECT_EQ(view->blinkTimer()->interval(), 800);
}

// Pictures for looking at, in English and in Russian:
// VARNEL_GRAB_DIR=/tmp/grabs xvfb-run -a gramon_tests --gtest_filter='PlanView.Grab*'
TEST_F(PlanView, GrabWindows)
{
    const QString grabs = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (grabs.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(grabs);
    for (const char *language : {"ENG", "RUS"}) {
        varnel::writeLanguage(QLatin1String(language));
        const QString suffix = QString::fromLatin1(language).toLower();
        // Every dialog opened is saved as images, named by its object name and the language.
        dialog = [&](QDialog &d) { EXPECT_TRUE(varnel::test::saveGrabs(d, grabs, "dialog" + d.objectName() + "_" + suffix)); };
        startView();
        frame().resize(1000, 600);
        setState(3, 1);
        view->ChangePlan(0);
        settle();
        EXPECT_TRUE(varnel::test::saveGrabs(frame(), grabs, "planview_" + suffix));
        QTest::mouseClick(button(1), Qt::RightButton);
        for (qint32 device : {3, 4, 5, 6})
            button(device)->click();
        // Each language gets a fresh application, built by startView().
        app.reset();
    }
}

TEST_F(PlanView, MenuCommandsOfTheViewAndTheDocument)
{
    startView();
    CMonitorCommands &commands = frame().commands();
    // Home and Up follow the plan on display, like their buttons.
    EXPECT_EQ(commands.action(ID_VIEW_HOME)->isEnabled(), enabled(IDC_HOME));
    commands.action(IDR_CLOSE_PROJECT)->trigger();
    EXPECT_FALSE(commands.action(ID_VIEW_HOME)->isEnabled());
    EXPECT_FALSE(commands.action(ID_VIEW_UP)->isEnabled());
    ASSERT_FALSE(frame().project().projectOpen());
    // Open project takes its path from the view's chooser.
    view->setFileChooser([this] { return path; });
    commands.action(IDR_OPEN_PROJECT)->trigger();
    ASSERT_TRUE(frame().project().projectOpen());
    EXPECT_EQ(commands.action(ID_VIEW_HOME)->isEnabled(), enabled(IDC_HOME));

    // New: the framework's title; the picture and the buttons stay.
    const QColor before = pictureColour();
    const int count = buttons().size();
    commands.action(ID_FILE_NEW)->trigger();
    EXPECT_EQ(frame().windowTitle(), QString("Untitled - Lumora-Graphic (Graphic Monitor)"));
    EXPECT_EQ(pictureColour(), before);
    EXPECT_EQ(buttons().size(), count);

    // Open...: the picture named like the chosen file.
    const QString folder = QFileInfo(path).path();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // The document's chooser must start in the project folder. The picture it reads is XX2.prd,
    // plan 2's red one.
    commands.setFileChooser([&](const QString &start) {
        EXPECT_EQ(start, frame().project().projectFolder());
        return folder + "/XX2.prt";
    });
    commands.action(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(pictureColour(), QColor(Qt::red));
    EXPECT_EQ(frame().windowTitle(), QString("XX2.prt - Lumora-Graphic (Graphic Monitor)"));

    // Save and Save as write nothing.
    commands.action(ID_FILE_SAVE)->trigger();
    commands.action(ID_FILE_SAVE_AS)->trigger();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), files);
}

TEST_F(PlanView, AdditionalConfigurationKeepsTheIconSizeUntilTheNextStart)
{
    startView();
    ASSERT_EQ(button(3)->size(), QSize(24, 24));
    // The zero-delay timer fires once the dialog's modal loop is running, so it can pick 32 pixels
    // and press OK from inside that loop.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<CAdditionalConfigDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QRadioButton *>(QString::number(IDC_ICON_32))->click();
        d->findChild<QPushButton *>(QString::number(IDOK))->click();
    });
    frame().commands().action(ID_ADDITIONAL_CONFIG)->trigger();
    EXPECT_EQ(app->settings().IconSize, 32);
    // The new size is saved at once, but buttons rebuilt by ChangePlan keep the 24 pixels read at
    // start.
    view->ChangePlan(0);
    EXPECT_EQ(button(3)->size(), QSize(24, 24));
    EXPECT_EQ(button(3)->iconSize(), QSize(24, 24));
}

namespace {

// Message boxes that really show, over the main window, as the program's own do on a screen.
struct BoxPrompts : gramon::MonitorPrompts {
    // Set once the main window exists, so that boxes open over it.
    QWidget *parent = nullptr;
    void message(const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, gramon::text(kStrAppTitle), text, QMessageBox::Ok, parent);
        box.exec();
    }
    // Every abort/retry/ignore question is answered with Abort without showing a box.
    Answer abortRetryIgnore(const QString &) override { return Answer::Abort; }
};

} // namespace

// The monitor starts as the program does, with a start-up project that cannot be opened: the
// message box comes up once the window is shown, from the event loop, never from inside the
// showing; Return closes it and the monitor keeps running without a project.
TEST_F(PlanView, ABrokenStartupProjectShowsItsMessageAfterTheWindowAndTheMonitorRuns)
{
    struct Case {
        const char *what;
        QString initSheet;
        bool damagePicture;
        int message;
    };
    const Case cases[] = {
        {"missing", QStringLiteral("Moved"), false, kStrProjectNotFound},
        {"refused name", QStringLiteral("../Office"), false, kStrProjectNotFound},
        {"damaged home-plan picture", QStringLiteral("Office"), true, kStrNoBitmap},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the last case overwrites XX0.prd, so the earlier cases still find an intact
        // picture.
        if (c.damagePicture) {
            QFile prd(QFileInfo(path).path() + QStringLiteral("/XX0.prd"));
            ASSERT_TRUE(prd.open(QIODevice::WriteOnly | QIODevice::Truncate));
            prd.write("not a picture");
        }
        settings({{"InitSheet", c.initSheet}});
        BoxPrompts boxes;
        // Every box is answered with Return; the start-up project's box is told by its text
        // (the unset port has one of its own while the window is made).
        bool started = false;
        bool shownAfterStart = false;
        QString shownText;
        QTimer watch;
        // Polls every 5 ms and presses Return on any visible modal box, recording only the box
        // with the expected text.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (box->text() == text(c.message)) {
                shownAfterStart = started;
                shownText = box->text();
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        watch.start(5);
        app = std::make_unique<CGramonApp>(folder(), ProtocolFunctions{&::ProtocolName, &::RXDecoder, &::TXDecoder});
        // Builds the main window the way the program does, with the box-showing prompts and the
        // fixture's timings; a failed Create yields no window.
        ASSERT_TRUE(app->InitInstance([&](CGramonApp &a) -> std::unique_ptr<QWidget> {
            auto f = std::make_unique<CMainFrame>(a, boxes, timings);
            boxes.parent = f.get();
            if (!f->Create())
                return {};
            f->setViewWidget(new CGramonView(*f));
            return f;
        }));
        started = true;
        // Waits up to 20 seconds for the message to be seen and for no modal widget to remain.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownText.isEmpty() && !QApplication::activeModalWidget(); },
                                    20000));
        EXPECT_TRUE(shownAfterStart);
        EXPECT_EQ(shownText, text(c.message));
        EXPECT_TRUE(frame().isVisible());
        // Still running: the menu works and nothing is open.
        QAction *about = frame().findChild<QAction *>(QString::number(ID_APP_ABOUT));
        ASSERT_NE(about, nullptr);
        bool aboutShown = false;
        varnel::test::whenModal<QDialog>([&](QDialog *d) {
            aboutShown = true;
            d->reject();
        });
        about->trigger();
        EXPECT_TRUE(aboutShown);
        // A damaged picture still leaves the project open, while a missing or refused name leaves
        // it closed.
        EXPECT_EQ(c.damagePicture, frame().project().projectOpen());
        watch.stop();
        app.reset();
    }
}
