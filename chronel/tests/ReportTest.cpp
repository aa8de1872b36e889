/*
 * Tests the event report's page layout and printing. reportPageCount and pagesToPrint decide which
 * pages exist and which get printed. layoutReportPage turns a snapshot of event rows into
 * positioned items for one page, and printReport sends the pages to a QPrinter. Two small helpers
 * build snapshots of numbered events and pick a page's items by font, so each test can check
 * positions, texts and counts. A local copy of a list-based layout serves as the reference: the
 * large-log test compares both page by page, first item by item and then as PDF text.
 */
#include "ViewerTestSupport.h"

#include "Advances.h"
#include "ChronelApp.h"
#include "ChronelTexts.h"
#include "EventReport.h"
#include "Language.h"
#include "ProjectFixtures.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPrinter>
#include <QRegularExpression>

using namespace chronel;
using namespace chronel::test;

namespace {

// A fixed print time keeps the header text predictable; it shows as "07/03/2024 09:05:02".
const QDateTime kPrinted(QDate(2024, 3, 7), QTime(9, 5, 2));
// Each printed line moves y down by this height plus 20, which gives steps of 200 in these tests.
constexpr int kLineHeight = 180;

// Rows are numbered from 1 and share one date. The minutes count up ("10:00:00", "10:01:00") and
// kinds cycle 0, 1, 2, while each row gets the same details. The description "event N" lets a test
// find a row by its number.
EventSnapshot rowsOf(int events, const QString &details = QString())
{
    std::vector<EventRow> rows;
    for (int i = 0; i < events; ++i)
        rows.push_back({i + 1, "07/03/2024", QString("10:%1:00").arg(i % 60, 2, 10, QChar('0')),
                        QString("event %1").arg(i + 1), details, i % 3});
    return EventSnapshot::ofRows(rows);
}

// Keeps the page's original order, so an index like [3] means the fourth item of that font on the
// page.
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
    // Each case gives an event count, the expected page count and the events on the last page. For
    // example, 2001 events need 96 pages: 95 full pages hold 1995 events and 6 remain. Zero events
    // still give one page with header, titles and footer but no event lines.
    struct Case {
        int events, pages, onLastPage;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {21, 1, 21}, {22, 2, 1}, {42, 2, 21}, {43, 3, 1}, {2001, 96, 6}};
    const ReportTexts texts = ReportTexts::current();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.events);
        EXPECT_EQ(reportPageCount(c.events), c.pages);
        const EventSnapshot b = rowsOf(c.events);
        // Only the last page is laid out; it holds six Line items per event.
        const ReportPage last = layoutReportPage(b, c.pages, kPrinted, kLineHeight, texts);
        // Five fields on the first line of an event, one on the second.
        EXPECT_EQ(itemsOf(last, ReportItem::Line).size(), 6 * c.onLastPage);
        ASSERT_EQ(itemsOf(last, ReportItem::Header).size(), 1);
        ASSERT_EQ(itemsOf(last, ReportItem::Titles).size(), 1);
        const QList<ReportItem> footer = itemsOf(last, ReportItem::Footer);
        ASSERT_EQ(footer.size(), 2);
        // The footer's second item carries the page number.
        EXPECT_EQ(footer[1].text, QString("Page %1").arg(c.pages));
    }
    // The events follow each other across pages, newest first.
    const EventSnapshot b = rowsOf(22);
    // Line item 3 is the description of the page's first event. Page 1 therefore opens with the
    // newest event, 22, and page 2 with the one left over, event 1.
    EXPECT_EQ(itemsOf(layoutReportPage(b, 1, kPrinted, kLineHeight, texts), ReportItem::Line)[3].text,
              QString("event 22"));
    EXPECT_EQ(itemsOf(layoutReportPage(b, 2, kPrinted, kLineHeight, texts), ReportItem::Line)[3].text,
              QString("event 1"));
}

