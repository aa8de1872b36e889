/*
 * Handles the second brand's panels, which answer polls instead of sending on their own. receive
 * dispatches each decoded record: bytes taken without a frame count toward a full reset, an error
 * resets at once, and a message, status or text frame each stops the watchdog, acts, restarts the
 * watchdog and clears the link counts. A status with a higher incident number makes the road
 * request the next unread incident, and each message received asks for the one after it until all
 * known incidents are read. tick sends one thing per watchdog tick: a repeated incident request, a
 * poll, or a dialog poll or queued key. It then runs the silence test. The counters live in state_
 * and in the frame's LinkState.
 */
#include "DuvaneRoad.h"

#include "AnsiCodePage.h"
#include "DeviceEvents.h"
#include "EventTexts.h"
#include "EventWait.h"
#include "MainFrame.h"

#include <QLoggingCategory>
#include <QTime>
#include <QTimer>

namespace gramon {

namespace {

Q_LOGGING_CATEGORY(lcRoad, "varnel.monitor.duvane", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

} // namespace

DuvaneRoad::DuvaneRoad(CMainFrame &frame) : QObject(&frame), frame_(frame)
{
    setObjectName(QStringLiteral("DuvaneRoad"));
}

DuvaneRoad *installDuvaneRoad(CMainFrame &frame)
{
    auto *road = new DuvaneRoad(frame);
    MonitorHooks &hooks = frame.hooks();
    // Each hook calls straight into the road; the road is a child of the frame, so it lives
    // exactly as long as the frame.
    hooks.receiveRoad = [road](const DecodedFrame &f) { road->receive(f); };
    hooks.secondBrandTick = [road] { road->tick(); };
    hooks.clearSecondBrandFlags = [road] { road->clearStatusLetters(); };
    hooks.resetEventCounters = [road] { road->resetCounters(); };
    return road;
}

bool DuvaneRoad::dialogOpen() const
{
    return frame_.panelKeys().PanelDialogOpen;
}

QString DuvaneRoad::panelText(const char (&text)[PROTOCOL_TEXT_SIZE], bool convert) const
{
    // textOf cuts the field at its first NUL or at PROTOCOL_TEXT_CHARACTERS; the panel's code page
    // is mapped only when the caller asks and the application's Cyrillic conversion is on.
    const QByteArray bytes = textOf(text);
    return varnel::fromAnsi(convert && frame_.app().cyrillicConversion() ? PanelTextToAnsi(bytes) : bytes);
}

void DuvaneRoad::receive(const DecodedFrame &f)
{
    // Every record counts here, even a lone byte, so tick can tell whether anything came since the
    // last incident request.
    state_.byteSinceRequest = true;
    LinkState &link = frame_.linkState();
    switch (f.result) {
    case DecodeByteTaken:
        // Bytes taken without a complete frame are counted; the test is "greater than", so the
        // 301st such byte in a row triggers the full reset. endStep sets the count back to 0 after
        // each handled frame.
        if (++link.LinkResetCount > kBytesWithoutFrame) {
            qCDebug(lcRoad) << "no frame in" << kBytesWithoutFrame << "bytes: full reset";
            fullReset();
        }
        link.NoByteSinceTick = false;
        break;
    case DecodeError:
        qCDebug(lcRoad) << "sync or CRC error: full reset";
        fullReset();
        link.NoByteSinceTick = true;
        break;
    case SecondBrandMessage:
        message(f);
        break;
    case SecondBrandStatus:
        status(f);
        break;
    case SecondBrandText:
        textMessage(f);
        break;
    // Any other result ends the run of bytes without a frame but leaves the tick marked as silent
    // for the silence test.
    default:
        link.LinkResetCount = 0;
        link.NoByteSinceTick = true;
        break;
    }
}

void DuvaneRoad::clearStatusLetters()
{
    state_.FSeen = false;
    state_.BSeen = false;
}

void DuvaneRoad::resetCounters()
{
    state_.IncidentsKnown = 0;
    state_.IncidentsRead = 0;
    state_.requestedIncident = 0;
    frame_.linkState().LinkResetCount = 0;
    // Event lines themselves are kept here; fullReset clears them through the hook.
    frame_.eventDisplay().setRotationIndex(0);
}

void DuvaneRoad::fullReset()
{
    // Order: counters, event lines, normal display texts and device states first, then the link
    // itself, then a fresh watchdog interval.
    resetCounters();
    if (frame_.hooks().clearEventLines)
        frame_.hooks().clearEventLines();
    frame_.showNormalTexts();
    if (frame_.hooks().resetDeviceStates)
        frame_.hooks().resetDeviceStates();
    // Closes the port, clears the letters, empties both buffers and opens it again.
    frame_.ResetLink();
    restartPolling();
}

void DuvaneRoad::restartPolling()
{
    const MonitorTimings &t = frame_.timings();
    // The watchdog interval depends on whether the emulation dialog is open.
    frame_.watchdogTimer()->start(dialogOpen() ? t.watchdogSecondBrandDialog : t.watchdogSecondBrand);
}

void DuvaneRoad::endStep()
{
    // A handled frame clears the bytes-without-frame count and marks the tick as heard, so
    // silenceTest restarts its count of silent ticks.
    frame_.linkState().LinkResetCount = 0;
    frame_.linkState().NoByteSinceTick = false;
}

void DuvaneRoad::message(const DecodedFrame &f)
{
    // Stopped here and started again by restartPolling, so the next poll comes a full interval
    // after this answer.
    frame_.watchdogTimer()->stop();
    // kind picks the status text through secondBrandStatusTextId: 1 to 10 index a run of texts, 11
    // its own text, and anything else, the default 12 included, the fault text.
    int kind = 12;
    switch (f.messageCode) {
    case 22:
        frame_.ApplyDeviceEvent(f.panel, f.loop, f.address, 3, 0);
        kind = 3;
        break;
    case 30: {
        // For example, detail 1 gives state 3 and kind 3; detail 2, or loop 0 with address 0,
        // keeps state 2 but shows kind 12; any other detail gives state 2 and kind 2.
        int state = 2;
        kind = 2;
        if (f.detail == 1) {
            state = 3;
            kind = 3;
        } else if (f.detail == 2 || (f.loop == 0 && f.address == 0)) {
            kind = 12;
        }
        frame_.ApplyDeviceEvent(f.panel, f.loop, f.address, state, 0);
        frame_.deviceEvents().SetDeviceNames(f);
        break;
    }
    case 56: kind = 4; break;
    case 58: kind = 7; break;
    case 62: kind = 8; break;
    case 64: kind = 11; break;
    case 66:
        frame_.ApplyDeviceEvent(f.panel, f.loop, f.address, 1, 0);
        kind = 9;
        break;
    case 70:
        frame_.ApplyDeviceEvent(f.panel, f.loop, f.address, 1, f.detail);
        frame_.deviceEvents().SetDeviceNames(f);
        kind = 1;
        break;
    case 1:
    case 10:
    case 68:
        // These codes apply no device event.
        kind = -1;
        break;
    default:
        break;
    }
    // Every message counts as read, and the pending request is dropped, so tick stops asking for
    // it again.
    ++state_.IncidentsRead;
    state_.requestedIncident = 0;
    EventDisplay &display = frame_.eventDisplay();
    // The new line stays shown for a full rotation interval; the rotation index is set to the line
    // count, which RotationTick wraps to 0, so rotation then starts again from the oldest line.
    frame_.rotationTimer()->stop();
    display.BuildEventText(EventDisplay::Event, kind, f.zone, f.panel, f.loop, f.address, textOf(f.text1), QTime(),
                           0, f.detail, 1);
    display.setRotationIndex(int(display.EventLines().size()));
    frame_.rotationTimer()->start(frame_.timings().rotation);
    // Incidents are fetched one per message: with 5 known and 3 read, incident 4 is asked for now
    // and incident 5 after it arrives.
    if (state_.IncidentsKnown > state_.IncidentsRead)
        requestIncident(state_.IncidentsRead + 1);
    restartPolling();
    endStep();
}

void DuvaneRoad::status(const DecodedFrame &f)
{
    PanelKeys &keys = frame_.panelKeys();
    // When both lamp bits are set, the lamp ends up off, because the off bit is applied last.
    if (f.statusFlags & StatusLampOn)
        keys.setSilenceLamp(true);
    if (f.statusFlags & StatusLampOff)
        keys.setSilenceLamp(false);
    if (f.statusFlags & StatusSilenceSounds)
        frame_.SilenceSounds();
    // A return to normal ends the step before the incident logic, and the watchdog is neither
    // stopped nor restarted on this path.
    if (f.statusFlags & StatusReturnToNormal) {
        frame_.ResetToNormal();
        endStep();
        return;
    }
    frame_.watchdogTimer()->stop();
    // The first status of either letter starts the incidents afresh.
    for (auto [letter, seen] : {std::pair{'F', &state_.FSeen}, std::pair{'B', &state_.BSeen}}) {
        // Only a status whose code is 'F' or 'B' counts, and only the first one of each letter
        // since clearStatusLetters; later ones leave the counters and lines alone.
        if (f.messageCode != quint8(letter) || *seen)
            continue;
        *seen = true;
        state_.IncidentsKnown = 0;
        state_.IncidentsRead = 0;
        state_.requestedIncident = 0;
        if (frame_.hooks().clearEventLines)
            frame_.hooks().clearEventLines();
    }
    // With 2 known and 5 reported, known becomes 5 and the next unread one is requested; a request
    // still pending is replaced by this one.
    if (f.incidentNumber > state_.IncidentsKnown) {
        state_.IncidentsKnown = f.incidentNumber;
        requestIncident(state_.IncidentsRead + 1);
    }
    restartPolling();
    endStep();
}

void DuvaneRoad::textMessage(const DecodedFrame &f)
{
    frame_.watchdogTimer()->stop();
    // The panel's two text lines are only shown while the emulation dialog is open; otherwise the
    // frame only restarts polling.
    if (dialogOpen()) {
        PanelKeys &keys = frame_.panelKeys();
        keys.setDisplayLine(0, panelText(f.text1, true));
        keys.setDisplayLine(1, panelText(f.text2, true));
    }
    restartPolling();
    endStep();
}

void DuvaneRoad::requestIncident(int number)
{
    // The timer keeps running while the panel owes the answer: an answer that never comes is
    // asked for again at the next tick, and the silence is reported as any other.
    state_.requestedIncident = number;
    state_.byteSinceRequest = false;
    send(0, frame_.app().settings().HardDir, SecondBrandIncidentRequest, number);
}

bool DuvaneRoad::send(int dataByte, int destination, int command, int extra)
{
    const TXDecoderFunction tx = frame_.app().protocol().TXDecoder;
    // A library without TXDecoder, or one that builds no frame, sends nothing; the count is capped
    // at the reply buffer's capacity, and each byte goes out in its own SendText call.
    const ReplyBuffer *reply = tx ? tx(dataByte, frame_.app().settings().SoftDir, destination, command, 0, 0, extra)
                                  : nullptr;
    if (!reply)
        return false;
    const quint32 count = std::min<quint32>(reply->count, PROTOCOL_REPLY_CAPACITY);
    for (quint32 i = 0; i < count; ++i)
        frame_.SendText(QByteArray(1, char(reply->bytes[i])));
    return true;
}

void DuvaneRoad::drainOutput()
{
    varnel::Link *link = frame_.link();
    if (!link || !frame_.portOpen())
        return;
    // Waits at most closeWait for the output to empty, and returns at once if the port closes
    // meanwhile.
    varnel::EventWait(frame_.timings().closeWait).until([&] {
        return !frame_.portOpen() || link->bytesToWrite() == 0;
    });
}

void DuvaneRoad::sendKey(quint8 code)
{
    // Codes below 20 go to the panel as they are. From 20 up, the tens digit is sent three times
    // to address 0: code 63 sends 6 three times and then returns to normal, and code 20 sends 2
    // three times and then silences the sounds.
    if (code < 20) {
        send(code, frame_.app().settings().HardDir, SecondBrandKey);
        return;
    }
    for (int i = 0; i < 3; ++i)
        send(code / 10, 0, SecondBrandKeyToAll);
    if (code / 10 == 6) {
        // The return to normal closes the port: the key goes out first.
        drainOutput();
        frame_.ResetToNormal();
    }
    if (code == 20)
        frame_.SilenceSounds();
}

void DuvaneRoad::tick()
{
    // A key's wait for the port can run the event loop, and with it this timer.
    if (ticking_)
        return;
    ticking_ = true;
    const int panel = frame_.app().settings().HardDir;
    QByteArray &queue = frame_.panelKeys().EmulationKeyQueue;
    // A pending incident request takes priority over polling. With the dialog open, ticks
    // alternate between a poll and a dialog poll or key, so queued keys go out at most one every
    // two ticks.
    if (state_.requestedIncident > 0) {
        // Asked again only when nothing at all came since: an answer under way is not asked
        // for twice, so no incident is counted twice.
        if (!state_.byteSinceRequest)
            requestIncident(state_.requestedIncident);
        // Cleared every tick, so a request is repeated only after a whole tick with no byte at
        // all.
        state_.byteSinceRequest = false;
    } else if (!dialogOpen()) {
        send(0, panel, SecondBrandPoll);
    } else if (!state_.PollToggle) {
        send(0, panel, SecondBrandPoll);
        state_.PollToggle = true;
    } else {
        state_.PollToggle = false;
        if (queue.isEmpty()) {
            send(0, panel, SecondBrandPollDialog);
        } else {
            const quint8 code = quint8(queue.at(0));
            queue.remove(0, 1);
            sendKey(code);
        }
    }
    // The silence test runs on every tick, whichever branch sent.
    silenceTest();
    ticking_ = false;
}

void DuvaneRoad::silenceTest()
{
    if (!frame_.linkState().NoByteSinceTick) {
        // Silent ticks count in a row: any byte starts the count again.
        state_.SilentTicks = 0;
        frame_.linkHeard();
        return;
    }
    // The error is shown at the 20th silent tick in a row, and the count restarts, so a dead link
    // is reported again every 20 silent ticks.
    if (++state_.SilentTicks < kSilentTicksReported)
        return;
    frame_.showCommunicationError();
    state_.SilentTicks = 0;
}

} // namespace gramon
