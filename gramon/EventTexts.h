#pragma once
// The event display: the texts of a panel message on the four labels of the dialog bar, the
// stored event lines of the current incident, and the rotation and hand stepping through them.
// Also the conversion of Russian panel texts from the panel's display set.
#include "ProtocolLibrary.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTime>

#include <deque>

namespace gramon {

class CMainFrame;

// A text field of the receiver's record: its bytes up to the first 0, at most 40.
QByteArray textOf(const char (&field)[PROTOCOL_TEXT_SIZE]);

// The panel's display set -> Windows-1251, byte by byte: the panel's Cyrillic codes give their
// letters, the codes the panel cannot mean give "?", the rest pass.
QByteArray PanelTextToAnsi(const QByteArray &text);

// The status text of a first-brand status id; an id without one shows "FAULT".
int statusTextId(int statusId);
// True for the ids that have a status text of their own.
bool hasStatusText(int statusId);
// The status text of a second-brand status kind.
int secondBrandStatusTextId(int kind);

// The hour and minute of an event as the panel sent them: numbers out of a clock's range are
// shown as they came, never as a valid time they are not.
struct EventTime {
    int hour = 0;
    int minute = 0;
    EventTime() = default;
    EventTime(int h, int m) : hour(h), minute(m) {}
    // An invalid time is 00:00.
    EventTime(QTime t) : hour(t.isValid() ? t.hour() : 0), minute(t.isValid() ? t.minute() : 0) {}
};

// How a detail line stands on its label.
enum class LineAlignment { None = 0, Left = 1, Centred = 2 };

// One stored event. First brand: the time, the status line, the two detail lines with their
// alignment (line 2 has none when it is empty). Second brand: the status text, the
// coordinates and the panel's text.
struct EventLine {
    QString time;
    QString status;
    QString line1;
    LineAlignment align1 = LineAlignment::None;
    QString line2;
    LineAlignment align2 = LineAlignment::None;
    QString coordinates;
    QString text;
    bool operator==(const EventLine &) const = default;
};

class EventDisplay : public QObject {
    Q_OBJECT
public:
    // Form: 1 the first display line, 2 an event, 4 the second display line.
    enum Form { DisplayLine1 = 1, Event = 2, DisplayLine2 = 4 };

    explicit EventDisplay(CMainFrame &frame);

    // The display step of a panel message. `statusId` is the status text id (first brand) or
    // kind (second brand), -1 for none; `text` the panel's bytes; `time` the event's hour and
    // minute, as sent; `state` the device state (form 2) or the label choice (forms 1 and 4: -1 the
    // inner label); `convert` 1 to convert the text from the panel's Cyrillic set when the
    // interface is Russian.
    void BuildEventText(int form, int statusId, int zone, int panel, int loop, int address, const QByteArray &text,
                        EventTime time, int state, int detail, int convert);
    // Shows stored line `n` (0 is the oldest); an `n` outside the lines shows nothing.
    void ShowEventLine(int n);
    void ClearEventLines();

    // Timer 5: the next line, in Automatic only.
    void RotationTick();
    // The spin button: +1 or -1, in Manual only.
    void SpinStep(int step);

    const std::deque<EventLine> &EventLines() const { return lines_; }
    int IncidentCounter() const { return incidentCounter_; }
    int RotationIndex() const { return rotationIndex_; }
    void setRotationIndex(int index) { rotationIndex_ = index; }

private:
    bool secondBrand() const;
    void setLine(int label, const QString &text, LineAlignment alignment);
    void buildEvent(int statusId, int zone, int panel, int loop, int address, const QString &text, EventTime time,
                    int state, int detail);
    // Keeps `line` as the newest; past kEventLogRows lines the oldest go, and the rotation
    // index moves with them.
    void storeLine(EventLine line);
    void buildSecondBrandEvent(int kind, int zone, int panel, int loop, int address, const QString &text);

    CMainFrame &frame_;
    std::deque<EventLine> lines_;  // at most kEventLogRows
    int incidentCounter_ = 0;
    int rotationIndex_ = 0;
};

} // namespace gramon