TEST(Report, ThePageIsPlacedInTwips)
{
    // The rows are given oldest first, while the layout puts event 2 at the top.
    const EventSnapshot b = EventSnapshot::ofRows(
        {{1, "06/03/2024", "23:59:59", "older", "", 0}, {2, "07/03/2024", "08:00:00", "Fire", "Panel: 001 Loop: 002 Address: 017    Hall", 2}});
    const ReportPage page = layoutReportPage(b, 1, kPrinted, kLineHeight, ReportTexts::current());
    // With kLineHeight 180 each line sits 200 lower. The newest event's first line is at -1640 and
    // its second details line at -1840; the older event starts at -2040.
    const int step = kLineHeight + 20;

    const ReportItem header = itemsOf(page, ReportItem::Header).value(0);
    EXPECT_EQ(QPoint(header.x, header.y), QPoint(500, -400));
    EXPECT_EQ(header.text, QString("Event report 07/03/2024 09:05:02"));
    const ReportItem titles = itemsOf(page, ReportItem::Titles).value(0);
    EXPECT_EQ(QPoint(titles.x, titles.y), QPoint(500, -1000));
    // The titles are right-justified to widths 9, 11, 10, 60 and 35 and joined by single spaces,
    // just as asprintf pads them.
    EXPECT_EQ(titles.text, QString::asprintf("%s %9s %11s %10s %60s %35s", "TIME", "DATE", "EVENT", "DESCRIPTION",
                                             "DETAILS", ""));

    const QList<ReportItem> lines = itemsOf(page, ReportItem::Line);
    // Two events with six items each.
    ASSERT_EQ(lines.size(), 12);
    // Kind 2 prints as ALARM. The details break after the fortieth character, so "Hal" ends the
    // first part and "l" stands alone at x 6100, one line lower.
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
    // Only the first seven items are checked: the newest event's six and the older event's time.
    for (int i = 0; i < int(std::size(expected)); ++i) {
        EXPECT_EQ(QPoint(lines[i].x, lines[i].y), QPoint(expected[i].x, expected[i].y)) << i;
        EXPECT_EQ(lines[i].text, QString(expected[i].text)) << i;
        EXPECT_FALSE(lines[i].rightAligned);
    }

    const QList<ReportItem> footer = itemsOf(page, ReportItem::Footer);
    ASSERT_EQ(footer.size(), 2);
    // Both footer items share y -10800; only the page number, anchored at x 15000, is
    // right-aligned.
    EXPECT_EQ(QPoint(footer[0].x, footer[0].y), QPoint(500, -10800));
    EXPECT_EQ(footer[0].text, QString("Event Viewer"));
    EXPECT_FALSE(footer[0].rightAligned);
    EXPECT_EQ(QPoint(footer[1].x, footer[1].y), QPoint(15000, -10800));
    EXPECT_TRUE(footer[1].rightAligned);
}

TEST(Report, DetailsAreCutIntoTheirTwoLinesAndNothingPastOneHundredPrints)
{
    QString details;
    // Builds 100 letters cycling A to Z, then appends 20 more characters that must never print.
    for (int i = 0; i < 100; ++i)
        details += QChar('A' + i % 26);
    details += "0123456789ABCDEFGHIJ";
    const ReportPage page = layoutReportPage(rowsOf(1, details), 1, kPrinted, kLineHeight, ReportTexts::current());
    const QList<ReportItem> lines = itemsOf(page, ReportItem::Line);
    // For the single event, items 4 and 5 hold characters 0 to 39 and 40 to 99 of the details.
    EXPECT_EQ(lines[4].text, details.left(40));
    EXPECT_EQ(lines[5].text, details.mid(40, 60));
    // The characters past index 99 appear in no item at all, header and footer included.
    for (const ReportItem &i : page.items)
        EXPECT_FALSE(i.text.contains(details.mid(100))) << i.text.toStdString();

    // Shorter details give shorter or empty parts.
    const QList<ReportItem> shortOnes =
        itemsOf(layoutReportPage(rowsOf(1, "Panel: 001"), 1, kPrinted, kLineHeight, ReportTexts::current()),
                ReportItem::Line);
    EXPECT_EQ(shortOnes[4].text, QString("Panel: 001"));
    // A 10-character text fills only the first part. The second part stays as an empty item, so
    // each event still has six.
    EXPECT_EQ(shortOnes[5].text, QString(""));
}

