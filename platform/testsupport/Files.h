#pragma once
// Files as tests write them and read them back (tests only).
#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace varnel::test {

// The whole content of the file at `path`, or `unreadable` when it cannot be opened.
inline QByteArray fileBytes(const QString &path, const QByteArray &unreadable = {})
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : unreadable;
}

// Writes `bytes` as the whole content of the file at `path`; false when that fails.
inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// While it lives, the disc refuses to grow any file of this process beyond `bytes`, even
// for root: a full disc for the code under test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*handler_)(int);
};

namespace detail {

// The files and folders this process made immutable, by descriptor, with the process that did:
// a fatal signal or an exit clears their flag before the process ends, so that no test leaves
// behind a file that `rm -rf` cannot remove. Lock-free, as a signal handler reads it.
struct ImmutableSlot {
    std::atomic<int> fd{-1};  // -1 free, -2 being taken
    std::atomic<pid_t> owner{0};
};
inline constexpr int kImmutableSlots = 64;
inline ImmutableSlot immutableSlots[kImmutableSlots];

inline void clearImmutableFlag(int fd) noexcept
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
}

// Async-signal-safe. A forked child leaves its parent's files alone.
inline void clearEveryImmutableFlag() noexcept
{
    const pid_t self = ::getpid();
    for (ImmutableSlot &slot : immutableSlots) {
        const int fd = slot.fd.load();
        if (fd >= 0 && slot.owner.load() == self)
            clearImmutableFlag(fd);
    }
}

// Signals that end a process: the crashes of the code under test, and the requests to stop
// (Ctrl-C, a killed run). A request to stop is only taken where nothing else handles it: a
// handler of the program's own may let the process go on, with its files still immutable.
struct EndingSignal {
    int number;
    bool crash;
};
inline constexpr EndingSignal kEndingSignals[] = {
    {SIGSEGV, true}, {SIGBUS, true},   {SIGABRT, true},  {SIGFPE, true},  {SIGILL, true},  {SIGTRAP, true},
    {SIGSYS, true},  {SIGXCPU, false}, {SIGQUIT, false}, {SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}};
inline struct sigaction previousActions[NSIG];
inline std::atomic<bool> passingOn[NSIG];

inline void onEndingSignal(int signal, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    clearEveryImmutableFlag();
    // The handler that was there before takes the signal; a handler that leads back here
    // (one that kept this one as its own previous) ends in the default action instead.
    const struct sigaction previous = previousActions[signal];
    const bool hasHandler = (previous.sa_flags & SA_SIGINFO)
                                ? previous.sa_sigaction != nullptr
                                : previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
    if (hasHandler && !passingOn[signal].exchange(true)) {
        errno = savedErrno;
        if (previous.sa_flags & SA_SIGINFO)
            previous.sa_sigaction(signal, info, context);
        else
            previous.sa_handler(signal);
        passingOn[signal] = false;
        return;
    }
    // The default action, with this signal: it is delivered once this handler returns (a
    // crash meets its fault again), so the process ends as it would have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

// Puts the handler in front of each ending signal where another took its place since.
inline void guardImmutableFiles()
{
    static std::mutex m;
    std::lock_guard lock(m);
    static const int atExit = std::atexit(clearEveryImmutableFlag);
    (void)atExit;
    for (const EndingSignal &s : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(s.number, nullptr, &current) != 0)
            continue;
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onEndingSignal)
            continue;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
            continue;
        if (!s.crash && ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL))
            continue;
        previousActions[s.number] = current;
        struct sigaction ours {};
        ours.sa_sigaction = onEndingSignal;
        ours.sa_flags = SA_SIGINFO | SA_ONSTACK | (current.sa_flags & SA_RESTART);
        sigemptyset(&ours.sa_mask);
        ::sigaction(s.number, &ours, nullptr);
    }
}

// The slot holding `fd`, or -1 when every slot is taken (the file is then cleared only on
// the ordinary way out).
inline int watchImmutable(int fd)
{
    guardImmutableFiles();
    for (int i = 0; i < kImmutableSlots; ++i) {
        int expected = -1;
        if (immutableSlots[i].fd.compare_exchange_strong(expected, -2)) {
            immutableSlots[i].owner = ::getpid();
            immutableSlots[i].fd = fd;
            return i;
        }
    }
    return -1;
}

} // namespace detail

// While it lives, the file or folder at `path` refuses every change, even by root (the
// immutable attribute): a file or folder the code under test cannot write. ok() is false where
// the file system or the process's rights do not allow the attribute; tests then skip.
// The attribute goes on every way out: the end of the scope (a failed ASSERT included), an
// exit, and a signal that ends the process (a crash of the code under test, Ctrl-C).
class ImmutableFile {
public:
    explicit ImmutableFile(const QString &path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return;
        int flags = 0;
        if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0)
            return;
        // Watched before it is set: a signal in between finds nothing to clear.
        slot_ = detail::watchImmutable(fd_);
        const int set = flags | FS_IMMUTABLE_FL;
        ok_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &set) == 0;
        if (!ok_ && slot_ >= 0) {
            detail::immutableSlots[slot_].fd = -1;
            slot_ = -1;
        }
    }
    ~ImmutableFile()
    {
        if (ok_)
            detail::clearImmutableFlag(fd_);
        if (slot_ >= 0)
            detail::immutableSlots[slot_].fd = -1;
        if (fd_ >= 0)
            ::close(fd_);
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;
    bool ok() const { return ok_; }

private:
    int fd_ = -1;
    int slot_ = -1;
    bool ok_ = false;
};

} // namespace varnel::test
