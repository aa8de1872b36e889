#pragma once
// The event report: the layout of each landscape page in twips, made from the list's rows when
// the page is printed, and its drawing on a printer. Nothing holds the whole report: a page
// reads its own 21 rows, so printing two pages of a large log costs two pages. The layout is
// plain data that tests read; QPrinter, the print dialog and the preview only draw it.
#include "Tabla.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

namespace chronel {

inline constexpr int EVENTS_PER_PAGE = 21;

// The kind text of Evento: "INFO", "FAULT", "ALARM" for 0 to 2, else the number itself.
QString kindText(qint64 evento);

// Pages for `events` events: at least 1.
int reportPageCount(qsizetype events);

// The texts a page shows, in the interface language.
struct ReportTexts {
    QString header, time, date, event, description, details, footer, page;
    QString kinds[3];  // the kind texts of kinds 0 to 2, as kindText gives them
    static ReportTexts current();
    // The kind text of Evento, as kindText but from these texts.
    QString kind(qint64 evento) const;
};

// One text of a page. x and y are twips from the top left corner of the printable area, y
// negative downwards; (x, y) is the top left of the text, or its top right when rightAligned.
struct ReportItem {
    enum Font { Header, Titles, Line, Footer };
    Font font = Line;
    int x = 0;
    int y = 0;
    QString text;
    bool rightAligned = false;
};
struct ReportPage {
    int number = 0;
    QList<ReportItem> items;
};

inline constexpr int kReportLineStep = 20;      // twips between two lines, above the line height
inline constexpr int kReportFirstLineY = -1440;
inline constexpr int kReportPageRight = 15000;  // where the page number ends
inline constexpr int kReportKindX = 2700;         // where the kind column begins
inline constexpr int kReportDescriptionX = 3500;  // where descriptions begin when the kinds fit before

// Where the description column begins for `texts`: at kReportDescriptionX, or further right,
// two blanks after the widest kind text measured with the line font, when that text reaches it.
int reportDescriptionX(const ReportTexts &texts);

// Page `page` (1-based) of the report on `rows` (newest first): header, column titles, up to
// EVENTS_PER_PAGE events of two lines each, footer. `lineHeight` is the line font's height in
// twips with its leading. Only the page's own rows are read.
ReportPage layoutReportPage(const EventSnapshot &rows, int page, const QDateTime &printedAt, int lineHeight,
                            const ReportTexts &texts);

// The report's fixed-pitch fonts, sized in twips: a cell (ascent and descent) of 180 twips, 9 pt.
QFont reportFont(ReportItem::Font font);
// The line font's height with its leading, in twips.
int reportLineHeight();
// Draws `page` with a painter whose units are twips, y downwards.
void paintReportPage(QPainter &painter, const ReportPage &page);

// The first and last page to print: the printer's page range when it has one, within 1 to
// pageCount; all pages otherwise. first > last when the range holds none of them.
struct PageSpan {
    int first = 1;
    int last = 1;
};
PageSpan pagesToPrint(int pageCount, const QPrinter &printer);

// Prints the pages of pagesToPrint on `printer`, landscape, each laid out from `rows` when it
// is printed, with the time it was printed. False when the printer could not be started.
bool printReport(QPrinter &printer, const EventSnapshot &rows, const ReportTexts &texts,
                 const std::function<QDateTime()> &clock = {});
// The same for a report of `pageCount` pages that `layout` lays out one by one (page, time
// printed, line height).
using ReportLayout = std::function<ReportPage(int page, const QDateTime &printedAt, int lineHeight)>;
bool printReportPages(QPrinter &printer, int pageCount, const ReportLayout &layout,
                      const std::function<QDateTime()> &clock = {});

} // namespace chronel
