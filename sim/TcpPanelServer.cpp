#include "TcpPanelServer.h"

#include "HostError.h"
#include "PanelSimulator.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace varnel::sim {

SocketLink::SocketLink(QTcpSocket *socket, QObject *parent) : Link(parent), socket_(socket)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &Link::readyRead);
    connect(socket, &QTcpSocket::stateChanged, this, &Link::stateChanged);
}

bool SocketLink::isOpen() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

qint64 SocketLink::bytesAvailable() const
{
    return socket_ ? socket_->bytesAvailable() : 0;
}

QByteArray SocketLink::read(qint64 maxBytes)
{
    if (!socket_)
        return {};
    return maxBytes < 0 ? socket_->readAll() : socket_->read(maxBytes);
}

void SocketLink::write(const QByteArray &bytes)
{
    if (!isOpen())
        throw varnel::HostError::runtime(varnel::HostError::WrongProtocolOrState,
                                         QStringLiteral("Not connected"));
    socket_->write(bytes);
}

void SocketLink::close()
{
    if (socket_)
        socket_->abort();
}

TcpPanelServer::TcpPanelServer(PanelSimulator *panel, QObject *parent)
    : QObject(parent), panel_(panel), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &TcpPanelServer::onNewConnection);
}

bool TcpPanelServer::listen(quint16 port)
{
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 TcpPanelServer::port() const
{
    return server_->serverPort();
}

void TcpPanelServer::onNewConnection()
{
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        disconnectClient();
        ++connections_;
        current_ = new SocketLink(socket, this);
        panel_->attach(current_);
    }
}

void TcpPanelServer::disconnectClient()
{
    if (!current_)
        return;
    panel_->detach();
    current_->close();
    current_->deleteLater();
    current_ = nullptr;
}

} // namespace varnel::sim
