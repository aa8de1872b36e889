// The general configuration dialog, through its widgets, against temporary settings.
#include "CommandsTestSupport.h"

#include "GeneralConfigDlg.h"
#include "GramonTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>

using namespace gramon;

namespace {

// The message a refused password change is expected to show. Each case of the failed-change test
// expects it alone, whether password 1, password 2 or the verification is at fault.
const char kWrongKeys[] = "Erroneous change of keys. Rewrite the keys again.";
// Expected both when Browse picks a file outside the rules and when the typed project name is
// refused on OK, so one constant serves both tests.
const char kOutside[] = "Error! The projects must be the project directory of the application with an own "
                        "sub-directory that must have the same name as the project (refer to the manual).";

} // namespace

// Tests that need a running monitor must call startBrand themselves before open(). SetUp only
// writes the settings and passwords that the start then reads.
class GeneralConfig : public BrandMonitor {
protected:
    void SetUp() override
    {
        // The base setup runs first. The settings and protected values below are then written
        // where the monitor will read them at start.
        Monitor::SetUp();
        // These values reappear in the dialog. ComPort 5 is list index 4, because port 1 is at
        // index 0. SoftDir 7 fills the PC identifier and HardDir 9 fills the panel identifier.
        settings({{"ComPort", 5}, {"InitSheet", "Hotel"}, {"SoftDir", 7}, {"HardDir", 9}, {"UseModem", 0},
                  {"MCommand", ""}, {"NTelf", "5551234"}});
        // Passwords go through the protected writer, so the checks compare them with
        // CheckProtectedSetting and the keypad. The raw value is never expected to hold them.
        ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps1", "11"));
        ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps2", "22"));
    }
    // The dialog is shown modeless, not run with exec. A test can then fill widgets, press OK and
    // still see whether the dialog stayed visible after a refusal. The caller owns it and must
    // drop it before resetting app.
    std::unique_ptr<CGeneralConfigDlg> open()
    {
        auto d = std::make_unique<CGeneralConfigDlg>(*app, frame().eventLog(), prompts,
                                                     frame().project().ProjectsFolder(), &frame());
        d->show();
        return d;
    }
    template <typename T = QLineEdit>
    static T *w(QWidget &d, int id)
    {
        // Widgets carry their numeric resource id as object name. findChild returns nullptr when
        // nothing of type T has that name, and the callers dereference the result directly.
        return d.findChild<T *>(QString::number(id));
    }
    static void ok(QWidget &d) { w<QPushButton>(d, IDOK)->click(); }
    // Reads the settings key itself, not the running app's copy. That copy keeps the values it
    // started with, as the first test shows.
    QVariant stored(const char *name)
    {
        return varnel::openKey("Software\\VARNEL\\gramon\\Settings")->value(name);
    }
    // Ticks "Change password n" and fills its three fields.
    static void change(QWidget &d, int n, const QString &current, const QString &fresh, const QString &verify)
    {
        // The box is ticked first, since the six password fields start disabled. Calling this
        // twice for the same n would untick it again.
        w<QCheckBox>(d, n == 1 ? IDC_CHANGE_PWD1 : IDC_CHANGE_PWD2)->click();
        // Row n-1 lists the current, new and verify ids in the same order as texts, so n=2 fills
        // the PWD2 fields with current, fresh and verify.
        const int ids[2][3] = {{IDC_CURRENT_PWD1, IDC_NEW_PWD1, IDC_VERIFY_PWD1},
                               {IDC_CURRENT_PWD2, IDC_NEW_PWD2, IDC_VERIFY_PWD2}};
        const QString texts[3] = {current, fresh, verify};
        for (int i = 0; i < 3; ++i)
            w(d, ids[n - 1][i])->setText(texts[i]);
    }
    // Kind and description of the rows after the first `from`.
    QStringList rowsFrom(int from)
    {
        // Opens its own read-only connection to the event file, so the rows counted are those
        // stored, not anything held by the monitor.
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        QStringList out;
        // Rows are taken in Id order and the first `from` are skipped. With from 5 the sixth row
        // onward comes back, each as "Evento Descripcion", e.g. "1 Accept PWD1 change". A failed
        // query yields an empty list.
        if (q.exec("SELECT Evento, Descripcion FROM Eventos ORDER BY Id"))
            for (int i = 0; q.next(); ++i)
                if (i >= from)
                    out << q.value(0).toString() + ' ' + q.value(1).toString();
        return out;
    }
    // The keypad's answer to `entry`.
    int keypad(const QString &entry)
    {
        // exec runs its own event loop, and the zero-delay timer fires inside it. It types the
        // entry and presses OK, so exec returns the keypad's verdict: IDPASSWORD1, IDPASSWORD2 or
        // IDCANCEL.
        CSafetyKeysDlg keys(*app, 2000, 10);
        QTimer::singleShot(0, [&] {
            w(keys, IDC_PASSWORD)->setText(entry);
            ok(keys);
        });
        return keys.exec();
    }
};