TEST(Report, TheFontIsFixedPitchAndAFullPageEndsAboveTheFooter)
{
    const QFont line = reportFont(ReportItem::Line);
    // Measured as the printer draws it, whatever faces are installed.
    QPrinter printer(QPrinter::HighResolution);
    // The font is measured as a high-resolution printer draws it. The check passes only when
    // otherAdvances returns an empty string; on failure the family actually chosen is printed.
    EXPECT_EQ(varnel::test::otherAdvances(line, &printer).toStdString(), "") << QFontInfo(line).family().toStdString();
    // The font height must stay within 4 of 180, the line height the other tests use.
    EXPECT_NEAR(QFontMetricsF(line).height(), 180, 4);
    const QFont titles = reportFont(ReportItem::Titles);
    EXPECT_TRUE(titles.bold() && titles.italic() && titles.underline());
    EXPECT_TRUE(reportFont(ReportItem::Header).italic() && !line.italic());

    // This check uses the real line height rather than kLineHeight.
    const int h = reportLineHeight();
    const ReportPage page = layoutReportPage(rowsOf(21), 1, kPrinted, h, ReportTexts::current());
    int lowest = 0;
    // Each line's bottom is its y minus h. With h near 180, the second line of the 21st event sits
    // at -1440 - 42 * 200 = -9840 and ends near -10020, above the footer at -10800.
    for (const ReportItem &i : itemsOf(page, ReportItem::Line))
        lowest = qMin(lowest, i.y - h);
    EXPECT_GT(lowest, -10800);
    // The widest kind and a full first part of the details stay in their columns.
    const QFontMetricsF m(line);
    // Each column's widest text must end before the next column starts: time (500) before date
    // (1500), date before kind (2700), ALARM before description (3500). Forty wide W characters of
    // details must also fit between 10500 and 15000.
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
    // 105 events make exactly 5 pages.
    const EventSnapshot b = rowsOf(5 * 21);
    ASSERT_EQ(reportPageCount(b.size()), 5);
    // The print time comes from the lambda, so every header shows kPrinted.
    ASSERT_TRUE(printReport(printer, b, ReportTexts::current(), [] { return kPrinted; }));
    const PdfPages pages = pdfPages(pdf);
    // Only pages 2 and 3 reach the PDF, laid out landscape.
    EXPECT_EQ(pages.count, 2);
    EXPECT_TRUE(pages.landscape);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Page 2") && text.contains("Page 3")) << text.toStdString();
    EXPECT_FALSE(text.contains("Page 1") || text.contains("Page 4") || text.contains("Page 5"));
    // Page 2 begins with the 22nd newest event.
    EXPECT_TRUE(text.contains("event 84")) << text.toStdString();
    // Newest first, page 1 holds events 105 down to 85 and page 2 starts at 84, so event 85 must
    // be absent.
    EXPECT_FALSE(text.contains(QRegularExpression("event 85\\b")));

    // Cases: AllPages prints 1 to 5 whatever from and to say. A range of 4 to 9 is cut at the last
    // page, 5. PageRange with from 0 prints every page.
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

namespace {

// The report as it was printed when printing began by copying every row's fields into six
// lists of the document and each page was laid out from those lists. Kept only here, as the
// reference that the pages laid out from the list's rows must match.
namespace before {

// One list per column; each index is one row, in the snapshot's order, which the first test shows
// is newest first.
struct Lists {
    QStringList time, date, kind, description, details1, details2;
};

// The details are split here into their first 40 and next 60 characters, so anything past 100
// never reaches the lists.
Lists fill(const EventSnapshot &rows)
{
    Lists b;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const EventRow row = rows.row(i);
        b.time << row.Hora;
        b.date << row.Fecha;
        b.kind << kindText(row.Evento);
        b.description << row.Descripcion;
        b.details1 << row.Detalles.mid(0, 40);
        b.details2 << row.Detalles.mid(40, 60);
    }
    return b;
}

// Produces the same items, coordinates and order that the tests above expect from
// layoutReportPage, taking the rows straight from the lists.
ReportPage layout(const Lists &b, int page, const QDateTime &printedAt, int lineHeight, const ReportTexts &t)
{
    ReportPage out;
    out.number = page;
    auto add = [&](ReportItem::Font font, int x, int y, const QString &text, bool rightAligned = false) {
        out.items.append({font, x, y, text, rightAligned});
    };
    // Pads on the left to the given width, the same as asprintf's %9s and the like.
    auto right = [](const QString &s, int width) { return s.rightJustified(width, QLatin1Char(' ')); };
    add(ReportItem::Header, 500, -400,
        t.header + ' ' + printedAt.toString("dd/MM/yyyy") + ' ' + printedAt.toString("HH:mm:ss"));
    add(ReportItem::Titles, 500, -1000,
        QStringList{t.time, right(t.date, 9), right(t.event, 11), right(t.description, 10), right(t.details, 60),
                    right(QString(), 35)}
            .join(' '));
    const int lineX[] = {500, 1500, 2700, 3500, 10500};
    int y = -1440;
    // With the 21 events per page the first test expects, page 2 starts at list index 21.
    const qsizetype begin = qsizetype(EVENTS_PER_PAGE) * (page - 1);
    // The size bound stops the last page short; with no rows the loop adds nothing.
    for (qsizetype i = begin; i < begin + EVENTS_PER_PAGE && i < b.time.size(); ++i) {
        // y moves before each line is drawn, so the first line sits one step below -1440.
        y -= lineHeight + 20;
        const QString fields[] = {b.time[i], b.date[i], b.kind[i], b.description[i], b.details1[i]};
        for (int f = 0; f < 5; ++f)
            add(ReportItem::Line, lineX[f], y, fields[f]);
        y -= lineHeight + 20;
        add(ReportItem::Line, 6100, y, b.details2[i]);
    }
    add(ReportItem::Footer, 500, -10800, t.footer);
    // The page number is right-aligned at x 15000, on the footer's line.
    add(ReportItem::Footer, 15000, -10800, t.page + ' ' + QString::number(page), true);
    return out;
}

} // namespace before

// A log as the monitor writes it, with every kind, an unknown one, and details of every length.
EventSnapshot variedRows(int events)
{
    // Six descriptions, one of them empty and one long, cycling with i.
    const char *descriptions[] = {"Session start", "Communication error", "FIRE ALARM", "", "Fault: loop open circuit",
                                  "MUTE (ACK) pushed in the Panel Emulation"};
    std::vector<EventRow> rows;
    for (int i = 0; i < events; ++i) {
        // The place text is repeated i % 9 times to vary the detail length. At i = 8 the details
        // are 37 + 64 = 101 characters, so one character falls past 100 and is cut. Every seventh
        // row has no details at all.
        const QString place = QString("Place %1 ").arg(i).repeated(i % 9);
        // Dates run 01 to 28 and times count minutes and seconds from i. Every fifth row gets kind
        // 7, outside the three kinds used elsewhere.
        rows.push_back({i + 1, QString("%1/03/2024").arg(i % 28 + 1, 2, 10, QChar('0')),
                        QString("10:%1:%2").arg(i / 60 % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
                        descriptions[i % 6],
                        i % 7 == 0 ? QString() : QString("Panel: %1 Loop: 002 Address: 017    %2").arg(i % 8, 3, 10, QChar('0')).arg(place),
                        i % 5 == 4 ? 7 : i % 3});
    }
    return EventSnapshot::ofRows(rows);
}

// Prints through a high-resolution PDF printer and returns the PDF's text, or "<not printed>" when
// the print call fails so the failure is visible in the messages.
QString printToPdf(const QString &file, const std::function<bool(QPrinter &)> &print)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return print(printer) ? pdfText(file) : QString("<not printed>");
}

} // namespace

