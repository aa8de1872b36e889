// Arbitrary bytes into the plan file's Contents reader, the clipboard's object-list reader and
// the summary reader. Nothing may read or
// write out of bounds; what reads cleanly must write back to bytes that read to the same bytes.
#include "DocSummary.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "PlanArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
