#pragma once
// The second brand's road: its panels are polled rather than answered. The watchdog tick polls
// the panel (or sends it a key of the emulation dialog), the panel reports its status with its
// latest incident number, and the monitor fetches the incidents it has not read, one by one,
// shows them as event lines and drives the device states. These panel events are kept as event
// lines only; the event log gets none of them.
#include "ProtocolLibrary.h"

#include <QByteArray>
#include <QObject>

namespace gramon {

class CMainFrame;

// What the second brand's library reports in `result`, beyond byte taken and error.
enum SecondBrandResult { SecondBrandMessage = 5, SecondBrandStatus = 6, SecondBrandText = 8 };

// The commands the monitor asks the second brand's TXDecoder for.
enum SecondBrandCommand {
    SecondBrandPoll = 16,
    SecondBrandIncidentRequest = 20,  // the incident number in `extra`
    SecondBrandPollDialog = 34,       // while the emulation dialog is open
    SecondBrandKey = 38,              // a key code below 20
    SecondBrandKeyToAll = 200,        // a key code of 20 or more, divided by ten, to address 0
};

// Bits of a status's `statusFlags`.
enum SecondBrandStatusBit {
    StatusReturnToNormal = 1,
    StatusSilenceSounds = 2,
    StatusLampOn = 4,
    StatusLampOff = 8,
};

struct SecondBrandState {
    int IncidentsKnown = 0;  // the panel's latest incident number, as last reported
    int IncidentsRead = 0;   // incidents fetched and shown
    int SilentTicks = 0;     // watchdog ticks in a row without a byte
    bool PollToggle = false; // alternates the two polls while the emulation dialog is open
    bool FSeen = false;      // a status 'F' / 'B' has cleared the event lines once
    bool BSeen = false;
    // The incident asked for and not yet received (0: none), and whether any byte came since
    // it was asked for or since the last tick.
    int requestedIncident = 0;
    bool byteSinceRequest = false;
};

class DuvaneRoad : public QObject {
    Q_OBJECT
public:
    explicit DuvaneRoad(CMainFrame &frame);

    // Each record of the receiver, one per received byte.
    void receive(const DecodedFrame &frame);
    // Timer 10: the polling first, then the silence test.
    void tick();
    // At every link reset and return to normal.
    void clearStatusLetters();
    void resetCounters();

    const SecondBrandState &state() const { return state_; }

    // Silent ticks in a row that report the link.
    static constexpr int kSilentTicksReported = 20;
    // Bytes without a frame that reset the link.
    static constexpr int kBytesWithoutFrame = 300;

private:
    void fullReset();
    void message(const DecodedFrame &frame);
    void status(const DecodedFrame &frame);
    void textMessage(const DecodedFrame &frame);
    void endStep();
    void restartPolling();
    void requestIncident(int number);
    void sendKey(quint8 code);
    void silenceTest();
    // Writes the frame of TXDecoder byte by byte; false when the library builds none.
    bool send(int dataByte, int destination, int command, int extra = 0);
    // Lets what was written go out before the port is closed.
    void drainOutput();
    bool dialogOpen() const;
    QString panelText(const char (&text)[PROTOCOL_TEXT_SIZE], bool convert) const;

    CMainFrame &frame_;
    SecondBrandState state_;
    bool ticking_ = false;
};

// Puts the road on the frame's hooks; the frame owns it.
DuvaneRoad *installDuvaneRoad(CMainFrame &frame);

} // namespace gramon
