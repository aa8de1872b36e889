#pragma once
// Serves a panel simulator on a loopback TCP port, one client at a time.
#include <QHostAddress>
#include <QObject>
#include <QPointer>

class QTcpServer;

namespace varnel {
class TcpLink;
}

namespace varnel::sim {

class PanelSimulator;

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
    varnel::TcpLink *current_ = nullptr;
    int connections_ = 0;
};

} // namespace varnel::sim
