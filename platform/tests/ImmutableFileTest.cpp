// A file or folder a test made immutable is writable again however the test's process ends:
// a crash of the code under test, an exit, a request to stop, also where the process had a
// handler of its own for the signal. Otherwise the temporary folders stay behind, and
// `rm -rf` cannot remove them.
#include "Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <iostream>

namespace {

bool isImmutable(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool got = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return got && (flags & FS_IMMUTABLE_FL);
}

void writeNull()
{
    // Volatile both: the compiler neither drops the write nor makes a trap of its own of it.
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}

void handledElsewhere(int)
{
    ::_exit(42);
}

// Where the process ends, as the case says.
struct Ending {
    const char *name;
    void (*before)();  // in the child, before anything is immutable
    void (*end)();     // in the child, with the file and its folder immutable
    int signal;        // the signal the child ends with, or 0
    int exitCode;      // else its exit code
    // A sanitizer's runtime ends the process its own way here (it reports the fault or the leaks
    // and leaves without the signal or with an exit code of its own).
    bool sanitizerEndsIt = false;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const Ending kEndings[] = {
    {"a null pointer written", nullptr, writeNull, SIGSEGV, 0, true},
    {"an abort", nullptr, [] { std::abort(); }, SIGABRT, 0},
    {"a bus error", nullptr, [] { ::raise(SIGBUS); }, SIGBUS, 0, true},
    {"an exit without the scope's end", nullptr, [] { std::exit(3); }, 0, 3, true},
    // The parent stops the child.
    {"a request to stop", nullptr, [] {
         for (;;)
             ::pause();
     },
     SIGTERM, 0},
    // The crash reaches the handler that was there before, which ends the process its way.
    {"a crash with a handler of the process's own",
     [] {
         struct sigaction own {};
         own.sa_handler = handledElsewhere;
         sigemptyset(&own.sa_mask);
         ::sigaction(SIGSEGV, &own, nullptr);
     },
     writeNull, 0, 42, true},
};

TEST(ImmutableFile, IsClearedOnEveryWayOutOfTheProcess)
{
    {
        QTemporaryDir probe;
        ASSERT_TRUE(probe.isValid());
        const varnel::test::ImmutableFile frozen(probe.path());
        if (!frozen.ok())
            GTEST_SKIP() << "the immutable attribute cannot be set on " << probe.path().toStdString()
                         << " (file system or rights)";
    }
    for (const Ending &e : kEndings) {
        SCOPED_TRACE(e.name);
        if (kSanitized && e.sanitizerEndsIt) {
            std::cout << "[ SKIPPED  ] " << e.name << ": the sanitizer's runtime ends the process its own way\n";
            continue;
        }
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath("kept");
        const QString file = folder + "/Event.mdb";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(varnel::test::writeFileBytes(file, "rows"));

        // The child tells when its files are immutable, and ends once the parent has seen them.
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            if (e.before)
                e.before();
            const varnel::test::ImmutableFile frozenFile(file);
            const varnel::test::ImmutableFile frozenFolder(folder);
            const char told = frozenFile.ok() && frozenFolder.ok() ? 'i' : 'n';
            char seen = 0;
            if (::write(ready[1], &told, 1) != 1 || told != 'i' || ::read(go[0], &seen, 1) != 1)
                ::_exit(77);
            e.end();
            ::_exit(99);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char told = 0;
        const bool heard = ::read(ready[0], &told, 1) == 1;
        ::close(ready[0]);
        if (heard && told == 'i') {
            // What the child set, the parent sees: the folder refuses its removal.
            EXPECT_TRUE(isImmutable(file));
            EXPECT_TRUE(isImmutable(folder));
            EXPECT_FALSE(QDir(folder).removeRecursively());
            if (e.signal == SIGTERM)
                ::kill(child, SIGTERM);
            else
                EXPECT_EQ(::write(go[1], "g", 1), 1);
        }
        ::close(go[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(heard && told == 'i') << "the child could not make the files immutable";
        if (e.signal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signal) << "status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == e.exitCode) << "status " << status;
        }
        EXPECT_FALSE(isImmutable(file));
        EXPECT_FALSE(isImmutable(folder));
        EXPECT_TRUE(QDir(folder).removeRecursively());
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

// A test CTest kills past its time limit dies by SIGKILL, which nothing in the process can catch:
// what it made immutable stays so. The run's clean-up (./test) removes its folder all the same,
// on a memory file system (/dev/shm) and on a disc, without the e2fsprogs tools.
TEST(ImmutableFile, WhatAKilledTestLeftImmutableIsRemovedWithTheRunsFolder)
{
    const struct {
        const char *name;
        QString parent;
    } places[] = {{"the run's temporary folder", QDir::tempPath()},
                  {"the build's folder, on a disc", QCoreApplication::applicationDirPath()}};
    int tried = 0;
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        QTemporaryDir run(place.parent + QStringLiteral("/varnel-run-XXXXXX"));
        ASSERT_TRUE(run.isValid());
        const QString folder = run.filePath("test/kept");
        const QString file = folder + "/Event.mdb";
        const QString closed = run.filePath("test/closed");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(closed));
        ASSERT_TRUE(varnel::test::writeFileBytes(file, "rows"));
        // Whatever the clean-up leaves, the test's own end clears.
        const QString kept[] = {file, folder, run.path()};
        struct Unfreeze {
            const QString (&paths)[3];
            ~Unfreeze()
            {
                for (const QString &p : paths) {
                    const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        varnel::test::detail::clearImmutableFlag(fd);
                        ::close(fd);
                    }
                }
            }
        } unfreeze{kept};

        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // A folder without its owner's rights too, as a test about rights leaves one.
            ::chmod(QFile::encodeName(closed).constData(), 0);
            const varnel::test::ImmutableFile frozenFile(file);
            const varnel::test::ImmutableFile frozenFolder(folder);
            const varnel::test::ImmutableFile frozenRun(run.path());
            const char told = frozenFile.ok() && frozenFolder.ok() && frozenRun.ok() ? 'i' : 'n';
            if (::write(ready[1], &told, 1) != 1 || told != 'i')
                ::_exit(77);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char told = 0;
        const bool heard = ::read(ready[0], &told, 1) == 1;
        ::close(ready[0]);
        ::kill(child, SIGKILL);  // as CTest ends a test past its time limit
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!heard || told != 'i') {
            std::cout << "[ SKIPPED  ] " << place.name << ": the immutable attribute cannot be set on "
                      << run.path().toStdString() << " (file system or rights)\n";
            continue;
        }
        ++tried;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // Nothing cleared it: the folder refuses its removal.
        EXPECT_TRUE(isImmutable(file));
        EXPECT_TRUE(isImmutable(run.path()));
        EXPECT_FALSE(QDir(run.path()).removeRecursively());
        ASSERT_TRUE(QFileInfo::exists(file));

        QProcess cleanUp;
        cleanUp.start(QStringLiteral(VARNEL_REMOVE_TEST_FOLDER), {run.path()});
        ASSERT_TRUE(cleanUp.waitForFinished(60000));
        EXPECT_EQ(cleanUp.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cleanUp.exitCode(), 0) << cleanUp.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(run.path()));
    }
    if (tried == 0)
        GTEST_SKIP() << "the immutable attribute cannot be set in either place (file system or rights)";
}

} // namespace
