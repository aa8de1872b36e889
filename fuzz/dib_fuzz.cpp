// Arbitrary files into the plan picture reader: a picture it accepts must convert, write and
// read back to the same bytes, and nothing may read or write out of bounds or allocate from
// sizes the data does not back.
#include "Dib.h"

#include <QBuffer>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QBuffer in;
    in.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    in.open(QIODevice::ReadOnly);
    varnel::CDib dib;
    if (!dib.Read(in))
        return 0;
    const QImage image = dib.toImage();
    if (image.isNull() || image.width() != dib.width() || image.height() != dib.height())
        std::abort();

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!dib.Write(out))
        std::abort();
    out.close();
    out.open(QIODevice::ReadOnly);
    varnel::CDib again;
    if (!again.Read(out) || again.header() != dib.header() || again.bits() != dib.bits())
        std::abort();
    return 0;
}
