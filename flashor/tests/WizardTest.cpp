/*
 * Drives the whole upgrader window through WizardFixture. The fixture is a temporary program
 * folder with Releases images, a kernel, the template and a SQLite catalogue, with COM1 and COM2
 * named to pseudo-terminals answered by the panel and boot-loader simulators. Tests press buttons
 * and set fields by object name, read the page as the index of the MainTab stack, and see messages
 * and file-dialog calls through the hooks make() installs on the form. Covered here are the path
 * from access code to Finish, a retry, reading the panel's version, Next and Back, closing, port
 * and start-up failures, the catalogue and Browse, and help. The stored access code is covered
 * too, including the command-line setter run as its own process.
 */
#include "CodigoAcceso.h"
#include "SettingsStore.h"
#include "Textos.h"
#include "WizardFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QStackedWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace flashor;
using namespace flashor::test;
using varnel::sim::BootFault;
using varnel::sim::BootFrameKind;

// The happy path visits pages 0, 1, 3, 4, 5 and 7: the access code, the port, the image choice,
// two pages showing that choice, and the result.
TEST(Wizard, WalksFromTheAccessCodeToFinish)
{
    WizardFixture f;
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.form->windowTitle(), QString("FLASHOR"));
    EXPECT_EQ(f.page(), 0);
    EXPECT_FALSE(f.enabled("BackBtn"));
    EXPECT_EQ(f.button("ContinueBtn")->text(), QString("Next >"));
    EXPECT_TRUE(f.button("ContinueBtn")->isDefault());
    EXPECT_EQ(f.child<QLineEdit>("Password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.child<QComboBox>("COMs")->currentText(), QString("COM1"));
    EXPECT_EQ(f.child<QComboBox>("FirePanelModel")->currentIndex(), -1);
    // Only ENG and ITA are listed, because DAN has active 0.
    EXPECT_EQ(f.child<QComboBox>("Language")->count(), 2); // the inactive row is not listed
    EXPECT_FALSE(f.child<QCheckBox>("tmpCheckbox")->isVisible());

    f.toChoice();
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_EQ(f.page(), 3);
    EXPECT_FALSE(f.enabled("ContinueBtn")); // no image yet
    EXPECT_FALSE(f.loader.received().size()); // the port test sends nothing
    f.choose("FirePanelModel", 0);
    // A model alone looks nothing up; the language completes the pair.
    EXPECT_FALSE(f.enabled("ContinueBtn")); // half a selection looks nothing up
    f.choose("Language", 0);
    // ENG with the first model reads the OneLoopPanel cell, ENG700.cde.
    EXPECT_EQ(f.child<QLineEdit>("FirmwareFileEdit")->text(), QString("ENG700.cde"));
    ASSERT_TRUE(f.enabled("ContinueBtn"));
    f.click("ContinueBtn");
    // Leaving page 3 opens the boot loader's port.
    EXPECT_EQ(f.page(), 4);
    EXPECT_TRUE(f.form->flow().puertoArranque().isOpen());
    EXPECT_EQ(f.child<QLabel>("SelectedFirmware")->text(), QString("ENG700.cde (1-loop fire panel,ENG)"));
    f.click("ContinueBtn");
    EXPECT_EQ(f.page(), 5);
    EXPECT_EQ(f.child<QLabel>("SelectedFirmware2")->text(), QString("ENG700.cde (1-loop fire panel,ENG)"));
    f.click("ContinueBtn"); // the transfer
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_EQ(f.page(), 7);
    // The image's 600 bytes past 0x8000 reached the simulated flash.
    EXPECT_EQ(f.loader.flash(0x8000, 600), f.image.mid(0x8000));
    // The boot port is closed again once the result page shows.
    EXPECT_FALSE(f.form->flow().puertoArranque().isOpen());
    EXPECT_EQ(f.button("ContinueBtn")->text(), QString("Finish"));
    EXPECT_EQ(f.child<QLabel>("SuccessLabel")->text(), texto(1003));
    EXPECT_EQ(f.child<QLabel>("EndLabel")->text(), texto(1004));
    EXPECT_FALSE(f.button("ExitBtn")->isVisible());
    const auto *grabar = f.child<QProgressBar>("pBarGrabar");
    EXPECT_EQ(grabar->value(), grabar->maximum());
    // Finish ends the flow and hides the window.
    f.click("ContinueBtn");
    EXPECT_TRUE(f.form->flow().terminado());
    EXPECT_FALSE(f.form->isVisible());
}

TEST(Wizard, RetriesAFailedTransferWithTheChoiceKept)
{
    WizardFixture f;
    ASSERT_TRUE(f.start());
    f.toChoice();
    f.pickEnglish();
    f.click("ContinueBtn");
    f.click("ContinueBtn");
    // The second program block is refused, so the first transfer fails and Retry is offered on
    // page 7.
    f.loader.injectFault(BootFrameKind::ProgramBlock, 2, BootFault::reply(0x04, 0x00));
    f.click("ContinueBtn");
    EXPECT_EQ(f.messages, QList<int>{kTxtTransferError});
    EXPECT_EQ(f.page(), 7);
    EXPECT_EQ(f.button("ContinueBtn")->text(), QString("Retry"));
    EXPECT_EQ(f.child<QLabel>("SuccessLabel")->text(), texto(1005));
    EXPECT_EQ(f.child<QLabel>("EndLabel")->text(), texto(1006));
    EXPECT_TRUE(f.button("ExitBtn")->isVisible());
    EXPECT_TRUE(f.enabled("ExitBtn"));
    EXPECT_FALSE(f.enabled("BackBtn"));
    EXPECT_FALSE(f.form->flow().puertoArranque().isOpen());
    // The window accepts closing on the result page, and is shown again to go on.
    EXPECT_TRUE(f.form->close()); // nothing open on page 7 after the transfer
    f.form->show();

    f.click("ContinueBtn"); // Retry
    EXPECT_EQ(f.page(), 3);
    EXPECT_EQ(f.button("ContinueBtn")->text(), QString("Next >"));
    EXPECT_EQ(f.child<QLineEdit>("FirmwareFileEdit")->text(), QString("ENG700.cde"));
    EXPECT_TRUE(f.enabled("BackBtn"));
    // Page 3 to 4, 4 to 5, then the transfer.
    f.click("ContinueBtn");
    f.click("ContinueBtn");
    f.click("ContinueBtn");
    // The injected refusal fired only once: this transfer adds no message and ends in Finish.
    EXPECT_EQ(f.messages, QList<int>{kTxtTransferError});
    EXPECT_EQ(f.button("ContinueBtn")->text(), QString("Finish"));
    EXPECT_EQ(f.loader.flash(0x8000, 600), f.image.mid(0x8000));
}

TEST(Wizard, ReadsTheFirmwareVersionOrSaysThereIsNone)
{
    // Run once with the panel answering and once with it silent; both must end on page 2 with no
    // message.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "panel answers" : "panel silent");
        WizardFixture f;
        f.panel.setModelText("Norix-700 2.16");
        f.panel.setSilent(!answers);
        ASSERT_TRUE(f.start());
        if (!answers)
            f.form->VrConfig().setTiempos({200, 200, 20, 20}); // every wait runs out
        f.child<QLineEdit>("Password")->setText("3517");
        f.click("ContinueBtn");
        f.choosePort(kPanelPort);
        f.click("ReadFirmwareBtn");
        EXPECT_TRUE(f.messages.isEmpty());
        EXPECT_EQ(f.page(), 2);
        // A silent panel shows text 1007 in place of a version.
        EXPECT_EQ(f.child<QLineEdit>("FirmwareVersion")->text(), answers ? QString("Norix-700 2.16") : texto(1007));
        // After the read, DirCentral is 1 and the database file is Norix700.BIN, and the
        // configuration link is closed again.
        EXPECT_EQ(f.form->VrConfig().DirCentral(), 1);
        EXPECT_EQ(QFileInfo(f.form->VrConfig().DataBase()).fileName(), QString("Norix700.BIN"));
        EXPECT_FALSE(f.form->VrConfig().ConfOpen());
        // Page 2 leaves only Exit and Help enabled.
        EXPECT_FALSE(f.enabled("ContinueBtn"));
        EXPECT_FALSE(f.enabled("BackBtn"));
        EXPECT_TRUE(f.enabled("ExitBtn"));
        EXPECT_TRUE(f.enabled("HelpBtn"));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // The silent panel still received requests: the waits ran out, but the link did not fail.
        EXPECT_EQ(f.panel.requestCount() > 0, true);
    }
}

