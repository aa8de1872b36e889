#include "ViewerTestSupport.h"

#include "EventReport.h"
#include "Resources.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>

#include <malloc.h>

#include <algorithm>
#include <iostream>

#include <optional>

using namespace chronel;
using namespace chronel::test;

namespace {

class Printing : public ViewerFolder {
protected:
    void SetUp() override
    {
        ViewerFolder::SetUp();
        dialogs.file = out.filePath("report.pdf");
    }
    void startPrinting()
    {
        start();
        view().setPrintDialogs(&dialogs);
    }
    PdfPrintDialogs dialogs;
};

// Bytes of the heap in use, over every arena and the large blocks mapped on their own.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

TEST_F(Printing, TwentyTwoEventsPrintOnTwoLandscapePages)
{
    QList<Row> rows;
    for (int i = 1; i <= 22; ++i)
        rows << Row{QString("10:00:%1").arg(i, 2, 10, QChar('0')), "07/03/2024", 2, QString("Alarm number %1").arg(i),
                    "Panel: 001 Loop: 002 Address: 017    Stairs"};
    addRows(rows);
    startPrinting();
    trigger(ID_FILE_PRINT);
    EXPECT_EQ(dialogs.maxPages, QList<int>({2}));
    EXPECT_EQ(view().GetDocument().report().size(), 0);  // emptied when printing ended

    const PdfPages pages = pdfPages(dialogs.file);
    EXPECT_EQ(pages.count, 2);
    EXPECT_TRUE(pages.landscape);
    const QString text = pdfText(dialogs.file);
    const QStringList pageTexts = text.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pageTexts.size(), 2) << text.toStdString();
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(pageTexts[p].contains("Event report ")) << p;
        EXPECT_TRUE(pageTexts[p].contains("TIME DATE EVENT DESCRIPTION DETAILS")) << pageTexts[p].toStdString();
        EXPECT_TRUE(pageTexts[p].contains("Event Viewer")) << p;
        EXPECT_TRUE(pageTexts[p].contains(QString("Page %1").arg(p + 1))) << p;
    }
    EXPECT_TRUE(pageTexts[0].contains("10:00:22 07/03/2024 ALARM Alarm number 22 Panel: 001 Loop: 002 Address: 017 Sta"))
        << pageTexts[0].toStdString();
    EXPECT_FALSE(pageTexts[0].contains("Alarm number 1 "));
    EXPECT_TRUE(pageTexts[1].contains("Alarm number 1 ")) << pageTexts[1].toStdString();
    EXPECT_EQ(pageTexts[1].count("ALARM"), 1);
}

TEST_F(Printing, NothingToShowPrintsTheEmptyReport)
{
    QFile::remove(eventFile());
    messageDuring([&] { startPrinting(); });
    trigger(ID_FILE_PRINT);
    EXPECT_EQ(dialogs.maxPages, QList<int>({1}));
    EXPECT_EQ(pdfPages(dialogs.file).count, 1);
    const QString text = pdfText(dialogs.file);
    EXPECT_TRUE(text.contains("Event report") && text.contains("TIME DATE EVENT DESCRIPTION DETAILS") &&
                text.contains("Page 1"))
        << text.toStdString();
    EXPECT_FALSE(QFile::exists(eventFile()));
}

TEST_F(Printing, ThePreviewShowsEveryPageInLandscapeAndLetsTheRowsGoWhenClosed)
{
    addNumberedRows(43);
    startPrinting();
    dialogs.from = dialogs.to = 2;  // a range chosen earlier does not cut the preview
    trigger(ID_FILE_PRINT);
    int pages = 0;
    int buffered = 0;
    bool seen = false;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    view().setPrintDialogs(nullptr);  // the framework's own preview
    QPointer<QTimer> watch = varnel::test::whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        seen = true;
        if (auto *widget = preview->findChild<QPrintPreviewWidget *>()) {
            pages = widget->pageCount();
            orientation = widget->orientation() == QPageLayout::Landscape ? QPageLayout::Landscape : orientation;
        }
        buffered = int(view().GetDocument().report().size());
        preview->reject();
    });
    trigger(ID_FILE_PRINT_PREVIEW);
    delete watch.data();
    EXPECT_TRUE(seen);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    EXPECT_EQ(buffered, 43);
    EXPECT_EQ(view().GetDocument().report().size(), 0);
}

