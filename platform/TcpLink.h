#pragma once
// A TCP client connection to a panel's network adapter.
#include "Link.h"

#include <QAbstractSocket>

class QTcpSocket;

namespace varnel {

class TcpLink : public Link {
    Q_OBJECT
public:
    explicit TcpLink(QObject *parent = nullptr);
    // The link of a connection that a server accepted; it takes the socket over.
    explicit TcpLink(QTcpSocket *accepted, QObject *parent = nullptr);
    ~TcpLink() override;

    void setRemoteHost(const QString &host) { host_ = host; }
    QString remoteHost() const { return host_; }
    // 0 to 65535; throws HostError (InvalidArgument) otherwise.
    void setRemotePort(int port);
    int remotePort() const { return port_; }

    // Starts connecting and returns at once. Throws HostError (WrongProtocolOrState) when a
    // connection is already there or under way, or InvalidArgument when host or port is not set.
    void connectToHost();
    bool isConnected() const;
    QAbstractSocket::SocketState state() const;

    void open() override { connectToHost(); }
    bool isOpen() const override { return isConnected(); }
    bool isOpenOrOpening() const override { return state() != QAbstractSocket::UnconnectedState; }
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxBytes) override;
    void flushInput() override;
    void write(const QByteArray &bytes) override;
    void close() override;

private:
    void adopt(QTcpSocket *socket);

    QString host_;
    int port_ = 0;
    QTcpSocket *socket_ = nullptr;
};

} // namespace varnel
