// Test entry point: a headless Qt application around GoogleTest.
#include "PasswordVerifier.h"

#include <QApplication>
#include <QThreadPool>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // CTest lists the cases of every program before each run: that needs no application.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    // Tests make many password verifiers; the rounds are the one thing they need not check.
    varnel::setPasswordIterations(1000);
    std::unique_ptr<QApplication> app;
    if (!listing)
        app = std::make_unique<QApplication>(argc, argv);
    // CTest runs as many test programs as there are cores: drawing need not spread each one's
    // pictures over every core as well.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
