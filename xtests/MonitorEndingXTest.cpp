// The graphic monitor's ending on a real X server, with the panel simulator sending without a
// pause over a pseudo-terminal and another program holding the event log, so that rows wait:
// Exit through the menu and the keypad, with the message about the text file on the screen;
// and SIGTERM while the keypad is up. Each event the panel saw answered is counted against the
// rows of the log and of the text file.
#include "Desk.h"
#include "ErrorOutput.h"
#include "Menus.h"
#include "OtherConnection.h"
#include "PanelStorm.h"

#include "GramonApp.h"
#include "GramonTexts.h"
#include "MainFrame.h"
#include "MonitorPanel.h"
#include "MonitorPrompts.h"
#include "PlanView.h"
#include "ProtocolLibrary.h"
#include "PtyLink.h"
#include "Resources.h"
#include "SafetyKeysDlg.h"
#include "SettingsStore.h"
#include "SystemEnding.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include <csignal>
#include <optional>

#include <unistd.h>

using namespace gramon;
using namespace varnel::xtest;
using varnel::sim::MonitorExchange;
using varnel::sim::MonitorPanel;

namespace {

// The panel gives a message up after this long without a reply and sends its next: a listening
// monitor answers far sooner.
constexpr int kResendMs = 2000;
// Events the monitor answers with rows waiting before the ending begins.
constexpr int kAnsweredBefore = 300;

// Built and used on the program's thread (this test's own), where the panel's link lives.
class MonitorEndingXTest : public RealWindowTest {
protected:
    void SetUp() override
    {
        RealWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(WriteProtectedSetting(QLatin1String(kSettingsSection), QStringLiteral("Ps1"), QStringLiteral("1234")));
        pty = std::make_unique<varnel::PtyLink>();
        panel = std::make_unique<MonitorPanel>();
        panel->attach(pty.get());
        panel->setDestination(0);
        panel->setReplyTimeout(kResendMs);
        panel->setMaxAttempts(1);
        // Events that raise no alarm: an alarm brings the main window to the front, and here no
        // window manager keeps the keypad above it.
        storm = std::make_unique<PanelStorm>(*panel, 0);
        QSettings(settingsFolder() + QStringLiteral("/Ports.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("COM9"), pty->slavePath());
        auto s = varnel::openKey(QLatin1String(kGramonKey) + QLatin1Char('\\') + QLatin1String(kSettingsSection));
        s->setValue(QStringLiteral("ComPort"), 9);
        s->setValue(QStringLiteral("HardDir"), 1);
    }
    void TearDown() override
    {
        if (storm)
            storm->stop();
        if (panel)
            panel->detach();
        holder.reset();
        frame = nullptr;
        monitor.reset();
        ending.reset();
        prompts.reset();
        storm.reset();
        panel.reset();
        pty.reset();
        RealWindowTest::TearDown();
    }
    // Starts the monitor as its main does, the system's ending installed first.
    void start(Person &person)
    {
        person.post([this] {
            ending = std::make_unique<SystemEnding>([this](int status) {
                // The program would leave its event loops; the test's own goes on.
                quitStatus = status;
            });
            const ProtocolFunctions protocol{&::ProtocolName, &::RXDecoder, &::TXDecoder};
            prompts = std::make_unique<MessageBoxPrompts>();
            monitor = std::make_unique<CGramonApp>(programFolder(), protocol);
            const bool started = monitor->InitInstance([this](CGramonApp &a) -> std::unique_ptr<QWidget> {
                auto made = std::make_unique<CMainFrame>(a, *prompts);
                prompts->setParent(made.get());
                ending->setFrame(made.get());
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
    // With the monitor's window up: another program takes the log, and the panel's storm
    // begins; returns once the monitor has answered a few hundred events.
    QPointer<CMainFrame> startTheStorm(Person &person)
    {
        start(person);
        QPointer<CMainFrame> shown = person.waitForFocusedWindow<CMainFrame>();
        person.gui([&] {
            holder = std::make_unique<OtherConnection>(log(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            EXPECT_TRUE(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
            storm->start();
        });
        waitForAnswers(person, kAnsweredBefore);
        return shown;
    }
    void waitForAnswers(Person &person, int more)
    {
        const qsizetype target = person.gui([&] { return storm->answered().size(); }) + more;
        person.waitFor([&] { return storm->answered().size() >= target; }, "more answered events");
    }
    // Exit from the menu; the keypad shows.
    QPointer<QWidget> openTheKeypadByExit(Person &person, const QPointer<CMainFrame> &main)
    {
        QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(main->menuBar()); });
        QPointer<QAction> exit =
            person.gui([&] { return QPointer<QAction>(main->findChild<QAction *>(QString::number(ID_APP_EXIT))); });
        EXPECT_TRUE(chooseWithMouse(person, bar, exit));
        return person.waitForFocusedWindow<QDialog>(QString::number(IDD_SAFETY_KEYS)).data();
    }
    QString log() const { return programFolder().file(QStringLiteral("Event.mdb")); }
    // After the scenario, on the program's thread: each answered event is in the log or the
    // text file.
    void countAndCompare(const char *way)
    {
        storm->stop();
        holder.reset();
        const QStringList answered = storm->answered();
        EXPECT_GE(answered.size(), kAnsweredBefore);
        expectEveryAnsweredEventKept(answered, log(), way);
    }

    std::unique_ptr<varnel::PtyLink> pty;
    std::unique_ptr<MonitorPanel> panel;
    std::unique_ptr<PanelStorm> storm;
    std::unique_ptr<OtherConnection> holder;
    std::unique_ptr<SystemEnding> ending;
    std::unique_ptr<MessageBoxPrompts> prompts;
    std::unique_ptr<CGramonApp> monitor;
    QPointer<CMainFrame> frame;
    std::optional<int> quitStatus;
};

TEST_P(MonitorEndingXTest, ExitWithTheLogHeldKeepsEveryEventThePanelSawAnswered)
{
    runScenario([&](Person &person) {
        QPointer<CMainFrame> main = startTheStorm(person);
        ASSERT_TRUE(main);
        QPointer<QWidget> keypad = openTheKeypadByExit(person, main);
        ASSERT_TRUE(keypad);
        waitForAnswers(person, 3);  // the panel is answered while the keypad is up
        for (int digit : {1, 2, 3, 4}) {
            person.clickOn(person.gui(
                [&] { return QPointer<QWidget>(keypad->findChild<QPushButton *>(QString::number(IDC_DIGIT_1 + digit - 1))); }));
        }
        person.clickOn(person.gui([&] { return QPointer<QWidget>(keypad->findChild<QPushButton *>(QString::number(IDOK))); }));
        // The message about the text file, with the port closed already: what the panel sends
        // meanwhile goes unanswered.
        QPointer<QMessageBox> box = person.waitForFocusedWindow<QMessageBox>();
        ASSERT_TRUE(box);
        EXPECT_FALSE(person.gui([&] { return main && main->portOpen(); }));
        const QString told = person.gui([&] { return box->text(); });
        const QStringList files = person.gui([&] { return textFilesBeside(log()); });
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(told.endsWith(QDir::toNativeSeparators(files[0]))) << told.toStdString();
        EXPECT_FALSE(person.waitUntilDrawn(box, "the message box").isNull());
        const int sentAtTheBox = person.gui([&] { return storm->sent(); });
        person.waitFor([&] { return storm->sent() - sentAtTheBox >= 3; }, "three messages from the panel",
                       kWaitSeconds + 3 * kResendMs / 1000);
        EXPECT_TRUE(person.gui([&] {
            const QList<MonitorExchange> &x = panel->exchanges();
            return std::none_of(x.begin() + std::min<qsizetype>(sentAtTheBox, x.size()), x.end(),
                                [](const MonitorExchange &e) { return e.answered; });
        })) << "a message sent while the box was up was answered";
        person.key(Qt::Key_Return);
        EXPECT_TRUE(person.waitFor([&] { return !main || !main->isVisible(); }, "the monitor to close"));
    });
    countAndCompare("Exit");
}

TEST_P(MonitorEndingXTest, SigtermWhileTheKeypadIsUpKeepsEveryEventThePanelSawAnsweredAndNamesTheFile)
{
    std::unique_ptr<varnel::test::CapturedErrorOutput> errors;
    runScenario([&](Person &person) {
        QPointer<CMainFrame> main = startTheStorm(person);
        ASSERT_TRUE(main);
        QPointer<QWidget> keypad = openTheKeypadByExit(person, main);
        ASSERT_TRUE(keypad);
        waitForAnswers(person, 3);
        errors = std::make_unique<varnel::test::CapturedErrorOutput>();
        ASSERT_TRUE(errors->ok());
        ::kill(::getpid(), SIGTERM);
        person.waitFor([&] { return main && main->ended(); }, "the monitor to end");
        person.waitFor([&] { return quitStatus.has_value(); }, "the program to leave");
        errors->restore();
        EXPECT_EQ(person.gui([&] { return quitStatus.value_or(-1); }), 128 + SIGTERM);
        // No box came: the keypad is still the one modal window.
        EXPECT_EQ(person.gui([&] { return QPointer<QWidget>(QApplication::activeModalWidget()); }), keypad);
        const QStringList files = person.gui([&] { return textFilesBeside(log()); });
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(errors->text().contains(QDir::toNativeSeparators(files[0]))) << errors->text().toStdString();
        // What the real program does as it leaves its loops: the keypad goes.
        person.key(Qt::Key_Escape);
        person.waitFor([&] { return !keypad || !keypad->isVisible(); }, "the keypad to close");
        EXPECT_FALSE(person.gui([&] { return main && main->portOpen(); }));
    });
    countAndCompare("SIGTERM with the keypad up");
}

VARNEL_IN_EVERY_LANGUAGE(MonitorEndingXTest);

} // namespace