TEST_F(GeneralConfig, ShowsTheRunningSettingsAndWritesTheSevenOnOk)
{
    // Another brand, so neither identifier field is greyed and both can be edited below.
    ASSERT_TRUE(startBrand("Other"));
    auto d = open();
    EXPECT_EQ(d->objectName(), QString::number(IDD_GENERAL_CONFIG));
    EXPECT_EQ(d->windowTitle(), QString("General configuration"));
    auto *port = w<QComboBox>(*d, IDC_PORT_LIST);
    // Ports 1 to 99 as text, so an index is always the port minus one.
    ASSERT_EQ(port->count(), 99);
    EXPECT_EQ(port->itemText(0), QString("1"));
    EXPECT_EQ(port->itemText(98), QString("99"));
    EXPECT_TRUE(port->isEditable());
    EXPECT_EQ(port->currentIndex(), 4);
    EXPECT_EQ(w(*d, IDC_PROJECT_NAME)->text(), QString("Hotel"));
    EXPECT_EQ(w(*d, IDC_PROJECT_NAME)->maxLength(), 50);
    EXPECT_EQ(w(*d, IDC_PC_ID)->text(), QString("7"));
    EXPECT_EQ(w(*d, IDC_PANEL_ID)->text(), QString("9"));
    EXPECT_FALSE(w<QCheckBox>(*d, IDC_USE_MODEM)->isChecked());
    EXPECT_FALSE(w(*d, IDC_MODEM_COMMANDS)->isEnabled());
    EXPECT_FALSE(w(*d, IDC_TELEPHONE)->isEnabled());
    EXPECT_EQ(w(*d, IDC_TELEPHONE)->text(), QString("5551234"));
    // All six password fields start disabled, masked, capped at 8 characters and empty, even
    // though Ps1 and Ps2 hold values.
    for (int id : {IDC_CURRENT_PWD1, IDC_NEW_PWD1, IDC_VERIFY_PWD1, IDC_CURRENT_PWD2, IDC_NEW_PWD2, IDC_VERIFY_PWD2}) {
        EXPECT_FALSE(w(*d, id)->isEnabled()) << id;
        EXPECT_EQ(w(*d, id)->echoMode(), QLineEdit::Password) << id;
        EXPECT_EQ(w(*d, id)->maxLength(), 8) << id;
        EXPECT_TRUE(w(*d, id)->text().isEmpty()) << id;
    }
    for (int id : {IDC_CURRENT_PWD1_LABEL, IDC_NEW_PWD2_LABEL, IDC_VERIFY_PWD2_LABEL})
        EXPECT_FALSE(w<QLabel>(*d, id)->isEnabled()) << id;
    // Ticking box 2 enables only the second set of fields and labels. Unticking greys them again.
    w<QCheckBox>(*d, IDC_CHANGE_PWD2)->click();
    EXPECT_TRUE(w(*d, IDC_NEW_PWD2)->isEnabled());
    EXPECT_TRUE(w<QLabel>(*d, IDC_VERIFY_PWD2_LABEL)->isEnabled());
    EXPECT_FALSE(w(*d, IDC_NEW_PWD1)->isEnabled());
    w<QCheckBox>(*d, IDC_CHANGE_PWD2)->click();
    EXPECT_FALSE(w(*d, IDC_NEW_PWD2)->isEnabled());
    // Another brand greys neither identifier.
    EXPECT_TRUE(w(*d, IDC_PC_ID)->isEnabled());
    EXPECT_TRUE(w(*d, IDC_PANEL_ID)->isEnabled());

    // Index 11 is port 12, the ComPort value expected below.
    port->setCurrentIndex(11);
    w(*d, IDC_PROJECT_NAME)->setText("Plant 2");
    // 0 and 255 are the ends of the accepted range; 256 and -1 are refused in the refused-fields
    // test.
    w(*d, IDC_PC_ID)->setText("0");
    w(*d, IDC_PANEL_ID)->setText("255");
    // MCommand is empty in SetUp, so ticking the modem box fills in "ATDT", which is what gets
    // written.
    w<QCheckBox>(*d, IDC_USE_MODEM)->click();
    w(*d, IDC_TELEPHONE)->setText("0,912 345");
    ok(*d);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(prompts.messages, QStringList{kRestart});
    // Compared as strings, so an integer stored as text and a stored integer both match.
    const std::pair<const char *, QVariant> written[] = {
        {"InitSheet", "Plant 2"}, {"ComPort", 12}, {"HardDir", 255}, {"SoftDir", 0},
        {"UseModem", 1},          {"MCommand", "ATDT"}, {"NTelf", "0,912 345"}};
    for (const auto &[name, value] : written)
        EXPECT_EQ(stored(name).toString(), value.toString()) << name;
    // The running program keeps its settings until the next start; a second opening shows
    // what was written.
    EXPECT_EQ(app->settings().ComPort, 5);
    EXPECT_EQ(app->settings().HardDir, 9);
    auto again = open();
    EXPECT_EQ(w<QComboBox>(*again, IDC_PORT_LIST)->currentText(), QString("12"));
    EXPECT_EQ(w(*again, IDC_PROJECT_NAME)->text(), QString("Plant 2"));
    EXPECT_EQ(w(*again, IDC_PANEL_ID)->text(), QString("255"));
    // UseModem is now stored as 1, so the second dialog opens with the modem fields enabled.
    EXPECT_TRUE(w(*again, IDC_MODEM_COMMANDS)->isEnabled());

    // A typed port that is no item of the list names no port.
    w<QComboBox>(*again, IDC_PORT_LIST)->setEditText("100");
    // All other fields still hold valid stored values, so OK succeeds and only the port is changed
    // to 0.
    ok(*again);
    EXPECT_EQ(stored("ComPort").toInt(), 0);
}

