#pragma once
// An in-memory serial line: two endpoints joined back to back, with a carrier line
// that the far end (a modem) raises. Endpoints can be published under a device name
// "mem:NAME"; the link factory then opens that name as a MemoryPortLink, as it opens a
// port. Tests and benchmarks use them; nothing publishes one otherwise.
#include "Link.h"

#include <QPointer>

#include <memory>

namespace varnel {

class MemoryPipe;

class MemoryEndpoint : public Link {
    Q_OBJECT
public:
    void open() override { reopen(); }
    bool isOpen() const override { return open_; }
    qint64 bytesAvailable() const override { return buffer_.size(); }
    QByteArray read(qint64 maxBytes) override;
    void write(const QByteArray &bytes) override;
    void close() override;
    bool carrierDetect() const override;

    // Makes a closed endpoint usable again (the far end of a device that was closed and reopened).
    void reopen();
    MemoryEndpoint *peer() const { return peer_; }
    MemoryPipe *pipe() const { return pipe_; }

    // Bytes written by this endpoint so far (for tests that look at the wire).
    QByteArray written() const { return written_; }
    void clearWritten() { written_.clear(); }

private:
    friend class MemoryPipe;
    explicit MemoryEndpoint(MemoryPipe *pipe) : pipe_(pipe) {}
    void deliver(const QByteArray &bytes);

    MemoryPipe *pipe_;
    MemoryEndpoint *peer_ = nullptr;
    QByteArray buffer_;
    QByteArray written_;
    bool open_ = true;
    bool notifyPending_ = false;
};

class MemoryPipe : public QObject {
    Q_OBJECT
public:
    explicit MemoryPipe(QObject *parent = nullptr);
    ~MemoryPipe() override;

    MemoryEndpoint *a() const { return a_; }
    MemoryEndpoint *b() const { return b_; }

    void setCarrier(bool on);
    bool carrier() const { return carrier_; }

private:
    MemoryEndpoint *a_;
    MemoryEndpoint *b_;
    bool carrier_ = false;
};

// A published endpoint opened by its name, as a serial port is opened: it takes the line
// over while open and lets it go at close, so that the line can be opened again.
class MemoryPortLink : public Link {
    Q_OBJECT
public:
    // name: the published name, without the "mem:" prefix.
    explicit MemoryPortLink(QString name, QObject *parent = nullptr);
    ~MemoryPortLink() override;

    // Throws HostError: PortAlreadyOpen, or InvalidPortNumber when nothing is published
    // under the name.
    void open() override;
    bool isOpen() const override;
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxBytes) override;
    void write(const QByteArray &bytes) override;
    void close() override;
    bool carrierDetect() const override;

private:
    QString name_;
    QPointer<MemoryEndpoint> endpoint_;
};

// Process-wide names of in-memory devices, so that code that opens a port by name can
// be pointed at a simulator without knowing about it.
namespace MemoryPorts {
constexpr const char *prefix = "mem:";
void publish(const QString &name, MemoryEndpoint *endpoint);
void withdraw(const QString &name);
MemoryEndpoint *find(const QString &name);
} // namespace MemoryPorts

} // namespace varnel
