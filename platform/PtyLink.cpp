/*
 * Wraps the master side of a raw-mode pseudo-terminal as a Link. A read notifier drains the
 * nonblocking master into buffer_ and emits readyRead. write queues bytes in pending_, flush
 * writes what the terminal accepts, and a write notifier finishes the rest later. close removes
 * both notifiers and descriptors, after which write throws.
 */
#include "PtyLink.h"

#include "HostError.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace varnel {

PtyLink::PtyLink(QObject *parent) : Link(parent)
{
    char name[256] = {};
    struct termios raw {};
    // Raw mode passes bytes unchanged: no echo, line editing or CR/LF translation.
    cfmakeraw(&raw);
    if (openpty(&masterFd_, &slaveFd_, name, &raw, nullptr) != 0)
        throw HostError::runtime(HostError::PortOpenFailed,
                                 QStringLiteral("Cannot make a pseudo-terminal: %1").arg(qt_error_string(errno)));
    slavePath_ = QString::fromLocal8Bit(name);
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slaveFd_, F_SETFD, FD_CLOEXEC);
    notifier_ = new QSocketNotifier(masterFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PtyLink::drain);
    writeNotifier_ = new QSocketNotifier(masterFd_, QSocketNotifier::Write, this);
    // Enabled only while pending_ holds bytes; a writable master would otherwise fire it
    // continuously.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, [this] {
        // An exception must not leave this slot; flush has already cleared pending_ before
        // throwing.
        try {
            flush();
        } catch (const HostError &) {
            // the slave side went away; the bytes have nowhere to go
        }
    });
}

PtyLink::~PtyLink()
{
    close();
}

void PtyLink::drain()
{
    char chunk[4096];
    bool got = false;
    // Reads until the nonblocking master has nothing left, so one notification empties all that is
    // queued.
    for (;;) {
        const ssize_t n = ::read(masterFd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, n);
            got = true;
            continue;
        }
        break; // EAGAIN, or EIO while the slave side is closed: nothing more now
    }
    if (got)
        emit readyRead();
}

qint64 PtyLink::bytesAvailable() const
{
    return buffer_.size();
}

QByteArray PtyLink::read(qint64 maxBytes)
{
    return take(buffer_, maxBytes);
}

void PtyLink::write(const QByteArray &bytes)
{
    if (masterFd_ < 0)
        throw HostError::runtime(HostError::PortNotOpen, QStringLiteral("Port is not open"));
    pending_ += bytes;
    flush();
}

void PtyLink::flush()
{
    while (!pending_.isEmpty()) {
        const ssize_t n = ::write(masterFd_, pending_.constData(), size_t(pending_.size()));
        if (n > 0) {
            // A partial write keeps the rest: 6000 bytes with 4096 accepted leave 1904 for the
            // next pass.
            pending_.remove(0, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            break; // the terminal is full: go on when the reader has made room
        } else {
            pending_.clear();
            throw HostError::runtime(HostError::PortOpenFailed,
                                     QStringLiteral("Write failed: %1").arg(qt_error_string(errno)));
        }
    }
    writeNotifier_->setEnabled(!pending_.isEmpty());
}

void PtyLink::clearBuffers()
{
    flushInput();
    pending_.clear();
    if (writeNotifier_)
        writeNotifier_->setEnabled(false);
}

void PtyLink::close()
{
    if (masterFd_ < 0)
        return;
    delete notifier_;
    delete writeNotifier_;
    // Nulled so clearBuffers after close does not touch a deleted notifier.
    notifier_ = writeNotifier_ = nullptr;
    pending_.clear();
    ::close(masterFd_);
    ::close(slaveFd_);
    masterFd_ = slaveFd_ = -1;
    emit stateChanged();
}

} // namespace varnel