TEST_F(GeneralConfig, BrandGreysOneIdentifierAndWritesItBackUnchanged)
{
    // One row per brand: which field and label are greyed, which stays editable, and the setting
    // behind each.
    const struct {
        const char *brand;
        int greyed;
        int greyedLabel;
        int edited;
        const char *greyedSetting;
        const char *editedSetting;
    } cases[] = {{"Varnel", IDC_PANEL_ID, IDC_PANEL_ID_LABEL, IDC_PC_ID, "HardDir", "SoftDir"},
                 {"Duvane", IDC_PC_ID, IDC_PC_ID_LABEL, IDC_PANEL_ID, "SoftDir", "HardDir"}};
    // Each pass writes the two identifiers and starts the chosen brand anew. The greyed field
    // therefore shows 9 for Varnel (HardDir) and 7 for Duvane (SoftDir).
    for (const auto &c : cases) {
        settings({{"SoftDir", 7}, {"HardDir", 9}});
        ASSERT_TRUE(startBrand(c.brand));
        auto d = open();
        EXPECT_FALSE(w(*d, c.greyed)->isEnabled()) << c.brand;
        EXPECT_FALSE(w<QLabel>(*d, c.greyedLabel)->isEnabled()) << c.brand;
        EXPECT_TRUE(w(*d, c.edited)->isEnabled()) << c.brand;
        // Read before OK, so the check proves that the greyed field is written back exactly as
        // shown rather than cleared.
        const QString greyedValue = w(*d, c.greyed)->text();
        w(*d, c.edited)->setText("42");
        ok(*d);
        EXPECT_EQ(stored(c.greyedSetting).toString(), greyedValue) << c.brand;
        EXPECT_EQ(stored(c.editedSetting).toInt(), 42) << c.brand;
        // The dialog holds *app, so it is destroyed before the monitor is reset for the next
        // brand.
        d.reset();
        app.reset();
    }
}

