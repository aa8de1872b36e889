// The graphic monitor on a real X server: broken start-up projects, every command of the menu
// by the mouse and by the keyboard, and Exit through the password keypad.
#include "Desk.h"
#include "Files.h"
#include "Menus.h"
#include "MonitorProgram.h"
#include "OtherConnection.h"
#include "ProjectFixtures.h"

#include "Dib.h"
#include "GramonTexts.h"
#include "MonitorPanel.h"
#include "PtyLink.h"
#include "Resources.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include <cerrno>
#include <deque>
#include <iostream>

using namespace gramon;
using namespace varnel::xtest;

namespace {

class MonitorXTest : public RealWindowTest {
protected:
    void TearDown() override
    {
        stop();
        RealWindowTest::TearDown();
    }
    void stop()
    {
        startEnded = false;
        monitor.reset();
    }
    // Starts the monitor as its main does, without waiting: its start may show message boxes.
    // `refused`: the start must fail.
    void start(Person &person, bool refused = false)
    {
        person.post([this, refused] {
            if (monitor.start(programFolder()) == refused)
                ADD_FAILURE() << (refused ? "the monitor started" : "the monitor did not start");
            startEnded = true;
        });
    }
    // Answers the start's message boxes with Return, each once it has drawn, until those
    // starting with each of `expected` have shown; the texts shown, in order.
    QStringList answerStartBoxes(Person &person, const QStringList &expected)
    {
        QStringList shown;
        const auto seenAll = [&] {
            for (const QString &e : expected) {
                if (!std::any_of(shown.begin(), shown.end(), [&](const QString &s) { return s.startsWith(e); }))
                    return false;
            }
            return true;
        };
        while (!seenAll()) {
            QPointer<QMessageBox> box = person.waitForFocusedWindow<QMessageBox>();
            if (!box)
                break;
            shown << person.gui([&] { return box ? box->text() : QString(); });
            EXPECT_FALSE(person.waitUntilDrawn(box, "the message box").isNull()) << shown.last().toStdString();
            person.key(Qt::Key_Return);
            person.waitFor([&] { return !box || !box->isVisible(); }, "the message box to close");
        }
        return shown;
    }
    QString text(Person &person, int id)
    {
        return person.gui([id] { return gramon::text(id); });
    }
    // The monitor runs on: its window shown, with the focus, no box open, and its menu answers.
    void expectRunning(Person &person)
    {
        QPointer<QWidget> shown = person.waitForFocusedWindow<CMainFrame>().data();
        ASSERT_TRUE(shown);
        QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(monitor.frame->menuBar()); });
        QPointer<QAction> about = person.gui([&] { return QPointer<QAction>(monitor.frame->findChild<QAction *>(QString::number(ID_APP_ABOUT))); });
        ASSERT_TRUE(about);
        chooseWithMouse(person, bar, about);
        QPointer<QWidget> box = person.waitForFocusedWindow<QDialog>().data();
        ASSERT_TRUE(box);
        EXPECT_FALSE(person.waitUntilDrawn(box, "the about box").isNull());
        person.key(Qt::Key_Return);
        person.waitForFocusedWindow<CMainFrame>();
    }

    MonitorProgram monitor;
    bool startEnded = false;  // on the program's thread
};

TEST_P(MonitorXTest, ABrokenStartupProjectShowsItsMessageAndTheMonitorRunsOn)
{
    const QString folder = programFolder().path();
    // A project whose home plan's picture is damaged.
    const QString damaged = varnel::fixtures::makeGraphicProject(folder, QStringLiteral("Office"));
    ASSERT_FALSE(damaged.isEmpty());
    {
        OtherConnection prj(damaged);
        ASSERT_TRUE(prj.exec(QStringLiteral("UPDATE Planos SET Fondo = ? WHERE ID_Plano = 0"), {QStringLiteral("home.bmp")}));
    }
    // The plan names its picture; the monitor reads the picture from the file beside it.
    const QString named = folder + QStringLiteral("/Projects/Office/home.bmp");
    for (const QString &path : {named, varnel::planPicturePath(named)}) {
        QFile picture(path);
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write("BM this is no picture");
    }

    struct Case {
        const char *startup;
        int message;
    };
    const Case cases[] = {
        {"Moved", kStrProjectNotFound},
        {"../Office", kStrProjectNotFound},
        {"Office", kStrNoBitmap},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.startup);
        varnel::openKey(QLatin1String(kGramonKey) + QLatin1Char('\\') + QLatin1String(kSettingsSection))
            ->setValue(QStringLiteral("InitSheet"), QString::fromLatin1(c.startup));
        runScenario([&](Person &person) {
            SCOPED_TRACE(c.startup);
            start(person);
            const QStringList shown =
                answerStartBoxes(person, {text(person, c.message), text(person, kStrPortError)});
            EXPECT_TRUE(shown.contains(text(person, c.message))) << shown.join(QLatin1Char('|')).toStdString();
            expectRunning(person);
        });
        stop();
    }
}

