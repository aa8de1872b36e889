// Pictures of the monitor's windows for looking at, in every language of the suite, at 1x and 2x:
// VARNEL_GRAB_DIR=/tmp/grabs QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" gramon_tests --gtest_filter='*Grab*'
#include "MainFrameTestSupport.h"

#include "AboutDlg.h"
#include "FirePanelDlg.h"
#include "PanelEmulationDlg.h"
#include "PanelKey.h"
#include "AdditionalConfigDlg.h"
#include "ChangeConditionDlg.h"
#include "GeneralConfigDlg.h"
#include "Language.h"
#include "MonitorCommands.h"
#include "GramonTexts.h"
#include "LanguageFiles.h"
#include "PlanView.h"
#include "Resources.h"

#include "Files.h"
#include "Grab.h"
#include "ModalWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>

using namespace gramon;

namespace {

// Renders the widget into two PNG files, one at device pixel ratio 1 and one at 2, under `dir`.
// For an 800 x 600 dialog named "about_eng", this gives about_eng_1x.png at 800 x 600 pixels and
// about_eng_2x.png at 1600 x 1200.
void save(QWidget &w, const QString &dir, const QString &name)
{
    // Rendering does not need the widget on screen, but showing it first lets its layouts and size
    // settle before the grab.
    if (!w.isVisible())
        w.show();
    QApplication::processEvents();
    // QString::arg on a qreal formats 1.0 and 2.0 as "1" and "2", which gives the _1x and _2x file
    // endings.
    for (qreal ratio : {1.0, 2.0}) {
        // The pixmap is sized in device pixels and then given the ratio, so render() paints in the
        // widget's logical coordinates at double density for the 2x file.
        QPixmap pixmap(w.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // The white fill shows through where the widget paints no background of its own, instead
        // of leaving the pixmap's contents undefined.
        pixmap.fill(Qt::white);
        w.render(&pixmap);
        EXPECT_TRUE(pixmap.save(QStringLiteral("%1/%2_%3x.png").arg(dir, name).arg(ratio)));
    }
}

// The whole screen, where a box stands over the window or dialog it belongs to; nothing where the
// platform has no screen to grab.
void saveScreen(const QString &dir, const QString &name)
{
    // grabWindow(0) asks for the whole desktop. Offscreen platforms give a null pixmap, and that
    // case saves nothing.
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!screen.isNull()) {
        EXPECT_TRUE(screen.save(QStringLiteral("%1/%2_screen.png").arg(dir, name)));
    }
}

// Shows `message` as the monitor does (a modal box of MessageBoxPrompts over `parent`), saves
// the box and the screen under it, and answers it.
void saveMessageBox(QWidget *parent, const QString &message, const QString &dir, const QString &name,
                    const QString &detail = QString())
{
    // Set only inside the callback, so it records whether a message box actually came up.
    bool seen = false;
    // Held in a QPointer because the timer may already be gone by the time the call below returns;
    // deleting a null QPointer does nothing.
    QPointer<QTimer> watch = varnel::test::whenModal<QMessageBox>([&](QMessageBox *box) {
        seen = true;
        EXPECT_TRUE(varnel::test::saveGrabs(*box, dir, name));
        saveScreen(dir, name);
        // The detail too, where there is one.
        for (QAbstractButton *button : box->buttons()) {
            // An ActionRole button is taken as the one that shows the detail text. Each one is
            // clicked and the box is grabbed again under the "_detail" name.
            if (box->buttonRole(button) == QMessageBox::ActionRole) {
                button->click();
                QApplication::processEvents();
                EXPECT_TRUE(varnel::test::saveGrabs(*box, dir, name + QStringLiteral("_detail")));
            }
        }
        // The box is modal, so the call below returns only once this callback has clicked its
        // accept button.
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
    });
    // Blocks in the box's event loop, and the watch callback above grabs and answers the box while
    // it waits.
    MessageBoxPrompts(parent).detailedMessage(message, detail);
    delete watch;
    // Fails with the grab name when no message box came up during the call.
    EXPECT_TRUE(seen) << name.toStdString();
}

} // namespace

