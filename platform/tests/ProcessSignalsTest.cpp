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
