#pragma once
// A wait that keeps the user interface alive: a local event loop that ends when its
// condition holds or its deadline passes. The condition is tested when the wait starts,
// whenever one of the watched signals fires, and on a slow tick for conditions that
// have no signal (a modem line, say).
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace varnel {

class EventWait {
public:
    explicit EventWait(int timeoutMs) : timeoutMs_(timeoutMs) {}
    ~EventWait();
    EventWait(const EventWait &) = delete;
    EventWait &operator=(const EventWait &) = delete;

    template <typename Sender, typename Signal>
    EventWait &wakeOn(const Sender *sender, Signal signal)
    {
        connections_.append(QObject::connect(sender, signal, &loop_, [this] { check(); }));
        return *this;
    }

    // Runs until condition() holds (true) or the time is up (false). Elapsed time is
    // measured on a monotonic clock, so wall-clock changes and midnight do not matter.
    bool until(const std::function<bool()> &condition);

    // Interval of the tick for conditions without a signal.
    static constexpr int kTickMs = 20;

private:
    void check();

    int timeoutMs_;
    QEventLoop loop_;
    QList<QMetaObject::Connection> connections_;
    const std::function<bool()> *condition_ = nullptr;
    bool met_ = false;
};

} // namespace varnel