// WizardFlow's Next and Back, page by page.
TEST(Wizard, NextAndBackFollowThePageRules)
{
    WizardFixture f;
    ASSERT_TRUE(f.start());
    f.toChoice();
    EXPECT_EQ(f.page(), 3); // page 2 skipped
    // Back from page 3 returns to page 1, matching the skip on the way in.
    f.click("BackBtn");
    EXPECT_EQ(f.page(), 1);
    EXPECT_TRUE(f.enabled("ContinueBtn"));
    f.click("BackBtn");
    EXPECT_EQ(f.page(), 0);
    EXPECT_FALSE(f.enabled("BackBtn"));
    f.toChoice();
    // The dialog answers ITA700.cde, so Browse sets the choice without the lists.
    f.dialogAnswers = {f.folder.filePath("Releases/ITA700.cde")};
    f.click("BrowseBtn");
    f.click("ContinueBtn");
    EXPECT_EQ(f.page(), 4);
    EXPECT_EQ(f.child<QLabel>("SelectedFirmware")->text(), QString("ITA700.cde")); // lists show no text
    EXPECT_TRUE(f.form->flow().puertoArranque().isOpen());
    f.click("ContinueBtn");
    EXPECT_EQ(f.page(), 5);
    f.click("BackBtn");
    EXPECT_EQ(f.page(), 4);
    EXPECT_TRUE(f.form->flow().puertoArranque().isOpen()); // open from 5 back to 4
    f.click("BackBtn");
    EXPECT_EQ(f.page(), 3);
    // Back from 4 to 3 closes the boot port that was opened on the way to 4.
    EXPECT_FALSE(f.form->flow().puertoArranque().isOpen());
}

