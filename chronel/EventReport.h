#pragma once
// The event report: the buffers the document fills when printing begins, the layout of each
// landscape page in twips, and its drawing on a printer. The layout is plain data that tests
// read; QPrinter, the print dialog and the preview only draw it.
#include "Tabla.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;
class QPrinter;

namespace chronel {

inline constexpr int EVENTS_PER_PAGE = 21;

// The kind text of Evento: "INFO", "FAULT", "ALARM" for 0 to 2, else the number itself.
QString kindText(qint64 evento);

// CChronelDoc's six report lists; index i is the i-th event of the report, newest first.
struct ReportBuffers {
    QStringList time;
    QStringList date;
    QStringList kind;
    QStringList description;
    QStringList details1;  // characters 0 to 39 of the details
    QStringList details2;  // characters 40 to 99
    qsizetype size() const { return time.size(); }
    void clear();
};
// The buffers of `rows`, in their order (newest first).
ReportBuffers fillReportBuffers(const EventSnapshot &rows);

// Pages for `events` events: at least 1.
int reportPageCount(qsizetype events);

// The texts a page shows, in the interface language.
struct ReportTexts {
    QString header, time, date, event, description, details, footer, page;
    static ReportTexts current();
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

// Page `page` (1-based) of the report: header, column titles, up to EVENTS_PER_PAGE events of
// two lines each, footer. `lineHeight` is the line font's height in twips with its leading.
ReportPage layoutReportPage(const ReportBuffers &buffers, int page, const QDateTime &printedAt, int lineHeight,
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

// Prints the pages of pagesToPrint on `printer`, landscape, each with the time it was printed.
// False when the printer could not be started.
bool printReport(QPrinter &printer, const ReportBuffers &buffers, const ReportTexts &texts,
                 const std::function<QDateTime()> &clock = {});

} // namespace chronel
