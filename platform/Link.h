#pragma once
// A byte link to a panel: a serial port, a TCP connection or an in-memory pipe.
// Links move bytes and report state; framing and checks live above them.
#include <QByteArray>
#include <QObject>

#include <algorithm>

namespace varnel {

class Link : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Link() override = default;

    // Opens the link; a TCP link starts connecting and returns at once (isOpen() tells when
    // it is up). Throws varnel::HostError when the link cannot be opened or already is.
    virtual void open() = 0;
    virtual bool isOpen() const = 0;
    // Open, or a connection under way.
    virtual bool isOpenOrOpening() const { return isOpen(); }
    virtual qint64 bytesAvailable() const = 0;
    // Reads up to maxBytes of what is waiting (all of it for maxBytes < 0).
    virtual QByteArray read(qint64 maxBytes) = 0;
    QByteArray readAll() { return read(-1); }
    // Drops everything received so far: what the link holds and what the driver or the
    // socket still queues for it, so that no earlier reply is read as the next one.
    virtual void flushInput() { readAll(); }
    // Throws varnel::HostError when the link is not open or the write fails.
    virtual void write(const QByteArray &bytes) = 0;
    virtual void close() = 0;
    // Carrier detect line; links without one report false.
    virtual bool carrierDetect() const { return false; }
    // Line speed from the next open on, and the RTS and DTR lines while open: serial ports
    // only; other links have none and ignore them.
    virtual void setBaudRate(qint32) {}
    virtual void setRtsDtr(bool) {}

protected:
    // Takes up to maxBytes (all for maxBytes < 0) from the front of a receive buffer.
    static QByteArray take(QByteArray &buffer, qint64 maxBytes)
    {
        const qint64 n = maxBytes < 0 ? buffer.size() : std::min<qint64>(maxBytes, buffer.size());
        QByteArray out = buffer.left(n);
        buffer.remove(0, n);
        return out;
    }

signals:
    void readyRead();
    // Opened, closed, connected, disconnected, carrier changed.
    void stateChanged();
};

} // namespace varnel