// A log the monitor refuses shows its message box on the screen, naming the file, while the
// panel talks on the monitor's port: the panel gets no reply, and the monitor does not start.
TEST_P(MonitorXTest, ARefusedEventLogShowsItsMessageAndThePanelGetsNoReplyMeanwhile)
{
    const QString log = programFolder().file(QStringLiteral("Event.mdb"));
    const QByteArray sound = varnel::test::fileBytes(log);
    ASSERT_FALSE(sound.isEmpty());
    struct Case {
        const char *what;
        int message;
        std::function<void()> spoil;
    };
    std::unique_ptr<varnel::test::ImmutableFile> frozen;
    std::unique_ptr<varnel::test::FileSizeLimit> full;  // until the message shows
    const Case cases[] = {
        {"missing", kStrEventFileMissing, [&] { QFile::remove(log); }},
        {"damaged", kStrEventFileDamaged, [&] { varnel::test::writeFileBytes(log, QByteArray(4096, 'e')); }},
        {"cannot be written", kStrEventFileReadOnly, [&] { frozen = std::make_unique<varnel::test::ImmutableFile>(log); }},
        // A full disc: the file SQLite keeps beside the log cannot grow.
        {"fails otherwise", kStrEventFileUnusable, [&] { full = std::make_unique<varnel::test::FileSizeLimit>(1024); }},
    };
    constexpr int kResendMs = 2000;  // a listening monitor answers far sooner
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *file : {"", "-wal", "-shm"})
            QFile::remove(log + QLatin1String(file));
        ASSERT_TRUE(varnel::test::writeFileBytes(log, sound));
        runScenario([&](Person &person) {
            SCOPED_TRACE(c.what);
            // The panel lives on the program's thread, as a port's peer does, and goes there
            // however the scenario ends.
            ProgramOwned<varnel::PtyLink> pty;
            ProgramOwned<varnel::sim::MonitorPanel> panel;
            std::deque<std::string> zones;
            auto sent = std::make_shared<int>(0);
            auto received = std::make_shared<qsizetype>(0);
            person.gui([&] {
                pty = makeProgramOwned<varnel::PtyLink>();
                panel = makeProgramOwned<varnel::sim::MonitorPanel>();
                panel->attach(pty.get());
                panel->setDestination(0);
                panel->setReplyTimeout(kResendMs);
                panel->setMaxAttempts(1);
                QObject::connect(panel.get(), &varnel::sim::MonitorPanel::frameSent, [sent] { ++*sent; });
                QObject::connect(panel.get(), &varnel::sim::MonitorPanel::bytesReceived,
                                 [received](const QByteArray &b) { *received += b.size(); });
                QSettings(settingsFolder() + QStringLiteral("/Ports.ini"), QSettings::IniFormat)
                    .setValue(QStringLiteral("COM9"), pty->slavePath());
                auto s = varnel::openKey(QLatin1String(kGramonKey) + QLatin1Char('\\') + QLatin1String(kSettingsSection));
                s->setValue(QStringLiteral("ComPort"), 9);
                s->setValue(QStringLiteral("HardDir"), 1);
            });
            c.spoil();
            if (frozen && !frozen->ok()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": the immutable attribute cannot be set on "
                          << log.toStdString() << " (file system or rights)" << std::endl;
                person.gui([&] {
                    panel.reset();
                    pty.reset();
                });
                return;
            }
            start(person, true);
            QPointer<QMessageBox> box = person.waitForFocusedWindow<QMessageBox>();
            full.reset();
            ASSERT_TRUE(box);
            EXPECT_EQ(person.gui([&] { return box->text().toStdString(); }), person.gui([&] {
                const QString told = gramon::text(c.message).arg(QDir::toNativeSeparators(log));
                return (c.message == kStrEventFileUnusable ? told.arg(qt_error_string(EFBIG)) : told).toStdString();
            }));
            // SQLite's own words stay behind the details button.
            if (c.message == kStrEventFileUnusable) {
                EXPECT_EQ(person.gui([&] { return box->detailedText().toStdString(); }),
                          QStringLiteral("disk I/O error (%1)").arg(qt_error_string(EFBIG)).toStdString());
            }
            EXPECT_FALSE(person.waitUntilDrawn(box, "the message box").isNull());
            saveGrab(person, box, QStringLiteral("gramon_log_refused_%1").arg(QString::fromLatin1(c.what).replace(' ', '_')));
            // Three messages while the box is up: each goes unanswered, and the next follows.
            person.gui([&] {
                for (int n = 1; n <= 3; ++n) {
                    ::sim::PanelEvent e;
                    e.loop = 2;
                    e.address = 17;
                    zones.push_back(QStringLiteral("BOX %1").arg(n).leftJustified(20).toStdString());
                    e.zoneText = zones.back();
                    e.pointText = "POINT";
                    panel->post(panel->event(PanelMessageOtherEvent, e));
                }
            });
            EXPECT_TRUE(person.waitFor([&] { return *sent >= 3; }, "three messages from the panel",
                                       kWaitSeconds + 3 * kResendMs / 1000));
            EXPECT_EQ(person.gui([&] { return *received; }), 0);
            person.key(Qt::Key_Return);
            person.waitFor([&] { return !box || !box->isVisible(); }, "the message box to close");
            EXPECT_TRUE(person.waitFor([&] { return startEnded && !monitor.app->mainWindow(); }, "the start to end"));
            person.gui([&] {
                panel->abort();
                *received += pty->readAll().size();
                panel.reset();
                pty.reset();
            });
            EXPECT_EQ(*received, 0);
        });
        frozen.reset();
        stop();
    }
}

