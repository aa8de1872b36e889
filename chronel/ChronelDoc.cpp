/*
 * Keeps the title, read once when the document is built, and the rows printed between
 * OnBeginPrinting and OnEndPrinting.
 */
#include "ChronelDoc.h"

#include "ChronelTexts.h"

namespace chronel {

CChronelDoc::CChronelDoc() : title_(text(kStrTitle)) {}

void CChronelDoc::OnBeginPrinting(const EventSnapshot &rows)
{
    report_ = rows;
}

void CChronelDoc::OnEndPrinting()
{
    report_.clear();
}

} // namespace chronel
