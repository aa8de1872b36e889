// The devices of a plan through the plan window: their properties dialogs and checks, opened
// by a double-click on a device button, and placement by presses on the view with the
// place-symbol tool, against temporary program folders.
#include "DataExchange.h"
#include "DeviceButton.h"
#include "DevicePropertiesDlg.h"
#include "DeviceRecords.h"
#include "DialogTestSupport.h"
#include "DrawObj.h"
#include "Files.h"
#include "EditorWindowTest.h"
#include "InfoObjectDlg.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "PlanCommands.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTest>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// The plan area every test opens the project with, in both the shared context and the view.
constexpr QSize kArea{865, 525};

// The symbols of the test library (common/schema/LibreriaObjetos.sql).
constexpr int kDoorSymbol = 1;
constexpr int kSmokeSymbol = 2;
// Placing symbol 8 keeps Puerto set, stored as -1 like the module row 2.
constexpr int kZoneModuleSymbol = 8;
constexpr int kPanelSymbol = 9;
constexpr int kConvSymbol = 10;
constexpr int kInfoSymbol = 13;

// A device of the project: id, symbol, type, panel, loop, address, Puerto as stored.
struct Device {
    int id;
    int symbol;
    int tipo;
    int central;
    int lazo;
    int direccion;
    // Written into the table as given, so device 2 holds -1 and device 5 holds 1; restore writes
    // back only whether it is non-zero.
    int puerto;
};

// The project every test starts from, on the home plan "Office":
const Device kDevices[] = {
    {1, kPanelSymbol, 2, 1, 0, 0, 0},        // panel 1
    {2, kZoneModuleSymbol, 1, 1, 1, 130, -1}, // the module of a conventional zone at 1/1/130
    {3, kSmokeSymbol, 1, 1, 1, 5, 0},         // a detector at 1/1/5
    {4, kPanelSymbol, 2, 40, 0, 0, 0},       // panel 40
    {5, kZoneModuleSymbol, 1, 1, 1, 20, 1},   // a module whose Puerto is stored as 1
    {6, kConvSymbol, 3, 1, 1, 131, 0},        // a conventional device
};