TEST(Wizard, ClosingIsRefusedDuringTheTransferAndClosesBothLinksElsewhere)
{
    {
        WizardFixture f;
        ASSERT_TRUE(f.start());
        f.toChoice();
        f.pickEnglish();
        f.click("ContinueBtn");
        f.click("ContinueBtn");
        bool refused = false;
        QObject::connect(&f.loader, &varnel::sim::BootLoaderSimulator::frameReceived, [&] {
            // At the fifth logged frame the transfer is under way on page 6. Close must return
            // false and the window stay visible, with only Help enabled.
            if (f.loader.frames().size() == 5 && !refused) {
                refused = !f.form->close() && f.form->isVisible();
                EXPECT_FALSE(f.enabled("ExitBtn"));
                EXPECT_FALSE(f.enabled("BackBtn"));
                EXPECT_FALSE(f.enabled("ContinueBtn"));
                EXPECT_TRUE(f.enabled("HelpBtn"));
                EXPECT_EQ(f.page(), 6);
            }
        });
        f.click("ContinueBtn");
        // The refused close did not stop the transfer: it ends on page 7 with no message.
        EXPECT_TRUE(refused);
        EXPECT_EQ(f.page(), 7);
        EXPECT_TRUE(f.messages.isEmpty());
    }
    {
        WizardFixture f; // page 4, boot port open: closing closes it
        ASSERT_TRUE(f.start());
        f.toChoice();
        f.pickEnglish();
        f.click("ContinueBtn");
        ASSERT_TRUE(f.form->flow().puertoArranque().isOpen());
        // Closing on page 4 closes both the boot port and the configuration link.
        EXPECT_TRUE(f.form->close());
        EXPECT_FALSE(f.form->flow().puertoArranque().isOpen());
        EXPECT_FALSE(f.form->VrConfig().ConfOpen());
        // The lock went with the window.
        QLockFile again(f.form->archivoBloqueo());
        // tryLock with no wait succeeds only once the form has released its lock file.
        EXPECT_TRUE(again.tryLock(0));
    }
}

