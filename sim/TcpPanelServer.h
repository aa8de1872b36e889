#pragma once
// Serves a panel simulator on a loopback TCP port, one client at a time.
#include "Link.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace varnel::sim {

class PanelSimulator;

// One accepted connection as a link.
class SocketLink : public varnel::Link {
    Q_OBJECT
public:
    explicit SocketLink(QTcpSocket *socket, QObject *parent = nullptr);
    bool isOpen() const override;
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxBytes) override;
    void write(const QByteArray &bytes) override;
    void close() override;

private:
    QPointer<QTcpSocket> socket_;
};

class TcpPanelServer : public QObject {
    Q_OBJECT
public:
    explicit TcpPanelServer(PanelSimulator *panel, QObject *parent = nullptr);
    // Listens on 127.0.0.1; port 0 picks a free one. False when the port is taken.
    bool listen(quint16 port = 0);
    quint16 port() const;
    int connectionCount() const { return connections_; }
    // Drops the current client.
    void disconnectClient();

private:
    void onNewConnection();

    PanelSimulator *panel_;
    QTcpServer *server_;
    SocketLink *current_ = nullptr;
    int connections_ = 0;
};

} // namespace varnel::sim
