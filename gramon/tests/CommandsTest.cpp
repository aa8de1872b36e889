// Menu 128 and its commands, driven through the menu's actions and the dialogs' widgets.
#include "CommandsTestSupport.h"

#include "AdditionalConfigDlg.h"
#include "ChangeConditionDlg.h"
#include "Files.h"
#include "GeneralConfigDlg.h"
#include "GramonTexts.h"
#include "Language.h"
#include "MenuMnemonics.h"
#include "ModalWatch.h"
#include "MonitorCommands.h"
#include "PanelDialog.h"
#include "PlanView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <optional>

using namespace gramon;

namespace {

// Runs `act` on the modal dialog of type T once it is up; records whether one came.
template <typename T>
void onModal(std::function<void(T &)> act, bool *seen = nullptr)
{
    // A zero-delay timer fires from the next event loop that runs, and a modal dialog runs its
    // own, so this must be armed before the command that opens the dialog. The command does not
    // return until the dialog closes.
    QTimer::singleShot(0, [act, seen] {
        // The cast gives null when no modal widget is up or it is of another type, so `seen` then
        // records false and `act` is not run.
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (seen)
            *seen = d != nullptr;
        if (d)
            act(*d);
    });
}

// The dialogs name each control by the decimal form of its resource id, so the lookup goes by that
// name; it gives null when no such child exists.
QLineEdit *field(QWidget &w, int id)
{
    return w.findChild<QLineEdit *>(QString::number(id));
}

// The button with this id must exist, since the lookup's result is clicked without a check.
void click(QWidget &w, int id)
{
    w.findChild<QAbstractButton *>(QString::number(id))->click();
}

} // namespace

// Every test starts its monitor through startBrand, and then reaches the commands through the same
// frame the user sees.
class Commands : public BrandMonitor {
protected:
    // This is the very QAction the menus hold, as the menu test checks by comparing pointers, so
    // triggering it is the same as choosing the menu item.
    QAction *action(int id) { return frame().commands().action(id); }
    // Scans the bar's captions and returns the popup whose actions include the command, or nullptr
    // if none does. The keyboard test needs it to send the item's letter to the popup that is
    // open.
    QMenu *menuHolding(int id)
    {
        for (QAction *title : frame().menuBar()->actions())
            if (title->menu() && title->menu()->actions().contains(action(id)))
                return title->menu();
        return nullptr;
    }
    // The two passwords are stored as protected settings under Settings, with Ps1 and Ps2 as their
    // keys.
    void passwords(const char *ps1, const char *ps2)
    {
        ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps1", ps1));
        ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps2", ps2));
    }
    // The kind and description of the newest row of the log.
    std::pair<int, QString> lastRow()
    {
        // Reads the event file through a separate, read-only connection, so it does not touch the
        // rows the monitor writes.
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        // The highest Id is taken as the newest row. An empty table or a failed query gives {-1,
        // ""}, which never equals the (0, text) pairs the tests expect.
        if (q.exec("SELECT Evento, Descripcion FROM Eventos ORDER BY Id DESC LIMIT 1") && q.next())
            return {q.value(0).toInt(), q.value(1).toString()};
        return {-1, QString()};
    }
};

