#pragma once
// A person at the screen: a scenario runs on a thread of its own, as a person does beside the
// program. The program's thread runs its windows, nested modal loops included; the person
// looks at them (gui(), waitFor()) and uses the mouse and the keyboard.
//
// What is real: the windows are on an X display (Xvfb, the xcb platform), and so are their
// activation, the keyboard focus, message boxes and the pixels a window shows. What is not: the
// mouse and the keys are injected at Qt's window-system interface (QTest on a QWindow), as the
// xcb platform would hand them over; the window a pointer event goes to is the one Qt finds
// under the point (or the one holding the pointer), not one the X server picks, and key
// events go to the window Qt has as focused.
//
// A case fails alone and says why: a failed wait, a program that does not answer, a step that
// throws on the program's side (with the exception's text), or an ASSERT that failed in the
// scenario or a helper ends the scenario at the person's next step (ScenarioStopped); the
// windows it left open are closed, and the cases after it run.
#include <QApplication>
#include <QImage>
#include <QWindow>
#include <QPoint>
#include <QPointer>
#include <QThread>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>

namespace varnel::xtest {

// Every wait ends on what it waits for; only a fault makes one run this long.
inline constexpr int kWaitSeconds = 30;

// Thrown out of a scenario to end it, once the reason is reported as a failure of the case;
// runScenario takes it.
struct ScenarioStopped {};

// What a caught exception says, for a failure's text.
std::string describeException(std::exception_ptr e);

// Counts the fatal failures of the running program (main installs it): a scenario stops at
// its next step after one.
void watchFatalFailures();

class Person {
public:
    Person();

    // Runs `fn` on the program's thread and returns its result. The program answers between
    // two events, also inside a modal dialog's loop. When it does not within the bound, the
    // scenario stops, and `fn` (whose references to the scenario's locals are gone by then)
    // never runs.
    template <typename F>
    auto gui(F fn, std::source_location where = std::source_location::current()) -> std::invoke_result_t<F>
    {
        stopAfterFatalFailure();
        using R = std::invoke_result_t<F>;
        auto call = std::make_shared<Call<R>>();
        postToProgram([call, fn = std::move(fn)]() mutable {
            if (!call->begin())
                return;
            // An exception goes no further than the step: through Qt's event loop it would
            // end the loop (or the process) and leave the scenario waiting.
            try {
                if constexpr (std::is_void_v<R>) {
                    fn();
                    call->finish();
                } else {
                    call->finish(fn());
                }
            } catch (...) {
                call->fail(describeException(std::current_exception()));
            }
        });
        if (!call->await(std::chrono::seconds(kWaitSeconds)))
            stop(where, "the program did not answer within " + std::to_string(kWaitSeconds) + " s");
        if (call->thrown)
            stop(where, "the step on the program's side threw " + *call->thrown);
        if constexpr (!std::is_void_v<R>)
            return std::move(*call->value);
    }
    // Runs `fn` on the program's thread without waiting for it (starting a program whose
    // start shows a modal box, for one). It may outlive the scenario: it captures by value
    // or what outlives runScenario. An exception out of it fails the case, named at `where`,
    // and the scenario stops at its next step.
    void post(std::function<void()> fn, std::source_location where = std::source_location::current());

    // Waits until `condition` (run on the program's thread) holds. When it does not within
    // the bound, a failure naming `what` ends the scenario: true is the only answer returned.
    bool waitFor(const std::function<bool()> &condition, const std::string &what, int seconds = kWaitSeconds,
                 std::source_location where = std::source_location::current());