// Every page of a large log prints as it did when the whole report was copied first.
TEST(Report, EveryPageOfALargeLogPrintsAsItDidFromACopyOfTheRows)
{
    // 10000 rows need 477 pages: 476 full pages hold 9996 rows and 4 remain.
    const EventSnapshot rows = variedRows(10000);
    const int pages = reportPageCount(rows.size());
    const ReportTexts texts = ReportTexts::current();
    // The reference lists are filled once and reused for every page.
    const before::Lists lists = before::fill(rows);

    // Page by page, the same texts in the same places.
    for (int page = 1; page <= pages; ++page) {
        const ReportPage now = layoutReportPage(rows, page, kPrinted, kLineHeight, texts);
        const ReportPage then = before::layout(lists, page, kPrinted, kLineHeight, texts);
        // ASSERT stops at the first page that differs, so a single mismatch does not flood the
        // output.
        ASSERT_EQ(now.items.size(), then.items.size()) << "page " << page;
        for (qsizetype i = 0; i < now.items.size(); ++i) {
            const ReportItem &a = now.items[i];
            const ReportItem &b = then.items[i];
            ASSERT_TRUE(a.font == b.font && a.x == b.x && a.y == b.y && a.text == b.text &&
                        a.rightAligned == b.rightAligned)
                << "page " << page << " item " << i << ": " << a.text.toStdString() << " / " << b.text.toStdString();
        }
    }

    // And on paper: the text of every page as the PDF reader finds it.
    QTemporaryDir dir;
    const QString printed = printToPdf(dir.filePath("now.pdf"), [&](QPrinter &p) {
        return printReport(p, rows, texts, [] { return kPrinted; });
    });
    // The reference goes through printReportPages with before::layout as the page source, so the
    // two PDFs differ only in how their items were laid out.
    const QString reference = printToPdf(dir.filePath("before.pdf"), [&](QPrinter &p) {
        return printReportPages(
            p, pages,
            [&](int page, const QDateTime &at, int lineHeight) {
                return before::layout(lists, page, at, lineHeight, texts);
            },
            [] { return kPrinted; });
    });
    EXPECT_EQ(pdfPages(dir.filePath("now.pdf")).count, pages);
    // Page texts are split at form feeds. The split may give more pieces than pages, so the pieces
    // are counted and compared one by one.
    const QStringList printedPages = printed.split('\f');
    const QStringList referencePages = reference.split('\f');
    ASSERT_EQ(printedPages.size(), referencePages.size()) << printed.left(500).toStdString();
    ASSERT_GE(printedPages.size(), pages);
    for (int p = 0; p < printedPages.size(); ++p)
        ASSERT_EQ(printedPages[p], referencePages[p]) << "page " << p + 1;
    // The last page's footer carries the page count.
    EXPECT_TRUE(printedPages[pages - 1].contains("Page " + QString::number(pages)));
}