// Checks the bar against a table: each caption, and each item's id name, action, marked text and
// enabled state. Then it checks the status tips and what Send and Exit do.
TEST_F(Commands, MenuHoldsTheCommandsInOrderWithTheirStatesAndPrompts)
{
    ASSERT_TRUE(startBrand());
    // The bar, like the other controls, is found by its resource id used as the object name.
    QMenuBar *bar = frame().findChild<QMenuBar *>(QString::number(IDR_MAINMENU));
    ASSERT_NE(bar, nullptr);
    struct Item {
        // Separators take id 0 in the table, so only their separator flag is compared.
        int id;  // 0: a separator
        const char *text;
        bool enabled;
    };
    const struct Popup {
        const char *title;
        std::vector<Item> items;
    } popups[] = {
        {"&File", {{ID_FILE_NEW, "&New", true}, {ID_FILE_OPEN, "&Open...", true}, {ID_FILE_SAVE, "&Save", true},
                   {ID_FILE_SAVE_AS, "Save &as...", true}, {ID_BITMAP, "&Bitmap", false},
                   {IDR_OPEN_PROJECT, "Open &project", true}, {IDR_CLOSE_PROJECT, "&Close project", true},
                   {0, "", true}, {ID_APP_EXIT, "E&xit", true}}},
        {"&Edit", {{ID_EDIT_UNDO, "&Undo", false}, {0, "", true}, {ID_EDIT_CUT, "Cu&t", false},
                   {ID_EDIT_COPY, "&Copy", false}, {ID_EDIT_PASTE, "&Paste", false},
                   {ID_CHANGE_CONDITION, "C&hange the condition", true}, {ID_RESET, "&Reset", true},
                   {ID_SEND, "&Send", true}}},
        {"&View", {{ID_VIEW_UP, "&Up a level", true}, {ID_VIEW_HOME, "&Back to the main page", true},
                   {ID_VIEW_FIRE_PANEL, "&View fire panel", true}}},
        {"&Tools", {{ID_EVENT_VIEWER, "&Event viewer", true}, {ID_CONFIGURATION, "&Configuration", true},
                    {ID_ADDITIONAL_CONFIG, "&Additional configuration", true}}},
        {"&About", {{ID_APP_ABOUT, "&About the GUI...", true}}},
    };
    // Both counts must match before the loops, so that indexing `popups` with a position in the
    // bar stays in range.
    const QList<QAction *> tops = bar->actions();
    ASSERT_EQ(tops.size(), int(std::size(popups)));
    for (int p = 0; p < tops.size(); ++p) {
        EXPECT_EQ(tops[p]->text(), QString(popups[p].title)) << p;
        const QList<QAction *> items = tops[p]->menu()->actions();
        ASSERT_EQ(items.size(), int(popups[p].items.size())) << popups[p].title;
        for (int i = 0; i < items.size(); ++i) {
            const Item &want = popups[p].items[i];
            // A separator in the table checks only isSeparator, then skips the id, text and state
            // checks.
            if (want.id == 0) {
                EXPECT_TRUE(items[i]->isSeparator()) << p << ' ' << i;
                continue;
            }
            // Each real item must carry its id as its name and be the same object as action(id).
            // Its text keeps the & mark, for example "E&xit". Undo, Cut, Copy, Paste and Bitmap
            // are the only items expected disabled.
            EXPECT_EQ(items[i]->objectName(), QString::number(want.id));
            EXPECT_EQ(items[i], action(want.id));
            EXPECT_EQ(items[i]->text(), QString(want.text)) << want.id;
            EXPECT_EQ(items[i]->isEnabled(), want.enabled) << want.id;
        }
    }

    // Status tips are checked only for the commands listed here. Only the event viewer's tooltip
    // is checked, below.
    const struct {
        int id;
        const char *status;
    } tips[] = {{ID_VIEW_FIRE_PANEL, "View fire panel"},
                   {ID_EVENT_VIEWER, "Activate the event viewer"},
                   {ID_CONFIGURATION, "Allow changes to the system"},
                   {ID_ADDITIONAL_CONFIG, "Allow changes to the icon size and language selection"},
                   {ID_RESET, "Return the monitor's display to normal (the panel itself is not reset)"}};
    // Each status tip must match exactly, with the case id printed on failure.
    for (const auto &p : tips)
        EXPECT_EQ(action(p.id)->statusTip(), QString(p.status)) << p.id;
    EXPECT_EQ(action(ID_EVENT_VIEWER)->toolTip(), QString("Event viewer"));

    // Send does nothing: no dialog, no message, no row.
    const QStringList before = rows();
    bool dialog = false;
    // Any dialog at all would be rejected here and counted, so a Send that opened anything would
    // fail the test rather than hang it.
    onModal<QDialog>([](QDialog &d) { d.reject(); }, &dialog);
    action(ID_SEND)->trigger();
    // The armed timer has to be spent here. Left pending, it could catch the keypad that the Exit
    // step opens.
    spin(20);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(rows(), before);

    // Exit is the window's close, behind the keypad.
    bool keypad = false;
    // Rejecting the keypad must stop the exit: the frame stays visible and no log row is added.
    onModal<CSafetyKeysDlg>([](CSafetyKeysDlg &k) { k.reject(); }, &keypad);
    action(ID_APP_EXIT)->trigger();
    EXPECT_TRUE(keypad);
    EXPECT_TRUE(frame().isVisible());
    EXPECT_EQ(rows(), before);
}

