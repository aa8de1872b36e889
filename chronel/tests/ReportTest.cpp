#include "ViewerTestSupport.h"

#include "ChronelTexts.h"
#include "EventReport.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>

using namespace chronel;
using namespace chronel::test;

namespace {

const QDateTime kPrinted(QDate(2024, 3, 7), QTime(9, 5, 2));
constexpr int kLineHeight = 180;

ReportBuffers buffersOf(int events, const QString &details = QString())
{
    std::vector<EventRow> rows;
    for (int i = 0; i < events; ++i)
        rows.push_back({i + 1, "07/03/2024", QString("10:%1:00").arg(i % 60, 2, 10, QChar('0')),
                        QString("event %1").arg(i + 1), details, i % 3});
    return fillReportBuffers(EventSnapshot::ofRows(rows));
}

QList<ReportItem> itemsOf(const ReportPage &page, ReportItem::Font font)
{
    QList<ReportItem> out;
    for (const ReportItem &i : page.items)
        if (i.font == font)
            out << i;
    return out;
}

} // namespace

TEST(Report, PagesHoldTwentyOneEventsAndThereIsAlwaysOne)
{
    struct Case {
        int events, pages, onLastPage;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {21, 1, 21}, {22, 2, 1}, {42, 2, 21}, {43, 3, 1}, {2001, 96, 6}};
    const ReportTexts texts = ReportTexts::current();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.events);
        EXPECT_EQ(reportPageCount(c.events), c.pages);
        const ReportBuffers b = buffersOf(c.events);
        const ReportPage last = layoutReportPage(b, c.pages, kPrinted, kLineHeight, texts);
        // Five fields on the first line of an event, one on the second.
        EXPECT_EQ(itemsOf(last, ReportItem::Line).size(), 6 * c.onLastPage);
        ASSERT_EQ(itemsOf(last, ReportItem::Header).size(), 1);
        ASSERT_EQ(itemsOf(last, ReportItem::Titles).size(), 1);
        const QList<ReportItem> footer = itemsOf(last, ReportItem::Footer);
        ASSERT_EQ(footer.size(), 2);
        EXPECT_EQ(footer[1].text, QString("Page %1").arg(c.pages));
    }
    // The events follow each other across pages, newest first.
    const ReportBuffers b = buffersOf(22);
    EXPECT_EQ(itemsOf(layoutReportPage(b, 1, kPrinted, kLineHeight, texts), ReportItem::Line)[3].text,
              QString("event 22"));
    EXPECT_EQ(itemsOf(layoutReportPage(b, 2, kPrinted, kLineHeight, texts), ReportItem::Line)[3].text,
              QString("event 1"));
}

TEST(Report, ThePageIsPlacedInTwips)
{
    const ReportBuffers b =
        fillReportBuffers(EventSnapshot::ofRows({{1, "06/03/2024", "23:59:59", "older", "", 0},
                                                 {2, "07/03/2024", "08:00:00", "Fire", "Panel: 001 Loop: 002 Address: 017    Hall", 2}}));
    const ReportPage page = layoutReportPage(b, 1, kPrinted, kLineHeight, ReportTexts::current());
    const int step = kLineHeight + 20;

    const ReportItem header = itemsOf(page, ReportItem::Header).value(0);
    EXPECT_EQ(QPoint(header.x, header.y), QPoint(500, -400));
    EXPECT_EQ(header.text, QString("Event report 07/03/2024 09:05:02"));
    const ReportItem titles = itemsOf(page, ReportItem::Titles).value(0);
    EXPECT_EQ(QPoint(titles.x, titles.y), QPoint(500, -1000));
    EXPECT_EQ(titles.text, QString::asprintf("%s %9s %11s %10s %60s %35s", "TIME", "DATE", "EVENT", "DESCRIPTION",
                                             "DETAILS", ""));

    const QList<ReportItem> lines = itemsOf(page, ReportItem::Line);
    ASSERT_EQ(lines.size(), 12);
    struct Expected {
        int x, y;
        const char *text;
    } expected[] = {
        {500, -1440 - step, "08:00:00"},
        {1500, -1440 - step, "07/03/2024"},
        {2700, -1440 - step, "ALARM"},
        {3500, -1440 - step, "Fire"},
        {10500, -1440 - step, "Panel: 001 Loop: 002 Address: 017    Hal"},
        {6100, -1440 - 2 * step, "l"},
        {500, -1440 - 3 * step, "23:59:59"},
    };
    for (int i = 0; i < int(std::size(expected)); ++i) {
        EXPECT_EQ(QPoint(lines[i].x, lines[i].y), QPoint(expected[i].x, expected[i].y)) << i;
        EXPECT_EQ(lines[i].text, QString(expected[i].text)) << i;
        EXPECT_FALSE(lines[i].rightAligned);
    }

    const QList<ReportItem> footer = itemsOf(page, ReportItem::Footer);
    EXPECT_EQ(QPoint(footer[0].x, footer[0].y), QPoint(500, -10800));
    EXPECT_EQ(footer[0].text, QString("Event Viewer"));
    EXPECT_FALSE(footer[0].rightAligned);
    EXPECT_EQ(QPoint(footer[1].x, footer[1].y), QPoint(15000, -10800));
    EXPECT_TRUE(footer[1].rightAligned);
}

