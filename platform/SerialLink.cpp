/*
 * Runs a serial device behind the Link interface. The port number, device path and speed are kept
 * while the link is closed; each open builds a new QSerialPort from them with 8 data bits, no
 * parity, one stop bit and no flow control, and maps a refused open to a HostError code. While
 * open, the port's readyRead is passed on as the link's own, and errorOccurred closes the link
 * unless the error leaves the port usable. Closing detaches and discards the port, so later reads
 * return nothing and a new open starts clean.
 */
#include "SerialLink.h"

#include "HostError.h"
#include "SettingsStore.h"

#include <QFileInfo>
#include <QSerialPort>

namespace varnel {

SerialLink::SerialLink(QObject *parent) : Link(parent) {}

SerialLink::~SerialLink()
{
    close();
}

void SerialLink::setPortNumber(int portNumber)
{
    // The range is checked before the open state, so an out-of-range number reports
    // InvalidPortNumber even while the port is open.
    if (portNumber < 1 || portNumber > 255)
        throw HostError::runtime(HostError::InvalidPortNumber, QStringLiteral("Invalid port number"));
    if (isOpen())
        throw HostError::runtime(HostError::PortAlreadyOpen, QStringLiteral("Port already open"));
    // The number is used only at the next open, and only while no device path is set.
    portNumber_ = portNumber;
}

void SerialLink::setDevice(const QString &device)
{
    if (isOpen())
        throw HostError::runtime(HostError::PortAlreadyOpen, QStringLiteral("Port already open"));
    device_ = device;
}

QString SerialLink::deviceName() const
{
    // Example: with no device path and port number 3, this is key COM3 of Ports.ini if set, else
    // /dev/ttyS2.
    return device_.isEmpty() ? serialDeviceForPort(portNumber_) : device_;
}

void SerialLink::open()
{
    if (isOpen())
        throw HostError::runtime(HostError::PortAlreadyOpen, QStringLiteral("Port already open"));
    const QString name = deviceName();

    // A fresh port is made for each open and is a child of this link; a refused one is deleted
    // below, so port_ stays null and isOpen stays false.
    auto *port = new QSerialPort(this);
    port->setPortName(name);
    port->setBaudRate(baudRate_);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        // The error and its text are taken before the port is deleted, because both are read from
        // it.
        const QSerialPort::SerialPortError error = port->error();
        const QString detail = port->errorString();
        delete port;
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
            throw HostError::runtime(HostError::InvalidPortNumber,
                                     QStringLiteral("Invalid port number: %1 does not exist").arg(name));
        // When the path cannot be seen as existing, or the user has both rights, the refusal is
        // reported as the port being in use.
        case QSerialPort::PermissionError:
            // A device the user may read and write is refused because another open holds
            // it (exclusive mode or its lock file), not for want of rights.
            if (QFileInfo::exists(name) && !(QFileInfo(name).isReadable() && QFileInfo(name).isWritable()))
                throw HostError::runtime(
                    HostError::PermissionDenied,
                    QStringLiteral("Permission denied on %1: the user must be in the dialout group").arg(name));
            throw HostError::runtime(HostError::PortAlreadyOpen,
                                     QStringLiteral("Port %1 is in use").arg(name));
        case QSerialPort::OpenError:
            throw HostError::runtime(HostError::PortAlreadyOpen, QStringLiteral("Port %1 is in use").arg(name));
        default:
            throw HostError::runtime(HostError::PortOpenFailed,
                                     QStringLiteral("Cannot open %1: %2").arg(name, detail));
        }
    }
    // port_ is set only after a successful open, so its signals are wired only to a port that is
    // open.
    port_ = port;
    connect(port_, &QSerialPort::readyRead, this, &Link::readyRead);
    connect(port_, &QSerialPort::errorOccurred, this, &SerialLink::onPortError);
    // The signal comes after port_ is set, so a listener already sees isOpen() true.
    emit stateChanged();
}

void SerialLink::setRtsDtr(bool on)
{
    // On a closed link this does nothing and does not throw.
    if (!port_ || !port_->isOpen())
        return;
    port_->setRequestToSend(on);
    port_->setDataTerminalReady(on);
}

void SerialLink::onPortError()
{
    // After close, port_ is null and nothing is left to examine.
    if (!port_)
        return;
    const auto error = port_->error();
    // A time-out is part of normal reading, and a line query that the device does not
    // support (pseudo-terminals have no modem lines) leaves the port usable; anything
    // else leaves it unusable.
    if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError &&
        error != QSerialPort::UnsupportedOperationError)
        close();
}

bool SerialLink::isOpen() const
{
    return port_ && port_->isOpen();
}

qint64 SerialLink::bytesAvailable() const
{
    return port_ ? port_->bytesAvailable() : 0;
}

QByteArray SerialLink::read(qint64 maxBytes)
{
    if (!port_)
        return {};
    // A negative maxBytes reads everything buffered: read(-1) returns all available bytes.
    return maxBytes < 0 ? port_->readAll() : port_->read(maxBytes);
}

void SerialLink::flushInput()
{
    if (!port_)
        return;
    // Qt's buffer and the driver's input queue.
    port_->clear(QSerialPort::Input);
}

qint64 SerialLink::bytesToWrite() const
{
    return port_ && port_->isOpen() ? port_->bytesToWrite() : 0;
}

void SerialLink::clearBuffers()
{
    if (!port_ || !port_->isOpen())
        return;
    // Qt's buffers and the driver's queues, both ways.
    port_->clear(QSerialPort::AllDirections);
}

void SerialLink::write(const QByteArray &bytes)
{
    if (!isOpen())
        throw HostError::runtime(HostError::PortNotOpen, QStringLiteral("Port is not open"));
    // Qt's write returns -1 on failure, which never equals the size. Accepted bytes may still be
    // queued; bytesToWrite reports what remains.
    if (port_->write(bytes) != bytes.size())
        throw HostError::runtime(HostError::PortOpenFailed,
                                 QStringLiteral("Write failed: %1").arg(port_->errorString()));
}

void SerialLink::close()
{
    if (port_) {
        // port_ is cleared first, so a signal raised while the port closes reaches onPortError
        // with no port and does not close again.
        QSerialPort *port = port_;
        port_ = nullptr;
        // Disconnecting stops the old port's readyRead and errorOccurred from reaching this link.
        port->disconnect(this);
        port->close();
        // Deleted later, not at once: close can run inside onPortError, which is called from the
        // port's own errorOccurred emission.
        port->deleteLater();
        // The signal is emitted only when a port was there, so a second close is silent.
        emit stateChanged();
    }
}

bool SerialLink::carrierDetect() const
{
    if (!port_ || !port_->isOpen())
        return false;
    return port_->pinoutSignals().testFlag(QSerialPort::DataCarrierDetectSignal);
}

} // namespace varnel
