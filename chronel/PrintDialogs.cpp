/*
 * Wraps the framework's print, page set-up and preview dialogs, each of which works on a QPrinter
 * the caller owns. The methods are virtual so that a subclass can replace any one of them.
 */
#include "PrintDialogs.h"

#include "ChronelTexts.h"
#include "Resources.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

namespace chronel {

bool PrintDialogs::print(QPrinter &printer, int maxPage, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    // The range is fixed to 1..maxPage and starts with every page chosen; the report has no
    // selection to print.
    dialog.setMinMax(1, maxPage);
    dialog.setFromTo(1, maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

void PrintDialogs::setup(QPrinter &printer, QWidget *parent)
{
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

void PrintDialogs::preview(QPrinter &printer, const std::function<void(QPrinter *)> &paint, QWidget *parent)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QString::number(ID_FILE_PRINT_PREVIEW));
    dialog.setWindowTitle(texts().prompt(ID_FILE_PRINT_PREVIEW).toolTip);
    // The dialog is the connection's context, so the connection ends with the dialog, and paint
    // runs each time the preview draws its pages.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    dialog.exec();
}

} // namespace chronel
