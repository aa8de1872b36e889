#include "ChronelDoc.h"

#include "ChronelTexts.h"

namespace chronel {

CChronelDoc::CChronelDoc() : title_(text(kStrTitle)) {}

void CChronelDoc::OnBeginPrinting(const std::vector<EventRow> &rows)
{
    report_ = fillReportBuffers(rows);
}

void CChronelDoc::OnEndPrinting()
{
    report_.clear();
}

} // namespace chronel
