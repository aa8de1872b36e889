// The graphic monitor's ending on a real X server, with the panel simulator sending without a
// pause over a pseudo-terminal and another program holding the event log, so that rows wait:
// Exit through the menu and the keypad, with the message about the text file on the screen;
// and SIGTERM while the keypad is up; the log renamed away or deleted during the storm, the
// shipped log put back and then held; and the log archived in a quiet spell, a log of rows of its
// own put back and another program writing each file at once. Each event the panel saw answered
// is counted against the rows of every log it may have gone to and of the text file.
#include "Desk.h"
#include "ErrorOutput.h"
#include "Menus.h"
#include "MonitorProgram.h"
#include "OtherConnection.h"
#include "PanelOnPty.h"
#include "PanelStorm.h"
#include "SqliteFiles.h"

#include "GramonTexts.h"
#include "MonitorPanel.h"
#include "PtyLink.h"
#include "Resources.h"
#include "SafetyKeysDlg.h"
#include "SettingsStore.h"
#include "SystemEnding.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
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
// Rows of earlier sessions in the log that leaves its path: pages that a log put back there
// must never take.
constexpr int kHistoryRows = 1000;
// Events the monitor answers in each stretch of a session whose log is taken away.
constexpr int kAnsweredPerStretch = 60;
// Rows of its own in a log put at the path.
constexpr int kOwnRows = 500;
// What another program writes into either file.
constexpr char kOtherRow[] = "INSERT INTO Eventos (Fecha, Hora, Evento, Descripcion, Detalles) VALUES "
                             "('01/01/2024', '00:00:00', 0, 'written by another program', '')";

