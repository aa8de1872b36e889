// The firmware upgrader on a real X server: without a firmware image it says so in a box that
// draws and closes with Return, and does not go on.
#include "Boxes.h"
#include "Desk.h"

#include "MainForm.h"

using namespace varnel::xtest;

namespace {

class UpgraderXTest : public RealWindowTest {
protected:
    void TearDown() override
    {
        form.reset();
        RealWindowTest::TearDown();
    }
    std::unique_ptr<flashor::MainForm> form;
};

TEST_P(UpgraderXTest, WithoutAnImageItsBoxDrawsAndClosesWithReturnAndTheWizardStaysShut)
{
    bool loaded = true;
    bool done = false;
    runScenario([&](Person &person) {
        person.post([&] {
            QApplication::setApplicationName(QStringLiteral("flashor"));
            form = std::make_unique<flashor::MainForm>(programFolder().path());
            loaded = form->cargar();
            done = true;
        });
        EXPECT_FALSE(answerWithReturn(person).isEmpty());
        ASSERT_TRUE(person.waitFor([&] { return done; }, "the upgrader's start to end"));
    });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(form->isVisible());
}

VARNEL_IN_EVERY_LANGUAGE(UpgraderXTest);

} // namespace