    // The shown, exposed top-level window of class T (any when `objectName` is empty) that has
    // the keyboard focus, once the X server has given it. When no window has the focus (the one
    // that had it closed), the topmost window that takes input is activated, as a window
    // manager does.
    template <typename T = QWidget>
    QPointer<T> waitForFocusedWindow(const QString &objectName = {}, int seconds = kWaitSeconds,
                                     std::source_location where = std::source_location::current())
    {
        QPointer<T> found;
        waitFor(
            [&] {
                if (!QGuiApplication::focusWindow())
                    activateTopmost();
                auto *w = qobject_cast<T *>(focusedTopLevel());
                if (w && (objectName.isEmpty() || w->objectName() == objectName))
                    found = w;
                return !found.isNull();
            },
            "a window " + std::string(T::staticMetaObject.className()) + " " + objectName.toStdString()
                + " shown with the keyboard focus",
            seconds, where);
        return found;
    }
    // The shown, exposed top-level window of class T, focused or not: a program's main window,
    // which the window manager (here: the person) activates.
    template <typename T = QWidget>
    QPointer<T> waitForShownWindow(int seconds = kWaitSeconds, std::source_location where = std::source_location::current())
    {
        QPointer<T> found;
        waitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->windowHandle()
                                                        && t->windowHandle()->isExposed())
                        found = t;
                }
                return !found.isNull();
            },
            "a window " + std::string(T::staticMetaObject.className()) + " shown", seconds, where);
        return found;
    }
    // Activates the shown top-level `window` as a window manager does and waits until the X
    // server has given it the focus.
    bool activate(QWidget *windowPtr, std::source_location where = std::source_location::current());

    // The mouse: positions are the screen's (global) coordinates.
    void moveTo(QPoint global, std::source_location where = std::source_location::current());
    void press(Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {},
               std::source_location where = std::source_location::current());
    void release(Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {},
                 std::source_location where = std::source_location::current());
    void click(QPoint global, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {},
               std::source_location where = std::source_location::current());
    void doubleClick(QPoint global, std::source_location where = std::source_location::current());
    // Presses at `from`, moves in steps to `to` and releases there.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {},
              std::source_location where = std::source_location::current());
    // The screen position of `local` in `widget` (its centre when not given).
    QPoint at(QWidget *widgetPtr, std::optional<QPoint> local = std::nullopt,
              std::source_location where = std::source_location::current());
    // Clicks the middle of `widget`.
    void clickOn(QWidget *widgetPtr, std::source_location where = std::source_location::current());

    // The keyboard, to the window that has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {},
             std::source_location where = std::source_location::current());
    // Each character of `text` (of any alphabet) as one key with that character as its text,
    // as a keyboard whose layout has it sends it.
    void type(const QString &text, std::source_location where = std::source_location::current());
    // The key of a letter (of any alphabet) with the text it types, as a keyboard sends it.
    void letter(QChar c, Qt::KeyboardModifiers modifiers = {},
                std::source_location where = std::source_location::current());

    // The pixels of `window` as the X server shows them, once it has drawn something other
    // than one flat colour; a failure (and a null image) when it does not within the bound.
    QImage waitUntilDrawn(QWidget *windowPtr, const std::string &what);
    // The pixels of `window` from the X server.
    QImage grab(QWidget *windowPtr);

private:
    // One look at the program: it runs once, or never once the scenario gave up on it.
    template <typename R>
    struct Call {
        enum class State { waiting, running, done, abandoned };
        std::mutex m;
        std::condition_variable cv;
        State state = State::waiting;
        std::optional<std::conditional_t<std::is_void_v<R>, int, R>> value;
        // On the program's thread: false when the scenario no longer waits for it.
        bool begin()
        {
            std::lock_guard lock(m);
            if (state == State::abandoned)
                return false;
            state = State::running;
            return true;
        }
        template <typename... V>
        void finish(V &&...v)
        {
            std::lock_guard lock(m);
            if constexpr (sizeof...(V) > 0)
                value.emplace(std::forward<V>(v)...);
            state = State::done;
            cv.notify_all();
        }
        void fail(std::string what)
        {
            std::lock_guard lock(m);
            thrown = std::move(what);
            state = State::done;
            cv.notify_all();
        }
        std::optional<std::string> thrown;
        // True once it has run. A look that has begun uses the scenario's locals: it is waited
        // for to its end, however long; one that has not is abandoned at the bound.
        bool await(std::chrono::seconds bound)
        {
            std::unique_lock lock(m);
            if (cv.wait_for(lock, bound, [this] { return state == State::done; }))
                return true;
            if (state == State::waiting) {
                state = State::abandoned;
                return false;
            }
            cv.wait(lock, [this] { return state == State::done; });
            return true;
        }
    };
    // Reports the failure at `where` and ends the scenario.
    [[noreturn]] static void stop(const std::source_location &where, const std::string &why);
    // Ends the scenario when a fatal failure came since it began (an ASSERT in a helper, say).
    void stopAfterFatalFailure() const;
    // Presses and releases `key`, typing `text`, as one keystroke.
    void keystroke(Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers,
                   const std::source_location &where);
    static void postToProgram(std::function<void()> fn);
    static QWidget *focusedTopLevel();
    static void activateTopmost();

    QPoint pointer_;
    int fatalFailuresAtStart_;
};

// Deletes an object of the program's thread there, from whichever thread lets it go.
struct DeleteOnProgramThread {
    template <typename T>
    void operator()(T *object) const
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            delete object;
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), [object] { delete object; }, Qt::QueuedConnection);
    }
};
// An object of the program's thread (a link, a simulated panel: their socket notifiers belong
// to that thread) held by a scenario's local: made in a gui() step, it goes on the program's
// thread however the scenario ends, a failure that unwinds the scenario's thread included.
// runScenario returns after it is gone.
template <typename T>
using ProgramOwned = std::unique_ptr<T, DeleteOnProgramThread>;
template <typename T, typename... Args>
ProgramOwned<T> makeProgramOwned(Args &&...args)
{
    return ProgramOwned<T>(new T(std::forward<Args>(args)...));
}

// Runs `scenario` on a thread of its own while this (the program's) thread runs the windows;
// returns once the scenario has ended (at its end or stopped by a failure) and every popup and
// modal window left open is closed.
void runScenario(const std::function<void(Person &)> &scenario);

// True when the image is more than one flat colour and not mostly black.
bool looksDrawn(const QImage &image);

} // namespace varnel::xtest