TEST_F(GeneralConfig, ModemBoxFillsAtdtOnlyIntoAnEmptyField)
{
    // An empty command gets "ATDT" filled in when the box is ticked; "ATX3DT" is kept as it was.
    for (const char *before : {"", "ATX3DT"}) {
        settings({{"UseModem", 0}, {"MCommand", before}});
        ASSERT_TRUE(startBrand());
        auto d = open();
        w<QCheckBox>(*d, IDC_USE_MODEM)->click();
        EXPECT_TRUE(w(*d, IDC_MODEM_COMMANDS)->isEnabled());
        EXPECT_TRUE(w(*d, IDC_TELEPHONE)->isEnabled());
        // *before is the first character, so only the empty string selects "ATDT".
        EXPECT_EQ(w(*d, IDC_MODEM_COMMANDS)->text(), QString(*before ? before : "ATDT"));
        w<QCheckBox>(*d, IDC_USE_MODEM)->click();
        EXPECT_FALSE(w(*d, IDC_MODEM_COMMANDS)->isEnabled());
        d.reset();
        app.reset();
    }
}

TEST_F(GeneralConfig, BrowseAcceptsOnlyAProjectInItsOwnFolder)
{
    ASSERT_TRUE(startBrand());
    const QString projects = frame().project().ProjectsFolder();
    const struct {
        QString chosen;
        const char *name;  // nullptr: message 158
    } cases[] = {
        {projects + "/Hotel/Hotel.prj", "Hotel"},
        {projects + "/Plant 2/Plant 2.prj", "Plant 2"},
        {projects + "/Hotel/Other.prj", nullptr},
        {projects + "/Hotel.prj", nullptr},
        {projects + "/hotel/Hotel.prj", nullptr},
        {projects + "/Hotel/Hotel.txt", nullptr},
        {projects + "/A/B/B.prj", nullptr},
        {projects + "/../Hotel/Hotel.prj", nullptr},
        {dir.filePath("Hotel/Hotel.prj"), nullptr},
        {projects + '/' + QString(51, 'x') + '/' + QString(51, 'x') + ".prj", nullptr},
    };
    // Each case uses a fresh dialog, and prompts is cleared after opening so that only the Browse
    // message is counted.
    for (const auto &c : cases) {
        auto d = open();
        prompts.messages.clear();
        QString folder;
        QString filter;
        // Replaces the file dialog: it records the start folder and filter it receives and returns
        // the chosen path. An empty return stands for Cancel.
        d->setFileChooser([&](const QString &f, const QString &fl) {
            folder = f;
            filter = fl;
            return c.chosen;
        });
        // "Before" marks the field, so a refused choice is seen to leave the name alone.
        w(*d, IDC_PROJECT_NAME)->setText("Before");
        w<QPushButton>(*d, IDC_BROWSE)->click();
        EXPECT_EQ(folder, projects);
        EXPECT_EQ(filter, QString("Archivos de proyecto (*.prj)"));
        EXPECT_EQ(w(*d, IDC_PROJECT_NAME)->text(), QString(c.name ? c.name : "Before")) << qPrintable(c.chosen);
        EXPECT_EQ(prompts.messages, c.name ? QStringList() : QStringList{kOutside}) << qPrintable(c.chosen);
    }
    // Cancel changes nothing.
    auto d = open();
    // An empty path leaves the name loaded from the settings, and no message is expected.
    d->setFileChooser([](const QString &, const QString &) { return QString(); });
    w<QPushButton>(*d, IDC_BROWSE)->click();
    EXPECT_EQ(w(*d, IDC_PROJECT_NAME)->text(), QString("Hotel"));
}