// Opens the test project's home plan with the six devices of kDevices and answers every modal
// window from a timer that fires every 5 ms. The dialogs and message boxes run in their own event
// loops, so the timer's ticks are what fill, click and answer them while the test's double-click
// or click is still running.
class DeviceRecordsTest : public EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        prj = project(QStringLiteral("Office"));
        projectDir = QFileInfo(prj).absolutePath() + QLatin1Char('/');
        sql({QStringLiteral("UPDATE Planos SET Denominacion = 'Office', Nivel = 0 WHERE ID_Plano = 0")});
        // The buttons sit 60 apart from x 60 on the line y 400, so none overlap.
        int x = 60;
        for (const Device &d : kDevices) {
            sql({QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, Central, Lazo, "
                                "Direccion, Puerto, X, Y, Denominacion) VALUES (%1, %2, 0, %3, %4, %5, %6, %7, %8, 400, "
                                "'Device %1')")
                     .arg(d.id).arg(d.symbol).arg(d.tipo).arg(d.central).arg(d.lazo).arg(d.direccion).arg(d.puerto)
                     .arg(x)});
            x += 60;
        }
        // The timer runs for the whole test; TearDown stops it before the editor window goes.
        QObject::connect(&watch, &QTimer::timeout, [this] { act(); });
        watch.start(5);
    }
    void TearDown() override
    {
        watch.stop();
        EditorWindowTest::TearDown();
    }
    varnel::GraphicProject &graphic() { return app->project(); }
    CDeviceRecords &records() { return *app->deviceRecords(); }
    // Writes straight into the project file; the tests call it before openProject, and the later
    // checks read the working copy Office.tmp.
    void sql(const QStringList &statements) { ASSERT_TRUE(varnel::fixtures::execute(prj, statements)); }
    void openProject()
    {
        // Open Project asks for the file through askProjectFile, which now answers with prj
        // instead of showing a file dialog.
        commands().askProjectFile = [this](const QString &) { return prj; };
        view().OnCmdMsg(ID_OPEN_PROJECT);
        ASSERT_TRUE(graphic().projectOpen());
        // Set after opening, in the shared context and on the view, so every test clicks on the
        // same 865 by 525 plan.
        EditorContext::current().g_projectSize = kArea;
        view().SetAreaSize(kArea);
    }

    // Acts on what shows: a properties dialog gets `fields` typed and `press`ed; a message
    // box is noted and answered with `answer` (OK when it has no such button).
    void act()
    {
        // Ticks with no modal window shown return at once.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // A box is recorded by its object name, which the tests compare with the text ids in
            // decimal; the data-exchange box named exchangeMessage is recorded by its text
            // instead, as the range and integer messages are checked by wording.
            boxes << (box->objectName() == QLatin1String("exchangeMessage") ? box->text() : box->objectName());
            // A box without the chosen answer button gets OK, so an answer of Cancel still closes
            // a notice that has only OK.
            box->button(box->button(answer) ? answer : QMessageBox::Ok)->click();
            return;
        }
        auto *dialog = qobject_cast<CDevicePropertiesDlg *>(modal);
        // Any other modal window is left alone.
        if (!dialog)
            return;
        // After a refused value the same dialog is modal again; handled keeps act from typing into
        // it on every tick. With cancelWhenRefused and a box seen, it is rejected, otherwise it
        // waits.
        if (dialog == handled) {
            // Back after a refused value: give up.
            if (cancelWhenRefused && !boxes.isEmpty())
                dialog->reject();
            return;
        }
        handled = dialog;
        shown << dialog->objectName();
        // What the dialog offered before any typing: its panel, loop, address and contained-plan
        // edits and the information file, joined by '/'; a first analogue device gives "1/1/1", a
        // panel "1".
        QStringList offer;
        for (int id : {kIdcPanel, kIdcLoop, kIdcAddress, kIdcContainedPlan}) {
            if (auto *edit = dialog->findChild<QLineEdit *>(QString::number(id)))
                offer << edit->text();
        }
        if (auto *file = dialog->findChild<QComboBox *>(QString::number(kIdcInfoFile)))
            offer << file->currentText();
        offers << offer.join(QLatin1Char('/'));
        // Delete shows only on a device that already exists, not while one is being placed.
        deleteShown << dialog->findChild<QPushButton *>(QString::number(kIdcDelete))->isVisible();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
            // An id that names a combo box, the information file, gets edit text; every other id
            // must name a line edit of this dialog, or the test fails.
            if (auto *file = dialog->findChild<QComboBox *>(QString::number(it.key()))) {
                file->setEditText(it.value());
                continue;
            }
            auto *edit = dialog->findChild<QLineEdit *>(QString::number(it.key()));
            if (!edit) {
                ADD_FAILURE() << "no field " << it.key() << " in dialog " << dialog->objectName().toStdString();
                continue;
            }
            edit->setText(it.value());
        }
        // Clicked once this timer's slot has returned: what the click shows must find the
        // timer free to answer it.
        QPushButton *which = dialog->findChild<QPushButton *>(QString::number(kIdcDelete));
        // Delete is the dialog's own button; OK and Cancel are taken from its button box named
        // buttons.
        if (press != kResultDelete) {
            auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttons"));
            which = box->button(press == kResultOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        }
        QMetaObject::invokeMethod(which, &QPushButton::click, Qt::QueuedConnection);
    }
    // Clears what act recorded, and handled, so the next dialog shown is filled and clicked
    // afresh.
    void forget()
    {
        boxes.clear();
        offers.clear();
        shown.clear();
        deleteShown.clear();
        handled = nullptr;
    }

    // The event's button is always the left one; held gives the buttons down during it, left for a
    // press or double-click and none for a release.
    void send(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButtons held = Qt::NoButton)
    {
        QMouseEvent event(type, QPointF(local), target->mapToGlobal(QPointF(local)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Press, release, double-click, release: the sequence a real double-click delivers to the
    // device button.
    void doubleClick(int deviceId)
    {
        CDeviceButton *b = button(deviceId);
        ASSERT_NE(b, nullptr) << deviceId;
        const QPoint p(12, 12);
        send(b, QEvent::MouseButtonPress, p, Qt::LeftButton);
        send(b, QEvent::MouseButtonRelease, p);
        send(b, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        send(b, QEvent::MouseButtonRelease, p);
        // Runs what the dialogs and boxes left queued, the delayed button click among them.
        QApplication::processEvents();
    }
    // A left click on the plan at client point `at`.
    void clickView(QPoint at)
    {
        // The click goes to the viewport at viewport coordinates, which the scroll test offsets by
        // the scroll values.
        QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }

    // Panel, loop, address and Puerto of a device as the working copy holds them.
    QString address(int deviceId)
    {
        // A connection of its own on the working copy, so it reads what the editor has written
        // there, not the project file; device 2 reads "1/1/130/-1", a device with no row an empty
        // string.
        OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
        return work
            .one(QStringLiteral("SELECT Central || '/' || Lazo || '/' || Direccion || '/' || Puerto FROM Dispositivos "
                                "WHERE ID_Dispositivo = ?"),
                 {deviceId})
            .toString();
    }
    // Every row of a table of the working copy, every column.
    QStringList rows(const QString &table)
    {
        OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
        QSqlQuery q(work.db);
        // ORDER BY 1 sorts on the first column, so two reads of an unchanged table compare equal
        // row by row.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)));
        QStringList out;
        const int columns = q.record().count();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i)
                values << q.value(i).toString();
            // Each row becomes its columns joined by '|', so a whole table compares as one list
            // before and after an action.
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    // Puts a device back as the test project has it, through the editor's own device set.
    void restore(const Device &d)
    {
        // Goes through the editor's open device set, so the editor holds the restored values as
        // well as the working copy.
        varnel::DispositivosActivos &devices = *graphic().dispositivos();
        ASSERT_TRUE(varnel::FindDevice(devices, d.id));
        ASSERT_TRUE(devices.edit());
        devices.Central = qint16(d.central);
        devices.Lazo = qint16(d.lazo);
        devices.Direccion = qint16(d.direccion);
        devices.Puerto = d.puerto != 0;
        ASSERT_TRUE(devices.update());
        // Clearing the flag lets each case judge IsModified on its own writes alone.
        app->document().SetModifiedFlag(false);
    }

    QString prj;
    QString projectDir;
    QTimer watch;
    // Control id to the text act types into it; a combo box id takes it as edit text.
    QHash<int, QString> fields;
    // The button act clicks in a properties dialog: kResultOk, kResultCancel or kResultDelete.
    int press = kResultOk;
    // The button act clicks in every message box, OK when the box lacks it.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList boxes;
    QStringList offers;
    QStringList shown;
    QList<bool> deleteShown;
    // A QPointer, so a dialog that has been deleted reads as null rather than matching a new one.
    QPointer<QWidget> handled;
    // Set, act rejects a dialog that comes back after a refusal, so exec returns Cancel instead of
    // waiting.
    bool cancelWhenRefused = false;
};

// ---- properties -----------------------------------------------------------------------

TEST_F(DeviceRecordsTest, PropertiesCheckInOrderAndStoreOnlyWhatPasses)
{
    openProject();
    struct Case {
        const char *what;
        int device;
        const char *panel, *loop, *address;
        QMessageBox::StandardButton answer;
        QStringList boxes;
        const char *stored; // panel/loop/address/Puerto afterwards
    };
    // The box names as act records them: each text id in decimal.
    const QString dup = QString::number(kStrAddressInUse);
    const QString noPanel = QString::number(kStrNoSuchPanel);
    const QString module = QString::number(kStrModuleChange);
    const QString noModule = QString::number(kStrNoZoneModule);
    const QString low = QString::number(kStrConvAddressLow);
    const QString above32 = QString::number(kStrPanelAbove32);
    // Each case types into the device's dialog, answers every box with answer, and lists the boxes
    // in the order asked and the panel/loop/address/Puerto read back. A duplicate asks whether to
    // go on, and OK stores it anyway; the zone module asks about the change before any other
    // check, so OK there still meets the missing panel.
    const Case cases[] = {
        // Analogue device 3 at 1/1/5.
        {"unchanged", 3, "1", "1", "5", QMessageBox::Ok, {}, "1/1/5/0"},
        {"missing panel", 3, "9", "1", "5", QMessageBox::Ok, {noPanel}, "1/1/5/0"},
        {"duplicate, Cancel", 3, "1", "1", "130", QMessageBox::Cancel, {dup}, "1/1/5/0"},
        {"duplicate, OK", 3, "1", "1", "130", QMessageBox::Ok, {dup}, "1/1/130/0"},
        {"free address", 3, "1", "2", "6", QMessageBox::Ok, {}, "1/2/6/0"},
        // The module 2 asks first, whatever follows.
        {"module, Cancel", 2, "1", "1", "131", QMessageBox::Cancel, {module}, "1/1/130/-1"},
        {"module, OK", 2, "1", "1", "132", QMessageBox::Ok, {module}, "1/1/132/-1"},
        {"module to a missing panel", 2, "9", "1", "130", QMessageBox::Ok, {module, noPanel}, "1/1/130/-1"},
        // Panel 1.
        {"panel unchanged", 1, "1", nullptr, nullptr, QMessageBox::Ok, {}, "1/0/0/0"},
        {"panel 33 new", 1, "33", nullptr, nullptr, QMessageBox::Ok, {above32}, "1/0/0/0"},
        {"panel 32 new", 1, "32", nullptr, nullptr, QMessageBox::Ok, {}, "32/0/0/0"},
        {"panel 40 in use, Cancel", 1, "40", nullptr, nullptr, QMessageBox::Cancel, {dup}, "1/0/0/0"},
        {"panel 40 in use, OK", 1, "40", nullptr, nullptr, QMessageBox::Ok, {dup}, "40/0/0/0"},
        // Conventional device 6 at 1/1/131.
        {"conventional unchanged", 6, "1", "1", "131", QMessageBox::Ok, {}, "1/1/131/0"},
        {"conventional, missing panel", 6, "9", "1", "130", QMessageBox::Ok, {noPanel}, "1/1/131/0"},
        {"conventional, missing module", 6, "1", "2", "130", QMessageBox::Ok, {noModule}, "1/1/131/0"},
        {"conventional below 128", 6, "1", "1", "20", QMessageBox::Ok, {low}, "1/1/131/0"},
        {"conventional to a module", 6, "1", "1", "130", QMessageBox::Ok, {}, "1/1/130/0"},
    };
    // Only the device under test is put back, since each case changes no other device.
    for (const Case &c : cases) {
        for (const Device &d : kDevices) {
            if (d.id == c.device)
                restore(d);
        }
        forget();
        // The panel is always typed; loop and address only where given, as a panel's dialog has no
        // such fields and act fails on a field it cannot find.
        fields = {{kIdcPanel, QLatin1String(c.panel)}};
        if (c.loop)
            fields.insert(kIdcLoop, QLatin1String(c.loop));
        if (c.address)
            fields.insert(kIdcAddress, QLatin1String(c.address));
        answer = c.answer;
        // Taken after restore, so only what this case writes can differ.
        const QStringList before = rows(QStringLiteral("Dispositivos"));
        doubleClick(c.device);
        EXPECT_EQ(shown.size(), 1) << c.what;
        // Each of these dialogs opens on an existing device, so Delete shows.
        EXPECT_EQ(deleteShown, QList<bool>{true}) << c.what;
        EXPECT_EQ(boxes, c.boxes) << c.what;
        EXPECT_EQ(address(c.device), QLatin1String(c.stored)) << c.what;
        // Whatever stored marks the plan modified; nothing else is written.
        const bool changed = rows(QStringLiteral("Dispositivos")) != before;
        EXPECT_EQ(app->document().IsModified(), changed) << c.what;
    }
}

// The edit goes to the working copy at once; Save Project carries it into the project file, read
// here through a separate connection.
TEST_F(DeviceRecordsTest, AStoredEditReachesTheProjectFileAtTheNextSave)
{
    openProject();
    // Only the address is typed; panel and loop stay as offered.
    fields = {{kIdcAddress, QStringLiteral("6")}};
    doubleClick(3);
    ASSERT_TRUE(app->document().IsModified());
    view().OnCmdMsg(ID_SAVE_PROJECT);
    OtherConnection file(prj);
    EXPECT_EQ(file.one(QStringLiteral("SELECT Direccion FROM Dispositivos WHERE ID_Dispositivo = 3")).toInt(), 6);
}

TEST_F(DeviceRecordsTest, DeleteRemovesTheDeviceAndItsButton)
{
    openProject();
    press = kResultDelete;
    doubleClick(3);
    EXPECT_TRUE(boxes.isEmpty()); // only the navigation object asks
    // The button, the editor's device row and the working copy's row all go, and the home plan
    // stays shown.
    EXPECT_EQ(button(3), nullptr);
    EXPECT_FALSE(varnel::FindDevice(*graphic().dispositivos(), 3));
    EXPECT_EQ(address(3), QString());
    EXPECT_TRUE(app->document().IsModified());
    EXPECT_EQ(commands().shownPlanId(), 0);
}

TEST_F(DeviceRecordsTest, ANavigationObjectRenamesItsPlanAndAsksBeforeDeletingItsBranch)
{
    // Plan 1, "Floor", hangs under the home plan through door 101 and holds detector 102, so
    // deleting the door takes the plan and the detector with it.
    sql({QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (1, 'XX1.prt', 'Floor', 1)"),
         QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, ID_SubPlano, "
                        "Denominacion) VALUES (101, 1, 0, 0, 300, 100, 1, 'Door')"),
         QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, Central, Lazo, Direccion, "
                        "X, Y) VALUES (102, 2, 1, 1, 1, 3, 3, 100, 100)")});
    openProject();
    fields = {{kIdcContainedPlan, QStringLiteral("First floor")}};
    doubleClick(101);
    // The navigation object's dialog, named 146, offers only the contained plan's name.
    EXPECT_EQ(shown, QStringList{QStringLiteral("146")});
    EXPECT_EQ(offers, QStringList{QStringLiteral("Floor")});
    OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
    EXPECT_EQ(work.one(QStringLiteral("SELECT Denominacion FROM Planos WHERE ID_Plano = 1")).toString(),
              QStringLiteral("First floor"));
    EXPECT_TRUE(app->document().IsModified());
    // The plan set stands on the plan shown again.
    EXPECT_EQ(graphic().planos()->ID_Plano.value(), 0);

    // Delete asks 124 first: Cancel keeps everything.
    forget();
    fields.clear();
    press = kResultDelete;
    // Cancel on the question keeps the button and both plan rows.
    answer = QMessageBox::Cancel;
    doubleClick(101);
    EXPECT_EQ(boxes, QStringList{QString::number(kStrDeleteNavObject)});
    EXPECT_NE(button(101), nullptr);
    EXPECT_EQ(rows(QStringLiteral("Planos")).size(), 2);

    forget();
    answer = QMessageBox::Ok;
    doubleClick(101);
    EXPECT_EQ(boxes, QStringList{QString::number(kStrDeleteNavObject)});
    EXPECT_EQ(button(101), nullptr);
    EXPECT_EQ(rows(QStringLiteral("Planos")).size(), 1);
    EXPECT_EQ(address(102), QString()); // the branch went with it
    EXPECT_EQ(commands().shownPlanId(), 0);
    EXPECT_EQ(graphic().planos()->ID_Plano.value(), 0);
}

TEST_F(DeviceRecordsTest, InformationObjectsGoThroughTheirDialogWithAPlainFileName)
{
    // The stored FileName reaches out of its folder, so it is no plain file name.
    sql({QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, FileName) "
                        "VALUES (20, 13, 0, 4, 500, 100, '../../etc/passwd')"),
         QStringLiteral("UPDATE Dispositivos SET Denominacion = 'Device 20' WHERE ID_Dispositivo = 20")});
    openProject();
    QStringList asked;
    InfoObjectAnswer reply{kResultOk, QStringLiteral("plan.rtf")};
    // Takes the place of the information dialog: records type, name, file and the placement flag
    // joined by '|', and answers with reply, which the test changes between double-clicks.
    records().askInfoObject = [&](QWidget *, const QString &type, const QString &name, const QString &file,
                                  bool placement) {
        // The flag is 0 on an existing object and 1 while one is being placed.
        asked << QStringLiteral("%1|%2|%3|%4").arg(type, name, file).arg(placement);
        return reply;
    };
    doubleClick(20);
    // A stored name that is no plain file name is offered empty.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Information Object|Device 20||0")});
    OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
    EXPECT_EQ(work.one(QStringLiteral("SELECT FileName FROM Dispositivos WHERE ID_Dispositivo = 20")).toString(),
              QStringLiteral("plan.rtf"));
    EXPECT_TRUE(app->document().IsModified());

    // OK with the same name writes nothing; Delete deletes.
    app->document().SetModifiedFlag(false);
    asked.clear();
    doubleClick(20);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Information Object|Device 20|plan.rtf|0")});
    EXPECT_FALSE(app->document().IsModified());
    // Delete as the answer removes the button and the row.
    reply.result = kResultDelete;
    doubleClick(20);
    EXPECT_EQ(button(20), nullptr);
    EXPECT_EQ(address(20), QString());
}

