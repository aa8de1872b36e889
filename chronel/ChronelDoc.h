#pragma once
// CChronelDoc: the viewer's document. It loads and saves nothing: it has its title and the
// report's buffers, filled when printing begins and emptied when it ends.
#include "EventReport.h"

namespace chronel {

class CChronelDoc {
public:
    CChronelDoc();

    const QString &GetTitle() const { return title_; }

    // Fills the buffers from the recordset's rows, in their order: newest first.
    void OnBeginPrinting(const EventSnapshot &rows);
    void OnEndPrinting();
    const ReportBuffers &report() const { return report_; }

private:
    QString title_;
    ReportBuffers report_;
};

} // namespace chronel
