#pragma once
// The one place where a link to a panel is chosen: from the communication properties, a TCP
// connection or a serial port. A port whose device (see serialDeviceForPort) is "mem:NAME"
// opens the in-memory line published under NAME, which only tests and benchmarks publish.
#include "Link.h"

#include <QString>

#include <memory>

namespace varnel {

struct LinkSettings {
    bool tcpIp = false;
    int confPort = 1; // serial port number, 1 to 255
    QString ip;
    int port = 0; // TCP port, 0 (not set) to 65535
};

// A link that is not open yet. Throws HostError: InvalidPortNumber for a port number out of
// range, InvalidArgument for a TCP port out of range.
std::unique_ptr<Link> makeLink(const LinkSettings &settings);
// A serial port, or an in-memory line, by device path.
std::unique_ptr<Link> makeSerialLink(const QString &device);

} // namespace varnel
