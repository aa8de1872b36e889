#pragma once
// The viewer as the monitor starts it: a temporary program folder (language files) and a
// temporary current directory holding a copy of the installed "Event.mdb", with a settings
// folder of its own.
#include "ChronelApp.h"
#include "ChronelView.h"
#include "MainFrame.h"
#include "ModalWatch.h"
#include "OtherConnection.h"
#include "Pdf.h"
#include "PrintDialogs.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace chronel::test {

// A row to put in the event file.
struct Row {
    QString hora = QStringLiteral("10:00:00");
    QString fecha = QStringLiteral("07/03/2024");
    qint64 evento = 0;
    QString descripcion;
    QString detalles;
};

using varnel::test::pdfPages;
using varnel::test::PdfPages;
using varnel::test::pdfText;

// The print dialog answered for the user: the PDF file and a page range (0 for all pages).
struct PdfPrintDialogs : PrintDialogs {
    QString file;
    int from = 0;
    int to = 0;
    QList<int> maxPages;  // the page counts the dialog offered
    bool print(QPrinter &printer, int maxPage, QWidget *) override
    {
        maxPages << maxPage;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(from > 0 ? QPrinter::PageRange : QPrinter::AllPages);
        printer.setFromTo(from, to);
        return true;
    }
};

class ViewerFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString eventFile() const { return data.filePath(QStringLiteral("Event.mdb")); }
    // Appends rows through another connection, as the monitor would.
    void addRows(const QList<Row> &rows);
    // n rows described "row 0" ... "row n-1".
    void addNumberedRows(int n);
    // Starts the viewer and waits until its list is read.
    void start();
    // Waits until the list's read in progress ends.
    void waitForRead();
    // The message box text shown during `act`, "" when none showed.
    QString messageDuring(const std::function<void()> &act);
    CMainFrame &frame() { return *app->mainFrame(); }
    CChronelView &view() { return *app->mainFrame()->view(); }
    // Runs a command and waits until a read it started ends.
    void trigger(int command);
    // What the list shows: its rows, a cell's text and icon, a column's heading.
    int rowCount();
    QString cell(int row, int column);
    QIcon icon(int row, int column);
    QString heading(int column);
    // Column `column` of each list row, top first.
    QStringList column(int column);

    QTemporaryDir program;  // the program folder
    QTemporaryDir data;     // the current directory
    QTemporaryDir config;   // the settings folder
    QTemporaryDir out;      // where tests write reports
    QString previousDir;
    std::unique_ptr<CChronelApp> app;
};

} // namespace chronel::test