// Each case starts a monitor of the brand named in the case. Password 2 asks for an unrestricted
// panel and password 1 a restricted one, while a wrong entry or Cancel asks for nothing and logs
// nothing.
TEST_F(Commands, ViewFirePanelAsksForAPasswordByBrand)
{
    const struct Case {
        const char *what;
        const char *brand;
        const char *entry;  // nullptr: cancel
        QString call;       // what the hooks were asked, "" for nothing
        const char *row;    // the newest row, nullptr: none added
    } cases[] = {
        {"password 2", "Varnel", "22", "fire panel unrestricted", "Panel Emulation Started with PWD2"},
        {"password 1", "Varnel", "11", "fire panel restricted", "Panel Emulation Started with PWD1"},
        {"cancel", "Varnel", nullptr, "", nullptr},
        {"wrong", "Varnel", "33", "", nullptr},
        {"second brand", "Duvane", "22", "emulation unrestricted", "Panel Emulation Started with PWD2"},
        {"second brand, password 1", "Duvane", "11", "emulation restricted", "Panel Emulation Started with PWD1"},
    };
    // Stored once before the loop, so every case below compares its entry against "11" and "22".
    passwords("11", "22");
    for (const Case &c : cases) {
        // A fresh monitor starts for each case, and app.reset() at the end of the loop tears it
        // down before the next brand starts.
        ASSERT_TRUE(startBrand(c.brand)) << c.what;
        QStringList calls;
        // The hooks replace the opening of the real panel and only record the request. Duvane with
        // "11", for example, records "emulation restricted".
        frame().hooks().openFirePanel = [&](bool r) { calls << QString("fire panel %1").arg(r ? "restricted" : "unrestricted"); };
        frame().hooks().openPanelEmulation = [&](bool r) { calls << QString("emulation %1").arg(r ? "restricted" : "unrestricted"); };
        const int rowsBefore = rows().size();
        bool keypad = false;
        // The Cancel case clicks the keypad's IDCANCEL button instead of calling reject(), so the
        // button's own path is run.
        onModal<CSafetyKeysDlg>([&](CSafetyKeysDlg &k) {
            if (c.entry)
                enter(k, c.entry);
            else
                k.findChild<QPushButton *>(QString::number(IDCANCEL))->click();
        }, &keypad);
        // The dialog bar's button is the same command.
        frame().findChild<QToolButton *>(QString::number(IDC_FIRE_PANEL))->click();
        // The wait lets the keypad's timer and whatever follows the entry run before the results
        // are read.
        spin(60);
        EXPECT_TRUE(keypad) << c.what;
        // The calls are joined with ';', so an empty string means that neither hook ran.
        EXPECT_EQ(calls.join(';'), c.call) << c.what;
        if (c.row) {
            EXPECT_EQ(rows().size(), rowsBefore + 1) << c.what;
            // The new row must be of kind 0 and name the password that was used.
            EXPECT_EQ(lastRow(), std::make_pair(0, QString(c.row))) << c.what;
        } else {
            EXPECT_EQ(rows().size(), rowsBefore) << c.what;
        }
        app.reset();
    }

    // Another brand: no keypad, nothing.
    ASSERT_TRUE(startBrand("Other"));
    bool keypad = false;
    // FAIL() inside the lambda only leaves the lambda, but it still marks the test failed if the
    // fire panel were opened.
    frame().hooks().openFirePanel = [&](bool) { FAIL(); };
    onModal<CSafetyKeysDlg>([](CSafetyKeysDlg &k) { k.reject(); }, &keypad);
    // For this brand the command must not even ask for a password; the `keypad` flag stays false.
    action(ID_VIEW_FIRE_PANEL)->trigger();
    spin(20);
    EXPECT_FALSE(keypad);
}