TEST(Report, DetailsAreCutIntoTheirTwoLinesAndNothingPastOneHundredPrints)
{
    QString details;
    for (int i = 0; i < 100; ++i)
        details += QChar('A' + i % 26);
    details += "0123456789ABCDEFGHIJ";
    const ReportBuffers b = buffersOf(1, details);
    EXPECT_EQ(b.details1.value(0), details.left(40));
    EXPECT_EQ(b.details2.value(0), details.mid(40, 60));
    const ReportPage page = layoutReportPage(b, 1, kPrinted, kLineHeight, ReportTexts::current());
    const QList<ReportItem> lines = itemsOf(page, ReportItem::Line);
    EXPECT_EQ(lines[4].text, details.left(40));
    EXPECT_EQ(lines[5].text, details.mid(40, 60));
    for (const ReportItem &i : page.items)
        EXPECT_FALSE(i.text.contains(details.mid(100))) << i.text.toStdString();

    // Shorter details give shorter or empty parts.
    const ReportBuffers shortOnes = buffersOf(1, "Panel: 001");
    EXPECT_EQ(shortOnes.details1.value(0), QString("Panel: 001"));
    EXPECT_EQ(shortOnes.details2.value(0), QString(""));
}

TEST(Report, TheFontIsFixedPitchAndAFullPageEndsAboveTheFooter)
{
    const QFont line = reportFont(ReportItem::Line);
    EXPECT_TRUE(QFontInfo(line).fixedPitch()) << QFontInfo(line).family().toStdString();
    EXPECT_NEAR(QFontMetricsF(line).height(), 180, 4);
    const QFont titles = reportFont(ReportItem::Titles);
    EXPECT_TRUE(titles.bold() && titles.italic() && titles.underline());
    EXPECT_TRUE(reportFont(ReportItem::Header).italic() && !line.italic());

    const int h = reportLineHeight();
    const ReportPage page = layoutReportPage(buffersOf(21), 1, kPrinted, h, ReportTexts::current());
    int lowest = 0;
    for (const ReportItem &i : itemsOf(page, ReportItem::Line))
        lowest = qMin(lowest, i.y - h);
    EXPECT_GT(lowest, -10800);
    // The widest kind and a full first part of the details stay in their columns.
    const QFontMetricsF m(line);
    EXPECT_LT(500 + m.horizontalAdvance("00:00:00"), 1500);
    EXPECT_LT(1500 + m.horizontalAdvance("00/00/0000"), 2700);
    EXPECT_LT(2700 + m.horizontalAdvance("ALARM"), 3500);
    EXPECT_LT(10500 + m.horizontalAdvance(QString(40, 'W')), 15000);
}

TEST(Report, APageRangePrintsExactlyThosePages)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("range.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    const ReportBuffers b = buffersOf(5 * 21);
    ASSERT_EQ(reportPageCount(b.size()), 5);
    ASSERT_TRUE(printReport(printer, b, ReportTexts::current(), [] { return kPrinted; }));
    const PdfPages pages = pdfPages(pdf);
    EXPECT_EQ(pages.count, 2);
    EXPECT_TRUE(pages.landscape);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Page 2") && text.contains("Page 3")) << text.toStdString();
    EXPECT_FALSE(text.contains("Page 1") || text.contains("Page 4") || text.contains("Page 5"));
    // Page 2 begins with the 22nd newest event.
    EXPECT_TRUE(text.contains("event 84")) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression("event 85\\b")));

    struct Span {
        QPrinter::PrintRange range;
        int from, to, first, last;
    } spans[] = {{QPrinter::AllPages, 0, 0, 1, 5},
                 {QPrinter::PageRange, 2, 3, 2, 3},
                 {QPrinter::PageRange, 4, 9, 4, 5},
                 {QPrinter::PageRange, 0, 0, 1, 5}};
    for (const Span &s : spans) {
        QPrinter p;
        p.setPrintRange(s.range);
        p.setFromTo(s.from, s.to);
        const PageSpan span = pagesToPrint(5, p);
        EXPECT_EQ(span.first, s.first);
        EXPECT_EQ(span.last, s.last);
    }
}