// Printing a page lays it out from the list's rows then: printing the whole of a large log, as a
// user does by default, holds neither a copy of its rows nor the layout of the pages not yet
// printed or already printed, and the pages printed are those of the list.
TEST_F(Printing, PrintingALargeLogHoldsOnlyThePageBeingPrinted)
{
    const int events = 50000;
    const int pageCount = reportPageCount(events);
    addNumberedRows(events);
    startPrinting();
    ASSERT_EQ(rowCount(), events);
    // The heap as each page after the first begins, the one before it painted.
    struct SamplingPrinter : QPrinter {
        SamplingPrinter() : QPrinter(QPrinter::HighResolution) {}
        bool newPage() override
        {
            const size_t heap = heapInUse();
            if (!heapAfterPage1)
                heapAfterPage1 = heap;
            heapPeak = std::max(heapPeak, heap);
            ++pagesBegun;
            return QPrinter::newPage();
        }
        std::optional<size_t> heapAfterPage1;
        size_t heapPeak = 0;
        int pagesBegun = 0;
    };
    struct Measured : PrintDialogs {
        QString file;
        std::optional<size_t> heapAfterPage1;
        size_t heapPeak = 0;
        int pagesBegun = 0;
        bool firstPagesOnly = false;
        void preview(QPrinter &, const std::function<void(QPrinter *)> &paint, QWidget *) override
        {
            SamplingPrinter pdf;
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(file);
            if (firstPagesOnly) {
                pdf.setPrintRange(QPrinter::PageRange);
                pdf.setFromTo(1, 2);
            }
            paint(&pdf);  // else every page: the print range a user leaves as it is
            heapAfterPage1 = pdf.heapAfterPage1;
            heapPeak = pdf.heapPeak;
            pagesBegun = pdf.pagesBegun;
        }
    } measured;
    measured.file = out.filePath("preview.pdf");
    view().setPrintDialogs(&measured);
    // What a first print keeps for the rest of the process (fonts, glyphs) is not measured.
    measured.firstPagesOnly = true;
    trigger(ID_FILE_PRINT_PREVIEW);
    measured.firstPagesOnly = false;
    measured.heapAfterPage1.reset();
    measured.heapPeak = 0;
    const size_t heapBefore = heapInUse();
    trigger(ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(measured.heapAfterPage1) << "page 2 was never begun";
    ASSERT_EQ(measured.pagesBegun, pageCount - 1);
    // Copying the rows' fields took some 20 MB for 50,000 rows, laying out every page before
    // the first some 28 MB: 1 MB is room for the printer's own pages and the allocator's moves,
    // and 4 MB, at any page, for what the PDF keeps of each page it has written.
    std::cout << "[ FIGURES  ] " << pageCount << " pages of " << events << " events: the heap grew by "
              << (qint64(*measured.heapAfterPage1) - qint64(heapBefore)) / 1024 << " KB once page 1 was printed, by "
              << (qint64(measured.heapPeak) - qint64(heapBefore)) / 1024 << " KB at most\n";
    EXPECT_LT(qint64(*measured.heapAfterPage1) - qint64(heapBefore), 1 << 20);
    EXPECT_LT(qint64(measured.heapPeak) - qint64(heapBefore), 4 << 20);
    EXPECT_EQ(pdfPages(measured.file).count, pageCount);
    const QStringList pages = pdfText(measured.file, 1, 2).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QString("\\brow %1\\b").arg(events - 1)))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QString("\\brow %1\\b").arg(events - 2 * EVENTS_PER_PAGE))))
        << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains("Page 2"));
    const QString last = pdfText(measured.file, pageCount, pageCount);
    EXPECT_TRUE(last.contains(QRegularExpression("\\brow 0\\b"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QString("Page %1").arg(pageCount))) << last.toStdString();
    view().setPrintDialogs(nullptr);
}

TEST_F(Printing, PrinterConfigurationOpensThePageSetUpOfTheViewersPrinter)
{
    start();
    bool seen = false;
    QPointer<QTimer> watch = varnel::test::whenModal<QDialog>([&](QDialog *setup) {
        seen = true;
        setup->reject();
    });
    trigger(ID_FILE_PRINT_SETUP);
    delete watch.data();
    EXPECT_TRUE(seen);
}