// Only an entry equal to password 2 opens the configuration. With both passwords "55", the entry
// "55" opens it, and "11" never does while Ps2 is "22".
TEST_F(Commands, ConfigurationOpensOnlyForPassword2EvenWhenBothAreEqual)
{
    const struct Case {
        const char *what;
        const char *ps1;  // nullptr: none stored
        const char *ps2;
        const char *entry;
        bool opens;
    } cases[] = {
        {"password 1", "11", "22", "11", false},
        {"password 2", "11", "22", "22", true},
        {"both empty", nullptr, nullptr, "", true},
        {"both equal", "55", "55", "55", true},
        {"wrong", "11", "22", "3", false},
    };
    // Each case first removes both stored passwords, so the case without ps1 really starts with
    // none stored.
    for (const Case &c : cases) {
        {
            // The key handle lives only in this block, so it is gone before the monitor starts.
            auto s = varnel::openKey("Software\\VARNEL\\gramon\\Settings");
            s->remove("Ps1");
            s->remove("Ps2");
        }
        if (c.ps1)
            passwords(c.ps1, c.ps2);
        ASSERT_TRUE(startBrand()) << c.what;
        const int rowsBefore = rows().size();
        bool opened = false;
        // The inner timer is armed inside the keypad's callback, before the entry, so it fires in
        // the modal loop of the configuration dialog that follows the keypad. If no such dialog
        // comes, it fires later during spin and leaves `opened` false.
        onModal<CSafetyKeysDlg>([&](CSafetyKeysDlg &k) {
            onModal<CGeneralConfigDlg>([](CGeneralConfigDlg &d) { d.reject(); }, &opened);
            enter(k, c.entry);
        });
        action(ID_CONFIGURATION)->trigger();
        spin(60);
        // With no passwords stored, an empty entry opens the dialog, as the "both empty" case
        // expects.
        EXPECT_EQ(opened, c.opens) << c.what;
        if (c.opens) {
            EXPECT_EQ(rows().size(), rowsBefore + 1) << c.what;
            // Opening the configuration adds exactly one row, of kind 0, with the text "Enter
            // configuration mode".
            EXPECT_EQ(lastRow(), std::make_pair(0, QString("Enter configuration mode"))) << c.what;
        } else {
            EXPECT_EQ(rows().size(), rowsBefore) << c.what;
        }
        app.reset();
    }
}

