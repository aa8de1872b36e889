// Entry point of the tests that drive the real windows: a private Xvfb, the xcb platform, and
// GoogleTest. Without an X server every case skips and says why.
#include "Desk.h"
#include "PasswordVerifier.h"
#include "XServer.h"

#include <QApplication>
#include <QThreadPool>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// The xcb platform talks to the session bus through libdbus, which keeps a buffer to the end of
// the process; that is not ours to free, and a leak report on it would fail every case.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<QApplication> app;
    if (!listing) {
        const QString noServer = varnel::xtest::startXServer();
        varnel::xtest::setNoDisplayReason(noServer);
        // Whatever the caller's platform: these tests are about the real one.
        qputenv("QT_QPA_PLATFORM", noServer.isEmpty() ? "xcb" : "offscreen");
        varnel::xtest::makePrivateHome();
        app = std::make_unique<QApplication>(argc, argv);
    }
    // Tests make password verifiers; the rounds are the one thing they need not check.
    varnel::setPasswordIterations(1000);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    ::testing::InitGoogleMock(&argc, argv);
    varnel::xtest::watchFatalFailures();
    const int result = RUN_ALL_TESTS();
    app.reset();
    varnel::xtest::stopXServer();
    return result;
}
