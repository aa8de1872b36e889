// Arbitrary files into the information viewer's rich-text reader: it must read every input to
// its end without reading out of bounds.
#include "RtfReader.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QTextDocument doc;
    gramon::readRtf(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), doc);
    return 0;
}