TEST(InfoFileNameTest, PlainNamesWithoutReservedCharactersAreValid)
{
    // Characters reserved in file names, a path separator, or a bare '.' or '..' make a name
    // invalid; shell characters such as ';', '$' and backquotes are allowed, and so is an empty
    // name.
    const struct {
        const char *name;
        bool valid;
    } cases[] = {{"", true},         {"plan.rtf", true},  {"X.RTF", true},   {"a b;$(x)`y`.rtf", true},
                 {"a:b", false},     {"a/b", false},      {"a\\b", false},   {"\"q\"", false},
                 {"a*", false},      {"a?", false},       {"<a>", false},    {"a|b", false},
                 {".", false},       {"..", false},       {"../x.rtf", false}};
    for (const auto &c : cases)
        EXPECT_EQ(isValidInfoFileName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

// ---- the dialogs' own checks --------------------------------------------------------------

TEST_F(DeviceRecordsTest, NumbersRunFrom1To255AndTextsHoldAtMost50Characters)
{
    const QString notInteger = QStringLiteral("Please enter an integer.");
    const QString range = QStringLiteral("Please enter an integer between 1 and 255.");
    // The loop field goes through the dialog's own integer check: spaces round the number and a
    // leading '+' pass, empty text or a decimal is no integer, and 0, 256 and -3 lie outside 1 to
    // 255.
    const struct {
        const char *typed;
        QString message; // empty: accepted
    } cases[] = {{"abc", notInteger}, {"", notInteger}, {"1.5", notInteger}, {"0", range},  {"256", range},
                 {"-3", range},       {" 12 ", {}},     {"+7", {}},          {"255", {}},   {"1", {}}};
    // A refused value leaves the dialog open; with this set, act cancels it once a box has been
    // seen, so exec returns kResultCancel.
    cancelWhenRefused = true;
    for (const auto &c : cases) {
        forget();
        // The dialog runs on its own, with no device behind it; as it is modal, the timer still
        // fills and clicks it.
        CAnalogDeviceDlg dialog;
        dialog.m_typeText = QStringLiteral("Analogue device");
        dialog.m_name = QStringLiteral("Smoke");
        dialog.m_panel = dialog.m_loop = dialog.m_address = 1;
        fields = {{kIdcLoop, QLatin1String(c.typed)}};
        const int result = dialog.exec();
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, kResultOk) << c.typed;
            EXPECT_TRUE(boxes.isEmpty()) << c.typed;
            // The loop kept is what parseInt makes of the text: 12 for " 12 ", 7 for "+7".
            EXPECT_EQ(dialog.m_loop, parseInt(QLatin1String(c.typed)).value_or(-1)) << c.typed;
        } else {
            // The message kept the dialog open; the test then cancelled it.
            EXPECT_EQ(boxes, QStringList{c.message}) << c.typed;
            EXPECT_EQ(result, kResultCancel) << c.typed;
        }
    }
    // A name over 50 characters keeps OK from closing the dialog.
    forget();
    fields.clear();
    CAnalogPanelDlg panel;
    panel.m_typeText = QStringLiteral("Analogue panel");
    panel.m_name = QString(51, QLatin1Char('n'));
    panel.m_panel = 1;
    // No field is typed, so OK checks the 51-character name given beforehand; cancelWhenRefused is
    // still set, so the refusal ends in Cancel.
    EXPECT_EQ(panel.exec(), kResultCancel);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Please enter no more than 50 characters.")});
    // The navigation object's plan name has no limit of its own.
    forget();
    CNavObjectDlg nav;
    nav.m_name = QString(60, QLatin1Char('d'));
    // The 60-character name is accepted as well.
    fields = {{kIdcContainedPlan, QString(80, QLatin1Char('p'))}};
    EXPECT_EQ(nav.exec(), kResultOk);
    EXPECT_EQ(nav.m_planName.size(), 80);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DeviceRecordsTest, TheConventionalDialogCarriesPuertoThroughOnHiddenButtons)
{
    // Whatever Puerto is given comes back unchanged after OK, while the enter and exit radio
    // buttons are hidden and disabled.
    for (int puerto : {0, 1}) {
        forget();
        fields.clear();
        CConvDeviceDlg dialog;
        dialog.m_panel = dialog.m_loop = 1;
        dialog.m_address = 130;
        dialog.m_puerto = puerto;
        auto *enter = dialog.findChild<QRadioButton *>(QString::number(kIdcEnter));
        auto *exit = dialog.findChild<QRadioButton *>(QString::number(kIdcExit));
        ASSERT_TRUE(enter && exit);
        EXPECT_EQ(dialog.exec(), kResultOk);
        EXPECT_EQ(dialog.m_puerto, puerto);
        EXPECT_FALSE(enter->isVisible() || exit->isVisible() || enter->isEnabled() || exit->isEnabled());
    }
}