// The event log's faults as the monitor shows them: the band of each fault under the dialog bar
// (with and without events dropped from a full waiting list), the boxes of a log the monitor
// cannot start with, the boxes of an ending with rows that could not be written, and the
// additional configuration refused by the settings. Once from a short program folder and once
// from a long one, in English and Russian. The boxes are real modal boxes: it needs a display.
// VARNEL_GRAB_DIR=/tmp/grabs QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" gramon_tests --gtest_filter='*GrabEventLog*'
TEST_F(Monitor, GrabEventLogFaults)
{
    // With no output folder set, both grab tests skip instead of failing.
    const QString grabs = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (grabs.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    // The boxes are real modal boxes and the screen grab needs a display, so any platform other
    // than xcb skips.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the monitor's boxes show only on a display (QT_QPA_PLATFORM=xcb)";
    QDir().mkpath(grabs);
    using varnel::DatabaseFault;
    // A deeply nested folder with long Cyrillic names, to see how the band and the boxes wrap a
    // long, non-Latin path.
    const QString longFolder =
        dir.filePath(QStringLiteral("Пожарная_сигнализация_объект_12/Административный_корпус_Б_этаж_3/"
                                    "Программа_мониторинга_Varnel"));
    ASSERT_TRUE(QDir().mkpath(longFolder));
    ASSERT_TRUE(varnel::fixtures::makeGraphicProgramFolder(longFolder));
    ASSERT_TRUE(QFile::copy(varnel::fixtures::binDir() + QStringLiteral("/Event.mdb"), longFolder + "/Event.mdb"));
    // Adds owner write permission so the copied log can be written, whatever permissions the copy
    // came with.
    QFile::setPermissions(longFolder + "/Event.mdb",
                          QFile::permissions(longFolder + "/Event.mdb") | QFile::WriteOwner);
    const struct {
        const char *name;
        QString folder;
        QSize window;
    } folders[] = {{"short", dir.path(), QSize(1280, 1024)}, {"long", longFolder, QSize(800, 600)}};  // long: narrowest
    const struct {
        DatabaseFault fault;
        const char *name;
    } faults[] = {{DatabaseFault::Missing, "missing"},   {DatabaseFault::Damaged, "damaged"},
                  {DatabaseFault::CannotRead, "cannotread"}, {DatabaseFault::InUse, "inuse"},
                  {DatabaseFault::CannotWrite, "cannotwrite"}};
    // With both timers set to never, no watchdog tick or automatic log retry changes the window
    // between grabs. Retries happen only through the explicit retry() calls.
    timings.watchdog = kNever;
    timings.logRetry = kNever;
    for (const char *language : {"ENG", "RUS"}) {
        for (const auto &f : folders) {
            varnel::test::copyLanguageFile(varnel::fixtures::binDir(), f.folder, QLatin1String(kLanguageFileStem),
                                           QLatin1String(language));
            varnel::writeLanguage(QLatin1String(language));
            // For example "rus_long", the ending shared by every grab of this pass.
            const QString suffix = QString::fromLatin1(language).toLower() + '_' + f.name;
            const QString log = QDir::toNativeSeparators(f.folder + "/Event.mdb");
            ASSERT_TRUE(startIn(varnel::ProgramFolder(f.folder)));
            prompts.messages.clear();  // the port's: there is no panel here
            frame().resize(f.window);
            CTabEvent &events = frame().eventLog();

            // The band, while rows wait.
            for (const auto &c : faults) {
                // Each fault is grabbed twice: once with three waiting rows, and once with
                // kEventLogRows + 12 rows so that some are dropped from the full waiting list.
                for (const bool dropped : {false, true}) {
                    events.waitForLog(c.fault, QStringLiteral("grab"));
                    const int rows = dropped ? kEventLogRows + 12 : 3;
                    for (int i = 0; i < rows; ++i)
                        events.LogEvent(kEventInformation, kStrCommunicationError, QString(), 4, 0, 0);
                    // Logging while the log waits must raise the band. If it stays hidden, the
                    // rest of this pass would grab nothing useful.
                    ASSERT_FALSE(frame().eventLogWarning()->isHidden());
                    // The band takes the height of its wrapped text once the layouts have run.
                    QWidget *band = frame().eventLogWarning();
                    auto *text = band->findChild<QLabel *>(QStringLiteral("eventLogWarningText"));
                    // Waits until the label is as tall as its wrapped text needs. A grab taken
                    // earlier would cut the text off. On failure it prints the two heights.
                    EXPECT_TRUE(varnel::EventWait(10000).until([&] {
                        return text->height() >= text->heightForWidth(text->width());
                    })) << text->height() << " < " << text->heightForWidth(text->width());
                    EXPECT_TRUE(varnel::test::saveGrabs(
                        frame(), grabs,
                        QStringLiteral("band_%1%2_").arg(c.name, dropped ? "_dropped" : "") + suffix));
                    // The retry has to clear the band, so the next fault starts from a hidden band
                    // and each grab shows a single fault.
                    ASSERT_TRUE(events.retry());
                    ASSERT_TRUE(frame().eventLogWarning()->isHidden());
                }
            }

            // The boxes of a log the monitor cannot start with, as the start shows them.
            const struct {
                varnel::DatabaseFailure failure;
                const char *name;
            } atStart[] = {{{DatabaseFault::Missing, 0, 0, {}}, "missing"},
                           {{DatabaseFault::Damaged, 26, 0, "file is not a database"}, "damaged"},
                           {{DatabaseFault::InUse, 5, 0, "database is locked"}, "inuse"},
                           {{DatabaseFault::CannotWrite, 8, 0, "attempt to write a readonly database"}, "cannotwrite"},
                           {{DatabaseFault::CannotRead, 14, EACCES, "unable to open database file"}, "cannotread"},
                           {{DatabaseFault::Other, 14, EMFILE, "unable to open database file"}, "other_emfile"},
                           {{DatabaseFault::Other, 15, 0, "locking protocol"}, "other_nocause"}};
            // Each entry is one failure at start. The last two are both Other, and they differ in
            // errno and message, so both wordings of that fault get grabbed.
            for (const auto &c : atStart) {
                QString detail;
                // Fills `detail` through the pointer as well as returning the main text, and both
                // go to the box.
                const QString told = eventLogStartMessage(c.failure, log, &detail);
                saveMessageBox(&frame(), told, grabs, QStringLiteral("start_%1_").arg(c.name) + suffix, detail);
            }

            // The additional configuration, the language's settings file refusing.
            const QString languageFile = varnel::languageSettingsFile();
            QFile::remove(languageFile);
            // A directory in place of the settings file makes saving it fail, which brings up the
            // refusal message.
            ASSERT_TRUE(QDir().mkpath(languageFile));
            // The prompt hook turns the refusal message into a real box and saves it, while
            // `prompts.messages` still records the text.
            prompts.whileShown = [&](const QString &message) {
                saveMessageBox(&frame(), message, grabs, "additionalconfig_notsaved_" + suffix);
            };
            bool seen = false;
            QPointer<QTimer> onDialog = varnel::test::whenModal<CAdditionalConfigDlg>([&](CAdditionalConfigDlg *d) {
                seen = true;
                // Changes the icon size and the language so that OK has something to save. Index 2
                // is just a different entry in the list.
                d->findChild<QRadioButton *>(QString::number(IDC_ICON_32))->click();
                d->findChild<QComboBox *>(QString::number(IDC_LANGUAGE_LIST))->setCurrentIndex(2);
                d->findChild<QPushButton *>(QString::number(IDOK))->click();
                // Makes sure the modal dialog ends even if OK left it open, so trigger() below can
                // return.
                d->reject();
            });
            frame().commands().action(ID_ADDITIONAL_CONFIG)->trigger();
            delete onDialog;
            prompts.whileShown = nullptr;
            EXPECT_TRUE(seen);
            // Exactly one message is expected: the not-saved text, with the settings path filled
            // in.
            EXPECT_EQ(prompts.messages, QStringList{text(kStrIconSizeAndLanguageNotSaved).arg(languageFile)});
            prompts.messages.clear();
            ASSERT_TRUE(QDir(languageFile).removeRecursively());
            // Writes this pass's language again now that the directory is gone, so later starts
            // read it.
            varnel::writeLanguage(QLatin1String(language));

            // The ending with rows that wait: saved to a text file, or with no file written.
            const auto endAndSave = [&](const QString &name) {
                prompts.whileShown = [&](const QString &message) { saveMessageBox(&frame(), message, grabs, name); };
                frame().endSession(CMainFrame::Ending::Operator);
                prompts.whileShown = nullptr;
                EXPECT_EQ(prompts.messages.size(), 1) << prompts.messages.join(" | ").toStdString();
                prompts.messages.clear();
            };
            {
                // A second connection with no busy timeout takes an exclusive lock, so the three
                // alarms cannot be written and still wait at the ending. That gives the "saved to
                // a text file" box.
                OtherConnection holder(f.folder + "/Event.mdb", "QSQLITE_BUSY_TIMEOUT=0");
                ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
                for (int i = 0; i < 3; ++i)
                    events.LogEvent(kEventAlarm, 186, "KITCHEN", 1, 2, 17);
                endAndSave("ending_saved_" + suffix);
                // Releases the lock only after the ending, so the rows were still waiting while it
                // ran.
                holder.exec("ROLLBACK");
            }
            // Drops the application, so the next startIn() starts a new session in the same
            // folder.
            app.reset();
            // The log replaced by a file that is not a log: damaged, at the ending as in the band.
            ASSERT_TRUE(startIn(varnel::ProgramFolder(f.folder)));
            prompts.messages.clear();  // the port's
            frame().resize(f.window);
            {
                const QString sound = f.folder + "/Event.mdb.sound";
                // Keeps the real log under another name and puts 8192 bytes of 'e', which is not a
                // database, in its place. The retry then meets a damaged log.
                ASSERT_TRUE(QFile::rename(f.folder + "/Event.mdb", sound));
                ASSERT_TRUE(varnel::test::writeFileBytes(f.folder + "/Event.mdb", QByteArray(8192, 'e')));
                for (int i = 0; i < 3; ++i)
                    frame().eventLog().LogEvent(kEventAlarm, 186, "KITCHEN", 1, 2, 17);
                frame().eventLog().retry();
                endAndSave("ending_damaged_" + suffix);
                app.reset();
                // Removes the fake file, plus any -wal or -shm files created beside it, before the
                // real log is put back.
                for (const char *beside : {"", "-wal", "-shm"})
                    QFile::remove(f.folder + "/Event.mdb" + beside);
                ASSERT_TRUE(QFile::rename(sound, f.folder + "/Event.mdb"));
            }
            ASSERT_TRUE(startIn(varnel::ProgramFolder(f.folder)));
            prompts.messages.clear();  // the port's
            frame().resize(f.window);
            {
                OtherConnection holder(f.folder + "/Event.mdb", "QSQLITE_BUSY_TIMEOUT=0");
                ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
                // More rows than the waiting list holds, while the log is locked, so the ending
                // has both waiting and dropped rows.
                for (int i = 0; i < kEventLogRows + 12; ++i)
                    frame().eventLog().LogEvent(kEventInformation, kStrCommunicationError, QString(), 4, 0, 0);
                // Makes the folder immutable so the ending cannot write the unwritten-rows text
                // file either. Where the attribute cannot be set, only this part is skipped, and
                // it reports that in gtest's style.
                varnel::test::ImmutableFile frozen(f.folder);
                if (frozen.ok())
                    endAndSave("ending_lost_" + suffix);
                else
                    std::printf("[ SKIPPED  ] part: the immutable attribute cannot be set on %s\n",
                                qPrintable(f.folder));
                holder.exec("ROLLBACK");
            }
            app.reset();
            // Removes the unwritten-rows text files that the endings left, so the next language or
            // folder pass starts without them.
            for (const QString &text : QDir(f.folder).entryList({"Event-unwritten-*.txt"}))
                QFile::remove(f.folder + '/' + text);
        }
    }
}

// Grabs the main window, its prompts, dialogs, menus and panel views in six languages, restarting
// the application for each language.
TEST_F(Monitor, GrabWindows)
{
    const QString dir = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(dir);
    for (const char *language : {"ENG", "ESP", "ITA", "RUS", "PL", "DK"}) {
        varnel::test::copyLanguageFile(varnel::fixtures::binDir(), this->dir.path(), QLatin1String(kLanguageFileStem),
                                       QLatin1String(language));
        varnel::writeLanguage(QLatin1String(language));
        ASSERT_TRUE(start());
        const QString suffix = QString::fromLatin1(language).toLower();
        // With the watchdog stopped, only the single manual tick below changes the display lines.
        frame().watchdogTimer()->stop();
        frame().resize(1280, 1024);  // as on a 1280 x 1024 screen, also where no window manager maximises
        frame().watchdogTick();  // the communication error on line 1
        save(frame(), dir, "mainframe_" + suffix);
        // The status prompt of a menu command (a dialog-bar button's at the end).
        frame().findChild<QAction *>(QString::number(ID_EVENT_VIEWER))->showStatusText(&frame());
        save(frame(), dir, "prompt_menu_" + suffix);
        frame().statusBar()->clearMessage();
        // Clears the state the tick left, so the next grab shows the normal display with one
        // hand-set incident line.
        frame().ResetToNormal();
        frame().setLabelBackground(IDC_DISPLAY_LINE1, CMainFrame::kNormalBackground);
        frame().label(IDC_DISPLAY_LINE1)->setText("Incident: 1 Of 1 at 12:05");
        save(frame(), dir, "mainframe_normal_" + suffix);
        {
            // Another program holds the event log: the events wait under the warning.
            OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
            // Holds the log exclusively while three alarms are logged, so they wait and the
            // warning shows in the grab.
            holder.exec("BEGIN EXCLUSIVE");
            for (int i = 0; i < 3; ++i)
                frame().eventLog().LogEvent(kEventAlarm, 186, "KITCHEN", 1, 2, 17);
            save(frame(), dir, "mainframe_eventlog_" + suffix);
            holder.exec("ROLLBACK");
            // After the lock is released, the retry writes the waiting rows, and the next grabs
            // start with no warning.
            frame().eventLog().retry();
            // A box built by hand from the ending's texts, with a sample count, file name and
            // dropped count, so it can be grabbed without really ending the session.
            QMessageBox exit(QMessageBox::NoIcon, text(kStrAppTitle),
                             eventLogEndText(varnel::DatabaseFault::InUse, QDir::toNativeSeparators(eventFile())) +
                                 ' ' +
                                 text(kStrUnwrittenSavedWithEnd)
                                     .arg("3", QDir::toNativeSeparators(dir + "/Event-unwritten-20261214-183501.txt")) +
                                 "\n\n" + text(kStrEventLogDropped).arg(2),
                             QMessageBox::NoButton, &frame());
            // Created with NoButton, so this adds its only button, the OK the real ending shows.
            exit.addButton(text(kStrOk), QMessageBox::AcceptRole);
            save(exit, dir, "eventlog_exit_" + suffix);
        }
        {
        CAboutDlg about(&frame());
        save(about, dir, "about_" + suffix);
        CSafetyKeysDlg keys(*app, 20000, 1500, &frame());
        save(keys, dir, "keypad_" + suffix);
        // Each dialog is hidden after its grab so it is not left open over the grabs that follow.
        keys.hide();
        CIncorrectKeyDlg notice(60000, &frame());
        save(notice, dir, "incorrectkey_" + suffix);
        notice.hide();
        CChangeConditionDlg condition(prompts, &frame());
        save(condition, dir, "changecondition_" + suffix);
        condition.hide();
        CGeneralConfigDlg general(*app, frame().eventLog(), prompts, frame().project().ProjectsFolder(), &frame());
        general.findChild<QCheckBox *>(QString::number(IDC_CHANGE_PWD1))->click();
        save(general, dir, "generalconfig_" + suffix);
        general.hide();
        CAdditionalConfigDlg additional(&frame());
        // Set before save() shows the dialog.
        additional.m_iconSize = 1;
        additional.m_language = QLatin1String(language);
        save(additional, dir, "additionalconfig_" + suffix);
        additional.hide();
        // Each top-level menu is popped up near the window's corner and saved as menu0_, menu1_
        // and so on, in menu-bar order.
        const QList<QAction *> popups = frame().menuBar()->actions();
        for (int i = 0; i < popups.size(); ++i) {
            QMenu *menu = popups[i]->menu();
            menu->popup(frame().mapToGlobal(QPoint(20, 20)));
            save(*menu, dir, QStringLiteral("menu%1_").arg(i) + suffix);
            menu->hide();
        }
        }
        {
        PanelKeys &keys = frame().panelKeys();
        CFirePanelDlg view(keys, frame().eventLog(), false, 600000, &frame());
        // Shown before the display lines are set, so the lines are there when save() renders.
        view.show();
        keys.setDisplayLine(0, "ALARM      Zone: 003   Loop: 1 Addr: 017");
        keys.setDisplayLine(1, "OFFICE FLOOR 2       SMOKE DETECTOR 17");
        keys.setDisplayLine(2, "Incident: 1 Of 1 at 12:05");
        keys.setDisplayLine(3, "");
        // Held down so the grab shows a key in its pressed state.
        view.findChild<PanelKey *>(QString::number(IDC_FP_DIGIT[5]))->setDown(true);
        save(view, dir, "firepanel_" + suffix);
        view.reject();
        CPanelEmulationDlg emulation(keys, frame().eventLog(), false, &frame());
        // Set before the emulation is shown, so its grab has the silence lamp lit.
        keys.SilenceLampOn = true;
        emulation.show();
        keys.setDisplayLine(0, "FIRE ALARM ZONE 3");
        keys.setDisplayLine(1, "OFFICE FLOOR 2 SMOKE DETECTOR 17");
        save(emulation, dir, "emulation_" + suffix);
        emulation.reject();
        // The same emulation dialog built with true in place of false, saved as the restricted
        // variant.
        CPanelEmulationDlg restricted(keys, frame().eventLog(), true, &frame());
        save(restricted, dir, "emulation_restricted_" + suffix);
        restricted.reject();
        }
        // The plan view, as the program makes it, gives the dialog-bar buttons their prompts.
        frame().setViewWidget(new CGramonView(frame()));
        QWidget *up = frame().findChild<QAbstractButton *>(QString::number(IDC_UP));
        // Sends the button's own status tip as a status-tip event. Qt passes this up to the main
        // window, which shows it in the status bar.
        QStatusTipEvent tip(up->statusTip());
        QApplication::sendEvent(up, &tip);
        save(frame(), dir, "prompt_button_" + suffix);
        // Drops the application so the next language's start() begins anew.
        app.reset();
    }
}