TEST_F(GeneralConfig, RefusedFieldsKeepTheDialogOpenAndWriteNothing)
{
    // Another brand, so both identifier fields are enabled and their range checks can run.
    ASSERT_TRUE(startBrand("Other"));
    const struct {
        int field;
        QString value;
        const char *message;
    } cases[] = {
        {IDC_PC_ID, "256", "Please enter an integer between 0 and 255."},
        {IDC_PANEL_ID, "-1", "Please enter an integer between 0 and 255."},
        {IDC_PANEL_ID, "seven", "Please enter an integer."},
        {IDC_PROJECT_NAME, "../Other", kOutside},
        {IDC_PROJECT_NAME, "a/b", kOutside},
        {IDC_PROJECT_NAME, "a\\b", kOutside},
        {IDC_PROJECT_NAME, "..", kOutside},
        {IDC_PROJECT_NAME, QString("Ho") + QChar(0x07) + "tel", kOutside},
        {IDC_PROJECT_NAME, QString("Ho") + QChar(0x85) + "tel", kOutside},
        {IDC_MODEM_COMMANDS, "ATDT\r", "The modem commands may hold printable characters only, without line ends."},
        {IDC_MODEM_COMMANDS, "ATH\nATDT", "The modem commands may hold printable characters only, without line ends."},
        {IDC_MODEM_COMMANDS, QString("AT") + QChar(0xE9), "The modem commands may hold printable characters only, without line ends."},
        {IDC_TELEPHONE, "123;ATH0", "The telephone number may hold only the digits 0 to 9, the dial characters * # + , W P T ( ) - and spaces."},
        {IDC_TELEPHONE, "12\r3", "The telephone number may hold only the digits 0 to 9, the dial characters * # + , W P T ( ) - and spaces."},
    };
    // Each case also makes valid changes: modem on, a new name, and password 1 from 11 to 33. One
    // bad field must block all of them, shown by the dialog staying open, a single message, and
    // InitSheet, Ps1 and the event row count all unchanged.
    for (const auto &c : cases) {
        auto d = open();
        prompts.messages.clear();
        // Ticking the modem box enables the modem and telephone fields that some cases fill.
        w<QCheckBox>(*d, IDC_USE_MODEM)->click();
        w(*d, IDC_PROJECT_NAME)->setText("Changed");
        w<QCheckBox>(*d, IDC_CHANGE_PWD1)->click();
        w(*d, IDC_CURRENT_PWD1)->setText("11");
        w(*d, IDC_NEW_PWD1)->setText("33");
        w(*d, IDC_VERIFY_PWD1)->setText("33");
        // Set last, so a project-name case overrides "Changed".
        w(*d, c.field)->setText(c.value);
        // Counted before OK; an accepted password change would add an event row.
        const int rowsBefore = rows().size();
        ok(*d);
        EXPECT_TRUE(d->isVisible()) << qPrintable(c.value);
        EXPECT_EQ(prompts.messages, QStringList{c.message}) << qPrintable(c.value);
        EXPECT_EQ(stored("InitSheet").toString(), QString("Hotel")) << qPrintable(c.value);
        EXPECT_TRUE(CheckProtectedSetting("Settings", "Ps1", "11")) << qPrintable(c.value);
        EXPECT_EQ(rows().size(), rowsBefore) << qPrintable(c.value);
    }
}

TEST_F(GeneralConfig, PasswordChangeTakesEffectAtOnce)
{
    ASSERT_TRUE(startBrand());
    const int rowsBefore = rows().size();
    // Confirms that the old password 1 is accepted before the change.
    EXPECT_EQ(keypad("11"), IDPASSWORD1);
    auto d = open();
    change(*d, 1, "11", "4567", "4567");
    ok(*d);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(prompts.messages, QStringList{kRestart});
    // The accepted change adds exactly one event row. The keypad calls before it added none, since
    // the count was taken first.
    EXPECT_EQ(rowsFrom(rowsBefore), QStringList{"1 Accept PWD1 change"});
    EXPECT_TRUE(CheckProtectedSetting("Settings", "Ps1", "4567"));
    // The raw stored value must not contain the new password as plain text.
    EXPECT_FALSE(stored("Ps1").toString().contains("4567"));  // never in clear
    // The keypad accepts the new password at once and refuses the old one, unlike the other
    // settings, which wait for a restart. Password 2 is unaffected.
    EXPECT_EQ(keypad("4567"), IDPASSWORD1);
    EXPECT_EQ(keypad("11"), IDCANCEL);
    EXPECT_EQ(keypad("22"), IDPASSWORD2);

    // Password 2 becomes the empty password.
    auto d2 = open();
    // An empty new and verify pair is accepted, after which an empty keypad entry answers as
    // password 2.
    change(*d2, 2, "22", "", "");
    ok(*d2);
    EXPECT_EQ(rowsFrom(rowsBefore), (QStringList{"1 Accept PWD1 change", "1 Accept PWD2 change"}));
    EXPECT_EQ(keypad(""), IDPASSWORD2);
}