TEST_F(DeviceRecordsTest, ADeletedBranchKeepsItsFilesUntilTheDeletionIsSavedAndComesBackWhenDiscarded)
{
    sql({QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (1, 'XX1.prt', 'Floor', 1)"),
         QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, ID_SubPlano, "
                        "Denominacion) VALUES (101, 1, 0, 0, 300, 100, 1, 'Door')")});
    openProject();
    // The sub-plan's drawing, saved.
    commands().ChangePlan(1);
    app->document().AddObject(new CDrawRect(PlanRect(10, 10, 50, 50)));
    ASSERT_TRUE(commands().SaveProject());
    commands().ChangePlan(0);
    const QString floor = projectDir + QStringLiteral("XX1.prt");
    const QByteArray drawing = varnel::test::fileBytes(floor);
    const QByteArray picture = varnel::test::fileBytes(projectDir + QStringLiteral("XX1.prd"));
    ASSERT_FALSE(drawing.isEmpty());
    ASSERT_FALSE(picture.isEmpty());
    // The project file's plan ids and whether door 101 is there: "0,1|1" while the deletion is
    // unsaved, "0|0" once it is saved.
    const auto projectFileRows = [this] {
        OtherConnection file(prj);
        return file.one(QStringLiteral("SELECT (SELECT group_concat(ID_Plano) FROM Planos) || '|' || "
                                       "(SELECT count(*) FROM Dispositivos WHERE ID_Dispositivo = 101)"))
            .toString();
    };
    const auto deleteDoor = [this] {
        forget();
        press = kResultDelete;
        answer = QMessageBox::Ok;
        doubleClick(101);
        // Deleting a navigation object always asks first; OK takes the button away.
        ASSERT_EQ(boxes, QStringList{QString::number(kStrDeleteNavObject)});
        ASSERT_EQ(button(101), nullptr);
        forget();
    };

    // Every way of dropping the deletion: the document's Close, Close Project, leaving the
    // program. Each time the sub-plan comes back with its drawing.
    const struct {
        const char *how;
        std::function<void()> discard;
    } discards[] = {
        {"document Close", [this] { app->document().OnCmdMsg(ID_FILE_CLOSE); }},
        {"Close Project", [this] { view().OnCmdMsg(ID_CLOSE_PROJECT); }},
        {"exit", [this] { app->mainFrame()->close(); }},
    };
    for (const auto &d : discards) {
        deleteDoor();
        d.discard();
        // Each way of dropping shows one box, answered OK by the timer; the project file still
        // lists plan 1 and the door, and both files keep their bytes.
        EXPECT_EQ(boxes.size(), 1) << d.how;
        EXPECT_EQ(projectFileRows(), QStringLiteral("0,1|1")) << d.how;
        EXPECT_EQ(varnel::test::fileBytes(floor), drawing) << d.how;
        EXPECT_EQ(varnel::test::fileBytes(projectDir + QStringLiteral("XX1.prd")), picture) << d.how;
        // Close Project and leaving close the project, so the window is shown and the project
        // opened again.
        if (!graphic().projectOpen()) {
            app->mainFrame()->show();
            openProject();
        }
        ASSERT_NE(button(101), nullptr) << d.how;
        commands().ChangePlan(1);
        // The sub-plan comes back holding its one rectangle.
        EXPECT_EQ(app->document().objects.size(), 1) << d.how;
        commands().ChangePlan(0);
    }

    // Saved, the deletion reaches the project file, and then the files go.
    deleteDoor();
    EXPECT_TRUE(QFileInfo::exists(floor));
    // Only the saved deletion reaches the project file, and only then are XX1.prt and XX1.prd
    // removed.
    ASSERT_TRUE(commands().OnSaveProject());
    EXPECT_EQ(projectFileRows(), QStringLiteral("0|0"));
    EXPECT_FALSE(QFileInfo::exists(floor));
    EXPECT_FALSE(QFileInfo::exists(projectDir + QStringLiteral("XX1.prd")));
}

