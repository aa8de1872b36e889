#pragma once
// CChronelDoc: the viewer's document. It loads and saves nothing: it has its title and the
// rows the report prints, taken from the recordset when printing begins and let go when it
// ends. They are the recordset's own rows, shared, not a copy: each page is laid out from them
// when it prints.
#include "EventReport.h"

namespace chronel {

class CChronelDoc {
public:
    CChronelDoc();

    const QString &GetTitle() const { return title_; }

    // Takes the recordset's rows, in their order: newest first.
    void OnBeginPrinting(const EventSnapshot &rows);
    void OnEndPrinting();
    const EventSnapshot &report() const { return report_; }

private:
    QString title_;
    EventSnapshot report_;
};

} // namespace chronel