// The event is built from four text fields. Blanks around a number and negative numbers are
// accepted, a state outside 0 to 3 is refused with its own message, and a field that is not a
// number gets the integer message.
TEST_F(Commands, ChangeTheConditionHandsAValidEventToTheDevices)
{
    ASSERT_TRUE(startBrand());
    QStringList events;
    // The hook records all five numbers; every accepted case expects its fifth number, the value,
    // to be 0.
    frame().hooks().applyDeviceEvent = [&](int panel, int loop, int address, int state, int value) {
        events << QString("%1 %2 %3 %4 %5").arg(panel).arg(loop).arg(address).arg(state).arg(value);
    };
    const struct Case {
        const char *what;
        QStringList fields;  // panel, loop, address, state
        const char *event;   // nullptr: refused
        const char *message;
    } cases[] = {
        {"alarm", {"1", "2", "17", "1"}, "1 2 17 1 0", nullptr},
        {"normal", {"1", "2", "17", "0"}, "1 2 17 0 0", nullptr},
        {"disabled, blanks around", {" 3", "0 ", "-4", "3"}, "3 0 -4 3 0", nullptr},
        {"state 4", {"1", "2", "17", "4"}, nullptr, "Please enter an integer between 0 and 3."},
        {"state -1", {"1", "2", "17", "-1"}, nullptr, "Please enter an integer between 0 and 3."},
        {"not a number", {"1", "x", "17", "1"}, nullptr, "Please enter an integer."},
    };
    for (const Case &c : cases) {
        events.clear();
        prompts.messages.clear();
        bool stayedOpen = false;
        // Each field must open showing "0" before it is filled. A refused OK leaves the dialog up,
        // so Cancel is clicked then, to end its modal loop and let trigger() return.
        onModal<CChangeConditionDlg>([&](CChangeConditionDlg &d) {
            EXPECT_EQ(d.windowTitle(), QString("Change the condition of the device"));
            const int ids[] = {IDC_CONDITION_PANEL, IDC_CONDITION_LOOP, IDC_CONDITION_ADDRESS, IDC_CONDITION_STATE};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(field(d, ids[i])->text(), QString("0")) << c.what;
                field(d, ids[i])->setText(c.fields[i]);
            }
            click(d, IDOK);
            // The dialog still being visible after OK is how a refusal is recognised.
            stayedOpen = d.isVisible();
            if (stayedOpen)
                click(d, IDCANCEL);
        });
        action(ID_CHANGE_CONDITION)->trigger();
        // trigger() returns only after the dialog has closed, so the hook's record can be read
        // here with no wait.
        EXPECT_EQ(events.join(';'), QString(c.event ? c.event : "")) << c.what;
        // The dialog stays open exactly in the refused cases, those with no event.
        EXPECT_EQ(stayedOpen, c.event == nullptr) << c.what;
        EXPECT_EQ(prompts.messages.join(';'), QString(c.message ? c.message : "")) << c.what;
    }
    // Cancel: nothing.
    events.clear();
    // A state typed and then cancelled must hand nothing to the devices.
    onModal<CChangeConditionDlg>([](CChangeConditionDlg &d) {
        field(d, IDC_CONDITION_STATE)->setText("1");
        click(d, IDCANCEL);
    });
    action(ID_CHANGE_CONDITION)->trigger();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Commands, EventViewerStartsFromTheProgramFolderByItsPath)
{
    // A program of the same name earlier on the search path must not be the one started.
    QTemporaryDir elsewhere;
    // The record file lives in the fixture's `dir`, the folder the right program is placed in.
    const QString record = dir.filePath("started.txt");
    // Writes a shell script and adds the owner's execute bit, so the system can run it.
    const auto standIn = [&](const QString &path, const QString &line) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\n%1\n").arg(line).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    };
    // The right program writes its physical working folder to a temporary file and then renames
    // it. The wait below checks only that the file exists, so the rename keeps it from reading
    // half a line.
    standIn(dir.filePath("chronel"), QString("pwd -P > '%1.tmp' && mv '%1.tmp' '%1'").arg(record));
    // A program of the same name that writes "wrong" sits in a folder placed first on PATH.
    standIn(elsewhere.filePath("chronel"), QString("echo wrong > '%1'").arg(record));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", elsewhere.path().toLocal8Bit() + ':' + path);
    ASSERT_TRUE(startBrand());
    // The monitor runs from another folder.
    const QString cwd = QDir::currentPath();
    // The monitor runs from the other folder while the command starts the viewer, so a lookup by
    // name or relative path would find the wrong program.
    QDir::setCurrent(elsewhere.path());
    action(ID_EVENT_VIEWER)->trigger();
    // The working folder and PATH are put back at once, before the wait, so later steps see them
    // as they were.
    QDir::setCurrent(cwd);
    qputenv("PATH", path);
    // Polls until the record exists, waiting at most 30000.
    varnel::EventWait(30000).until([&] { return QFileInfo::exists(record); });
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Both sides resolve links, `pwd -P` on one and canonicalFilePath on the other, so the viewer
    // must have run with the program folder as its working folder.
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()).trimmed(), QFileInfo(dir.path()).canonicalFilePath());

    // No program: nothing is said.
    QFile::remove(dir.filePath("chronel"));
    action(ID_EVENT_VIEWER)->trigger();
    spin(20);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(Commands, AdditionalConfigurationShowsAndWritesTheIconSizeAndLanguage)
{
    // A stored size of 20 is not one of the three choices. It shows as the 24 button, since
    // iconSizePosition(20) is 1.
    settings({{"IconSize", 20}});
    ASSERT_TRUE(varnel::writeLanguage("PL"));
    ASSERT_TRUE(startBrand());
    onModal<CAdditionalConfigDlg>([](CAdditionalConfigDlg &d) {
        EXPECT_EQ(d.windowTitle(), QString("Additional configuration"));
        EXPECT_TRUE(d.findChild<QRadioButton *>(QString::number(IDC_ICON_24))->isChecked());
        // The stored code "PL" shows as "Polski".
        EXPECT_EQ(d.findChild<QComboBox *>(QString::number(IDC_LANGUAGE_LIST))->currentText(), QString("Polski"));
        click(d, IDC_ICON_32);
        // Position 2 of the list is Italiano, which is stored as "ITA".
        d.findChild<QComboBox *>(QString::number(IDC_LANGUAGE_LIST))->setCurrentIndex(2);
        click(d, IDOK);
    });
    action(ID_ADDITIONAL_CONFIG)->trigger();
    // A change that is saved answers with the restart message only.
    EXPECT_EQ(prompts.messages, QStringList{kRestart});
    EXPECT_EQ(varnel::openKey("Software\\VARNEL\\gramon\\Settings")->value("IconSize").toInt(), 32);
    EXPECT_EQ(varnel::Language(), QString("ITA"));
    // The running monitor's settings take the new size of 32 at once.
    EXPECT_EQ(app->settings().IconSize, 32);

    // The next opening shows what was written; Cancel writes nothing.
    prompts.messages.clear();
    // The dialog reopens showing 32 and Italiano. Choosing 16 and then Cancel leaves the stored 32
    // untouched.
    onModal<CAdditionalConfigDlg>([](CAdditionalConfigDlg &d) {
        EXPECT_TRUE(d.findChild<QRadioButton *>(QString::number(IDC_ICON_32))->isChecked());
        EXPECT_EQ(d.findChild<QComboBox *>(QString::number(IDC_LANGUAGE_LIST))->currentText(), QString("Italiano"));
        click(d, IDC_ICON_16);
        click(d, IDCANCEL);
    });
    action(ID_ADDITIONAL_CONFIG)->trigger();
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(varnel::openKey("Software\\VARNEL\\gramon\\Settings")->value("IconSize").toInt(), 32);
}