// ---- placement --------------------------------------------------------------------------

class PlacementTest : public DeviceRecordsTest {
protected:
    // Every placement test starts with the project open on the home plan.
    void SetUp() override
    {
        DeviceRecordsTest::SetUp();
        openProject();
    }
    // Arms the place-symbol tool with a symbol of the library; the test stops if the library
    // doesn't hold it.
    void arm(int symbol) { ASSERT_TRUE(records().armPlaceSymbol(symbol)); }
    // The device row last added, as panel/loop/address/Puerto, or empty when none was kept.
    QString placed(qint32 id) { return address(id); }
};

TEST_F(PlacementTest, TheOffersFollowWhatWasPlaced)
{
    arm(kSmokeSymbol);
    // The id the device placed by the next click takes.
    const qint32 first = graphic().nextDeviceId();
    fields = {{kIdcAddress, QStringLiteral("7")}};
    clickView({100, 150});
    EXPECT_EQ(offers, QStringList{QStringLiteral("1/1/1")});
    EXPECT_EQ(deleteShown, QList<bool>{false}); // no Delete while placing
    EXPECT_EQ(placed(first), QStringLiteral("1/1/7/0"));
    ASSERT_NE(button(first), nullptr);
    // The button's top-left is the click point and it is 24 by 24, while the row stores its
    // centre: 100 + 12 and 150 + 12 give 112,162.
    EXPECT_EQ(button(first)->geometry(), QRect(100, 150, 24, 24));
    OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
    EXPECT_EQ(work.one(QStringLiteral("SELECT X || ',' || Y || ',' || ID_Plano || ',' || ID_Simbolo || ',' || Tipo "
                                      "FROM Dispositivos WHERE ID_Dispositivo = ?"),
                       {first})
                  .toString(),
              QStringLiteral("112,162,0,2,1"));
    EXPECT_TRUE(app->document().IsModified());
    EXPECT_EQ(EditorContext::current().s_currentTool, ToolPlaceSymbol); // the tool stays

    forget();
    fields = {{kIdcAddress, QStringLiteral("254")}};
    clickView({150, 150});
    // After address 7 the next analogue device is offered 1/1/8.
    EXPECT_EQ(offers, QStringList{QStringLiteral("1/1/8")});
    forget();
    press = kResultCancel;
    // Placing at 254 moved the offer to 255, which is checked by cancelling the next placement.
    clickView({200, 150});
    EXPECT_EQ(offers, QStringList{QStringLiteral("1/1/1")}); // 255 is offered as 1

    // A conventional device at 130 leaves 130 as the next offer.
    arm(kConvSymbol);
    forget();
    press = kResultOk;
    fields = {{kIdcAddress, QStringLiteral("130")}};
    const qint32 conv = graphic().nextDeviceId();
    clickView({250, 150});
    // The conventional dialog is offered 1/1/1 here, like the analogue one before it.
    EXPECT_EQ(offers, QStringList{QStringLiteral("1/1/1")});
    EXPECT_EQ(placed(conv), QStringLiteral("1/1/130/0"));
    forget();
    press = kResultCancel;
    clickView({300, 150});
    EXPECT_EQ(offers, QStringList{QStringLiteral("1/1/130")});
    // A panel offers the last panel and changes no offer.
    arm(kPanelSymbol);
    forget();
    fields.clear();
    clickView({350, 150});
    EXPECT_EQ(offers, QStringList{QStringLiteral("1")});
    EXPECT_EQ(EditorContext::current().g_nextAddress, 130);
}