TEST(Wizard, PortFaultsKeepThePage)
{
    WizardFixture f;
    ASSERT_TRUE(f.start());
    {
        // COM5 names a device that does not exist. The end of this block writes it out before the
        // form looks it up.
        QSettings ports(f.config.path() + "/Varnel/Ports.ini", QSettings::IniFormat);
        ports.setValue("COM5", f.folder.filePath("no-such-tty"));
    }
    f.child<QLineEdit>("Password")->setText("3517");
    f.click("ContinueBtn");
    f.choosePort(5);
    f.click("ContinueBtn");
    // Next from the port page on a missing device shows the invalid-port message and stays on page
    // 1.
    EXPECT_EQ(f.messages, QList<int>{kTxtInvalidPort});
    EXPECT_EQ(f.page(), 1);
    f.click("ReadFirmwareBtn"); // the control's link on the same missing device
    EXPECT_EQ(f.messages, QList<int>({kTxtInvalidPort, kTxtInvalidPort}));
    EXPECT_EQ(f.page(), 1);
    EXPECT_TRUE(f.enabled("ContinueBtn"));
    // The failed read leaves no configuration link open.
    EXPECT_FALSE(f.form->VrConfig().ConfOpen());

    // Page 3 with the boot loader's port held by another open.
    f.messages.clear();
    f.choosePort(kBootPort);
    f.click("ContinueBtn");
    ASSERT_EQ(f.page(), 3);
    f.pickEnglish();
    // Another link holds the boot pty, so the open on leaving page 3 is refused.
    varnel::SerialLink holder;
    holder.setDevice(f.bootPty.slavePath());
    holder.open();
    f.click("ContinueBtn");
    EXPECT_EQ(f.messages, QList<int>{kTxtPortAlreadyOpen});
    EXPECT_EQ(f.page(), 3);
    EXPECT_FALSE(f.form->flow().puertoArranque().isOpen());
    // Released so that the next step meets only the missing file.
    holder.close();

    // A chosen file that is gone.
    f.messages.clear();
    // The chosen ENG700.cde is deleted after the choice was made, and Next finds it gone.
    QFile::remove(f.folder.filePath("Releases/ENG700.cde"));
    f.click("ContinueBtn");
    EXPECT_EQ(f.messages, QList<int>{kTxtFileMissing});
    EXPECT_EQ(f.page(), 3);
}

TEST(Wizard, AccessCode)
{
    {
        WizardFixture f; // no setting: the built-in code
        EXPECT_TRUE(codigoAccesoValido("3517"));
        EXPECT_FALSE(codigoAccesoValido("3518"));
        EXPECT_FALSE(codigoAccesoValido(""));
        ASSERT_TRUE(f.start());
        // A wrong code ends the flow and hides the window without any message.
        f.child<QLineEdit>("Password")->setText("1234");
        f.click("ContinueBtn");
        EXPECT_TRUE(f.form->flow().terminado());
        EXPECT_FALSE(f.form->isVisible());
        EXPECT_TRUE(f.messages.isEmpty()); // no message
    }
    {
        WizardFixture f;
        // The write that makes the file gives it owner-only rights itself, whatever the umask:
        // the reads below narrow a wider file too, so they cannot be what shows it.
        const auto where = varnel::locateKey(QLatin1String(kClaveAjustes));
        ASSERT_FALSE(QFileInfo::exists(where.file));
        // Under umask 022 a new file would otherwise get 0644, readable by group and others.
        const mode_t umaskBefore = ::umask(022);
        const bool written = fijarCodigoAcceso("8642");
        ::umask(umaskBefore);
        ASSERT_TRUE(written);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(where.file).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << std::oct << (status.st_mode & 0777);
        // The stored code replaces the built-in one.
        EXPECT_FALSE(codigoAccesoValido("3517"));
        EXPECT_TRUE(codigoAccesoValido("8642"));
        QFile ini(where.file);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        // The file holds an AccessCode entry, but neither code appears in plain text.
        const QByteArray content = ini.readAll();
        EXPECT_TRUE(content.contains("AccessCode"));
        EXPECT_FALSE(content.contains("8642"));
        EXPECT_FALSE(content.contains("3517"));
        EXPECT_TRUE(QFileInfo(where.file).fileName() == "flashor.ini");
        // The verifier is for its owner's eyes only, also when the file was left open to others.
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        EXPECT_EQ(QFile::permissions(where.file) & others, QFileDevice::Permissions());
        // Opening the file to others and then validating narrows its rights back.
        ASSERT_TRUE(QFile::setPermissions(where.file, QFile::permissions(where.file) | QFileDevice::ReadOther));
        EXPECT_TRUE(codigoAccesoValido("8642"));
        EXPECT_EQ(QFile::permissions(where.file) & others, QFileDevice::Permissions());
    }
}

