/*
 * Shows the event log in a list and runs the viewer's commands. The view owns the recordset and
 * the model over it. A failed Open, a failed Requery or a readFinished(false) each end in the
 * warning box that setUpLogFailureBox builds. Print, preview and export wait for the rest of the
 * read through waitForRows, and its waiting_ flag turns away Refresh and the other row commands
 * meanwhile. Print and preview lend the rows to the document for the length of the job.
 */
#include "ChronelView.h"

#include "ChronelTexts.h"
#include "EventExport.h"
#include "Resources.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>

namespace chronel {

namespace {

// Starting pixel widths of the columns, in ListColumn order: time, date, event, description,
// details.
constexpr int kColumnWidths[kColumnCount] = {90, 80, 100, 200, 300};

constexpr char kExportSuffix[] = "txt";
constexpr char kExportPattern[] = "*.txt";

void plainMessage(QWidget *parent, const QString &message)
{
    // A box with no icon, titled with the program's name, for print and export failures.
    QMessageBox box(QMessageBox::NoIcon, text(kStrTitle), message, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

QString logFailureText(const varnel::DatabaseFailure &failure, const QString &path, QString *detail)
{
    using varnel::DatabaseFault;
    // The viewer never writes: a refusal to write is one to read.
    static constexpr struct {
        DatabaseFault fault;
        int text;
    } kTexts[] = {{DatabaseFault::Missing, kStrLogMissing},       {DatabaseFault::Damaged, kStrLogDamaged},
                  {DatabaseFault::InUse, kStrLogInUse},           {DatabaseFault::CannotRead, kStrLogCannotRead},
                  {DatabaseFault::CannotWrite, kStrLogCannotRead}, {DatabaseFault::InterruptedSave, kStrLogInterruptedSave},
                  {DatabaseFault::WrittenDuringRead, kStrLogWrittenDuringRead}};
    const QString file = QDir::toNativeSeparators(path);
    // The sentence is the viewer's own; SQLite's words, in English whatever the language, go
    // behind the details button.
    if (detail)
        *detail = varnel::withSystemError(failure.detail, failure.systemError);
    for (const auto &t : kTexts) {
        if (t.fault == failure.fault)
            return text(t.text).arg(file);
    }
    // Any other fault: the system's words for its cause, when it gave one, follow the sentence.
    const QString cause = varnel::withSystemError(QString(), failure.systemError);
    // With no system error the cause is empty and the sentence without a cause is used; otherwise
    // %1 is the file and %2 the cause.
    return cause.isEmpty() ? text(kStrLogOtherNoCause).arg(file) : text(kStrLogOther).arg(file, cause);
}

void setUpLogFailureBox(QMessageBox &box, const varnel::DatabaseFailure &failure, const QString &path)
{
    QString detail;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(text(kStrTitle));
    box.setText(logFailureText(failure, path, &detail));
    // An empty detail leaves the box without a details button.
    box.setDetailedText(detail);
    box.setStandardButtons(QMessageBox::Ok);
}

CChronelView::CChronelView(CChronelDoc &doc, const QString &eventFile, QWidget *parent)
    : QTreeView(parent), doc_(doc), tabla_(eventFile), model_(tabla_)
{
    setObjectName(QStringLiteral("CChronelView"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    setModel(&model_);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    for (int i = 0; i < kColumnCount; ++i)
        header()->resizeSection(i, kColumnWidths[i]);
    // A read that fails after the open is told as an open that fails.
    connect(&tabla_, &CTabla::readFinished, this, [this](bool ok) {
        if (!ok)
            showOpenError();
    });
}

CChronelView::~CChronelView()
{
    // The list lets go of the model before the recordset it reads goes.
    setModel(nullptr);
}

void CChronelView::setPrintDialogs(PrintDialogs *dialogs)
{
    // Null brings back the view's own dialogs, so dialogs_ is never null.
    dialogs_ = dialogs ? dialogs : &ownDialogs_;
}

void CChronelView::OnInitialUpdate()
{
    if (!tabla_.Open())
        showOpenError();
}

void CChronelView::showOpenError()
{
    QMessageBox box(this);
    setUpLogFailureBox(box, tabla_.lastFailure(), tabla_.path());
    box.exec();
}

void CChronelView::OnRefresh()
{
    // Ignored while a print, preview or export waits for the rows.
    if (waiting_)
        return;
    // A recordset that failed to open opens again here.
    if (!tabla_.Requery())
        showOpenError();
}

bool CChronelView::waitForRows()
{
    // A second caller, while one already waits, gets false and its command does nothing.
    if (waiting_)
        return false;
    waiting_ = true;
    const bool read = tabla_.waitUntilRead();
    // Cleared whatever the wait's outcome, so later commands can wait again.
    waiting_ = false;
    return read;
}

void CChronelView::print(QPrinter *printer)
{
    // The report is drawn from the document's rows, which the print and preview commands set
    // before calling this. False from printReport, for example a printer that cannot begin, shows
    // the cannot-print message.
    if (!printReport(*printer, doc_.report(), ReportTexts::current()))
        plainMessage(this, text(kStrCannotPrint));
}

void CChronelView::OnFilePrint()
{
    if (!waitForRows())
        return;
    printer_.setPageOrientation(QPageLayout::Landscape);
    // The dialog gets the page count so that a range can be chosen; cancelling it prints nothing.
    if (!dialogs_->print(printer_, reportPageCount(tabla_.rows().size()), window()))
        return;
    doc_.OnBeginPrinting(tabla_.rows());
    print(&printer_);
    doc_.OnEndPrinting();
}

void CChronelView::OnFilePrintPreview()
{
    if (!waitForRows())
        return;
    printer_.setPageOrientation(QPageLayout::Landscape);
    // Preview always lays out every page, whatever range the last print chose.
    printer_.setPrintRange(QPrinter::AllPages);
    doc_.OnBeginPrinting(tabla_.rows());
    // The callback may run any number of times while the preview is open; the rows stay in the
    // document until preview returns.
    dialogs_->preview(printer_, [this](QPrinter *printer) { print(printer); }, window());
    doc_.OnEndPrinting();
}

void CChronelView::OnFilePrintSetup()
{
    dialogs_->setup(printer_, window());
}

void CChronelView::OnPrintToFile()
{
    if (waiting_)
        return;
    QFileDialog dialog(window(), text(kStrExportTitle));
    dialog.setObjectName(QString::number(ID_PRINT_TO_FILE));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QString filter = text(kStrTextFiles);
    // A translated filter without "*.txt" gets the pattern appended, so "Text files" becomes "Text
    // files (*.txt)".
    if (!filter.contains(QLatin1String(kExportPattern)))
        filter += QStringLiteral(" (%1)").arg(QLatin1String(kExportPattern));
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(QLatin1String(kExportSuffix));
    // Asks the user before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The file is chosen while the rest of the rows are read.
    if (!waitForRows())
        return;
    // Only the first selected file is used. A failure to open, write or commit shows the
    // cannot-open message.
    if (!writeEventExport(dialog.selectedFiles().constFirst(), tabla_.rows()))
        plainMessage(this, text(kStrCannotOpenFile));
}

} // namespace chronel
