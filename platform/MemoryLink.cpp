/*
 * Provides in-memory serial lines. A MemoryPipe owns two cross-connected endpoints. Tests publish
 * an endpoint under a name in a process-wide registry, and MemoryPortLink looks it up by that name
 * on open and forwards reads, writes and signals to it. Bytes written at one end land in the
 * peer's receive buffer and are announced later from the event loop. The registry holds raw
 * pointers, so the pipe's destructor removes its endpoints from it.
 */
#include "MemoryLink.h"

#include "HostError.h"

#include <QHash>
#include <QTimer>

#include <utility>

namespace varnel {

namespace {
QHash<QString, MemoryEndpoint *> &registry()
{
    static QHash<QString, MemoryEndpoint *> names;
    return names;
}
} // namespace

QByteArray MemoryEndpoint::read(qint64 maxBytes)
{
    return take(buffer_, maxBytes);
}

void MemoryEndpoint::write(const QByteArray &bytes)
{
    if (!open_)
        throw HostError::runtime(HostError::PortNotOpen, QStringLiteral("Port is not open"));
    // While stalled, bytes wait in outgoing_ and are neither counted in written_ nor delivered; a
    // closed peer receives nothing.
    if (stalled_) {
        outgoing_ += bytes;
        return;
    }
    written_ += bytes;
    if (peer_ && peer_->open_)
        peer_->deliver(bytes);
}

void MemoryEndpoint::setOutputStalled(bool stalled)
{
    stalled_ = stalled;
    if (stalled_ || outgoing_.isEmpty())
        return;
    // The held bytes leave the queue before they are written, so they are sent once; an endpoint
    // that is closed by then drops them.
    const QByteArray held = std::exchange(outgoing_, QByteArray());
    if (open_)
        write(held);
}

void MemoryEndpoint::clearBuffers()
{
    buffer_.clear();
    outgoing_.clear();
}

void MemoryEndpoint::deliver(const QByteArray &bytes)
{
    buffer_ += bytes;
    // Like a real port, data is announced from the event loop, never inside the writer's call.
    if (!notifyPending_) {
        notifyPending_ = true;
        QTimer::singleShot(0, this, [this] {
            notifyPending_ = false;
            if (!buffer_.isEmpty())
                emit readyRead();
        });
    }
}

void MemoryEndpoint::close()
{
    if (!open_)
        return;
    open_ = false;
    // Closing discards both received and held bytes, so a reopened endpoint starts empty.
    buffer_.clear();
    outgoing_.clear();
    emit stateChanged();
}

void MemoryEndpoint::reopen()
{
    if (open_)
        return;
    open_ = true;
    emit stateChanged();
}

bool MemoryEndpoint::carrierDetect() const
{
    return open_ && pipe_->carrier();
}

MemoryPipe::MemoryPipe(QObject *parent) : QObject(parent)
{
    a_ = new MemoryEndpoint(this);
    b_ = new MemoryEndpoint(this);
    a_->setParent(this);
    b_->setParent(this);
    // Each endpoint writes into the other, which makes the line full-duplex.
    a_->peer_ = b_;
    b_->peer_ = a_;
}

MemoryPipe::~MemoryPipe()
{
    // Endpoints may still be published; take them off the list before they go.
    registry().removeIf([this](const auto &entry) { return entry.value() == a_ || entry.value() == b_; });
}

void MemoryPipe::setCarrier(bool on)
{
    if (carrier_ == on)
        return;
    carrier_ = on;
    // A carrier change is announced at both ends, since each end reads the same pipe state in
    // carrierDetect.
    emit a_->stateChanged();
    emit b_->stateChanged();
}

MemoryPortLink::MemoryPortLink(QString name, QObject *parent) : Link(parent), name_(std::move(name)) {}

MemoryPortLink::~MemoryPortLink()
{
    close();
}

void MemoryPortLink::open()
{
    if (isOpen())
        throw HostError::runtime(HostError::PortAlreadyOpen, QStringLiteral("Port already open"));
    MemoryEndpoint *endpoint = MemoryPorts::find(name_);
    if (!endpoint)
        throw HostError::runtime(HostError::InvalidPortNumber,
                                 QStringLiteral("Invalid port number: no device %1%2").arg(QLatin1String(MemoryPorts::prefix), name_));
    // An endpoint closed from the far end (as by a port error) still has its connections:
    // they go before the device is taken again, so nothing is announced twice.
    if (endpoint_)
        disconnect(endpoint_, nullptr, this, nullptr);
    endpoint->reopen();
    // Bytes delivered while nobody held the endpoint are discarded, so the new holder reads only
    // what arrives after open.
    endpoint->read(-1);
    endpoint_ = endpoint;
    connect(endpoint, &Link::readyRead, this, &Link::readyRead);
    connect(endpoint, &Link::stateChanged, this, &Link::stateChanged);
    emit stateChanged();
}

bool MemoryPortLink::isOpen() const
{
    return endpoint_ && endpoint_->isOpen();
}

qint64 MemoryPortLink::bytesAvailable() const
{
    return endpoint_ ? endpoint_->bytesAvailable() : 0;
}

QByteArray MemoryPortLink::read(qint64 maxBytes)
{
    return endpoint_ ? endpoint_->read(maxBytes) : QByteArray();
}

void MemoryPortLink::write(const QByteArray &bytes)
{
    if (!isOpen())
        throw HostError::runtime(HostError::PortNotOpen, QStringLiteral("Port is not open"));
    endpoint_->write(bytes);
}

void MemoryPortLink::close()
{
    if (!endpoint_)
        return;
    disconnect(endpoint_, nullptr, this, nullptr);
    // Only this link lets go; the endpoint stays open and published for the next open.
    endpoint_ = nullptr;
    emit stateChanged();
}

qint64 MemoryPortLink::bytesToWrite() const
{
    return endpoint_ ? endpoint_->bytesToWrite() : 0;
}

void MemoryPortLink::clearBuffers()
{
    if (endpoint_)
        endpoint_->clearBuffers();
}

bool MemoryPortLink::carrierDetect() const
{
    return endpoint_ && endpoint_->carrierDetect();
}

namespace MemoryPorts {
// Publishing under a name already in use replaces the earlier endpoint.
void publish(const QString &name, MemoryEndpoint *endpoint) { registry().insert(name, endpoint); }
void withdraw(const QString &name) { registry().remove(name); }
MemoryEndpoint *find(const QString &name) { return registry().value(name, nullptr); }
} // namespace MemoryPorts

} // namespace varnel
