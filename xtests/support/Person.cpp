#include "Person.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <exception>
#include <thread>

namespace varnel::xtest {

namespace {

// What a window manager does for a window it activates: one that asks to be maximised fills
// the screen, and it comes to the top with the focus.
void activateAsManaged(QWidget *window)
{
    if (window->isMaximized() && window->screen() && window->geometry() != window->screen()->availableGeometry())
        window->setGeometry(window->screen()->availableGeometry());
    window->raise();
    window->activateWindow();
}

// Between two looks at the program while waiting: short against every bound.
constexpr auto kLookInterval = std::chrono::milliseconds(10);
// How long the windows a scenario left open may take to close once asked.
constexpr int kClosingSeconds = 4 * kWaitSeconds;

// While a button is held the pointer's events go to the window that took the press; a popup
// holds the pointer while it is open. A scenario that stops with a button held lets it go.
QPointer<QWindow> pressedIn;
Qt::MouseButton pressedButton = Qt::NoButton;
QPoint pressedAt;

std::atomic<int> fatalFailures{0};

class FatalFailureCount : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (result.fatally_failed())
            ++fatalFailures;
    }
};

QWindow *windowForPointer(QPoint global)
{
    if (pressedIn)
        return pressedIn;
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    return QGuiApplication::topLevelAt(global);
}

enum class Mouse { Move, Press, Release, DoubleClick };

void deliverMouse(Mouse what, QPoint global, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QWindow *window = windowForPointer(global);
    if (!window) {
        ADD_FAILURE() << "no window of the program under the pointer at " << global.x() << "," << global.y();
        return;
    }
    const QPoint local = window->mapFromGlobal(global);
    switch (what) {
    case Mouse::Move:
        QTest::mouseMove(window, local);
        break;
    case Mouse::Press:
        pressedIn = window;
        pressedButton = button;
        pressedAt = global;
        QTest::mousePress(window, button, modifiers, local);
        break;
    case Mouse::Release:
        pressedIn = nullptr;
        pressedButton = Qt::NoButton;
        QTest::mouseRelease(window, button, modifiers, local);
        break;
    case Mouse::DoubleClick:
        QTest::mouseDClick(window, button, modifiers, local);
        break;
    }
}

void releaseHeldButton()
{
    if (pressedIn && pressedButton != Qt::NoButton)
        deliverMouse(Mouse::Release, pressedAt, pressedButton, {});
    pressedIn = nullptr;
    pressedButton = Qt::NoButton;
}

QWindow *keyboardWindow()
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        ADD_FAILURE() << "no window of the program has the keyboard focus";
    return window;
}

// The key a keyboard sends with character `c`: the character's own (upper case) code, as the
// xcb platform gives it for any layout.
Qt::Key keyOf(char32_t c)
{
    return Qt::Key(QChar::toUpper(c));
}

void sendKey(bool press, const QString &text, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // A release after a press that closed the focused window goes nowhere.
    QWindow *window = press ? keyboardWindow() : QGuiApplication::focusWindow();
    if (window)
        QTest::sendKeyEvent(press ? QTest::Press : QTest::Release, window, key, text, modifiers);
}

} // namespace

void watchFatalFailures()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FatalFailureCount);
}

Person::Person() : fatalFailuresAtStart_(fatalFailures.load()) {}

void Person::stop(const std::source_location &where, const std::string &why)
{
    [&] { GTEST_FAIL_AT(where.file_name(), int(where.line())) << why; }();
    throw ScenarioStopped{};
}

void Person::stopAfterFatalFailure() const
{
    if (fatalFailures.load() != fatalFailuresAtStart_)
        throw ScenarioStopped{};
}

void Person::postToProgram(std::function<void()> fn)
{
    QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
}

std::string describeException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return std::string("an exception: ") + x.what();
    } catch (const ScenarioStopped &) {
        return "the scenario's stop";
    } catch (...) {
        return "an exception that is no std::exception";
    }
}

void Person::post(std::function<void()> fn, std::source_location where)
{
    stopAfterFatalFailure();
    postToProgram([fn = std::move(fn), where] {
        // As in gui(): the exception fails the case here, a fatal failure that stops the
        // scenario at its next step.
        try {
            fn();
        } catch (...) {
            const std::string why = "the step on the program's side threw " + describeException(std::current_exception());
            [&] { GTEST_FAIL_AT(where.file_name(), int(where.line())) << why; }();
        }
    });
}

QWidget *Person::focusedTopLevel()
{
    QWindow *focus = QGuiApplication::focusWindow();
    if (!focus || !focus->isExposed())
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowHandle() == focus)
            return w;
    }
    return nullptr;
}

void Person::activateTopmost()
{
    // A modal window blocks the others; otherwise the last one shown is on top.
    QWidget *top = QApplication::activeModalWidget();
    if (!top) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()
                && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                top = w;
        }
    }
    if (top)
        activateAsManaged(top);
}

bool Person::waitFor(const std::function<bool()> &condition, const std::string &what, int seconds,
                     std::source_location where)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (gui(condition, where))
            return true;
        if (std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(kLookInterval);
    }
    stop(where, "waited " + std::to_string(seconds) + " s for " + what);
}

bool Person::activate(QWidget *windowPtr, std::source_location where)
{
    const QPointer<QWidget> window(windowPtr);
    gui([window] {
        if (window)
            activateAsManaged(window);
    }, where);
    return waitFor(
        [window] {
            return window && QGuiApplication::focusWindow() == window->windowHandle()
                   && QApplication::activeWindow() == window;
        },
        "the window to be active", kWaitSeconds, where);
}

