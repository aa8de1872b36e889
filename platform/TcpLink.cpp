/*
 * Runs a TCP connection behind the Link interface. The socket is either made on the first
 * connectToHost to host_ and port_, or an accepted socket is adopted at construction. adopt makes
 * the link the socket's parent, turns on low delay, and passes on the socket's readyRead and state
 * changes. Reading returns nothing while there is no socket. Writing needs a connected socket and
 * flushes at once. close aborts the connection but keeps the socket, so the link can connect
 * again.
 */
#include "TcpLink.h"

#include "HostError.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace varnel {

TcpLink::TcpLink(QObject *parent) : Link(parent) {}

TcpLink::TcpLink(QTcpSocket *accepted, QObject *parent) : Link(parent)
{
    adopt(accepted);
}

void TcpLink::adopt(QTcpSocket *socket)
{
    socket_ = socket;
    socket_->setParent(this);
    // Low delay turns off the batching of small segments, so short writes leave promptly.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, &Link::readyRead);
    // Every socket state change, connecting and closing included, is reported as the link's
    // stateChanged.
    connect(socket_, &QTcpSocket::stateChanged, this, &Link::stateChanged);
}

TcpLink::~TcpLink()
{
    close();
}

void TcpLink::setRemotePort(int port)
{
    // 0 is accepted here, but connectToHost refuses it as no port.
    if (port < 0 || port > 65535)
        throw HostError::runtime(HostError::InvalidArgument,
                                 QStringLiteral("Invalid argument: port %1").arg(port));
    port_ = port;
}

void TcpLink::connectToHost()
{
    // A socket left unconnected by close is reused. Looking up, connecting, connected or closing
    // are all refused.
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        throw HostError::runtime(HostError::WrongProtocolOrState,
                                 QStringLiteral("Wrong protocol or connection state for the requested transaction or request"));
    // A host of only spaces counts as no host.
    if (host_.trimmed().isEmpty() || port_ == 0)
        throw HostError::runtime(HostError::InvalidArgument,
                                 QStringLiteral("Invalid argument: no remote host or port"));
    if (!socket_)
        adopt(new QTcpSocket(this));
    // This returns before the connection is made; isConnected stays false until the socket reaches
    // ConnectedState.
    socket_->connectToHost(host_, static_cast<quint16>(port_));
}

bool TcpLink::isConnected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

QAbstractSocket::SocketState TcpLink::state() const
{
    return socket_ ? socket_->state() : QAbstractSocket::UnconnectedState;
}

qint64 TcpLink::bytesAvailable() const
{
    return socket_ ? socket_->bytesAvailable() : 0;
}

QByteArray TcpLink::read(qint64 maxBytes)
{
    if (!socket_)
        return {};
    // A negative maxBytes reads everything buffered.
    return maxBytes < 0 ? socket_->readAll() : socket_->read(maxBytes);
}

void TcpLink::flushInput()
{
    if (!socket_)
        return;
    // Qt's buffer is emptied first; the loop below drains the kernel's.
    socket_->readAll();
    // What the kernel holds and Qt has not fetched yet.
    const qintptr fd = socket_->socketDescriptor();
    if (fd < 0)
        return;
    char chunk[4096];
    // MSG_DONTWAIT ends the loop once the kernel queue is empty (recv returns -1) or the peer has
    // closed (recv returns 0).
    while (::recv(static_cast<int>(fd), chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
}

qint64 TcpLink::bytesToWrite() const
{
    return socket_ ? socket_->bytesToWrite() : 0;
}

void TcpLink::write(const QByteArray &bytes)
{
    if (!isConnected())
        throw HostError::runtime(HostError::WrongProtocolOrState,
                                 QStringLiteral("Wrong protocol or connection state for the requested transaction or request"));
    // Bytes are buffered by Qt; a failed write returns -1, which never matches the size.
    if (socket_->write(bytes) != bytes.size())
        throw HostError::runtime(HostError::WrongProtocolOrState,
                                 QStringLiteral("Send failed: %1").arg(socket_->errorString()));
    // Out now, not at the next turn of the event loop.
    socket_->flush();
}

void TcpLink::close()
{
    // abort also discards unsent bytes without waiting. The socket object stays, unconnected, for
    // a later connectToHost, and the destructor relies on this too.
    if (socket_)
        socket_->abort(); // also drops what was received
}

} // namespace varnel
