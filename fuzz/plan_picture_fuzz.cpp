// Arbitrary files into the monitor's plan picture reader: it either refuses them with one of its
// two messages or gives a picture within the size cap, and never reads out of bounds.
#include "Dib.h"
#include "PlanPicture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const gramon::PlanPictureRead read =
        gramon::decodePlanPicture(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (read.errorText == 0) {
        if (read.image.isNull() || read.image.width() > varnel::kMaxPictureSide ||
            read.image.height() > varnel::kMaxPictureSide)
            std::abort();
    } else if (!read.image.isNull() || (read.errorText != 61205 && read.errorText != 61206)) {
        std::abort();
    }
    return 0;
}
