#pragma once
// A serial port by number (see serialDeviceForPort) or by device path, 8N1 at 9600 bit/s
// unless another speed is set.
#include "Link.h"

class QSerialPort;

namespace varnel {

class SerialLink : public Link {
    Q_OBJECT
public:
    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // 1 to 255; throws HostError (InvalidPortNumber) otherwise, or PortAlreadyOpen while open.
    void setPortNumber(int portNumber);
    int portNumber() const { return portNumber_; }
    // A device path that takes precedence over the port number (empty: use the number).
    void setDevice(const QString &device);
    QString deviceName() const;

    // Throws HostError: PortAlreadyOpen, InvalidPortNumber (no such device),
    // PermissionDenied (with a word on the dialout group), PortOpenFailed.
    // A port closed by a close or by an error opens again the same way.
    void open() override;
    // Speed used from the next open on.
    void setBaudRate(qint32 baud) override { baudRate_ = baud; }
    qint32 baudRate() const { return baudRate_; }
    // Raises or lowers RTS and DTR together while open. A device without modem lines (a
    // pseudo-terminal) refuses quietly and stays usable.
    void setRtsDtr(bool on) override;
    bool isOpen() const override;
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxBytes) override;
    void flushInput() override;
    qint64 bytesToWrite() const override;
    void clearBuffers() override;
    void write(const QByteArray &bytes) override;
    void close() override;
    bool carrierDetect() const override;

private:
    void onPortError();

    int portNumber_ = 1;
    qint32 baudRate_ = 9600;
    QString device_;
    QSerialPort *port_ = nullptr;
};

} // namespace varnel
