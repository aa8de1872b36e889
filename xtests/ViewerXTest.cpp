// The event viewer on a real X server: it starts on the program folder's event log, its
// about box draws and closes with Return.
#include "Boxes.h"
#include "Desk.h"

#include "ChronelApp.h"
#include "MainFrame.h"
#include "Resources.h"

using namespace varnel::xtest;

namespace {

class ViewerXTest : public RealWindowTest {
protected:
    void TearDown() override
    {
        viewer.reset();
        RealWindowTest::TearDown();
    }
    std::unique_ptr<chronel::CChronelApp> viewer;
};

TEST_P(ViewerXTest, StartsOnTheEventLogAndItsAboutBoxDrawsAndClosesWithReturn)
{
    runScenario([&](Person &person) {
        person.post([this] {
            viewer = std::make_unique<chronel::CChronelApp>(programFolder());
            if (!viewer->InitInstance())
                ADD_FAILURE() << "the event viewer did not start";
        });
        QPointer<QMainWindow> frame = person.waitForShownWindow<QMainWindow>();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(person.activate(frame));
        openAndCloseWithReturn(person, frame, QString::number(chronel::ID_APP_ABOUT));
        saveGrab(person, frame, QStringLiteral("chronel"));
    });
}

VARNEL_IN_EVERY_LANGUAGE(ViewerXTest);

} // namespace
