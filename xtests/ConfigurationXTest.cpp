// The configuration program on a real X server: it starts from its program folder, its about
// box draws and closes with Return.
#include "Boxes.h"
#include "Desk.h"

#include "Inicio.h"

using namespace varnel::xtest;

namespace {

class ConfigurationXTest : public RealWindowTest {
protected:
    void TearDown() override
    {
        window.reset();
        RealWindowTest::TearDown();
    }
    std::unique_ptr<setvane::Inicio> window;
};

TEST_P(ConfigurationXTest, StartsAndItsAboutBoxDrawsAndClosesWithReturn)
{
    runScenario([&](Person &person) {
        person.post([this] { window = setvane::Main(programFolder()); });
        QPointer<setvane::Inicio> frame = person.waitForShownWindow<setvane::Inicio>();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(person.activate(frame));
        openAndCloseWithReturn(person, frame, QStringLiteral("AyudaAcercaDe"));
        saveGrab(person, frame, QStringLiteral("setvane"));
    });
}

VARNEL_IN_EVERY_LANGUAGE(ConfigurationXTest);

} // namespace
