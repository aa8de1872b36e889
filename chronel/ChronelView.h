#pragma once
// CChronelView: the report-style list of the event log, newest event first, read when the
// view is first shown and again on each Refresh. The recordset reads on a thread of its own and
// the list shows its rows as they come, so the window answers at once on a large log. The
// print, preview and export commands take the recordset's rows as of its last query, the same
// rows as the list in the same order, waiting first for the rest of a read in progress.
#include "ChronelDoc.h"
#include "EventListModel.h"
#include "PrintDialogs.h"
#include "Tabla.h"

#include <QPrinter>
#include <QTreeView>

#include <memory>

class QMessageBox;

namespace chronel {

// What the viewer tells of an event log `path` it could not show, in the interface language.
// SQLite's own text is at most its detail: `detail` gets it, "" when the message says all.
QString logFailureText(const varnel::DatabaseFailure &failure, const QString &path, QString *detail = nullptr);
// Makes `box` the warning that tells it, the detail behind the box's details button.
void setUpLogFailureBox(QMessageBox &box, const varnel::DatabaseFailure &failure, const QString &path);

class CChronelView : public QTreeView {
    Q_OBJECT
public:
    // `eventFile`: the event database the recordset reads.
    CChronelView(CChronelDoc &doc, const QString &eventFile, QWidget *parent = nullptr);
    ~CChronelView() override;

    // Opens the recordset and starts its query; when the open fails, a message box tells why
    // (logFailureText) and the list stays empty.
    void OnInitialUpdate();

    // The commands.
    void OnRefresh();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnPrintToFile();

    CTabla &recordset() { return tabla_; }
    EventListModel &listModel() { return model_; }
    CChronelDoc &GetDocument() { return doc_; }
    QPrinter &printer() { return printer_; }
    // The printing dialogs; null for the framework's own.
    void setPrintDialogs(PrintDialogs *dialogs);

private:
    void showOpenError();
    void print(QPrinter *printer);
    // Waits for the rest of a read in progress. False when the wait was cut short, or while
    // another command waits: the commands that use the rows do not nest.
    bool waitForRows();

    CChronelDoc &doc_;
    CTabla tabla_;
    EventListModel model_;
    QPrinter printer_;
    PrintDialogs ownDialogs_;
    PrintDialogs *dialogs_ = &ownDialogs_;
    bool waiting_ = false;
};

} // namespace chronel
