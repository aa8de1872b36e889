#pragma once
// CChronelView: the report-style list of the event log, newest event first, filled when the
// view is first shown and again on each Refresh. It owns the recordset and runs the print,
// preview and export commands on what the recordset holds as of its last query.
#include "ChronelDoc.h"
#include "PrintDialogs.h"
#include "Tabla.h"

#include <QPrinter>
#include <QTreeWidget>

#include <memory>

namespace chronel {

// The list's columns, in order.
enum ListColumn { kColumnTime, kColumnDate, kColumnEvent, kColumnDescription, kColumnDetails, kColumnCount };

class CChronelView : public QTreeWidget {
    Q_OBJECT
public:
    // `eventFile`: the event database the recordset reads.
    CChronelView(CChronelDoc &doc, const QString &eventFile, QWidget *parent = nullptr);
    ~CChronelView() override;

    // Opens the recordset and fills the list; when the open fails, the database's error text
    // shows in a message box and the list stays empty.
    void OnInitialUpdate();
    // Lists the recordset's rows, newest first.
    void FillEventList();

    // The commands.
    void OnRefresh();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnPrintToFile();

    CTabla &recordset() { return tabla_; }
    CChronelDoc &GetDocument() { return doc_; }
    QPrinter &printer() { return printer_; }
    // The printing dialogs; null for the framework's own.
    void setPrintDialogs(PrintDialogs *dialogs);

private:
    void showOpenError();
    void print(QPrinter *printer);

    CChronelDoc &doc_;
    CTabla tabla_;
    QPrinter printer_;
    PrintDialogs ownDialogs_;
    PrintDialogs *dialogs_ = &ownDialogs_;
};

} // namespace chronel