TEST_F(PlacementTest, EveryRefusalAndCancelLeavesTheDevicesAsTheyWere)
{
    const QString dup = QString::number(kStrAddressInUse);
    struct Case {
        const char *what;
        int symbol;
        QHash<int, QString> fields;
        int press;
        QMessageBox::StandardButton answer;
        QStringList boxes;
        const char *kept; // panel/loop/address/Puerto of the new row; null: none kept
    };
    // Each case places its symbol at 400,200 with its fields typed and its button pressed; kept is
    // the new row's panel/loop/address/Puerto, or null when the refusal or Cancel must drop the
    // row.
    const Case cases[] = {
        {"analogue, missing panel", kSmokeSymbol, {{kIdcPanel, "9"}}, kResultOk, QMessageBox::Ok,
         {QString::number(kStrNoSuchPanel)}, nullptr},
        {"analogue, duplicate, Cancel", kSmokeSymbol, {{kIdcAddress, "5"}}, kResultOk, QMessageBox::Cancel, {dup}, nullptr},
        {"analogue, duplicate, OK", kSmokeSymbol, {{kIdcAddress, "5"}}, kResultOk, QMessageBox::Ok, {dup}, "1/1/5/0"},
        {"analogue, Cancel", kSmokeSymbol, {}, kResultCancel, QMessageBox::Ok, {}, nullptr},
        {"module symbol keeps Puerto", kZoneModuleSymbol, {{kIdcAddress, "140"}}, kResultOk, QMessageBox::Ok, {},
         "1/1/140/-1"},
        {"conventional, missing panel", kConvSymbol, {{kIdcPanel, "9"}, {kIdcAddress, "130"}}, kResultOk,
         QMessageBox::Ok, {QString::number(kStrNoSuchPanel)}, nullptr},
        {"conventional, missing module", kConvSymbol, {{kIdcLoop, "2"}, {kIdcAddress, "130"}}, kResultOk,
         QMessageBox::Ok, {QString::number(kStrNoZoneModule)}, nullptr},
        {"conventional below 128 (module stored as 1)", kConvSymbol, {{kIdcAddress, "20"}}, kResultOk,
         QMessageBox::Ok, {QString::number(kStrConvAddressLow)}, nullptr},
        {"conventional, Cancel", kConvSymbol, {{kIdcAddress, "130"}}, kResultCancel, QMessageBox::Ok, {}, nullptr},
        {"panel 40 reused, OK", kPanelSymbol, {{kIdcPanel, "40"}}, kResultOk, QMessageBox::Ok, {dup}, "32/0/0/0"},
        {"panel 40 reused, Cancel", kPanelSymbol, {{kIdcPanel, "40"}}, kResultOk, QMessageBox::Cancel, {dup}, nullptr},
        {"panel 33 new", kPanelSymbol, {{kIdcPanel, "33"}}, kResultOk, QMessageBox::Ok,
         {QString::number(kStrPanelAbove32)}, nullptr},
        {"panel 5 new", kPanelSymbol, {{kIdcPanel, "5"}}, kResultOk, QMessageBox::Ok, {}, "5/0/0/0"},
        {"panel, Cancel", kPanelSymbol, {{kIdcPanel, "6"}}, kResultCancel, QMessageBox::Ok, {}, nullptr},
        {"navigation object, Cancel", kDoorSymbol, {{kIdcContainedPlan, "Cellar"}}, kResultCancel, QMessageBox::Ok,
         {}, nullptr},
        {"navigation object without a name", kDoorSymbol, {{kIdcContainedPlan, ""}}, kResultOk, QMessageBox::Ok, {},
         nullptr},
        {"information object, Cancel", kInfoSymbol, {}, kResultOk, QMessageBox::Ok, {}, nullptr},
    };
    // The information dialog answers Cancel.
    records().askInfoObject = [](QWidget *, const QString &, const QString &, const QString &, bool) {
        return InfoObjectAnswer{};
    };
    for (const Case &c : cases) {
        arm(c.symbol);
        forget();
        fields = c.fields;
        press = c.press;
        answer = c.answer;
        const QStringList devicesBefore = rows(QStringLiteral("Dispositivos"));
        const QStringList plansBefore = rows(QStringLiteral("Planos"));
        const qsizetype buttonsBefore = buttons().size();
        const qint32 id = graphic().nextDeviceId();
        clickView({400, 200});
        // The information object is answered by askInfoObject, so no properties dialog shows for
        // it.
        EXPECT_EQ(shown.size(), c.symbol == kInfoSymbol ? 0 : 1) << c.what;
        EXPECT_EQ(boxes, c.boxes) << c.what;
        // The id is used up either way: ids are not reused while the project is open.
        EXPECT_EQ(graphic().nextDeviceId(), id + 1) << c.what;
        EXPECT_EQ(rows(QStringLiteral("Planos")), plansBefore) << c.what;
        // No case leaves the home plan, the navigation objects included, as none of them makes a
        // plan.
        EXPECT_EQ(commands().shownPlanId(), 0) << c.what;
        if (c.kept) {
            EXPECT_EQ(placed(id), QLatin1String(c.kept)) << c.what;
            EXPECT_EQ(buttons().size(), buttonsBefore + 1) << c.what;
            EXPECT_NE(button(id), nullptr) << c.what;
            // Back as it was, for the next case.
            commands().DeleteDevice(id);
        } else {
            // A dropped placement leaves the device table and the buttons exactly as they were.
            EXPECT_EQ(rows(QStringLiteral("Dispositivos")), devicesBefore) << c.what;
            EXPECT_EQ(buttons().size(), buttonsBefore) << c.what;
        }
    }
}

TEST_F(PlacementTest, ANamedNavigationObjectMakesAndShowsItsSubPlan)
{
    arm(kDoorSymbol);
    const qint32 id = graphic().nextDeviceId();
    const qint32 plan = graphic().nextPlanId();
    fields = {{kIdcContainedPlan, QStringLiteral("Cellar")}};
    clickView({300, 300});
    // The navigation object's dialog offers an empty plan name.
    EXPECT_EQ(offers, QStringList{QString()});
    // The new plan takes nextPlanId and is shown straight away, with no buttons.
    EXPECT_EQ(commands().shownPlanId(), plan);
    EXPECT_EQ(app->mainFrame()->planPane()->text(), QStringLiteral("Plan: Cellar"));
    EXPECT_TRUE(buttons().isEmpty()); // the new plan is empty
    OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
    EXPECT_EQ(work.one(QStringLiteral("SELECT Denominacion || '|' || Nivel FROM Planos WHERE ID_Plano = ?"), {plan})
                  .toString(),
              QStringLiteral("Cellar|1"));
    EXPECT_EQ(work.one(QStringLiteral("SELECT ID_SubPlano || '|' || ID_Plano || '|' || X || '|' || Y FROM Dispositivos "
                                      "WHERE ID_Dispositivo = ?"),
                       {id})
                  .toString(),
              QStringLiteral("%1|0|312|312").arg(plan));
    // Back home, the door leads there.
    commands().ChangePlan(0);
    ASSERT_NE(button(id), nullptr);
    EXPECT_EQ(button(id)->subPlanId(), plan);
}

TEST_F(PlacementTest, ANewSubPlanStartsAsANewDocument)
{
    // A fixed clock, moved on a day before placing, so the new plan's creation time can be told
    // from the home plan's.
    std::uint64_t now = 130'000'000'000'000'000ULL;
    setFileTimeClock([&now] { return now; });
    // The home plan has a paper colour and a summary of its own, saved several times.
    CDrawDoc &doc = app->document();
    doc.paperColour = 0x0000FF;
    doc.summary->setTitle(QStringLiteral("Office plan"));
    doc.summary->setAuthor(QStringLiteral("Ana"));
    doc.summary->setComments(QStringLiteral("Ground floor"));
    // 50 minutes in 100-nanosecond ticks: 50 × 60 × 10,000,000.
    doc.summary->setEditTimeTicks(50 * 60 * 10'000'000ULL);
    for (int i = 0; i < 3; ++i) {
        doc.SetModifiedFlag();
        ASSERT_TRUE(commands().SaveProject());
    }
    // One day later in the same ticks, 24 × 3600 × 10,000,000; made is the creation time the new
    // plan must carry.
    const std::uint64_t made = now += 24ULL * 3600 * 10'000'000;

    arm(kDoorSymbol);
    const qint32 plan = graphic().nextPlanId();
    fields = {{kIdcContainedPlan, QStringLiteral("Cellar")}};
    clickView({300, 300});
    ASSERT_EQ(commands().shownPlanId(), plan);
    CDrawDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(projectDir + QStringLiteral("XX%1.prt").arg(plan)));
    // The document reused for the new plan, and its file on disc, carry none of the home plan's
    // colour or summary.
    for (const CDrawDoc *d : {&doc, &saved}) {
        EXPECT_EQ(d->paperColour, kPaperWhite);
        EXPECT_EQ(d->summary->title(), QString());
        EXPECT_EQ(d->summary->author(), QString());
        EXPECT_EQ(d->summary->comments(), QString());
        EXPECT_EQ(d->summary->revisionNumber(), QStringLiteral("1")); // its first save
        EXPECT_EQ(d->summary->fileTime(PID_CREATE_DTM), made);
        EXPECT_EQ(d->summary->editTimeTicks(), 0u);
        EXPECT_EQ(d->summary->appName(), QStringLiteral("Ledrix"));
    }
    // The plan left keeps its own.
    CDrawDoc home;
    ASSERT_TRUE(home.OnOpenDocument(projectDir + QStringLiteral("XX0.prt")));
    EXPECT_EQ(home.paperColour, 0x0000FFu);
    EXPECT_EQ(home.summary->title(), QStringLiteral("Office plan"));
    EXPECT_EQ(home.summary->revisionNumber(), QStringLiteral("4")); // saved once more on leaving
    setFileTimeClock({});
}