TEST_P(MonitorXTest, EveryCommandOfTheMenuIsReachedByTheMouseAndByTheKeysAndExitTakesThePassword)
{
    ASSERT_TRUE(WriteProtectedSetting(QLatin1String(kSettingsSection), QStringLiteral("Ps1"), QStringLiteral("1234")));
    runScenario([&](Person &person) {
        start(person);
        answerStartBoxes(person, {text(person, kStrPortError)});
        QPointer<QWidget> main = person.waitForFocusedWindow<CMainFrame>().data();
        ASSERT_TRUE(main);
        QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(monitor.frame->menuBar()); });

        // Every enabled command but Exit, whose turn comes last; the titles and items in order.
        const auto commands = person.gui([&] {
            QList<QPointer<QAction>> list;
            for (QAction *title : bar->actions()) {
                if (!title->menu())
                    continue;
                for (QAction *a : title->menu()->actions()) {
                    if (!a->isSeparator() && a->isEnabled() && a->objectName() != QString::number(ID_APP_EXIT))
                        list << a;
                }
            }
            return list;
        });
        ASSERT_FALSE(commands.isEmpty());
        // The commands reached, by their numbers: the spy only watches.
        auto reached = std::make_shared<QStringList>();
        person.gui([&] {
            for (const QPointer<QAction> &a : commands)
                QObject::connect(a, &QAction::triggered, a, [reached, name = a->objectName()] { *reached << name; });
        });
        const auto reach = [&](const QPointer<QAction> &a, bool withMouse) {
            const QString name = person.gui([&] { return a->objectName(); });
            const QString what = person.gui([&] { return a->text(); });
            SCOPED_TRACE((withMouse ? "mouse: " : "keys: ") + what.toStdString());
            person.gui([&] { reached->clear(); });
            if (!(withMouse ? chooseWithMouse(person, bar, a) : chooseWithKeys(person, bar, a)))
                return;
            // A command that opens a window is reached once the window shows; Escape closes it.
            const auto otherWindow = [&] {
                QWidget *w = QApplication::activeWindow();
                return w && w != main && !qobject_cast<QMenu *>(w);
            };
            for (int round = 0; round < 3; ++round) {
                person.waitFor([&] { return reached->contains(name) || otherWindow(); }, "the command " + what.toStdString());
                if (!person.gui(otherWindow))
                    break;
                person.waitForFocusedWindow<QWidget>();
                person.key(Qt::Key_Escape);
                person.waitFor([&] { return !otherWindow(); }, "the window of " + what.toStdString() + " to close");
            }
            EXPECT_TRUE(person.gui([&] { return reached->contains(name); }));
            person.waitForFocusedWindow<CMainFrame>();
        };
        for (const QPointer<QAction> &a : commands)
            reach(a, true);
        for (const QPointer<QAction> &a : commands)
            reach(a, false);
        saveGrab(person, main, QStringLiteral("gramon"));

        // Exit by its mnemonics: the keypad takes the password by the mouse.
        QPointer<QAction> exit = person.gui([&] { return QPointer<QAction>(monitor.frame->findChild<QAction *>(QString::number(ID_APP_EXIT))); });
        ASSERT_TRUE(exit);
        ASSERT_TRUE(chooseWithKeys(person, bar, exit));
        QPointer<QWidget> keypad = person.waitForFocusedWindow<QDialog>(QString::number(IDD_SAFETY_KEYS)).data();
        ASSERT_TRUE(keypad);
        for (int digit : {1, 2, 3, 4}) {
            person.clickOn(person.gui(
                [&] { return QPointer<QWidget>(keypad->findChild<QPushButton *>(QString::number(IDC_DIGIT_1 + digit - 1))); }));
        }
        person.clickOn(person.gui([&] { return QPointer<QWidget>(keypad->findChild<QPushButton *>(QString::number(IDOK))); }));
        EXPECT_TRUE(person.waitFor([&] { return !main || !main->isVisible(); }, "the monitor to close"));
    });
}

VARNEL_IN_EVERY_LANGUAGE(MonitorXTest);

} // namespace
