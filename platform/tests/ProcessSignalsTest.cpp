#include "ProcessSignals.h"

#include "EventWait.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

std::atomic<int> callsBefore{0};
extern "C" void handlerBefore(int)
{
    ++callsBefore;
}

} // namespace

// A signal is told on the thread that made the object, from its event loop, whichever thread it
// came to; the handling the signals had comes back when the object goes.
TEST(ProcessSignals, ASignalFromAnyThreadIsToldFromTheEventLoopAndTheEarlierHandlingComesBack)
{
    struct sigaction before {};
    before.sa_handler = handlerBefore;
    sigemptyset(&before.sa_mask);
    struct sigaction saved[2] {};
    ASSERT_EQ(sigaction(SIGUSR1, &before, &saved[0]), 0);
    ASSERT_EQ(sigaction(SIGUSR2, &before, &saved[1]), 0);
    {
        varnel::ProcessSignals handled({SIGUSR1, SIGUSR2});
        ASSERT_TRUE(handled.active());
        QList<int> told;
        QList<Qt::HANDLE> threads;
        QObject::connect(&handled, &varnel::ProcessSignals::received, [&](int number) {
            told << number;
            threads << QThread::currentThreadId();
        });
        std::raise(SIGUSR1);
        EXPECT_TRUE(told.isEmpty());  // the handler runs no code of the program
        std::thread([] { std::raise(SIGUSR2); }).join();
        EXPECT_TRUE(varnel::EventWait(10000).until([&] { return told.size() >= 2; }));
        EXPECT_EQ(told, (QList<int>{SIGUSR1, SIGUSR2}));
        EXPECT_EQ(threads, (QList<Qt::HANDLE>(2, QThread::currentThreadId())));
        EXPECT_EQ(callsBefore, 0);
        // One at a time: a second object handles nothing.
        varnel::ProcessSignals second({SIGUSR1});
        EXPECT_FALSE(second.active());
    }
    std::raise(SIGUSR1);
    std::raise(SIGUSR2);
    EXPECT_EQ(callsBefore, 2);
    sigaction(SIGUSR1, &saved[0], nullptr);
    sigaction(SIGUSR2, &saved[1], nullptr);
}

// A signal the process was started with ignored (nohup's SIGHUP, a background job's SIGINT)
// stays ignored while the object lives and after; the others are handled as usual. The signal
// handled after the ignored one is told alone: the socket keeps their order.
TEST(ProcessSignals, ASignalIgnoredWhenTheObjectIsMadeStaysIgnored)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    before.sa_handler = handlerBefore;
    sigemptyset(&before.sa_mask);
    struct sigaction saved[2] {};
    ASSERT_EQ(sigaction(SIGUSR1, &ignore, &saved[0]), 0);
    ASSERT_EQ(sigaction(SIGUSR2, &before, &saved[1]), 0);
    const auto disposition = [](int number) {
        struct sigaction now {};
        sigaction(number, nullptr, &now);
        return now.sa_handler;
    };
    {
        varnel::ProcessSignals handled({SIGUSR1, SIGUSR2});
        ASSERT_TRUE(handled.active());
        EXPECT_EQ(disposition(SIGUSR1), SIG_IGN);
        QList<int> told;
        QObject::connect(&handled, &varnel::ProcessSignals::received, [&](int number) { told << number; });
        std::raise(SIGUSR1);
        std::raise(SIGUSR2);
        EXPECT_TRUE(varnel::EventWait(10000).until([&] { return !told.isEmpty(); }));
        EXPECT_EQ(told, (QList<int>{SIGUSR2}));
    }
    EXPECT_EQ(disposition(SIGUSR1), SIG_IGN);
    EXPECT_EQ(disposition(SIGUSR2), &handlerBefore);
    sigaction(SIGUSR1, &saved[0], nullptr);
    sigaction(SIGUSR2, &saved[1], nullptr);
}
