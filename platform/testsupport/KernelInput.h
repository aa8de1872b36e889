#pragma once
// Bytes the kernel holds for a reader that has not read them yet: the input of a
// pseudo-terminal's slave side, or of a socket. A test that puts bytes "in the driver" waits
// until they are there, however slowly the kernel moves them, instead of sleeping a while.
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace varnel::test {

// Waits until descriptor `fd` has at least `bytes` bytes to read, reading none of them; false
// when they have not come within the bound, which only a fault reaches.
inline bool kernelHolds(int fd, int bytes, int boundMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    int held = 0;
    while (fd >= 0 && (::ioctl(fd, FIONREAD, &held) != 0 || held < bytes) && clock.elapsed() < boundMs)
        QThread::msleep(1);
    return fd >= 0 && held >= bytes;
}

// The input the terminal driver holds for a pseudo-terminal's slave side, seen through a
// descriptor of its own that reads nothing. Opened before the port, which then takes the device
// for itself.
class DriverInput {
public:
    explicit DriverInput(const QString &slave)
        : fd_(::open(slave.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK)) {}
    ~DriverInput()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DriverInput(const DriverInput &) = delete;
    DriverInput &operator=(const DriverInput &) = delete;
    // Waits until the driver holds at least `bytes` bytes.
    bool holds(int bytes) const { return kernelHolds(fd_, bytes); }

private:
    int fd_;
};

} // namespace varnel::test
