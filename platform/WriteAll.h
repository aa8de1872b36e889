#pragma once
// Writing a whole buffer to a device. A file takes what fits and reports no error when a write
// stops short (a full disc, a file size limit); asking for the rest then fails at once, and
// the device's errorString gives the system's reason.
#include <QByteArray>
#include <QIODevice>

namespace varnel {

bool writeAll(QIODevice &device, const char *data, qint64 size);
inline bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    return writeAll(device, bytes.constData(), bytes.size());
}

} // namespace varnel