// A value that cannot be written is told by the file that refused it, not answered with "must be
// restarted", and the dialog stays open over the message. The icon size and the language are
// kept together or not at all: Cancel leaves both as they were in their files (so the next start
// has no half of the change) and in the running monitor, and OK once the file can be written
// saves both and closes. Either file refuses, as a folder in its place or as a file that takes no
// change even from root; what the other file held before is put back, a value it lacked removed.
TEST_F(Commands, AdditionalConfigurationKeepsBothValuesOrNeither)
{
    ASSERT_TRUE(startBrand());
    const QString iconKey = "Software\\VARNEL\\gramon\\Settings";
    // The icon size lives in the file that backs this key, and the language in its own settings
    // file; each case makes one of the two refuse.
    const QString iconFile = varnel::locateKey(iconKey).file;
    const QString languageFile = varnel::languageSettingsFile();
    // %1 is filled with the path of the refusing file, so the message names the file that refused.
    const QString neither = "Neither the icon size nor the language was saved: the settings file %1 cannot be written.";
    const struct {
        const char *what;
        QString refusing;
        bool folderInItsPlace;  // else the file is there with its values and immutable
        QVariant iconBefore;    // in the icon file before; not valid: missing
    } cases[] = {
        {"icon file a folder", iconFile, true, QVariant()},
        {"icon file immutable", iconFile, false, 20},
        {"language file a folder", languageFile, true, QVariant()},
        {"language file immutable", languageFile, false, 20},
    };
    // A missing value reads as "missing", so a lack of value and 20 can both be compared as
    // strings before and after.
    const auto storedIconSize = [&] {
        const QVariant stored = varnel::openKey(iconKey)->value("IconSize");
        return stored.isValid() ? stored.toString().toStdString() : std::string("missing");
    };
    for (const auto &c : cases) {
        // Each case runs twice: once cancelled after the refusal, and once tried again after the
        // file is made writable.
        for (const bool retry : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (retry ? ", tried again" : ", cancelled"));
            // Any folder left in a file's place by an earlier run is removed first.
            for (const QString &file : {iconFile, languageFile}) {
                if (QFileInfo(file).isDir()) {
                    ASSERT_TRUE(QDir(file).removeRecursively());
                }
            }
            {
                auto icon = varnel::openKey(iconKey);
                // The folder cases store an invalid QVariant here, which stands for no IconSize
                // value before the change.
                ASSERT_TRUE(varnel::writeSettings(*icon, {{"IconSize", c.iconBefore}}));
            }
            ASSERT_TRUE(varnel::writeLanguage("PL"));
            std::optional<varnel::test::ImmutableFile> frozen;
            // Removing the file and creating a folder at its path makes any write to it as a file
            // fail.
            if (c.folderInItsPlace) {
                QFile::remove(c.refusing);
                ASSERT_TRUE(QDir().mkpath(c.refusing));
            } else {
                // If the immutable attribute cannot be set, a line is printed and `continue` skips
                // only this run.
                frozen.emplace(c.refusing);
                if (!frozen->ok()) {
                    std::printf("[ SKIPPED  ] part: the immutable attribute cannot be set on %s\n",
                                qPrintable(c.refusing));
                    continue;
                }
            }
            // These values are read after the setup, so the cancelled run must leave exactly them
            // in place.
            const std::string iconBefore = storedIconSize();
            const QString languageBefore = varnel::Language();
            // The running monitor is set to 24, unlike both the stored value and the chosen 32, so
            // a wrong carry-over shows up.
            GramonSettings shown = app->configuredSettings();
            shown.IconSize = 24;
            app->setConfiguredSettings(shown);

            prompts.messages.clear();
            bool seen = false;
            bool openAfterFailure = false;
            QStringList told;
            onModal<CAdditionalConfigDlg>(
                [&](CAdditionalConfigDlg &d) {
                    click(d, IDC_ICON_32);
                    d.findChild<QComboBox *>(QString::number(IDC_LANGUAGE_LIST))->setCurrentIndex(2);
                    click(d, IDOK);
                    // The first OK must fail and leave this same dialog as the active modal
                    // widget, with the message shown over it rather than the dialog closed.
                    openAfterFailure = d.isVisible() && QApplication::activeModalWidget() == &d;
                    // The messages from the first OK are kept and then cleared, so
                    // prompts.messages below holds only what the second button gave.
                    told = prompts.messages;
                    prompts.messages.clear();
                    if (retry) {
                        // Resetting the optional drops the immutable attribute; the folder cases
                        // remove the folder instead.
                        frozen.reset();
                        if (c.folderInItsPlace)
                            QDir(c.refusing).removeRecursively();
                    }
                    click(d, retry ? IDOK : IDCANCEL);
                    // A stand-in that does not close it would leave the command waiting.
                    if (d.isVisible())
                        d.done(QDialog::Rejected);
                },
                &seen);
            action(ID_ADDITIONAL_CONFIG)->trigger();
            ASSERT_TRUE(seen);
            EXPECT_TRUE(openAfterFailure);
            // Exactly one message, naming the refusing file.
            EXPECT_EQ(told, QStringList{neither.arg(c.refusing)});
            // After the retry both values are stored (32 and "ITA") along with the restart
            // message, and the configured size in the running monitor is 32.
            if (retry) {
                EXPECT_EQ(prompts.messages, QStringList{kRestart});
                EXPECT_EQ(storedIconSize(), "32");
                EXPECT_EQ(varnel::Language(), QString("ITA"));
                EXPECT_EQ(app->configuredSettings().IconSize, 32);
                continue;
            }
            // After Cancel neither file changed, no message was shown, and both the running and
            // the configured size stay at 24.
            EXPECT_TRUE(prompts.messages.isEmpty());
            EXPECT_EQ(storedIconSize(), iconBefore);
            EXPECT_EQ(varnel::Language(), languageBefore);
            EXPECT_EQ(app->settings().IconSize, 24);
            EXPECT_EQ(app->configuredSettings().IconSize, 24);
            // The file is made writable again before the later write.
            frozen.reset();
            if (c.folderInItsPlace) {
                ASSERT_TRUE(QDir(c.refusing).removeRecursively());
            }
            // What was told as not saved is not saved by a later write either.
            if (c.refusing == iconFile) {
                auto other = varnel::openKey(iconKey);
                ASSERT_TRUE(varnel::writeSettings(*other, {{"ComPort", 3}}));
            } else {
                ASSERT_TRUE(varnel::writeLanguage("DK"));
                EXPECT_EQ(varnel::Language(), QString("DK"));
            }
            EXPECT_EQ(storedIconSize(), iconBefore);
        }
    }
}

