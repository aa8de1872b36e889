// The graphic monitor on a real X server: broken start-up projects, every command of the menu
// by the mouse and by the keyboard, and Exit through the password keypad.
#include "Desk.h"
#include "Menus.h"
#include "OtherConnection.h"
#include "ProjectFixtures.h"

#include "Dib.h"
#include "GramonApp.h"
#include "GramonTexts.h"
#include "MainFrame.h"
#include "MonitorPrompts.h"
#include "PlanView.h"
#include "ProtocolLibrary.h"
#include "Resources.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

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
        frame = nullptr;
        monitor.reset();
        prompts.reset();
    }
    // Starts the monitor as its main does, without waiting: its start may show message boxes.
    void start(Person &person)
    {
        person.post([this] {
            const ProtocolFunctions protocol{&::ProtocolName, &::RXDecoder, &::TXDecoder};
            prompts = std::make_unique<MessageBoxPrompts>();
            monitor = std::make_unique<CGramonApp>(programFolder(), protocol);
            const bool started = monitor->InitInstance([this](CGramonApp &a) -> std::unique_ptr<QWidget> {
                auto made = std::make_unique<CMainFrame>(a, *prompts);
                prompts->setParent(made.get());
                if (!made->Create())
                    return {};
                made->setViewWidget(new CGramonView(*made));
                frame = made.get();
                return made;
            });
            if (!started)
                ADD_FAILURE() << "the monitor did not start";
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
        QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(frame->menuBar()); });
        QPointer<QAction> about = person.gui([&] { return QPointer<QAction>(frame->findChild<QAction *>(QString::number(ID_APP_ABOUT))); });
        ASSERT_TRUE(about);
        chooseWithMouse(person, bar, about);
        QPointer<QWidget> box = person.waitForFocusedWindow<QDialog>().data();
        ASSERT_TRUE(box);
        EXPECT_FALSE(person.waitUntilDrawn(box, "the about box").isNull());
        person.key(Qt::Key_Return);
        person.waitForFocusedWindow<CMainFrame>();
    }

    std::unique_ptr<MessageBoxPrompts> prompts;
    std::unique_ptr<CGramonApp> monitor;
    QPointer<CMainFrame> frame;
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

TEST_P(MonitorXTest, EveryCommandOfTheMenuIsReachedByTheMouseAndByTheKeysAndExitTakesThePassword)
{
    ASSERT_TRUE(WriteProtectedSetting(QLatin1String(kSettingsSection), QStringLiteral("Ps1"), QStringLiteral("1234")));
    runScenario([&](Person &person) {
        start(person);
        answerStartBoxes(person, {text(person, kStrPortError)});
        QPointer<QWidget> main = person.waitForFocusedWindow<CMainFrame>().data();
        ASSERT_TRUE(main);
        QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(frame->menuBar()); });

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
        QPointer<QAction> exit = person.gui([&] { return QPointer<QAction>(frame->findChild<QAction *>(QString::number(ID_APP_EXIT))); });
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
