/*
 * Lays out and prints the event report in twips. layoutReportPage turns one page's slice of rows
 * into positioned text items, and paintReportPage draws them. printReportPages scales the painter
 * from twips to printer pixels and loops over the pages the printer's range selects. Item y values
 * grow more negative down the page, and paintReportPage negates them. Every font is one
 * fixed-pitch family at a pixel size computed once so that a cell is kCellHeight twips high.
 */
#include "EventReport.h"

#include "ChronelTexts.h"
#include "FixedPitchFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace chronel {

namespace {

// Details are split over two lines: the first 40 characters on the event's line and the next 60
// below it, so anything past 100 characters is not printed.
constexpr int kDetails1Length = 40;
constexpr int kDetails2Length = 60;
constexpr int kCellHeight = 180;  // twips: 9 pt
constexpr char kReportFontFamily[] = "DejaVu Sans Mono";  // installed by the set-up script
constexpr int kTwipsPerInch = 1440;

// The line's fields: time, date and the first part of the details; the kind at kReportKindX
// and the description after it.
constexpr int kTimeX = 500;
constexpr int kDateX = 1500;
constexpr int kDetails1X = 10500;
constexpr int kDetails2X = 6100;

// printf's "%Ns": right-aligned in N characters, never cut.
QString right(const QString &s, int width)
{
    return s.rightJustified(width, QLatin1Char(' '));
}

QFont fixedPitchFont()
{
    QFont f{QString::fromLatin1(kReportFontFamily)};
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return varnel::fixedPitchFont(f);
}

// The pixel size, in twips, that gives the family a cell of kCellHeight.
int cellPixelSize()
{
    static const int size = [] {
        QFont probe = fixedPitchFont();
        // Measured at ten times the target size and then scaled. If 1800 gives a 2100 cell, the
        // size is round(1800*180/2100) = 154.
        probe.setPixelSize(10 * kCellHeight);
        const qreal cell = QFontMetricsF(probe).height();
        // A font that measures no height keeps the target size; the result is at least 1.
        return cell > 0 ? qMax(1, qRound(10 * kCellHeight * kCellHeight / cell)) : kCellHeight;
    }();
    return size;
}

// Kinds 0 to 2 have a text of their own (`named`); any other shows its number.
template <typename Named>
QString kindOf(qint64 evento, Named named)
{
    return evento >= 0 && evento <= 2 ? named(int(evento)) : QString::number(evento);
}

} // namespace

QString kindText(qint64 evento)
{
    return kindOf(evento, [](int kind) { return text(kStrKindInfo + kind); });
}

QString ReportTexts::kind(qint64 evento) const
{
    return kindOf(evento, [this](int kind) { return kinds[kind]; });
}

int reportPageCount(qsizetype events)
{
    // Ceiling division with a floor of one, so an empty log still prints one page and
    // EVENTS_PER_PAGE + 1 events print two.
    return qMax<qsizetype>(1, (events + EVENTS_PER_PAGE - 1) / EVENTS_PER_PAGE);
}

ReportTexts ReportTexts::current()
{
    return {text(kStrReportHeader),
            text(kStrTime),
            text(kStrDate),
            text(kStrEvent),
            text(kStrDescription),
            text(kStrDetails),
            text(kStrReportFooter),
            text(kStrPage),
            {kindText(0), kindText(1), kindText(2)}};
}

// The description moves right only when the widest kind text plus two spaces would reach past
// kReportDescriptionX.
int reportDescriptionX(const ReportTexts &texts)
{
    const QFontMetricsF m(reportFont(ReportItem::Line));
    qreal widest = 0;
    for (const QString &kind : texts.kinds)
        widest = qMax(widest, m.horizontalAdvance(kind));
    return qMax(kReportDescriptionX, kReportKindX + int(std::ceil(widest + m.horizontalAdvance(QStringLiteral("  ")))));
}