// The dialog runs on its own here, with no monitor. Its fields are set directly, and OK writes
// them back.
TEST(AdditionalConfig, LanguageListAndIconSizePositions)
{
    const struct {
        const char *stored;
        int position;
        const char *shown;
    } languages[] = {{"ESP", 0, "Español"}, {"ENG", 1, "English"}, {"ITA", 2, "Italiano"}, {"RUS", 3, "Russian"},
                     {"PL", 4, "Polski"},   {"DK", 5, "Dansk"},     {"", 1, "English"},    {"CZ", 1, "English"},
                     {"rus", 1, "English"}};
    for (const auto &l : languages) {
        CAdditionalConfigDlg d;
        // m_iconSize holds a radio position, not pixels, so 1 selects the 24 button.
        d.m_iconSize = 1;
        d.m_language = l.stored;
        d.show();
        auto *list = d.findChild<QComboBox *>(QString::number(IDC_LANGUAGE_LIST));
        EXPECT_FALSE(list->isEditable());
        EXPECT_EQ(list->currentIndex(), l.position) << l.stored;
        EXPECT_EQ(list->currentText(), QString::fromUtf8(l.shown)) << l.stored;
        click(d, IDOK);
        // OK writes back the code at the shown position, so "CZ" returns as the code at position
        // 1.
        EXPECT_EQ(d.m_language, varnel::languageCodeAt(l.position)) << l.stored;
    }
    // No selection hands back "ESP"; no radio chosen, -1.
    CAdditionalConfigDlg none;
    none.show();
    none.findChild<QComboBox *>(QString::number(IDC_LANGUAGE_LIST))->setCurrentIndex(-1);
    click(none, IDOK);
    EXPECT_EQ(none.m_language, QString("ESP"));
    EXPECT_EQ(none.m_iconSize, -1);

    // 16, 24 and 32 map to positions 0, 1 and 2; any other size, even 0 or negative, maps to 1.
    // The reverse is 16 + 8 × position: 0 gives 16, 2 gives 32.
    const std::pair<int, int> sizes[] = {{16, 0}, {24, 1}, {32, 2}, {20, 1}, {0, 1}, {-16, 1}};
    for (auto [pixels, position] : sizes)
        EXPECT_EQ(CAdditionalConfigDlg::iconSizePosition(pixels), position) << pixels;
    for (int position : {0, 1, 2})
        EXPECT_EQ(CAdditionalConfigDlg::iconSizePixels(position), 16 + 8 * position);
}