TEST_F(PlacementTest, ASubPlanThatCannotBeSavedLeavesNoRowsAndTheEditorOnItsPlan)
{
    const QString home = projectDir + QStringLiteral("XX0.prt");
    ASSERT_TRUE(commands().SaveProject());
    app->document().AddObject(new CDrawRect(PlanRect(10, 10, 50, 50)));
    // The project file and the working copy.
    const QString databases[] = {prj, projectDir + QStringLiteral("Office.tmp")};
    const auto projectFile = [&databases](const char *what, int which = 0) {
        OtherConnection db(databases[which]);
        return db.one(QLatin1String(what)).toString();
    };
    const char *plans = "SELECT group_concat(ID_Plano) FROM Planos";
    const char *doors = "SELECT count(*) FROM Dispositivos WHERE Tipo = 0";
    arm(kDoorSymbol);
    fields = {{kIdcContainedPlan, QStringLiteral("Cellar")}};

    // The plan being left cannot be saved: it stays, drawing and all, and the door goes.
    QFile::remove(home);
    ASSERT_TRUE(QDir().mkdir(home));
    clickView({300, 300});
    EXPECT_EQ(boxes, QStringList{QString::number(kStrPlanNotSaved)});
    EXPECT_EQ(commands().shownPlanId(), 0);
    EXPECT_EQ(app->document().objects.size(), 1);
    EXPECT_TRUE(app->document().IsModified());
    // Neither database gains the plan or the door.
    for (int which : {0, 1}) {
        EXPECT_EQ(projectFile(plans, which), QStringLiteral("0"));
        EXPECT_EQ(projectFile(doors, which), QStringLiteral("0"));
    }

    // The new plan's file cannot be written: its rows go, and the plan left, saved first,
    // shows again.
    ASSERT_TRUE(QDir().rmdir(home));
    forget();
    arm(kDoorSymbol);
    const qint32 plan = graphic().nextPlanId();
    const QString cellar = projectDir + QStringLiteral("XX%1.prt").arg(plan);
    // This time a folder at the new plan's file name makes the new plan's save fail, after the
    // home plan has saved.
    ASSERT_TRUE(QDir().mkdir(cellar));
    clickView({300, 300});
    EXPECT_EQ(boxes, QStringList{QString::number(kStrPlanNotSaved)});
    EXPECT_EQ(commands().shownPlanId(), 0);
    EXPECT_EQ(app->mainFrame()->planPane()->text(), QStringLiteral("Plan: Office"));
    EXPECT_EQ(app->document().objects.size(), 1);
    // The home plan was saved before the failure, so it is left unmodified.
    EXPECT_FALSE(app->document().IsModified());
    for (int which : {0, 1}) {
        EXPECT_EQ(projectFile(plans, which), QStringLiteral("0"));
        EXPECT_EQ(projectFile(doors, which), QStringLiteral("0"));
    }
    // No picture file of the failed plan is left behind.
    EXPECT_FALSE(QFileInfo::exists(projectDir + QStringLiteral("XX%1.prd").arg(plan)));
    // Only the devices of kDevices remain as buttons; the door went with its plan.
    EXPECT_EQ(buttons().size(), std::size(kDevices));

    // Once it can be written, the same placement makes the plan.
    ASSERT_TRUE(QDir().rmdir(cellar));
    forget();
    arm(kDoorSymbol);
    clickView({300, 300});
    EXPECT_TRUE(boxes.isEmpty());
    // The plan shown took the last id handed out.
    EXPECT_EQ(commands().shownPlanId(), graphic().nextPlanId() - 1);
    EXPECT_EQ(projectFile(doors), QStringLiteral("1"));
}

TEST_F(PlacementTest, ThePressPlacesAtTheScrolledPoint)
{
    // A 3000 by 2000 area so the view can scroll; the vertical bar may have less than 30 to give,
    // so its real value is read back.
    EditorContext::current().g_projectSize = QSize(3000, 2000);
    view().SetAreaSize(QSize(3000, 2000));
    QApplication::processEvents();
    ASSERT_GE(view().horizontalScrollBar()->maximum(), 40);
    view().horizontalScrollBar()->setValue(40);
    view().verticalScrollBar()->setValue(std::min(30, view().verticalScrollBar()->maximum()));
    const int dy = view().verticalScrollBar()->value();
    arm(kSmokeSymbol);
    fields = {{kIdcAddress, QStringLiteral("9")}};
    const qint32 id = graphic().nextDeviceId();
    clickView({50, 60});
    OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
    EXPECT_EQ(work.one(QStringLiteral("SELECT X || ',' || Y FROM Dispositivos WHERE ID_Dispositivo = ?"), {id}).toString(),
              QStringLiteral("%1,%2").arg(50 + 40 + 12).arg(60 + dy + 12));
    ASSERT_NE(button(id), nullptr);
    // The button sits at the clicked viewport point, not the scrolled one.
    EXPECT_EQ(button(id)->pos(), QPoint(50, 60));
}

TEST_F(PlacementTest, InformationObjectsArePlacedWithTheirDialog)
{
    QStringList asked;
    records().askInfoObject = [&](QWidget *, const QString &type, const QString &name, const QString &file,
                                  bool placement) {
        asked << QStringLiteral("%1|%2|%3|%4").arg(type, name, file).arg(placement);
        return InfoObjectAnswer{kResultOk, QStringLiteral("information.rtf")};
    };
    arm(kInfoSymbol);
    const qint32 id = graphic().nextDeviceId();
    clickView({500, 300});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Information Object|")));
    // Placement opens the dialog with no file and the placement flag 1.
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("||1")));
    OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
    EXPECT_EQ(work.one(QStringLiteral("SELECT FileName FROM Dispositivos WHERE ID_Dispositivo = ?"), {id}).toString(),
              QStringLiteral("information.rtf"));
    EXPECT_NE(button(id), nullptr);
}

