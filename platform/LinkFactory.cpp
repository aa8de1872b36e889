/*
 * Turns communication settings into a Link that is not yet open: TCP settings win over the serial
 * port number, and a serial device under the memory prefix becomes an in-memory line instead of a
 * real port.
 */
#include "LinkFactory.h"

#include "MemoryLink.h"
#include "SerialLink.h"
#include "SettingsStore.h"
#include "TcpLink.h"

namespace varnel {

std::unique_ptr<Link> makeLink(const LinkSettings &settings)
{
    if (settings.tcpIp) {
        auto tcp = std::make_unique<TcpLink>();
        tcp->setRemoteHost(settings.ip);
        tcp->setRemotePort(settings.port);
        return tcp;
    }
    const QString device = serialDeviceForPort(settings.confPort);
    if (device.startsWith(QLatin1String(MemoryPorts::prefix)))
        return makeSerialLink(device);
    auto serial = std::make_unique<SerialLink>();
    serial->setPortNumber(settings.confPort);
    return serial;
}

std::unique_ptr<Link> makeSerialLink(const QString &device)
{
    // The prefix is cut off, so "mem:NAME" looks up the line published as "NAME".
    if (device.startsWith(QLatin1String(MemoryPorts::prefix)))
        return std::make_unique<MemoryPortLink>(device.mid(int(qstrlen(MemoryPorts::prefix))));
    auto serial = std::make_unique<SerialLink>();
    serial->setDevice(device);
    return serial;
}

} // namespace varnel
