#pragma once
// A person at the screen: a scenario runs on a thread of its own, as a person does beside the
// program. The program's thread runs its windows, nested modal loops included; the person
// looks at them (gui(), waitFor()) and uses the mouse and the keyboard, whose presses and
// releases reach the window the X server shows under the pointer or gives the keyboard focus,
// through Qt's platform input, as the xcb platform delivers them.
#include <QApplication>
#include <QImage>
#include <QWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

namespace varnel::xtest {

// Every wait ends on what it waits for; only a fault makes one run this long.
inline constexpr int kWaitSeconds = 30;

// Thrown out of a scenario when the program's thread no longer answers.
struct ProgramStuck {};

class Person {
public:
    // Runs `fn` on the program's thread and returns its result. The program answers between
    // two events, also inside a modal dialog's loop.
    template <typename F>
    auto gui(F fn) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        auto state = std::make_shared<Answer<R>>();
        postToProgram([state, fn]() mutable {
            if constexpr (std::is_void_v<R>) {
                fn();
                state->set();
            } else {
                state->set(fn());
            }
        });
        if (!state->wait(std::chrono::seconds(kWaitSeconds))) {
            ADD_FAILURE() << "the program did not answer within " << kWaitSeconds << " s";
            throw ProgramStuck{};
        }
        if constexpr (!std::is_void_v<R>)
            return std::move(*state->value);
    }
    // Runs `fn` on the program's thread without waiting for it (starting a program whose
    // start shows a modal box, for one).
    void post(std::function<void()> fn) { postToProgram(std::move(fn)); }

    // Waits until `condition` (run on the program's thread) holds; a failure naming `what`
    // when it does not within the bound.
    bool waitFor(const std::function<bool()> &condition, const std::string &what, int seconds = kWaitSeconds);

    // The shown, exposed top-level window of class T (any when `objectName` is empty) that has
    // the keyboard focus, once the X server has given it. When no window has the focus (the one
    // that had it closed), the topmost window that takes input is activated, as a window
    // manager does.
    template <typename T = QWidget>
    QPointer<T> waitForFocusedWindow(const QString &objectName = {}, int seconds = kWaitSeconds)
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
            seconds);
        return found;
    }
    // The shown, exposed top-level window of class T, focused or not: a program's main window,
    // which the window manager (here: the person) activates.
    template <typename T = QWidget>
    QPointer<T> waitForShownWindow(int seconds = kWaitSeconds)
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
            "a window " + std::string(T::staticMetaObject.className()) + " shown", seconds);
        return found;
    }
    // Activates the shown top-level `window` as a window manager does and waits until the X
    // server has given it the focus.
    bool activate(QWidget *windowPtr);

    // The mouse: positions are the screen's (global) coordinates.
    void moveTo(QPoint global);
    void press(Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void release(Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void click(QPoint global, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void doubleClick(QPoint global);
    // Presses at `from`, moves in steps to `to` and releases there.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {});
    // The screen position of `local` in `widget` (its centre when not given).
    QPoint at(QWidget *widgetPtr, std::optional<QPoint> local = std::nullopt);
    // Clicks the middle of `widget`.
    void clickOn(QWidget *widgetPtr);

    // The keyboard, to the window that has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void type(const QString &text);
    // The key of a letter (of any alphabet) with the text it types, as a keyboard sends it.
    void letter(QChar c, Qt::KeyboardModifiers modifiers = {});

    // The pixels of `window` as the X server shows them, once it has drawn something other
    // than one flat colour; a failure (and a null image) when it does not within the bound.
    QImage waitUntilDrawn(QWidget *windowPtr, const std::string &what);
    // The pixels of `window` from the X server.
    QImage grab(QWidget *windowPtr);

private:
    template <typename R>
    struct Answer {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::optional<std::conditional_t<std::is_void_v<R>, int, R>> value;
        template <typename... V>
        void set(V &&...v)
        {
            std::lock_guard lock(m);
            if constexpr (sizeof...(V) > 0)
                value.emplace(std::forward<V>(v)...);
            done = true;
            cv.notify_all();
        }
        bool wait(std::chrono::seconds bound)
        {
            std::unique_lock lock(m);
            return cv.wait_for(lock, bound, [this] { return done; });
        }
    };
    static void postToProgram(std::function<void()> fn);
    static QWidget *focusedTopLevel();
    static void activateTopmost();

    QPoint pointer_;
};

// Runs `scenario` on a thread of its own while this (the program's) thread runs the windows;
// returns once the scenario has ended and every popup and modal window left open is closed.
void runScenario(const std::function<void(Person &)> &scenario);

// True when the image is more than one flat colour and not mostly black.
bool looksDrawn(const QImage &image);

} // namespace varnel::xtest
