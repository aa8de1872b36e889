#include "EventWait.h"

#include <QCoreApplication>
#include <QTimer>

namespace varnel {

EventWait::~EventWait()
{
    for (const auto &c : connections_)
        QObject::disconnect(c);
}

void EventWait::check()
{
    if (condition_ && !met_ && (*condition_)()) {
        met_ = true;
        loop_.quit();
    }
}

bool EventWait::until(const std::function<bool()> &condition)
{
    if (condition())
        return true;
    if (timeoutMs_ <= 0) {
        // A wait that starts when its time is already up (its caller was held up past the
        // deadline) still takes what came meanwhile: the events already due are handled once.
        QCoreApplication::processEvents();
        return condition();
    }
    condition_ = &condition;
    met_ = false;

    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may fire early
    QObject::connect(&deadline, &QTimer::timeout, &loop_, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop_, [this] { check(); });
    deadline.start(timeoutMs_);
    tick.start(kTickMs);
    loop_.exec();
    condition_ = nullptr;
    return met_ || condition();
}

} // namespace varnel
