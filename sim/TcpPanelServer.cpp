/*
 * Accepts loopback TCP clients for a panel simulator and keeps at most one of them attached. Each
 * new connection drops the current client, wraps the socket in a new TcpLink, attaches that link
 * to the panel and counts the connection.
 */
#include "TcpPanelServer.h"

#include "PanelSimulator.h"
#include "TcpLink.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace varnel::sim {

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
    // Several connections can be pending at once; each one replaces the previous one, so only the
    // last stays attached.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        disconnectClient();
        ++connections_;
        current_ = new varnel::TcpLink(socket, this);
        panel_->attach(current_);
    }
}

void TcpPanelServer::disconnectClient()
{
    if (!current_)
        return;
    // The panel lets go of the link before the link is closed, and deleteLater defers deletion to
    // the event loop instead of deleting it mid-call.
    panel_->detach();
    current_->close();
    current_->deleteLater();
    current_ = nullptr;
}

} // namespace varnel::sim
