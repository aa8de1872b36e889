#include "ChronelView.h"

#include "Artwork.h"
#include "ChronelTexts.h"
#include "EventExport.h"
#include "Resources.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPixmap>

namespace chronel {

namespace {

struct ColumnSpec {
    int heading;
    int width;
};
constexpr ColumnSpec kColumns[kColumnCount] = {
    {kStrTime, 90}, {kStrDate, 80}, {kStrEvent, 100}, {kStrDescription, 200}, {kStrDetails, 300},
};

constexpr char kExportSuffix[] = "txt";
constexpr char kExportPattern[] = "*.txt";

// Keeps the time of a row without a kind icon in line with the others.
const QIcon &noIcon()
{
    static const QIcon icon = [] {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    return icon;
}

void plainMessage(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, text(kStrTitle), message, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

CChronelView::CChronelView(CChronelDoc &doc, const QString &eventFile, QWidget *parent)
    : QTreeWidget(parent), doc_(doc), tabla_(eventFile)
{
    setObjectName(QStringLiteral("CChronelView"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    setColumnCount(kColumnCount);
    QStringList headings;
    for (const ColumnSpec &c : kColumns)
        headings << text(c.heading);
    setHeaderLabels(headings);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    for (int i = 0; i < kColumnCount; ++i)
        header()->resizeSection(i, kColumns[i].width);
}

CChronelView::~CChronelView() = default;

void CChronelView::setPrintDialogs(PrintDialogs *dialogs)
{
    dialogs_ = dialogs ? dialogs : &ownDialogs_;
}

void CChronelView::OnInitialUpdate()
{
    clear();
    if (!tabla_.Open())
        showOpenError();
    FillEventList();
}

void CChronelView::showOpenError()
{
    QMessageBox box(QMessageBox::Warning, text(kStrTitle), tabla_.lastError(), QMessageBox::Ok, this);
    box.exec();
}

void CChronelView::FillEventList()
{
    const std::vector<EventRow> &rows = tabla_.rows();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto *item = new QTreeWidgetItem(QStringList{it->Hora, it->Fecha, kindText(it->Evento), it->Descripcion,
                                                     it->Detalles});
        const QIcon icon = kindIcon(it->Evento);
        item->setIcon(kColumnTime, icon.isNull() ? noIcon() : icon);
        items << item;
    }
    addTopLevelItems(items);
}

void CChronelView::OnRefresh()
{
    clear();
    // A recordset that failed to open opens again here.
    if (!tabla_.Requery())
        showOpenError();
    FillEventList();
}

void CChronelView::print(QPrinter *printer)
{
    if (!printReport(*printer, doc_.report(), ReportTexts::current()))
        plainMessage(this, text(kStrCannotPrint));
}

void CChronelView::OnFilePrint()
{
    printer_.setPageOrientation(QPageLayout::Landscape);
    if (!dialogs_->print(printer_, reportPageCount(qsizetype(tabla_.rows().size())), window()))
        return;
    doc_.OnBeginPrinting(tabla_.rows());
    print(&printer_);
    doc_.OnEndPrinting();
}

void CChronelView::OnFilePrintPreview()
{
    printer_.setPageOrientation(QPageLayout::Landscape);
    printer_.setPrintRange(QPrinter::AllPages);
    doc_.OnBeginPrinting(tabla_.rows());
    dialogs_->preview(printer_, [this](QPrinter *printer) { print(printer); }, window());
    doc_.OnEndPrinting();
}

void CChronelView::OnFilePrintSetup()
{
    dialogs_->setup(printer_, window());
}

void CChronelView::OnPrintToFile()
{
    QFileDialog dialog(window(), text(kStrExportTitle));
    dialog.setObjectName(QString::number(ID_PRINT_TO_FILE));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QString filter = text(kStrTextFiles);
    if (!filter.contains(QLatin1String(kExportPattern)))
        filter += QStringLiteral(" (%1)").arg(QLatin1String(kExportPattern));
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(QLatin1String(kExportSuffix));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (!writeEventExport(dialog.selectedFiles().constFirst(), tabla_.rows()))
        plainMessage(this, text(kStrCannotOpenFile));
}

} // namespace chronel
