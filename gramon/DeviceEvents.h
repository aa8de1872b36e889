#pragma once
// The device events of the monitor: a panel event about a device stores the device's state
// and point value, carries the state up the plan tree to the navigation objects and the
// panel's own row, keeps the event flags, starts the blinking and the looping event sound, and
// refreshes the symbols or brings the device's plan into view. Also the names a panel message
// carries, the event sounds and the return of every device to normal.
//
// Without an open project the flags, indicators and sounds work the same; nothing is read or
// written and the view never changes plans.
#include "PlanView.h"
#include "ProtocolLibrary.h"
#include "SoundPlayer.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace gramon {

class CMainFrame;

// The sound files, in the program folder.
inline constexpr char kSoundFirstAlarm[] = "alarma.wav";
inline constexpr char kSoundMultipleAlarm[] = "alarmaml.wav";
inline constexpr char kSoundFault[] = "averia.wav";
inline constexpr char kSoundDisabled[] = "desconex.wav";

class DeviceEvents : public QObject {
    Q_OBJECT
public:
    // Plays through `player`; the sounds come from the frame's program folder.
    DeviceEvents(CMainFrame &frame, std::unique_ptr<SoundPlayer> player);
    ~DeviceEvents() override;

    // The plan view whose flags, blink timer, buttons and plan changes the events use.
    void setView(CGramonView *view);
    CGramonView *view() const { return view_.data(); }

    // `state` is a DeviceState; `value` the point value, kept as a 16-bit integer.
    void ApplyDeviceEvent(int panel, int loop, int address, int state, int value);
    // The zone and point names of a panel message, stored on the matching device rows.
    void SetDeviceNames(int panel, int loop, int address, const QString &zoneName, const QString &pointName);
    // The names step of a panel message: a `text1` of 40 characters carries the zone name (its
    // first 20) and the point name, stored as received; a shorter one carries none.
    void SetDeviceNames(const DecodedFrame &message);
    // 0 stops the sound; 1 to 3 start the sound of an alarm, a fault or a disablement when the
    // flags call for it; other kinds do nothing.
    void PlayEventSound(int kind);
    // Blink, flags, sound and indicators off, every device normal, then the home plan.
    void ResetDeviceStates();
    // The device buttons of the view show the symbols of their rows' states 0 and 3; alarm and
    // fault symbols are the blink's.
    void RefreshSymbols();

    // The event flags: the view's while one is set, else the monitor's own.
    DeviceAlarmState &state();
    SoundLoop &sounds() { return *sounds_; }
    void setSoundPlayer(std::unique_ptr<SoundPlayer> player) { sounds_->setPlayer(std::move(player)); }

private:
    // Walks up from plan `plan` over the navigation objects, setting their Estado to `state`
    // (but not from alarm or when already so). Stops at a plan without navigation object and
    // at a plan it has seen. True when it passed the plan on display.
    bool walkUp(qint32 plan, int state, qint32 current);
    void startBlink();
    void startSound(const char *file, SoundPlaying kind);

    CMainFrame &frame_;
    QPointer<CGramonView> view_;
    DeviceAlarmState own_;
    std::unique_ptr<SoundLoop> sounds_;
};

} // namespace gramon