ReportPage layoutReportPage(const EventSnapshot &rows, int page, const QDateTime &printedAt, int lineHeight,
                            const ReportTexts &t)
{
    ReportPage out;
    out.number = page;
    auto add = [&](ReportItem::Font font, int x, int y, const QString &text, bool rightAligned = false) {
        out.items.append({font, x, y, text, rightAligned});
    };
    add(ReportItem::Header, 500, -400,
        t.header + QLatin1Char(' ') + varnel::eventDateTime(printedAt));
    // "%s %9s %11s %10s %60s %35s"
    add(ReportItem::Titles, 500, -1000,
        QStringList{t.time, right(t.date, 9), right(t.event, 11), right(t.description, 10), right(t.details, 60),
                    right(QString(), 35)}
            .join(QLatin1Char(' ')));

    const int descriptionX = reportDescriptionX(t);
    int y = kReportFirstLineY;
    // Pages count from 1, so page 2 begins at row EVENTS_PER_PAGE.
    const qsizetype begin = qsizetype(EVENTS_PER_PAGE) * (page - 1);
    for (qsizetype i = begin; i < begin + EVENTS_PER_PAGE && i < rows.size(); ++i) {
        const EventRow row = rows.row(i);
        // Each event takes two lines, and y falls by one line height plus kReportLineStep before
        // each of them.
        y -= lineHeight + kReportLineStep;
        add(ReportItem::Line, kTimeX, y, row.Hora);
        add(ReportItem::Line, kDateX, y, row.Fecha);
        add(ReportItem::Line, kReportKindX, y, t.kind(row.Evento));
        add(ReportItem::Line, descriptionX, y, row.Descripcion);
        // mid past the end gives an empty string, so short details leave the second line blank.
        add(ReportItem::Line, kDetails1X, y, row.Detalles.mid(0, kDetails1Length));
        y -= lineHeight + kReportLineStep;
        add(ReportItem::Line, kDetails2X, y, row.Detalles.mid(kDetails1Length, kDetails2Length));
    }

    add(ReportItem::Footer, 500, -10800, t.footer);
    add(ReportItem::Footer, kReportPageRight, -10800, t.page + QLatin1Char(' ') + QString::number(page), true);
    return out;
}

QFont reportFont(ReportItem::Font font)
{
    QFont f = fixedPitchFont();
    f.setPixelSize(cellPixelSize());
    // Header and footer are italic, the titles italic, bold and underlined, and the event lines
    // upright.
    f.setItalic(font != ReportItem::Line);
    if (font == ReportItem::Titles) {
        f.setBold(true);
        f.setUnderline(true);
    }
    return f;
}

int reportLineHeight()
{
    const QFontMetricsF m(reportFont(ReportItem::Line));
    // Negative leading counts as zero, so lines never come closer together than the font's height.
    return qRound(m.height() + qMax<qreal>(0, m.leading()));
}

void paintReportPage(QPainter &painter, const ReportPage &page)
{
    painter.save();
    for (const ReportItem &item : page.items) {
        const QFont font = reportFont(item.font);
        const QFontMetricsF m(font);
        painter.setFont(font);
        // The y is negated into the painter's downward axis, and the ascent is added so that
        // item.y is the top of the text rather than its baseline.
        const qreal x = item.rightAligned ? item.x - m.horizontalAdvance(item.text) : item.x;
        painter.drawText(QPointF(x, -item.y + m.ascent()), item.text);
    }
    painter.restore();
}

PageSpan pagesToPrint(int pageCount, const QPrinter &printer)
{
    // Without a page range, or with a from-page of 0, every page prints. Otherwise the range is
    // clipped, so 3 pages with a range of 2 to 9 print pages 2 to 3.
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0)
        return {1, pageCount};
    return {qMax(1, printer.fromPage()), qMin(pageCount, printer.toPage())};
}

bool printReport(QPrinter &printer, const EventSnapshot &rows, const ReportTexts &texts,
                 const std::function<QDateTime()> &clock)
{
    return printReportPages(
        printer, reportPageCount(rows.size()),
        [&](int page, const QDateTime &printedAt, int lineHeight) {
            return layoutReportPage(rows, page, printedAt, lineHeight, texts);
        },
        clock);
}

bool printReportPages(QPrinter &printer, int pageCount, const ReportLayout &layout,
                      const std::function<QDateTime()> &clock)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    const PageSpan span = pagesToPrint(pageCount, printer);
    // An empty span, such as a range that starts after the last page, prints nothing and counts as
    // success.
    if (span.first > span.last)
        return true;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int lineHeight = reportLineHeight();
    for (int page = span.first; page <= span.last; ++page) {
        // newPage is called between pages only, never before the first.
        if (page != span.first && !printer.newPage())
            return false;
        // Each page takes the time when it is laid out; a null clock means the current local time.
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        painter.save();
        // At 600 dpi, one twip is 600/1440, about 0.42 device pixels.
        painter.scale(qreal(printer.logicalDpiX()) / kTwipsPerInch, qreal(printer.logicalDpiY()) / kTwipsPerInch);
        paintReportPage(painter, layout(page, now, lineHeight));
        painter.restore();
    }
    return painter.end();
}

} // namespace chronel
