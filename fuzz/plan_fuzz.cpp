// Arbitrary bytes into the plan file's Contents reader, the clipboard's object-list reader and
// the summary reader. Nothing may read or
// write out of bounds; what reads cleanly must write back to bytes that read to the same bytes,
// and the Contents reader gives the same plan from the bytes whole or in pieces.
#include "DocSummary.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "PlanArchive.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the code page the texts are read in.
    static const int pages[] = {1252, 1251, 1250};
    const int codePage = pages[data[0] % 3];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    ledrix::CDrawDoc doc;
    const ledrix::ContentsResult result = ledrix::readContents(bytes, doc, codePage);
    // Read in pieces of a size the first byte picks, as a plan file is, the bytes give the same
    // plan, or fail alike.
    {
        const qint64 piece = 1 + data[0] / 3 * 37;
        qint64 at = 0;
        const ledrix::ByteReader::Pull pull = [&](char *into, qint64 max) {
            const qint64 n = std::min({max, piece, qint64(bytes.size()) - at});
            std::memcpy(into, bytes.constData() + at, std::size_t(n));
            at += n;
            return n;
        };
        ledrix::CDrawDoc inPieces;
        const ledrix::ContentsResult pieces = ledrix::readContents(pull, bytes.size(), inPieces, codePage);
        if (pieces.ok != result.ok || pieces.area != result.area || inPieces.objects.size() != doc.objects.size()
            || (result.ok && ledrix::writeContents(inPieces, *pieces.area, codePage)
                                 != ledrix::writeContents(doc, *result.area, codePage)))
            std::abort();
    }
    if (result.ok) {
        const QByteArray once = ledrix::writeContents(doc, *result.area, codePage);
        ledrix::CDrawDoc again;
        const ledrix::ContentsResult second = ledrix::readContents(once, again, codePage);
        if (!second.ok || ledrix::writeContents(again, *second.area, codePage) != once)
            std::abort();
    }

    if (std::optional<std::vector<std::unique_ptr<ledrix::CDrawObj>>> list = ledrix::readObjectList(bytes, codePage)) {
        QList<ledrix::CDrawObj *> objects;
        for (const auto &object : *list)
            objects.append(object.get());
        const QByteArray once = ledrix::writeObjectList(objects, codePage);
        std::optional<std::vector<std::unique_ptr<ledrix::CDrawObj>>> again = ledrix::readObjectList(once, codePage);
        if (!again)
            std::abort();
        QList<ledrix::CDrawObj *> second;
        for (const auto &object : *again)
            second.append(object.get());
        if (ledrix::writeObjectList(second, codePage) != once)
            std::abort();
    }

    ledrix::CDocSummary summary;
    if (summary.readStream(bytes)) {
        (void)summary.title();
        (void)summary.editTime();
        (void)summary.created();
        summary.IncrementRevision();
        const QByteArray once = summary.write();
        ledrix::CDocSummary again;
        if (!again.readStream(once) || again.write() != once)
            std::abort();
    }
    return 0;
}
