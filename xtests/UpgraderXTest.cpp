// The firmware upgrader on a real X server: without a firmware image it says so in a box that
// draws and closes with Return, and does not go on.
#include "Boxes.h"
#include "Desk.h"

#include "MainForm.h"
#include "PtyLink.h"
#include "WizardFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QStackedWidget>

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

// The wizard walked as a person does: the access code typed, Next, the port list opened by the
// mouse and COM2 taken with the keys, Next: the page of the firmware choice shows.
TEST_P(UpgraderXTest, TheWizardWalksFromTheAccessCodePastThePortChoice)
{
    const QString folder = programFolder().path();
    QDir(folder).mkdir(QStringLiteral("Releases"));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(folder + QLatin1Char('/') + name);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(QStringLiteral("Releases/ENG700.cde"), flashor::test::pattern(0x8000 + 600, 21)));
    ASSERT_TRUE(write(QLatin1String(flashor::kArchivoKernel), flashor::test::kernelFile(flashor::test::pattern(300, 23))));
    ASSERT_TRUE(flashor::test::makeCatalogue(folder + QLatin1Char('/') + QLatin1String(flashor::kArchivoCatalogo),
                                             {{"ENG", 1, "ENG700.cde", "", ""}}));
    // COM2: a pseudo-terminal, as a boot loader's port would be.
    varnel::PtyLink port;
    {
        QSettings ports(settingsFolder() + QStringLiteral("/Ports.ini"), QSettings::IniFormat);
        ports.setValue(QStringLiteral("COM2"), port.slavePath());
    }
    runScenario([&](Person &person) {
        person.post([&] {
            QApplication::setApplicationName(QStringLiteral("flashor"));
            form = std::make_unique<flashor::MainForm>(folder);
            if (form->cargar())
                form->show();
            else
                ADD_FAILURE() << "the upgrader did not start";
        });
        QPointer<flashor::MainForm> window = person.waitForShownWindow<flashor::MainForm>();
        ASSERT_TRUE(window);
        ASSERT_TRUE(person.activate(window));
        const auto child = [&](const char *name) {
            return person.gui([&] { return QPointer<QWidget>(window->findChild<QWidget *>(QLatin1String(name))); });
        };
        const auto page = [&] {
            return person.gui([&] { return window->findChild<QStackedWidget *>(QStringLiteral("MainTab"))->currentIndex(); });
        };
        person.clickOn(child("Password"));
        person.type(QStringLiteral("3517"));
        person.key(Qt::Key_Return);
        ASSERT_TRUE(person.waitFor([&] { return window->findChild<QStackedWidget *>(QStringLiteral("MainTab"))->currentIndex() > 0; },
                                   "the page after the access code"));
        const int portPage = page();
        // The port list opened with the mouse.
        const QPointer<QWidget> coms = child("COMs");
        person.clickOn(coms);
        // The list is open once the X server has given it the keyboard; that focus comes back
        // to the window after the list closes. A click landing before it has come back loses
        // the button's press to the focus change.
        ASSERT_TRUE(person.waitFor(
            [&] {
                QWidget *list = QApplication::activePopupWidget();
                return list && list->windowHandle() && QGuiApplication::focusWindow() == list->windowHandle();
            },
            "the port list to open with the keyboard focus"));
        // In the open list the keys move to COM2 and take it.
        person.key(Qt::Key_Down);
        person.key(Qt::Key_Return);
        ASSERT_TRUE(person.waitFor(
            [&] {
                return qobject_cast<QComboBox *>(coms.data())->currentIndex() == 1 && !QApplication::activePopupWidget()
                       && QGuiApplication::focusWindow() == window->windowHandle() && QApplication::activeWindow() == window;
            },
            "COM2 chosen and the keyboard focus back on the window"));
        person.clickOn(child("ContinueBtn"));
        ASSERT_TRUE(person.waitFor([&] { return window->findChild<QStackedWidget *>(QStringLiteral("MainTab"))->currentIndex() > portPage; },
                                   "the page after the port choice"));
        const QPointer<QWidget> model = child("FirePanelModel");
        EXPECT_TRUE(person.gui([&] { return model && model->isVisible(); }));
        saveGrab(person, window, QStringLiteral("flashor"));
    });
}

VARNEL_IN_EVERY_LANGUAGE(UpgraderXTest);

} // namespace