// Built and used on the program's thread (this test's own), where the panel's link lives.
class MonitorEndingXTest : public RealWindowTest {
protected:
    void SetUp() override
    {
        RealWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(WriteProtectedSetting(QLatin1String(kSettingsSection), QStringLiteral("Ps1"), QStringLiteral("1234")));
        setUpPanelOnPty(pty, panel, storm, settingsFolder(), kResendMs);
    }
    void TearDown() override
    {
        if (storm)
            storm->stop();
        if (panel)
            panel->detach();
        holder.reset();
        monitor.reset();
        ending.reset();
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
            if (!monitor.start(programFolder(), [this](CMainFrame &made) { ending->setFrame(&made); }))
                ADD_FAILURE() << "the monitor did not start";
        });
    }
    // With the monitor's window up: another program takes the log, and the panel's storm
    // begins; returns once the monitor has answered a few hundred events.
    QPointer<CMainFrame> startTheStorm(Person &person)
    {
        start(person);
        QPointer<CMainFrame> shown = person.waitForFocusedWindow<CMainFrame>();
        holdTheLog(person);
        person.gui([&] { storm->start(); });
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
    // Another program takes the log: the rows wait from the panel's next event on.
    void holdTheLog(Person &person)
    {
        person.gui([&] {
            holder = std::make_unique<OtherConnection>(log(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            EXPECT_TRUE(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        });
    }
    // File > Exit and the password while the panel sends and rows wait, up to the message about
    // the text file, answered with Return; returns once the monitor has closed.
    void exitWithThePassword(Person &person, const QPointer<CMainFrame> &main)
    {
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
    }
    // The band above the plan shows, and reads what the log's `fault` is told with, naming the
    // log and the rows waiting as the monitor counts them.
    void expectTheBand(Person &person, const QPointer<CMainFrame> &main, varnel::DatabaseFault fault)
    {
        person.waitFor([&] { return main && main->eventLogWarning()->isVisible(); }, "the band about the log");
        person.gui([&] {
            const auto *shown = main->eventLogWarning()->findChild<QLabel *>(QStringLiteral("eventLogWarningText"));
            ASSERT_TRUE(shown);
            EXPECT_EQ(main->eventLog().fault(), fault);
            EXPECT_EQ(shown->text().toStdString(),
                      eventLogBandText(fault, QDir::toNativeSeparators(log()), int(main->eventLog().waitingRows().size()))
                          .toStdString());
        });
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
        expectEveryAnsweredEventKept(answered, log(), way + (" " + language().toStdString()));
    }

    // The log leaves its path while the panel sends, renamed away to archive it or deleted; the
    // shipped empty log is put back; later another program holds it, and the operator exits.
    // Each event the panel saw answered is in the file that left, the log put back or the text
    // file, once.
    void takeTheLogAwayAndPutItBack(bool renamed, const std::string &way)
    {
        const QString shipped = scratch() + QStringLiteral("/shipped-Event.mdb");
        ASSERT_TRUE(QFile::copy(log(), shipped));
        // Where the test reads the file that left: the archive, or a second name of the deleted
        // file that only the test knows (the path has none, as after rm; SQLite's move check
        // looks at the path alone).
        const QString gone = renamed ? programFolder().file(QStringLiteral("Archive.mdb"))
                                     : scratch() + QStringLiteral("/deleted-Event.mdb");
        {
            OtherConnection earlier(log());
            ASSERT_TRUE(earlier.exec(QStringLiteral("BEGIN")));
            for (int i = 0; i < kHistoryRows; ++i)
                ASSERT_TRUE(earlier.exec(QStringLiteral("INSERT INTO Eventos (Descripcion, Detalles) VALUES (?, ?)"),
                                         {QStringLiteral("earlier session"), QString(100, QLatin1Char('x'))}));
            ASSERT_TRUE(earlier.exec(QStringLiteral("COMMIT")));
        }
        const auto sideFilesAtThePath = [this] { return !varnel::test::sideFilesOf(log()).isEmpty(); };
        runScenario([&](Person &person) {
            start(person);
            QPointer<CMainFrame> main = person.waitForFocusedWindow<CMainFrame>();
            ASSERT_TRUE(main);
            person.gui([&] { storm->start(); });
            waitForAnswers(person, kAnsweredPerStretch);
            // Between two of the panel's messages, as an operator's mv or rm comes.
            person.gui([&] {
                EXPECT_TRUE(main->eventLog().waitingRows().empty());
                const QByteArray path = QFile::encodeName(log());
                EXPECT_TRUE(renamed ? QFile::rename(log(), gone)
                                    : ::link(path.constData(), QFile::encodeName(gone).constData()) == 0
                                          && ::unlink(path.constData()) == 0);
            });
            expectTheBand(person, main, varnel::DatabaseFault::Missing);
            EXPECT_FALSE(person.gui(sideFilesAtThePath)) << "the file that left kept a file beside the path";
            waitForAnswers(person, kAnsweredPerStretch);  // their rows wait
            saveGrab(person, main, QStringLiteral("gramon_log_missing"));
            person.gui([&] { EXPECT_TRUE(QFile::copy(shipped, log())); });
            person.waitFor([&] { return main && main->eventLogWarning()->isHidden(); },
                           "the log put back to take the waiting rows");
            waitForAnswers(person, kAnsweredPerStretch);
            // Sound as another program finds it while the monitor writes it.
            EXPECT_EQ(varnel::test::integrityCheck(log()).toStdString(), "ok");
            holdTheLog(person);
            expectTheBand(person, main, varnel::DatabaseFault::InUse);
            waitForAnswers(person, kAnsweredPerStretch);
            exitWithThePassword(person, main);
        });
        storm->stop();
        holder.reset();
        EXPECT_FALSE(sideFilesAtThePath());
        for (const QString &file : {gone, log()})
            EXPECT_EQ(varnel::test::integrityCheck(file).toStdString(), "ok") << file.toStdString();
        // The file that left keeps every row written to it, those of the earlier sessions too.
        EXPECT_EQ(OtherConnection(gone, QStringLiteral("QSQLITE_OPEN_READONLY"))
                      .one(QStringLiteral("SELECT count(*) FROM Eventos WHERE Descripcion = ?"), {QStringLiteral("earlier session")})
                      .toInt(),
                  kHistoryRows);
        expectEveryAnsweredEventKept(storm->answered(),
                                     {{renamed ? "the archive" : "the deleted log", eventsInLog(gone)},
                                      {"the log put back", eventsInLog(log())},
                                      {"the text file", eventsInTextFiles(log())}},
                                     way + " " + language().toStdString());
    }

    // The rows of `file` as another program counts them.
    static int countedByAnotherProgram(const QString &file)
    {
        QString out;
        EXPECT_TRUE(varnel::test::otherProgram(file, QStringLiteral("SELECT count(*) FROM Eventos"), &out))
            << out.toStdString();
        return out.toInt();
    }

    // In a quiet spell of the panel, between two of the monitor's writes: the log renamed away to
    // archive it, a log with rows of its own copied to the path at once, and another program
    // writing a row into each file at once. Both files are sound then and at the end; the archive
    // takes no more rows, the log put back keeps its own, and each event the panel saw answered is
    // in one of them or in the text file, once.
    void archiveInAQuietSpell(const std::string &way)
    {
        const QString archive = programFolder().file(QStringLiteral("Event-archive.mdb"));
        const QString own = scratch() + QStringLiteral("/own-Event.mdb");
        ASSERT_TRUE(QFile::copy(log(), own));
        {
            OtherConnection c(own);
            ASSERT_TRUE(c.exec(QStringLiteral("BEGIN")));
            for (int i = 0; i < kOwnRows; ++i)
                ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO Eventos (Descripcion, Detalles) VALUES (?, ?)"),
                                   {QStringLiteral("its own row"), QString(80, QLatin1Char('o'))}));
            ASSERT_TRUE(c.exec(QStringLiteral("COMMIT")));
        }
        int archived = -1;  // rows of the archive once the other program wrote it
        runScenario([&](Person &person) {
            start(person);
            QPointer<CMainFrame> main = person.waitForFocusedWindow<CMainFrame>();
            ASSERT_TRUE(main);
            person.gui([&] { storm->start(); });
            waitForAnswers(person, kAnsweredPerStretch);
            // On the program's thread: nothing of the monitor's runs until the files are done.
            person.gui([&] {
                storm->stop();
                EXPECT_TRUE(main->eventLog().waitingRows().empty());
                ASSERT_TRUE(QFile::rename(log(), archive));
                EXPECT_EQ(varnel::test::sideFilesOf(log()), QStringList());
                ASSERT_TRUE(QFile::copy(own, log()));
                for (const QString &file : {log(), archive}) {
                    QString out;
                    EXPECT_TRUE(varnel::test::otherProgram(file, QLatin1String(kOtherRow), &out)) << out.toStdString();
                    EXPECT_EQ(varnel::test::integrityCheck(file).toStdString(), "ok") << file.toStdString();
                }
                archived = countedByAnotherProgram(archive);
                EXPECT_EQ(countedByAnotherProgram(log()), kOwnRows + 1);
            });
            saveGrab(person, main, QStringLiteral("gramon_log_archived_quietly"));
            person.gui([&] { storm->start(); });
            waitForAnswers(person, kAnsweredPerStretch);
            person.waitFor([&] { return main && main->eventLogWarning()->isHidden() && main->eventLog().waitingRows().empty(); },
                           "the log put back to take the waiting rows");
            waitForAnswers(person, kAnsweredPerStretch);
            holdTheLog(person);
            expectTheBand(person, main, varnel::DatabaseFault::InUse);
            waitForAnswers(person, kAnsweredPerStretch);
            exitWithThePassword(person, main);
        });
        storm->stop();
        holder.reset();
        for (const QString &file : {archive, log()}) {
            EXPECT_EQ(varnel::test::sideFilesOf(file), QStringList());
            EXPECT_EQ(varnel::test::integrityCheck(file).toStdString(), "ok") << file.toStdString();
        }
        EXPECT_EQ(countedByAnotherProgram(archive), archived);
        OtherConnection atPath(log(), QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_EQ(atPath.one(QStringLiteral("SELECT count(*) FROM Eventos WHERE Descripcion IN (?, ?)"),
                             {QStringLiteral("its own row"), QStringLiteral("written by another program")})
                      .toInt(),
                  kOwnRows + 1);
        std::cout << "[ FIGURES  ] " << way << ": integrity_check ok of the archive and the log put back; the "
                  << "archive holds " << archived << " rows" << std::endl;
        expectEveryAnsweredEventKept(storm->answered(),
                                     {{"the archive", eventsInLog(archive)},
                                      {"the log put back", eventsInLog(log())},
                                      {"the text file", eventsInTextFiles(log())}},
                                     way + " " + language().toStdString());
    }

    std::unique_ptr<varnel::PtyLink> pty;
    std::unique_ptr<MonitorPanel> panel;
    std::unique_ptr<PanelStorm> storm;
    std::unique_ptr<OtherConnection> holder;
    std::unique_ptr<SystemEnding> ending;
    MonitorProgram monitor;
    std::optional<int> quitStatus;
};

TEST_P(MonitorEndingXTest, ExitWithTheLogHeldKeepsEveryEventThePanelSawAnswered)
{
    runScenario([&](Person &person) {
        QPointer<CMainFrame> main = startTheStorm(person);
        ASSERT_TRUE(main);
        exitWithThePassword(person, main);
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

// The log renamed away to archive it while the panel sends, the shipped log put back, then held:
// the band tells the log missing, the archive keeps every row written before the move and is
// sound, nothing of it joins the log put back, and no answered event is lost.
TEST_P(MonitorEndingXTest, ALogArchivedDuringTheStormThenPutBackAndHeldKeepsEveryAnsweredEventOnce)
{
    takeTheLogAwayAndPutItBack(true, "renamed, put back, held, Exit");
}

// The same with the log deleted: what SQLite kept beside it never joins the log put back.
TEST_P(MonitorEndingXTest, ALogDeletedDuringTheStormThenPutBackAndHeldKeepsEveryAnsweredEventOnce)
{
    takeTheLogAwayAndPutItBack(false, "deleted, put back, held, Exit");
}

// The log archived in a quiet spell while another program writes the archive and the log put at
// the path at once: both files stay sound, and no answered event is lost.
TEST_P(MonitorEndingXTest, ALogArchivedInAQuietSpellWithAnotherProgramWritingEachFileKeepsEveryAnsweredEventOnce)
{
    archiveInAQuietSpell("archived in a quiet spell, a log of its own put back, each file written by another "
                         "program, held, Exit");
}

VARNEL_IN_EVERY_LANGUAGE(MonitorEndingXTest);

} // namespace
