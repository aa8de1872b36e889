/*
 * Formats the display's event lines for both panel brands and keeps them for rotation.
 * BuildEventText converts the panel text through the Cyrillic map when asked, decodes it as ANSI
 * and then builds a line for the brand in use. For the first brand it can also write a display
 * line, and each of its event lines is logged. Each event line is stored in lines_, capped at
 * kEventLogRows with the oldest dropped. RotationTick steps through the lines in automatic mode
 * and SpinStep by hand otherwise; both use rotationIndex_, which the owner also sets.
 */
#include "EventTexts.h"

#include "GramonTexts.h"
#include "MainFrame.h"
#include "PanelCyrillicMap.h"
#include "Resources.h"
#include "AnsiCodePage.h"

#include <QLabel>

#include <algorithm>

namespace gramon {

namespace {

QString twoDigits(int n)
{
    // Pads to two digits with zeros: 7 gives "07"; wider numbers such as 123 are not cut.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// "%02d:%02d"
QString hourMinute(EventTime time)
{
    return twoDigits(time.hour) + QLatin1Char(':') + twoDigits(time.minute);
}

// "%s %3d  %s %3d %s"
QString detailLine(int label1, int n1, int label2, int n2, const QString &tail)
{
    // Right-justified to three columns: 5 gives "  5"; longer numbers are kept whole.
    const auto three = [](int n) { return QString::number(n).rightJustified(3, QLatin1Char(' ')); };
    return text(label1) + QLatin1Char(' ') + three(n1) + QStringLiteral("  ") + text(label2) + QLatin1Char(' ') +
           three(n2) + QLatin1Char(' ') + tail;
}

QString withoutTrailingSpaces(QString s)
{
    // Only trailing whitespace goes; leading blanks are kept.
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    s.truncate(end);
    return s;
}

Qt::Alignment qtAlignment(LineAlignment a)
{
    // Everything but Left, None included, is centred.
    return a == LineAlignment::Left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
}

int eventKind(int state)
{
    // Maps a device state to the log's event kind: 1 is an alarm, 2 and 3 are faults, and anything
    // else is information.
    switch (state) {
    case 1: return kEventAlarm;
    case 2:
    case 3: return kEventFault;
    default: return kEventInformation;
    }
}

} // namespace

QByteArray textOf(const char (&field)[PROTOCOL_TEXT_SIZE])
{
    // Stops at the first NUL or after PROTOCOL_TEXT_CHARACTERS bytes, whichever comes first, so a
    // full field without a NUL is not read past that limit.
    return QByteArray(field, qsizetype(qstrnlen(field, PROTOCOL_TEXT_CHARACTERS)));
}

QByteArray PanelTextToAnsi(const QByteArray &text)
{
    // Maps byte for byte, so the result has the same length as the input.
    QByteArray out(text.size(), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(varnel::PanelCyrillicMap::desdePanel(quint8(text.at(i))));
    return out;
}

bool hasStatusText(int statusId)
{
    // Only ids 174 to 188, 202 and 207 have a status text of their own; statusTextId sends every
    // other id to the fault text.
    return (statusId >= 174 && statusId <= 188) || statusId == 202 || statusId == 207;
}

int statusTextId(int statusId)
{
    return hasStatusText(statusId) ? statusId : kStrStatusFault;
}

int secondBrandStatusTextId(int kind)
{
    // Kinds 1 to 10 take consecutive texts: kind 3 gives kStrSecondInAlarm + 2.
    if (kind >= 1 && kind <= 10)
        return kStrSecondInAlarm + kind - 1;
    if (kind == 11)
        return kStrSecondAlertAlarms;
    return kStrStatusFault;
}

EventDisplay::EventDisplay(CMainFrame &frame) : QObject(&frame), frame_(frame) {}

bool EventDisplay::secondBrand() const
{
    return frame_.app().road() == ProtocolRoad::Duvane;
}

void EventDisplay::setLine(int id, const QString &line, LineAlignment alignment)
{
    if (QLabel *l = frame_.label(id)) {
        l->setAlignment(qtAlignment(alignment));
        l->setText(line);
    }
}

void EventDisplay::BuildEventText(int form, int statusId, int zone, int panel, int loop, int address,
                                  const QByteArray &text, EventTime time, int state, int detail, int convert)
{
    // The map is applied only when convert is exactly 1 and the application's conversion is on.
    const QByteArray bytes = convert == 1 && frame_.app().cyrillicConversion() ? PanelTextToAnsi(text) : text;
    const QString decoded = varnel::fromAnsi(bytes);
    if (secondBrand()) {
        // On the second brand only the Event form is built; display-line forms are dropped.
        if (form == Event)
            buildSecondBrandEvent(statusId, zone, panel, loop, address, decoded);
        return;
    }
    switch (form) {
    case DisplayLine1:
        if (QLabel *l = frame_.label(state == -1 ? IDC_DISPLAY_LINE2 : IDC_DISPLAY_LINE1))
            l->setText(decoded.trimmed());
        break;
    case DisplayLine2:
        setLine(state == -1 ? IDC_DISPLAY_LINE3 : IDC_DISPLAY_LINE4, decoded.trimmed(), LineAlignment::Centred);
        break;
    case Event:
        buildEvent(statusId, zone, panel, loop, address, decoded, time, state, detail);
        break;
    default:
        break;
    }
}

void EventDisplay::buildEvent(int statusId, int zone, int panel, int loop, int address, const QString &text,
                              EventTime time, int state, int detail)
{
    EventLine line;
    line.time = hourMinute(time);
    // The incident line counts the lines kept, this one included.
    const int count = std::min(int(lines_.size()) + 1, kEventLogRows);
    const int incident = std::min(incidentCounter_ + 1, kEventLogRows);
    frame_.label(IDC_DISPLAY_LINE1)->setText(withoutTrailingSpaces(
        QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(gramon::text(kStrIncident), QString::number(incident), gramon::text(kStrOf),
                 QString::number(count), gramon::text(kStrAt), line.time)));
    line.status = QStringLiteral("***  %1  ***").arg(gramon::text(statusTextId(statusId)));
    frame_.label(IDC_DISPLAY_LINE2)->setText(line.status);

    QString extra;
    int logLoop = 0;
    int logAddress = 0;
    const QString panelLine = gramon::text(kStrEventPanelShort) + QLatin1Char(' ') + QString::number(panel);
    // A panel fault needs a detail of at least 100 with state 2. Both it and an event without a
    // loop or zone show the text and the panel centred on two lines.
    if (detail >= 100 && state == 2) {
        // A fault of the panel itself.
        line.line1 = text.trimmed();
        line.align1 = LineAlignment::Centred;
        line.line2 = panelLine;
        line.align2 = LineAlignment::Centred;
        extra = text;
    } else if (loop == 0 && zone == 0) {
        line.line1 = text.trimmed();
        line.align1 = LineAlignment::Centred;
        line.line2 = panelLine;
        line.align2 = LineAlignment::Centred;
        extra = line.line1;
    } else if (loop == 0) {
        extra = text.trimmed().left(20);
        line.line1 = detailLine(kStrEventPanelShort, panel, kStrEventZone, zone, extra);
        line.align1 = LineAlignment::Left;
    } else {
        line.line1 = detailLine(kStrEventPanel, panel, kStrEventZone, zone, text.left(20)).trimmed();
        line.align1 = LineAlignment::Left;
        line.line2 = detailLine(kStrEventLoop, loop, kStrEventDir, address, text.mid(20, 40)).trimmed();
        line.align2 = LineAlignment::Left;
        extra = text.left(20) + QLatin1Char(' ') + text.mid(20);
        logLoop = loop;
        logAddress = address;
    }
    setLine(IDC_DISPLAY_LINE3, line.line1, line.align1);
    if (line.align2 == LineAlignment::None) {
        frame_.label(IDC_DISPLAY_LINE4)->clear();  // its alignment stays
    } else {
        setLine(IDC_DISPLAY_LINE4, line.line2, line.align2);
    }
    // An id without a status text of its own is logged without a description, never with
    // another text that happens to have that number.
    frame_.eventLog().LogEvent(eventKind(state), hasStatusText(statusId) ? statusId : -1, extra, panel, logLoop,
                               logAddress);
    storeLine(std::move(line));
}

void EventDisplay::storeLine(EventLine line)
{
    // The counter and the stored lines move together. Trimming drops the oldest line and moves the
    // rotation index back one, no lower than 0, so it keeps pointing at the same line.
    ++incidentCounter_;
    lines_.push_back(std::move(line));
    // A panel that reports for weeks without a reset must not grow the monitor without end.
    while (int(lines_.size()) > kEventLogRows) {
        lines_.pop_front();
        --incidentCounter_;
        rotationIndex_ = std::max(0, rotationIndex_ - 1);
    }
}

void EventDisplay::buildSecondBrandEvent(int kind, int zone, int panel, int loop, int address, const QString &text)
{
    const int count = std::min(int(lines_.size()) + 1, kEventLogRows);
    const int incident = std::min(incidentCounter_ + 1, kEventLogRows);
    EventLine line;
    line.status = gramon::text(secondBrandStatusTextId(kind));
    line.coordinates = QStringLiteral("      %1%2 %3%4  %5%6 %7%8")
                           .arg(gramon::text(kStrCoordZone), QString::number(zone), gramon::text(kStrCoordPanel),
                                QString::number(panel), gramon::text(kStrCoordLoop), QString::number(loop),
                                gramon::text(kStrCoordDevice), QString::number(address));
    line.text = text;
    const QString head = QStringLiteral("%1 %2 %3 ").arg(QString::number(incident), gramon::text(kStrDe),
                                                         QString::number(count));
    frame_.label(IDC_DISPLAY_LINE2)->setText(head + line.status + line.coordinates);
    frame_.label(IDC_DISPLAY_LINE3)->setText(line.text);
    storeLine(std::move(line));
}

void EventDisplay::ShowEventLine(int n)
{
    // An index outside the stored lines shows nothing; the line is shown as n + 1 of the current
    // count.
    if (n < 0 || n >= int(lines_.size()))
        return;
    const EventLine &line = lines_[size_t(n)];
    const QString count = QString::number(lines_.size());
    if (secondBrand()) {
        frame_.label(IDC_DISPLAY_LINE2)->setText(
            QStringLiteral("%1 %2 %3 ").arg(QString::number(n + 1), text(kStrDe), count) + line.status +
            line.coordinates);
        frame_.label(IDC_DISPLAY_LINE3)->setText(line.text);
        return;
    }
    frame_.label(IDC_DISPLAY_LINE1)->setText(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                                 .arg(text(kStrIncident), QString::number(n + 1), text(kStrOf), count,
                                                      text(kStrAt), line.time));
    frame_.label(IDC_DISPLAY_LINE2)->setText(line.status);
    setLine(IDC_DISPLAY_LINE3, line.line1, line.align1);
    setLine(IDC_DISPLAY_LINE4, line.line2, line.align2);
}

void EventDisplay::ClearEventLines()
{
    lines_.clear();
    incidentCounter_ = 0;
}

void EventDisplay::RotationTick()
{
    const int count = int(lines_.size());
    if (!frame_.IsAutomaticMode() || count < 1)
        return;
    rotationIndex_ = ((rotationIndex_ % count) + count) % count;
    ShowEventLine(rotationIndex_);
    ++rotationIndex_;
}

void EventDisplay::SpinStep(int step)
{
    const int count = int(lines_.size());
    // Manual stepping works only outside automatic mode and with at least two lines.
    if (frame_.IsAutomaticMode() || count < 2)
        return;
    if (step > 0) {
        int r = rotationIndex_ - 1;
        // An index left from more lines than there are now starts again from the newest.
        if (r <= 0 || r > count)
            r = count;
        rotationIndex_ = r;
        ShowEventLine(r - 1);
    } else if (step < 0) {
        const int shown = ((rotationIndex_ % count) + count) % count;
        ShowEventLine(shown);
        rotationIndex_ = shown + 1;
    }
}

} // namespace gramon