// In every language the kind column holds its widest text: the description begins after it.
TEST(Report, TheKindColumnHoldsTheWidestKindTextOfEveryLanguage)
{
    const QFontMetricsF m(reportFont(ReportItem::Line));
    const EventSnapshot rows = EventSnapshot::ofRows(
        {{1, "07/03/2024", "10:00:00", "Session start", "", 0},
         {2, "07/03/2024", "10:00:01", "Communication error", "Panel: 004 Loop: 000 Address: 000    ", 1},
         {3, "07/03/2024", "10:00:02", "FIRE ALARM", "Panel: 001 Loop: 002 Address: 017    Main stairs", 2}});
    for (const varnel::LanguageCode &language : varnel::LanguageCodes) {
        SCOPED_TRACE(language.code);
        // Builds a library for this language over the English texts, looking in the fixtures' bin
        // folder.
        const varnel::LanguageLibrary library(texts().english(), varnel::ProgramFolder(varnel::fixtures::binDir()),
                                              QLatin1String(kLanguageFileStem), QLatin1String(language.code));
        // Only ENG may come without a loaded file.
        ASSERT_TRUE(library.loaded() || QLatin1String(language.code) == QLatin1String("ENG"));
        texts().setLanguage(&library);
        // The local texts takes the language's report texts and from here hides the function
        // texts(), so the reset below has to name it in full. The reset returns later code to the
        // default texts.
        const ReportTexts texts = ReportTexts::current();
        chronel::texts().setLanguage(nullptr);
        const QList<ReportItem> lines = itemsOf(layoutReportPage(rows, 1, kPrinted, kLineHeight, texts), ReportItem::Line);
        // Three events with six items each.
        ASSERT_EQ(lines.size(), 18);
        for (int event = 0; event < 3; ++event) {
            // Newest first, event 0 is the third row, of kind 2; hence kinds[2 - event].
            const ReportItem &kind = lines[6 * event + 2];
            const ReportItem &description = lines[6 * event + 3];
            EXPECT_EQ(kind.text, texts.kinds[2 - event]);
            // Two blanks at least between the two.
            EXPECT_LE(kind.x + m.horizontalAdvance(kind.text + "  "), description.x) << kind.text.toStdString();
            // The date before and the details after keep their places.
            EXPECT_EQ(lines[6 * event + 1].x, 1500);
            EXPECT_EQ(lines[6 * event + 4].x, 10500);
        }
        // Where the texts fit, the columns stay where they always were.
        if (QLatin1String(language.code) == QLatin1String("ENG")) {
            // With English texts the description column keeps its x of 3500.
            EXPECT_EQ(lines[3].x, 3500);
        }
    }
}