TEST_F(GeneralConfig, AFailedPasswordChangeWritesNeitherPassword)
{
    ASSERT_TRUE(startBrand());
    // Each case ticks one or both changes. The right change must not be saved when the other is
    // wrong.
    const struct {
        const char *what;
        QStringList one;  // current, new, verification; empty: not ticked
        QStringList two;
    } cases[] = {
        {"password 1 right, password 2 wrong", {"11", "33", "33"}, {"99", "44", "44"}},
        {"password 1 wrong, password 2 right", {"12", "33", "33"}, {"22", "44", "44"}},
        {"verification differs", {"11", "33", "34"}, {}},
        {"current of the other password", {}, {"11", "44", "44"}},
    };
    // A project-name change rides along in every case and must also stay unwritten.
    for (const auto &c : cases) {
        const int rowsBefore = rows().size();
        prompts.messages.clear();
        auto d = open();
        if (!c.one.isEmpty())
            change(*d, 1, c.one[0], c.one[1], c.one[2]);
        if (!c.two.isEmpty())
            change(*d, 2, c.two[0], c.two[1], c.two[2]);
        w(*d, IDC_PROJECT_NAME)->setText("Changed");
        ok(*d);
        EXPECT_TRUE(d->isVisible()) << c.what;
        EXPECT_EQ(prompts.messages, QStringList{kWrongKeys}) << c.what;
        EXPECT_EQ(rows().size(), rowsBefore) << c.what;
        EXPECT_TRUE(CheckProtectedSetting("Settings", "Ps1", "11")) << c.what;
        EXPECT_TRUE(CheckProtectedSetting("Settings", "Ps2", "22")) << c.what;
        EXPECT_EQ(stored("InitSheet").toString(), QString("Hotel")) << c.what;
        // The keypad still takes the old password 1, so nothing reached the running monitor
        // either.
        EXPECT_EQ(keypad("11"), IDPASSWORD1) << c.what;
    }
}

// A write that fails is told, nothing is logged for it, the dialog stays open and the monitor
// keeps what it had: the keypad still answers to the old password.
TEST_F(GeneralConfig, AFailedWriteIsToldAndLogsNothingAndKeepsTheDialogOpen)
{
    // The file path is taken after the start, so the monitor has already read the real file before
    // it is replaced.
    ASSERT_TRUE(startBrand());
    // A folder where the settings file should be: nothing can be written to it, even by root.
    const QString file = varnel::locateKey("Software\\VARNEL\\gramon\\Settings").file;
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    const int rowsBefore = rows().size();

    auto d = open();
    change(*d, 1, "", "4567", "4567");  // the unreadable file holds no password
    ok(*d);
    EXPECT_TRUE(d->isVisible());
    // The message names the file and says the old password stays.
    EXPECT_EQ(prompts.messages,
              QStringList{QString("Password 1 was not saved: the settings file %1 cannot be written. The old password "
                                  "is still in force.")
                              .arg(file)});
    EXPECT_EQ(rows().size(), rowsBefore);
    EXPECT_EQ(keypad("11"), IDPASSWORD1);
    // A failed write leaves the in-memory password as it was: 11 still opens and 4567 is refused.
    EXPECT_EQ(keypad("4567"), IDCANCEL);

    prompts.messages.clear();
    auto d2 = open();
    w(*d2, IDC_PROJECT_NAME)->setText("Changed");
    ok(*d2);
    EXPECT_TRUE(d2->isVisible());
    // A general settings write failing gets its own message, without the password wording.
    EXPECT_EQ(prompts.messages,
              QStringList{QString("The settings were not saved: the settings file %1 cannot be written.").arg(file)});
    // The configured settings the app holds also keep the old project name after the failed write.
    EXPECT_EQ(app->configuredSettings().InitSheet, QString("Hotel"));
    EXPECT_EQ(rows().size(), rowsBefore);

    // Once the file can be written again, a later change saves itself only: the password that
    // was told as not saved stays unsaved.
    d.reset();
    d2.reset();
    // Removing the directory lets the next write create the file anew.
    ASSERT_TRUE(QDir(file).removeRecursively());
    prompts.messages.clear();
    auto d3 = open();
    w(*d3, IDC_PROJECT_NAME)->setText("Later");
    ok(*d3);
    EXPECT_FALSE(d3->isVisible());
    EXPECT_EQ(prompts.messages, QStringList{kRestart});
    EXPECT_EQ(stored("InitSheet").toString(), QString("Later"));
    // Ps1 is missing altogether, because the file that held 11 was deleted earlier and the failed
    // 4567 was not kept to be written later.
    EXPECT_FALSE(stored("Ps1").isValid());
    EXPECT_FALSE(CheckProtectedSetting("Settings", "Ps1", "4567"));
}
