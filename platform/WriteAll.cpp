/*
 * Writes all `size` bytes by calling device.write again on the rest; returns false once a write
 * takes nothing.
 */
#include "WriteAll.h"

namespace varnel {

bool writeAll(QIODevice &device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace varnel
