#pragma once
// The monitor's main window: the dialog bar with the event display, the navigation buttons,
// the mode and the indicators; the status bar with the link, plan, level, date and time panes;
// the panel link with its byte pump and watchdog; the event log; and the closing that asks for
// a user password.
#include "GramonApp.h"
#include "ProjectAccess.h"
#include "Link.h"
#include "PanelKeys.h"
#include "TabEvent.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QTimer;
class QFrame;

namespace gramon {

class CMonitorCommands;
class DeviceEvents;
class EventDisplay;
class MonitorPrompts;

// The periods of the monitor's timers and waits, in ms; tests shorten them.
struct MonitorTimings {
    int watchdog = 60000;             // timer 10, first brand
    int watchdogSecondBrand = 2000;   // timer 10, second brand
    int watchdogSecondBrandDialog = 1000;  // the same while the emulation dialog is open
    int rotation = 8000;              // timer 5
    int flash = 200;                  // timer 100
    int clock = 10000;                // the date and time panes
    int closeWait = 10000;            // for the output to drain when closing
    int keypadTimeout = 20000;        // the password keypad
    int incorrectKey = 1500;          // its notice
    int firePanelIdle = 180000;       // timer 15, the fire-panel view's idle close
    int replyWait = 25;               // before a reply to a panel message, the view closed
    int logRetry = 3000;              // events waiting for the event log are tried again
};

// The state of the panel link that the watchdog and the message handling share.
struct LinkState {
    int LinkResetCount = 0;
    bool NoByteSinceTick = true;
    bool LinkFailed = false;
    bool ErrorLabelCleared = false;
    bool sendMarker = false;  // a write to the port since the current receive began
};

// What later parts of the monitor plug into the window. Each may stay empty.
struct MonitorHooks {
    // Each decoded byte on the road of the protocol name (nothing else happens on it until set).
    std::function<void(const DecodedFrame &)> receiveRoad;
    // ResetToNormal's steps: the event counters, the event lines, the devices and indicators.
    std::function<void()> clearSecondBrandFlags;  // also at a link reset
    std::function<void()> resetEventCounters;
    std::function<void()> clearEventLines;
    std::function<void()> resetDeviceStates;
    std::function<void()> rotationTick;       // timer 5
    std::function<void(int step)> spinStep;   // the spin button 1009: +1 or -1
    std::function<void()> secondBrandTick;    // timer 10 on the second brand's road
    std::function<void()> silenceSounds;
    std::function<void()> removeDeviceButtons;
    // The panel dialogs behind View fire panel, modal; `restricted`: opened with password 1.
    std::function<void(bool restricted)> openFirePanel;
    std::function<void(bool restricted)> openPanelEmulation;
    // A device event set by hand (Change the condition).
    std::function<void(int panel, int loop, int address, int state, int value)> applyDeviceEvent;
};

class CMainFrame : public QMainWindow, private ProjectReport, private EventLogStatus {
    Q_OBJECT
public:
    CMainFrame(CGramonApp &app, MonitorPrompts &prompts, MonitorTimings timings = {}, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // The creation steps after the bars: the event log first (a failure is told and the creation
    // fails before the port was ever opened), the port, the session's start, the normal texts, a
    // port that failed (the monitor goes on) and a log in use (with the port open) told, and the
    // modem dial. False: the monitor must not start.
    bool Create();

    // The monitor's parts.
    CGramonApp &app() { return app_; }
    MonitorHooks &hooks() { return hooks_; }
    LinkState &linkState() { return linkState_; }
    CTabEvent &eventLog() { return events_; }
    MonitorProject &project() { return project_; }
    // The keys of the panel dialogs waiting to be sent, and the display they show.
    PanelKeys &panelKeys() { return panelKeys_; }
    // Menu 128 and its commands.
    CMonitorCommands &commands() { return *commands_; }
    // The device events and sounds, and the event display with its stored lines.
    DeviceEvents &deviceEvents() { return *devices_; }
    EventDisplay &eventDisplay() { return *display_; }
    // A panel event about a device (DeviceEvents::ApplyDeviceEvent).
    void ApplyDeviceEvent(int panel, int loop, int address, int state, int value);
    // The panel link; null when the port setting names no port.
    varnel::Link *link() const { return link_.get(); }
    bool portOpen() const;
    const MonitorTimings &timings() const { return timings_; }

    // Opens the port; false when it cannot, and always once the monitor has ended.
    bool OpenSerialPort();
    // Opens the event log. True when it can be used: open, or only held by another program (its
    // rows then wait); false when it cannot, and the operator has been told why.
    bool OpenEventLog();
    // Logs the session's start and starts the watchdog and the rotation: with the log open, or
    // after CTabEvent::waitForLog when it is only in use (the start row then waits too).
    void startSession();
    // The monitor's one ending, for Exit, the window's close and an ending by the system. It
    // stops taking panel messages, then logs the session's end, tries the waiting rows a last
    // time and saves those left to a text file beside the log, and only then tells where they
    // went: in a box to the operator, on the error output at the system's ending. Runs once.
    enum class Ending { Operator, System };
    void endSession(Ending how);
    // The monitor takes no more panel messages: what runs on after a nested event loop returns
    // (a box, a dialog, a wait) leaves the port and the log alone.
    bool ended() const { return ended_; }

    // Writes to the panel link while the port is open; otherwise nothing happens.
    void SendText(const QByteArray &bytes);
    void SendText(const QString &text);
    // Returns the display and the devices to normal; never runs the event loop, so bytes that
    // arrive meanwhile wait in the byte pump.
    void ResetToNormal();
    // Closes the port, empties both buffers, opens it again and restarts the watchdog.
    void ResetLink();
    void SilenceSounds();
    void StartFrameFlash();
    void StopFrameFlash();
    bool flashing() const;

    // The watchdog's tick (timer 10).
    void watchdogTick();
    // The watchdog found the link silent: "Communication error" is logged once until the link
    // recovers, and shown on label 1029 at every such tick.
    void showCommunicationError();
    // The watchdog found a byte since its last tick: the error label is cleared once, the link
    // is up again and the next tick looks afresh.
    void linkHeard();
    // The normal texts of the event display for the protocol road.
    void showNormalTexts();

    // Dialog bar controls by number (IDC_ of Resources.h), status panes by index 0 to 5.
    QLabel *label(int id) const;
    QLabel *pane(int index) const;
    void setLabelBackground(int id, const QColor &colour);
    QColor labelBackground(int id) const;
    bool IsAutomaticMode() const;

    // Timers by role (timer 10, 5, 100 and the clock).
    QTimer *watchdogTimer() const { return watchdog_; }
    QTimer *rotationTimer() const { return rotation_; }
    QTimer *flashTimer() const { return flash_; }
    QTimer *clockTimer() const { return clock_; }
    // Tries the events waiting for the event log again, while some wait.
    QTimer *logRetryTimer() const { return logRetry_; }
    // The warning that events wait for the event log; hidden while none waits.
    QWidget *eventLogWarning() const { return logWarning_; }

    // Puts `view` (the plan view) in the window's central area, below the dialog bar.
    void setViewWidget(QWidget *view);

    // The document title (the open project's name, or "Untitled").
    void setDocumentTitle(const QString &name);

    static const QColor kErrorBackground;   // 0xFFFF: yellow
    static const QColor kNormalBackground;  // white

signals:
    // Each received byte reached the road (for those that watch the link).
    void byteReceived(quint8 byte);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildDialogBar();
    void buildStatusBar();
    void updateClock();
    void dialModem();
    void onReadyRead();
    void onLinkStateChanged();
    void pump();
    void receiveByte(quint8 byte);
    void startWatchdog();
    bool waitForOutput();
    void closePort();
    bool secondBrand() const { return app_.road() == ProtocolRoad::Duvane; }
    void buildEventLogWarning();
    // No panel message is taken from now on: the port closes, and nothing opens it again.
    void stopTakingPanelMessages();
    // At the ending: rows that still wait go to a text file beside the log. What to tell about
    // them, or "" when none waited.
    QString saveUnwrittenEvents();
    // The box of a log the start could not open, with SQLite's words behind its details button.
    void tellEventLogAtStart();

    // ProjectReport
    void showDisplayText(int label, int textId) override;
    void clearDisplayText(int label) override;
    void showMessage(int textId) override;
    // EventLogStatus
    void eventLogFailed() override;
    void eventLogRecovered() override;

    CGramonApp &app_;
    MonitorPrompts &prompts_;
    MonitorTimings timings_;
    MonitorHooks hooks_;
    LinkState linkState_;
    std::unique_ptr<varnel::Link> link_;
    CTabEvent events_;
    MonitorProject project_;
    PanelKeys panelKeys_;
    DeviceEvents *devices_ = nullptr;  // children of the window
    EventDisplay *display_ = nullptr;

    CMonitorCommands *commands_ = nullptr;
    QFrame *dialogBar_ = nullptr;
    QWidget *view_ = nullptr;
    QButtonGroup *mode_ = nullptr;
    QLabel *panes_[6] = {};
    QTimer *watchdog_;
    QTimer *rotation_;
    QTimer *flash_;
    QTimer *clock_;
    QTimer *logRetry_;
    QFrame *logWarning_ = nullptr;
    QLabel *logWarningText_ = nullptr;

    QByteArray pending_;      // bytes read from the port, not yet through the road
    bool inReceive_ = false;  // the road never runs inside itself
    bool portWanted_ = false; // the port was open once and not closed on purpose since
    bool portPermissionDenied_ = false;
    bool sessionStarted_ = false;
    bool closing_ = false;  // Exit's keypad, wait or message is up
    // Set when the ending begins, never cleared. These checks hold the ending's rule, that no
    // panel message is taken once the ending begins: OpenSerialPort's (the one place the port
    // opens, so no link reset, watchdog tick or late start opens it again); pump()'s (what was
    // read but not yet taken is dropped, also when a handler that ran a nested loop returns into
    // it); and those in the ticks of the timers stopTakingPanelMessages() stopped, watchdogTick's
    // and the rotation's, because a road starts those timers again itself on its way out of a
    // wait (a stopped monitor then polls no panel and logs no row). Every other check only guards
    // a path back in, code that resumes after a box, a dialog or a wait and would repeat what
    // those already refuse or touch a log that is closed: Create's two (the system ended the
    // monitor before or during the start's boxes), closeEvent's and waitForOutput's (during Exit's
    // keypad or wait), ResetLink's, ResetToNormal's, startWatchdog's and showCommunicationError's
    // (a road's call after its wait), eventLogFailed's and the log retry's and clock's ticks (the
    // log's calls after its last save), CMonitorCommands' through ended() (a command whose dialog
    // returns after the end), and endSession's own (it runs once).
    bool ended_ = false;
    bool closed_ = false;   // the window may close
};

} // namespace gramon
