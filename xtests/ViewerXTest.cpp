// The event viewer on a real X server: it opens the program folder's event log, exports it
// to a text file through its file box, and its about box draws and closes with Return; a log it
// cannot find is told in the language in a real message box.
#include "Boxes.h"
#include "Desk.h"
#include "OtherConnection.h"

#include "ChronelApp.h"
#include "ChronelView.h"
#include "EventDatabase.h"
#include "MainFrame.h"
#include "Resources.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

using namespace varnel::xtest;

namespace {

// The fixture owns the viewer so the viewer outlives the scenario's thread and is destroyed before
// the base tear-down runs.
class ViewerXTest : public RealWindowTest {
protected:
    void TearDown() override
    {
        // The viewer is destroyed first so that its windows and its hold on the event log are gone
        // before the base class flushes deletions, hides leftover windows and restores the current
        // folder.
        viewer.reset();
        RealWindowTest::TearDown();
    }
    std::unique_ptr<chronel::CChronelApp> viewer;
};

TEST_P(ViewerXTest, OpensTheEventLogExportsItAndItsAboutBoxDrawsAndClosesWithReturn)
{
    {
        // The row is written through a separate connection inside its own scope, so the connection
        // is closed before the viewer opens the same database.
        OtherConnection log(varnel::eventDatabasePath(programFolder()));
        ASSERT_TRUE(log.exec(QStringLiteral("INSERT INTO Eventos (Fecha, Hora, Evento, Descripcion, Detalles) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                             {QStringLiteral("14/12/2026"), QStringLiteral("10:11:12"), varnel::kEventAlarm,
                              QStringLiteral("ALARM ZONE 9"), QStringLiteral("DETECTOR 2.17")}));
    }
    // The export target is in the desk's scratch folder, outside the program folder the viewer
    // reads.
    const QString exported = scratch() + QStringLiteral("/events.txt");
    runScenario([&](Person &person) {
        // The viewer is created in a posted step, so it is built and started on the program's
        // event loop; the scenario thread only waits for the frame to be shown.
        person.post([this] {
            viewer = std::make_unique<chronel::CChronelApp>(programFolder());
            if (!viewer->InitInstance())
                ADD_FAILURE() << "the event viewer did not start";
        });
        QPointer<QMainWindow> frame = person.waitForShownWindow<QMainWindow>();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(person.activate(frame));

        // Print to file: the file's name typed into its box, Return.
        const QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(frame->menuBar()); });
        const QPointer<QAction> toFile = person.gui(
            [&] { return QPointer<QAction>(frame->findChild<QAction *>(QString::number(chronel::ID_PRINT_TO_FILE))); });
        ASSERT_TRUE(chooseWithMouse(person, bar, toFile));
        // Typing starts only once the file box has the focus; otherwise the name would go to the
        // frame.
        ASSERT_TRUE(person.waitForFocusedWindow<QFileDialog>());
        person.type(exported);
        person.key(Qt::Key_Return);
        // QFile::size is 0 both for a missing file and for an empty one, so this waits until the
        // export has actually written content.
        ASSERT_TRUE(person.waitFor([&] { return QFile(exported).size() > 0; }, "the export file"));

        openAndCloseWithReturn(person, frame, QString::number(chronel::ID_APP_ABOUT));
        saveGrab(person, frame, QStringLiteral("chronel"));
    });
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("ALARM ZONE 9")) << text.toStdString();
    EXPECT_TRUE(text.contains("DETECTOR 2.17")) << text.toStdString();
}

TEST_P(ViewerXTest, AMissingLogIsToldInTheLanguageAndTheWindowStaysOpenEmpty)
{
    const QString log = varnel::eventDatabasePath(programFolder());
    // Renaming the log keeps it out of the viewer's reach; the check at the end confirms that the
    // viewer did not create a new log at that path.
    ASSERT_TRUE(QFile::rename(log, log + QStringLiteral(".away")));
    bool started = false;
    runScenario([&](Person &person) {
        person.post([&] {
            viewer = std::make_unique<chronel::CChronelApp>(programFolder());
            started = viewer->InitInstance();
        });
        // InitInstance is still inside the message box when this runs, so started stays false
        // until Return closes the box.
        const QString told = answerWithReturn(person);
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(log))) << told.toStdString();
        EXPECT_TRUE(told.contains(language() == QLatin1String("RUS") ? QStringLiteral("не найден")
                                                                      : QStringLiteral("cannot be found")))
            << told.toStdString();
        ASSERT_TRUE(person.waitFor([&] { return started; }, "the viewer's start to end"));
        QPointer<QMainWindow> frame = person.waitForShownWindow<QMainWindow>();
        ASSERT_TRUE(frame);
        // The frame opens with no log, so its view has no rows.
        EXPECT_EQ(person.gui([&] { return viewer->mainFrame()->view()->model()->rowCount(); }), 0);
    });
    EXPECT_FALSE(QFile::exists(log));
}

VARNEL_IN_EVERY_LANGUAGE(ViewerXTest);

} // namespace
