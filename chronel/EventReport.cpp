#include "EventReport.h"

#include "ChronelTexts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace chronel {

namespace {

constexpr int kDetails1Length = 40;
constexpr int kDetails2Length = 60;
constexpr int kCellHeight = 180;  // twips: 9 pt
constexpr char kReportFontFamily[] = "DejaVu Sans Mono";  // installed by the set-up script
constexpr int kTwipsPerInch = 1440;

// The line's fields: time, date, kind, description and the first part of the details.
constexpr int kLineX[] = {500, 1500, 2700, 3500, 10500};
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
    return f;
}

// The pixel size, in twips, that gives the family a cell of kCellHeight.
int cellPixelSize()
{
    static const int size = [] {
        QFont probe = fixedPitchFont();
        probe.setPixelSize(10 * kCellHeight);
        const qreal cell = QFontMetricsF(probe).height();
        return cell > 0 ? qMax(1, qRound(10 * kCellHeight * kCellHeight / cell)) : kCellHeight;
    }();
    return size;
}

} // namespace

QString kindText(qint64 evento)
{
    if (evento >= 0 && evento <= 2)
        return text(kStrKindInfo + int(evento));
    return QString::number(evento);
}

void ReportBuffers::clear()
{
    for (QStringList *list : {&time, &date, &kind, &description, &details1, &details2})
        list->clear();
}

ReportBuffers fillReportBuffers(const EventSnapshot &rows)
{
    ReportBuffers b;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const EventRow row = rows.row(i);
        b.time << row.Hora;
        b.date << row.Fecha;
        b.kind << kindText(row.Evento);
        b.description << row.Descripcion;
        b.details1 << row.Detalles.mid(0, kDetails1Length);
        b.details2 << row.Detalles.mid(kDetails1Length, kDetails2Length);
    }
    return b;
}

int reportPageCount(qsizetype events)
{
    return qMax<qsizetype>(1, (events + EVENTS_PER_PAGE - 1) / EVENTS_PER_PAGE);
}

ReportTexts ReportTexts::current()
{
    return {text(kStrReportHeader), text(kStrTime),    text(kStrDate),         text(kStrEvent),
            text(kStrDescription),  text(kStrDetails), text(kStrReportFooter), text(kStrPage)};
}

ReportPage layoutReportPage(const ReportBuffers &b, int page, const QDateTime &printedAt, int lineHeight,
                            const ReportTexts &t)
{
    ReportPage out;
    out.number = page;
    auto add = [&](ReportItem::Font font, int x, int y, const QString &text, bool rightAligned = false) {
        out.items.append({font, x, y, text, rightAligned});
    };
    add(ReportItem::Header, 500, -400,
        t.header + QLatin1Char(' ') + printedAt.toString(QLatin1String(varnel::kEventDateFormat)) + QLatin1Char(' ') +
            printedAt.toString(QLatin1String(varnel::kEventTimeFormat)));
    // "%s %9s %11s %10s %60s %35s"
    add(ReportItem::Titles, 500, -1000,
        QStringList{t.time, right(t.date, 9), right(t.event, 11), right(t.description, 10), right(t.details, 60),
                    right(QString(), 35)}
            .join(QLatin1Char(' ')));

    int y = kReportFirstLineY;
    const qsizetype begin = qsizetype(EVENTS_PER_PAGE) * (page - 1);
    for (qsizetype i = begin; i < begin + EVENTS_PER_PAGE && i < b.size(); ++i) {
        y -= lineHeight + kReportLineStep;
        const QString fields[] = {b.time[i], b.date[i], b.kind[i], b.description[i], b.details1[i]};
        for (int f = 0; f < 5; ++f)
            add(ReportItem::Line, kLineX[f], y, fields[f]);
        y -= lineHeight + kReportLineStep;
        add(ReportItem::Line, kDetails2X, y, b.details2[i]);
    }

    add(ReportItem::Footer, 500, -10800, t.footer);
    add(ReportItem::Footer, kReportPageRight, -10800, t.page + QLatin1Char(' ') + QString::number(page), true);
    return out;
}

QFont reportFont(ReportItem::Font font)
{
    QFont f = fixedPitchFont();
    f.setPixelSize(cellPixelSize());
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
    return qRound(m.height() + qMax<qreal>(0, m.leading()));
}

void paintReportPage(QPainter &painter, const ReportPage &page)
{
    painter.save();
    for (const ReportItem &item : page.items) {
        const QFont font = reportFont(item.font);
        const QFontMetricsF m(font);
        painter.setFont(font);
        const qreal x = item.rightAligned ? item.x - m.horizontalAdvance(item.text) : item.x;
        painter.drawText(QPointF(x, -item.y + m.ascent()), item.text);
    }
    painter.restore();
}

PageSpan pagesToPrint(int pageCount, const QPrinter &printer)
{
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0)
        return {1, pageCount};
    return {qMax(1, printer.fromPage()), qMin(pageCount, printer.toPage())};
}

bool printReport(QPrinter &printer, const ReportBuffers &buffers, const ReportTexts &texts,
                 const std::function<QDateTime()> &clock)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    const PageSpan span = pagesToPrint(reportPageCount(buffers.size()), printer);
    if (span.first > span.last)
        return true;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int lineHeight = reportLineHeight();
    for (int page = span.first; page <= span.last; ++page) {
        if (page != span.first && !printer.newPage())
            return false;
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        painter.save();
        painter.scale(qreal(printer.logicalDpiX()) / kTwipsPerInch, qreal(printer.logicalDpiY()) / kTwipsPerInch);
        paintReportPage(painter, layoutReportPage(buffers, page, now, lineHeight, texts));
        painter.restore();
    }
    return painter.end();
}

} // namespace chronel