void Person::moveTo(QPoint global, std::source_location where)
{
    pointer_ = global;
    post([global] { deliverMouse(Mouse::Move, global, Qt::NoButton, {}); }, where);
}

void Person::press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::source_location where)
{
    const QPoint global = pointer_;
    post([=] { deliverMouse(Mouse::Press, global, button, modifiers); }, where);
}

void Person::release(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::source_location where)
{
    const QPoint global = pointer_;
    post([=] { deliverMouse(Mouse::Release, global, button, modifiers); }, where);
}

void Person::click(QPoint global, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::source_location where)
{
    moveTo(global, where);
    press(button, modifiers, where);
    release(button, modifiers, where);
}

void Person::doubleClick(QPoint global, std::source_location where)
{
    moveTo(global, where);
    post([global] { deliverMouse(Mouse::DoubleClick, global, Qt::LeftButton, {}); }, where);
}

void Person::drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers, std::source_location where)
{
    moveTo(from, where);
    press(Qt::LeftButton, modifiers, where);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
        moveTo(from + (to - from) * i / kSteps, where);
    release(Qt::LeftButton, modifiers, where);
}

QPoint Person::at(QWidget *widgetPtr, std::optional<QPoint> local, std::source_location where)
{
    const QPointer<QWidget> widget(widgetPtr);
    return gui([&] {
        if (!widget) {
            ADD_FAILURE_AT(where.file_name(), int(where.line())) << "the widget to point at is gone";
            return QPoint();
        }
        return widget->mapToGlobal(local.value_or(widget->rect().center()));
    }, where);
}

void Person::clickOn(QWidget *widgetPtr, std::source_location where)
{
    const QPointer<QWidget> widget(widgetPtr);
    click(at(widget, std::nullopt, where), Qt::LeftButton, {}, where);
}

void Person::keystroke(Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers,
                       const std::source_location &where)
{
    post([=] { sendKey(true, text, key, modifiers); }, where);
    post([=] { sendKey(false, text, key, modifiers); }, where);
}

void Person::key(Qt::Key k, Qt::KeyboardModifiers modifiers, std::source_location where)
{
    keystroke(k, QTest::keyToAscii(k) ? QString(QChar::fromLatin1(QTest::keyToAscii(k))) : QString(), modifiers,
              where);
}

void Person::type(const QString &text, std::source_location where)
{
    for (const char32_t c : text.toUcs4())
        keystroke(keyOf(c), QString::fromUcs4(&c, 1), {}, where);
}

void Person::letter(QChar c, Qt::KeyboardModifiers modifiers, std::source_location where)
{
    keystroke(keyOf(c.unicode()), QString(c.toLower()), modifiers, where);
}

QImage Person::grab(QWidget *windowPtr)
{
    const QPointer<QWidget> window(windowPtr);
    return gui([&] {
        if (!window || !window->windowHandle())
            return QImage();
        QScreen *screen = window->windowHandle()->screen();
        return screen ? screen->grabWindow(window->winId()).toImage() : QImage();
    });
}

QImage Person::waitUntilDrawn(QWidget *windowPtr, const std::string &what)
{
    const QPointer<QWidget> window(windowPtr);
    QImage image;
    waitFor(
        [&] {
            if (!window || !window->windowHandle())
                return false;
            QScreen *screen = window->windowHandle()->screen();
            image = screen ? screen->grabWindow(window->winId()).toImage() : QImage();
            return looksDrawn(image);
        },
        what + " drawn on the screen");
    return looksDrawn(image) ? image : QImage();
}

bool looksDrawn(const QImage &image)
{
    if (image.isNull() || image.width() < 4 || image.height() < 4)
        return false;
    QSet<QRgb> colours;
    qint64 black = 0;
    qint64 all = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y) & 0xffffff;
            colours.insert(c);
            black += c == 0;
            ++all;
        }
    }
    return colours.size() > 2 && black * 10 < all * 9;
}

void runScenario(const std::function<void(Person &)> &scenario)
{
    pressedIn = nullptr;
    pressedButton = Qt::NoButton;
    Person person;
    QEventLoop loop;
    // What the scenario leaves open closes, innermost first, so that every nested loop
    // returns; then the outer loop ends. A window asked to close may first finish what it
    // runs (a transfer ends its exchange, then says how it went), so the asking goes on
    // until the bound.
    std::chrono::steady_clock::time_point giveUp;
    std::function<void()> closeLeftovers = [&] {
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "windows left open would not close within " << kClosingSeconds << " s";
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->hide();
            loop.quit();
            return;
        }
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        } else {
            loop.quit();
            return;
        }
        QTimer::singleShot(kLookInterval, qApp, closeLeftovers);
    };
    std::thread hands([&] {
        try {
            scenario(person);
        } catch (const ScenarioStopped &) {
            // its reason is reported
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the scenario ended with an exception: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the scenario ended with an exception";
        }
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                releaseHeldButton();
                giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kClosingSeconds);
                closeLeftovers();
            },
            Qt::QueuedConnection);
    });
    // The program's own code may throw outside any step (a timer's slot): the case fails with
    // it, and the loop goes on until the scenario has stopped and its windows are closed.
    for (;;) {
        try {
            loop.exec();
            break;
        } catch (...) {
            const std::string why = "the program threw " + describeException(std::current_exception());
            [&] { GTEST_FAIL() << why; }();
        }
    }
    hands.join();
}

} // namespace varnel::xtest