TEST_F(Commands, ViewFirePanelOpensTheBrandsOwnDialog)
{
    const struct Case {
        const char *brand;
        const char *entry;
        bool emulation;
        bool restricted;
    } cases[] = {
        {"Varnel", "11", false, true},
        {"Varnel", "22", false, false},
        {"Duvane", "11", true, true},
        {"Duvane", "22", true, false},
    };
    passwords("11", "22");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.brand) + " " + c.entry);
        ASSERT_TRUE(startBrand(c.brand));
        QString opened;
        // `restricted` starts as the opposite of the expected value, so a panel dialog that never
        // came fails the check.
        bool restricted = !c.restricted;
        bool panelOpenWhileShown = false;
        onModal<CSafetyKeysDlg>([&](CSafetyKeysDlg &k) {
            // Armed inside the keypad's callback, before the entry, this timer fires in the modal
            // loop of the panel dialog that opens after the keypad.
            QTimer::singleShot(0, [&] {
                auto *d = qobject_cast<PanelDialog *>(QApplication::activeModalWidget());
                if (!d)
                    return;
                // The class name includes its namespace, which the check below compares in full.
                opened = d->metaObject()->className();
                restricted = d->restricted();
                // PanelDialogOpen must be set while the dialog is up and cleared again once it is
                // closed.
                panelOpenWhileShown = frame().panelKeys().PanelDialogOpen;
                d->reject();
            });
            enter(k, c.entry);
        });
        action(ID_VIEW_FIRE_PANEL)->trigger();
        spin(60);
        EXPECT_EQ(opened, c.emulation ? "gramon::CPanelEmulationDlg" : "gramon::CFirePanelDlg");
        EXPECT_EQ(restricted, c.restricted);
        EXPECT_TRUE(panelOpenWhileShown);
        EXPECT_FALSE(frame().panelKeys().PanelDialogOpen);
        app.reset();
    }
}

// Every caption of the menu bar and every item of each menu has a marked letter, and no two
// share one within their menu (the bar counts as one menu), in English and in the shipped
// Russian file; the letters reach the commands from the keyboard.
TEST_F(Commands, EveryMenuTextHasAMnemonicOfItsOwnInEveryLanguage)
{
    // menuBarMnemonicFaults returns an empty string when every caption and item has its own marked
    // letter; both ENG and RUS are checked.
    for (const char *language : {"ENG", "RUS"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(varnel::writeLanguage(QLatin1String(language)));
        ASSERT_TRUE(startBrand());
        EXPECT_EQ(varnel::test::menuBarMnemonicFaults(*frame().menuBar()), "");
        app.reset();
    }

    // From the keyboard: Alt and the File menu's letter, then Exit's letter reach the keypad;
    // Alt and the Edit menu's letter, then Reset's letter return the display to normal.
    ASSERT_TRUE(varnel::writeLanguage(QStringLiteral("ENG")));
    ASSERT_TRUE(startBrand());
    // Keys reach the menus only through an active window, hence the activation and the wait.
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame(), 20000));
    bool keypad = false;
    varnel::test::whenModal<CSafetyKeysDlg>([&](CSafetyKeysDlg *k) {
        keypad = true;
        k->reject();
    });
    // Alt+F opens File, and X is Exit's marked letter in "E&xit".
    QTest::keyClick(&frame(), Qt::Key_F, Qt::AltModifier);
    QMenu *file = menuHolding(ID_APP_EXIT);
    ASSERT_NE(file, nullptr);
    // The letter is sent only once the popup is shown, or it would go to the frame instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 10000));
    QTest::keyClick(file, Qt::Key_X);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keypad; }, 10000));
    EXPECT_TRUE(frame().isVisible());

    // The keypad has closed: the window is active again, as a window manager makes it.
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame(), 20000));
    // The spy counts how often Reset fires, since Reset opens no dialog that could be watched.
    QSignalSpy reset(action(ID_RESET), &QAction::triggered);
    QTest::keyClick(&frame(), Qt::Key_E, Qt::AltModifier);
    QMenu *edit = menuHolding(ID_RESET);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 10000));
    // R is Reset's letter in "&Reset", and the count is read right after the key click with no
    // wait.
    QTest::keyClick(edit, Qt::Key_R);
    EXPECT_EQ(reset.size(), 1);
}