// The editor's own information dialog, as placement opens it: the file offered, a new name
// completed and made, a refused name, and Cancel.
TEST_F(PlacementTest, AnInformationObjectIsPlacedThroughTheInformationDialog)
{
    // The information folder under the test's folder, holding the one file the dialog offers.
    const QString info = dir.filePath(QLatin1String(varnel::graphic::kInformationFolder));
    ASSERT_TRUE(QDir().mkpath(info));
    {
        QFile offered(info + QStringLiteral("/information.rtf"));
        ASSERT_TRUE(offered.open(QIODevice::WriteOnly));
        offered.write("{\\rtf1 exits}");
    }
    const QStringList before = rows(QStringLiteral("Dispositivos"));
    arm(kInfoSymbol);

    // A refused name keeps the dialog open; Cancel then leaves the devices as they were.
    cancelWhenRefused = true;
    fields = {{kIdcInfoFile, QStringLiteral("a:b")}};
    clickView({400, 200});
    EXPECT_EQ(shown, QStringList{QString::number(kDlgInfoObject)});
    EXPECT_EQ(offers, QStringList{QStringLiteral("information.rtf")});
    EXPECT_EQ(deleteShown, QList<bool>{false});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("61454")});
    EXPECT_EQ(rows(QStringLiteral("Dispositivos")), before);

    forget();
    fields = {{kIdcInfoFile, QStringLiteral("Evacuation")}};
    const qint32 id = graphic().nextDeviceId();
    clickView({500, 300});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u' ').toStdString();
    OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
    EXPECT_EQ(work.one(QStringLiteral("SELECT FileName FROM Dispositivos WHERE ID_Dispositivo = ?"), {id}).toString(),
              QStringLiteral("Evacuation.rtf"));
    const QFileInfo made(info + QStringLiteral("/Evacuation.rtf"));
    EXPECT_TRUE(made.isFile());
    EXPECT_EQ(made.size(), 0);
    EXPECT_NE(button(id), nullptr);
}

TEST_F(PlacementTest, TheLibraryCommandsArmTheToolOnOk)
{
    QList<bool> modes;
    std::optional<qint32> chosen;
    // Takes the place of the library dialog: records whether selection mode was asked for and
    // returns chosen, empty for Cancel.
    records().chooseSymbol = [&](QWidget *, bool selectionMode) {
        modes << selectionMode;
        return chosen;
    };
    view().action(ID_DRAW_OBJECTS)->trigger();
    // With nothing chosen the tool stays Select and the action unchecked.
    EXPECT_EQ(EditorContext::current().s_currentTool, ToolSelect);
    EXPECT_FALSE(view().action(ID_DRAW_OBJECTS)->isChecked());

    chosen = kSmokeSymbol;
    view().action(ID_DRAW_OBJECTS)->trigger();
    EXPECT_EQ(EditorContext::current().s_currentTool, ToolPlaceSymbol);
    EXPECT_TRUE(view().action(ID_DRAW_OBJECTS)->isChecked());
    EXPECT_EQ(records().chosenSymbol(), kSmokeSymbol);

    view().action(ID_DRAW_SELECT)->trigger();
    chosen = kConvSymbol;
    view().action(ID_LIBRARY_OBJECTS)->trigger();
    EXPECT_EQ(EditorContext::current().s_currentTool, ToolPlaceSymbol);
    EXPECT_EQ(records().chosenSymbol(), kConvSymbol);
    // Draw > Objects asks in selection mode, Library Objects in management mode.
    EXPECT_EQ(modes, (QList<bool>{true, true, false}));

    // A symbol the library does not hold arms nothing; Esc ends the tool.
    view().action(ID_DRAW_SELECT)->trigger();
    chosen = 9999;
    view().action(ID_DRAW_OBJECTS)->trigger();
    EXPECT_EQ(EditorContext::current().s_currentTool, ToolSelect);
    chosen = kSmokeSymbol;
    view().action(ID_DRAW_OBJECTS)->trigger();
    view().OnCmdMsg(ID_CANCEL_EDIT);
    EXPECT_EQ(EditorContext::current().s_currentTool, ToolSelect);
}

// Pictures of the four properties dialogs, in English and Russian, to look at:
// VARNEL_GRAB_DIR=/tmp/grabs ledrix_tests --gtest_filter='*Grab*'
TEST(DeviceDialogsGrab, GrabDeviceDialogs)
{
    // Only runs when VARNEL_GRAB_DIR names where the pictures go.
    const QString out = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(out);
    const QHash<int, QString> russian{
        {kStrDevicePropsCaption, QStringLiteral("Свойства устройства")},
        {kStrDevicePropsType, QStringLiteral("Тип:")},
        {kStrDevicePropsDevice, QStringLiteral("Устройство:")},
        {kStrDevicePropsDelete, QStringLiteral("Удалить")},
        {kStrPanelLabel, QStringLiteral("Панель:")},
        {kStrLoopLabel, QStringLiteral("Шлейф:")},
        {kStrAddressLabel, QStringLiteral("Адрес:")},
        {kStrPanelAddressLabel, QStringLiteral("Адрес панели")},
        {kStrConvAddressLabel, QStringLiteral("Адрес")},
        {kStrContainedPlanLabel, QStringLiteral("Вложенный план:")},
        {kStrOk, QStringLiteral("ОК")},
        {kStrCancel, QStringLiteral("Отмена")},
        {111, QStringLiteral("Аналоговое устройство")},
        {kStrAddressInUse, QStringLiteral("Этот элемент уже используется. Продолжить?")},
    };
    for (const char *language : {"en", "ru"}) {
        const bool ru = QByteArray(language) == "ru";
        // The Russian lookup answers the listed ids and leaves every other id to the default
        // texts.
        if (ru)
            texts().setLookup([&russian](int id) -> std::optional<QString> {
                return russian.contains(id) ? std::optional<QString>(russian.value(id)) : std::nullopt;
            });
        const auto save = [&](QWidget &w, const char *name) {
            w.show();
            QApplication::processEvents();
            EXPECT_TRUE(w.grab().save(QStringLiteral("%1/ledrix_%2_%3.png").arg(out, QLatin1String(name), language)));
            w.hide();
        };
        const QString device = ru ? QStringLiteral("Оптический дымовой извещатель") : QStringLiteral("Optical smoke detector");
        CAnalogDeviceDlg analogue;
        analogue.m_typeText = text(111);
        analogue.m_name = device;
        analogue.m_panel = analogue.m_loop = 1;
        analogue.m_address = 17;
        // Each dialog is grabbed 50 ms after exec shows it, then rejected from the same timer so
        // exec returns.
        QTimer::singleShot(50, &analogue, [&] { save(analogue, "device_143"); analogue.reject(); });
        analogue.exec();
        CAnalogPanelDlg panel;
        panel.m_typeText = text(112);
        panel.m_name = ru ? QStringLiteral("Панель") : QStringLiteral("Fire panel");
        panel.m_panel = 1;
        panel.m_placement = true;
        QTimer::singleShot(50, &panel, [&] { save(panel, "device_144"); panel.reject(); });
        panel.exec();
        CConvDeviceDlg conv;
        conv.m_typeText = text(113);
        conv.m_name = device;
        conv.m_panel = conv.m_loop = 1;
        conv.m_address = 130;
        QTimer::singleShot(50, &conv, [&] { save(conv, "device_145"); conv.reject(); });
        conv.exec();
        CNavObjectDlg nav;
        nav.m_typeText = text(110);
        nav.m_name = ru ? QStringLiteral("Дверь") : QStringLiteral("Door");
        nav.m_planName = ru ? QStringLiteral("Подвал") : QStringLiteral("Basement");
        QTimer::singleShot(50, &nav, [&] { save(nav, "device_146"); nav.reject(); });
        nav.exec();
        QMessageBox box(QMessageBox::Warning, text(kStrAppName), text(kStrAddressInUse), QMessageBox::Ok | QMessageBox::Cancel);
        // The message box is shown, grabbed and hidden without exec.
        save(box, "address_in_use");
    }
    // The lookup is cleared so later tests read the default texts.
    texts().setLookup({});
}

} // namespace