TEST(Wizard, StartUpChecks)
{
    {
        WizardFixture f; // a second instance
        ASSERT_TRUE(f.start());
        // A second form on the same folder meets the first one's lock.
        MainForm second(f.folder.path());
        QList<int> shown;
        second.mostrar = [&](int id, const QString &) { shown.append(id); };
        EXPECT_FALSE(second.cargar());
        EXPECT_EQ(shown, QList<int>{kTxtAnotherInstance});
        EXPECT_TRUE(f.form->isVisible());
        f.toChoice(); // the first goes on
        EXPECT_EQ(f.page(), 3);
    }
    {
        WizardFixture f; // a lock left by a run that was killed
        // A lock file naming pid 999999 on this host is taken as left over, and the start goes on
        // without a message.
        f.write("flashor.lck", "999999\nflashor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        EXPECT_TRUE(f.start());
        EXPECT_TRUE(f.messages.isEmpty());
    }
    // spoil breaks the folder before start. runs says whether the program goes on, and stage says
    // where loading stopped when it does not.
    struct Case {
        const char *name;
        std::function<void(WizardFixture &)> spoil;
        int message;
        bool runs;
        MainForm::LoadStage stage;
    };
    // Missing Releases images or a missing kernel stop the program at the REL or KER stage. A
    // missing catalogue or table only warns, and the program runs with both lists disabled.
    const Case cases[] = {
        {"no Releases", [](WizardFixture &f) { QDir(f.folder.filePath("Releases")).removeRecursively(); },
         kTxtNoReleases, false, MainForm::LoadStage::REL},
        {"no image", [](WizardFixture &f) {
             QFile::remove(f.folder.filePath("Releases/ENG700.cde"));
             QFile::remove(f.folder.filePath("Releases/ITA700.cde"));
             f.write("Releases/readme.txt", "x");
         }, kTxtNoReleases, false, MainForm::LoadStage::REL},
        {"no kernel", [](WizardFixture &f) { QFile::remove(f.folder.filePath(kArchivoKernel)); },
         kTxtNoKernel, false, MainForm::LoadStage::KER},
        {"no catalogue", [](WizardFixture &f) { QFile::remove(f.folder.filePath(kArchivoCatalogo)); },
         kTxtNoCatalogue, true, MainForm::LoadStage::None},
        {"no table", [](WizardFixture &f) {
             varnel::fixtures::execute(f.folder.filePath(kArchivoCatalogo), {"DROP TABLE FirmwareFiles"});
         }, kTxtNoCatalogue, true, MainForm::LoadStage::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WizardFixture f;
        c.spoil(f);
        EXPECT_EQ(f.start(), c.runs);
        EXPECT_EQ(f.messages, QList<int>{c.message});
        if (!c.runs) {
            EXPECT_EQ(f.form->loadStage(), c.stage);
            continue;
        }
        EXPECT_FALSE(f.child<QComboBox>("FirePanelModel")->isEnabled());
        EXPECT_FALSE(f.child<QComboBox>("Language")->isEnabled());
        // Without a catalogue, Browse still sets an image and enables Next.
        f.toChoice();
        f.dialogAnswers = {f.folder.filePath("Releases/ENG700.cde")};
        f.click("BrowseBtn");
        EXPECT_EQ(f.child<QLineEdit>("FirmwareFileEdit")->text(), QString("ENG700.cde"));
        EXPECT_TRUE(f.enabled("ContinueBtn"));
    }
}

// The image choice on page 3.
TEST(Wizard, CatalogueAndBrowse)
{
    WizardFixture f;
    // The catalogue is replaced by four rows, one of them inactive, to test the rules for file
    // names.
    makeCatalogue(f.folder.filePath(kArchivoCatalogo),
                  {{"ENG", 1, "ENG700.cde", "ENG701.cde", ""},
                   {"AAA", 0, "AAA700.cde", "", ""}, // inactive, and first by language
                   {"ITA", 1, "ITA700.cde", "sub/ITA701.cde", "../escape.cde"},
                   {"RUS", 1, "/tmp/x.cde", "..\\x.cde", QString()}});
    ASSERT_TRUE(f.start());
    f.toChoice();
    auto edit = [&] { return f.child<QLineEdit>("FirmwareFileEdit")->text(); };
    auto path = [&] { return f.form->flow().SelectedFirmwarePath(); };
    const QString releases = f.folder.filePath("Releases");
    // Three active languages, ENG, ITA and RUS; AAA is left out.
    EXPECT_EQ(f.child<QComboBox>("Language")->count(), 3);
    EXPECT_EQ(f.child<QComboBox>("FirePanelModel")->count(), 3);
    // The third model entry is text 1047. Model indexes 0, 1 and 2 read the OneLoopPanel,
    // TwoLoopPanel and Repeater230 columns, as the picks show.
    EXPECT_EQ(f.child<QComboBox>("FirePanelModel")->itemText(2), texto(1047));

    struct Pick {
        int model, language;
        QString name; // empty: 1008
    };
    // Only plain relative names under Releases are taken. Empty or NULL cells, names climbing out
    // with .. or ..\, and absolute paths show kTxtNoCatalogueFile and leave Next disabled.
    const Pick picks[] = {
        {0, 0, "ENG700.cde"},      // inactive rows do not shift the index
        {1, 0, "ENG701.cde"},      // a new selection looks up again
        {1, 1, "sub/ITA701.cde"},  // a sub-folder of Releases
        {2, 0, ""},                // an empty cell
        {2, 1, ""},                // "../escape.cde"
        {0, 2, ""},                // "/tmp/x.cde"
        {1, 2, ""},                // "..\x.cde"
        {2, 2, ""},                // no value
    };
    for (const Pick &p : picks) {
        SCOPED_TRACE(testing::Message() << p.model << "," << p.language);
        f.messages.clear();
        f.child<QComboBox>("FirePanelModel")->setCurrentIndex(p.model); // looked up with the language
        f.choose("Language", p.language);
        EXPECT_EQ(edit(), p.name);
        // The full path is Releases joined with the cell's name, or empty when the name is
        // refused.
        EXPECT_EQ(path(), p.name.isEmpty() ? QString() : releases + "/" + p.name);
        EXPECT_EQ(f.enabled("ContinueBtn"), !p.name.isEmpty());
        const QList<int> expected = p.name.isEmpty() ? QList<int>{kTxtNoCatalogueFile} : QList<int>{};
        EXPECT_EQ(f.messages, expected);
    }

    // Browse: lists cleared; the choice is the dialog's, even outside Releases.
    f.pickEnglish();
    f.messages.clear();
    f.dialogAnswers = {QString("/elsewhere/custom.cde")};
    f.click("BrowseBtn");
    ASSERT_FALSE(f.dialogFolders.isEmpty());
    // The dialog starts in the Releases folder.
    EXPECT_EQ(f.dialogFolders.last(), releases);
    EXPECT_EQ(f.child<QComboBox>("FirePanelModel")->currentIndex(), -1);
    EXPECT_EQ(f.child<QComboBox>("Language")->currentIndex(), -1);
    EXPECT_EQ(edit(), QString("custom.cde"));
    EXPECT_EQ(path(), QString("/elsewhere/custom.cde"));
    EXPECT_TRUE(f.enabled("ContinueBtn"));
    // While a Browse choice stands, the Language list's base colour is the button face.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(f.child<QComboBox>("Language")->palette().color(QPalette::Base), buttonFace);
    f.child<QComboBox>("Language")->showPopup();
    f.child<QComboBox>("Language")->hidePopup();
    // After the popup is shown and hidden, the model list keeps the normal base colour.
    EXPECT_EQ(f.child<QComboBox>("FirePanelModel")->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Base));

    // Cancel keeps the last Browse choice, and clears a catalogue choice for it.
    f.pickEnglish();
    ASSERT_EQ(edit(), QString("ENG700.cde"));
    // No dialog answers are queued, so elegirArchivo returns nullopt, as a cancel does.
    f.click("BrowseBtn"); // cancelled
    EXPECT_EQ(edit(), QString("custom.cde"));
    EXPECT_EQ(path(), QString("/elsewhere/custom.cde"));
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(Wizard, BrowseCancelledBeforeAnyChoiceLeavesNothing)
{
    WizardFixture f;
    makeCatalogue(f.folder.filePath(kArchivoCatalogo), {{"ENG", 0, "ENG700.cde", "", ""}});
    ASSERT_TRUE(f.start());
    f.toChoice();
    // Every row is inactive, so the language list is empty.
    EXPECT_EQ(f.child<QComboBox>("Language")->count(), 0); // no active rows
    // Cancelled: no answer is queued.
    f.click("BrowseBtn");
    EXPECT_TRUE(f.child<QLineEdit>("FirmwareFileEdit")->text().isEmpty());
    EXPECT_FALSE(f.enabled("ContinueBtn"));
    // An empty path counts as no file.
    EXPECT_FALSE(WizardFlow::FirmwareFileExists({}));
}

namespace {
// Stands in for the desktop's PDF application.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URLs handed over by QDesktopServices, in order. The slot is found by its name, open, which
    // needs Q_OBJECT and the moc include at the end of the file.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};
} // namespace

TEST(Wizard, HelpOpensTheDocumentWithTheDesktopApplication)
{
    WizardFixture f;
    ASSERT_TRUE(f.start());
    f.click("HelpBtn");
    // Without the help file, the help shows a message and opens nothing.
    EXPECT_EQ(f.messages, QList<int>{kTxtNoHelpFile});

    f.messages.clear();
    f.write(kArchivoAyuda, "%PDF-1.4\n");
    UrlCatcher catcher;
    // File URLs go to the catcher while the handler is set. It is unset right after the click, so
    // the handler does not outlive catcher.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    f.click("HelpBtn");
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(f.messages.isEmpty());
    ASSERT_EQ(catcher.opened.size(), 1);
    // Opened once, as a local file URL to the help file in the program folder.
    EXPECT_EQ(catcher.opened.first().toLocalFile(), f.folder.filePath(kArchivoAyuda));
}

// The administrator's command works where no display is (over ssh): no DISPLAY, no
// WAYLAND_DISPLAY, no platform named.
TEST(Wizard, SetAccessCodeRunsWithoutADisplay)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // The child's environment loses the display variables and gets a temporary config folder, so
    // the stored code lands there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // Runs flashor --set-access-code with the given input on stdin, and returns its exit code.
    // Closing the write channel ends the input, so the program can read to its end.
    const auto run = [&](const QByteArray &input) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("VARNEL_BIN_DIR") + QStringLiteral("/flashor"), {"--set-access-code"});
        EXPECT_TRUE(p.waitForStarted(30000));
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
        return p.exitCode();
    };
    // Started with the usual umask, the program still makes the file for its owner only.
    const mode_t umaskBefore = ::umask(022);
    // A child process inherits the umask, so 022 is in force when the program makes the file.
    EXPECT_EQ(run("2468\n"), 0);
    ::umask(umaskBefore);
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // The test process reads the same config folder to check the stored code.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(varnel::locateKey(QLatin1String(kClaveAjustes)).file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << std::oct << (status.st_mode & 0777);
    EXPECT_TRUE(codigoAccesoValido("2468"));
    EXPECT_FALSE(codigoAccesoValido("3517"));
    // No code on the input: refused, and the code set stays.
    EXPECT_EQ(run(""), 2);
    EXPECT_TRUE(codigoAccesoValido("2468"));
    // Puts the variable back as it was before the test.
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
}

#include "WizardTest.moc"
