#include "ProcessSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace varnel {

namespace {

Q_LOGGING_CATEGORY(lcSignals, "varnel.signals", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

// The handler may run on any thread, at any point of it: it reads this and writes, nothing else.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the socket without a lock");

extern "C" void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full socket already holds signals enough to wake the reader: this one may go.
    const ssize_t written = ::write(writeEnd.load(std::memory_order_relaxed), &byte, 1);
    static_cast<void>(written);
    errno = saved;
}

} // namespace

ProcessSignals::ProcessSignals(const QList<int> &numbers, QObject *parent) : QObject(parent)
{
    if (writeEnd.load() != -1) {
        qCWarning(lcSignals) << "signals are already handled in this process";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
        qCWarning(lcSignals) << "no socket pair for the signals:" << std::strerror(errno);
        fds_[0] = fds_[1] = -1;
        return;
    }
    writeEnd.store(fds_[1]);
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ProcessSignals::readPending);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on: the program's own code never sees EINTR for it.
    action.sa_flags = SA_RESTART;
    for (int number : numbers) {
        struct sigaction before {};
        if (::sigaction(number, nullptr, &before) != 0) {
            qCWarning(lcSignals) << "signal" << number << "not handled:" << std::strerror(errno);
            continue;
        }
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) {
            qCInfo(lcSignals) << "signal" << number << "was ignored at start and stays ignored";
            continue;
        }
        if (::sigaction(number, &action, &before) == 0)
            previous_.append({number, before});
        else
            qCWarning(lcSignals) << "signal" << number << "not handled:" << std::strerror(errno);
    }
}

ProcessSignals::~ProcessSignals()
{
    if (fds_[1] == -1)
        return;
    writeEnd.store(-1);
    for (const auto &[number, before] : previous_)
        ::sigaction(number, &before, nullptr);
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void ProcessSignals::readPending()
{
    unsigned char numbers[64];
    for (;;) {
        const ssize_t n = ::read(fds_[0], numbers, sizeof numbers);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit received(numbers[i]);
    }
}

} // namespace varnel
