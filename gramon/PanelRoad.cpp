/*
 * Handles the frames decoded from the panel link. receive sends panel messages and display
 * commands to their handlers and, for other decode results, keeps the LinkState counters that
 * decide when the link is reset. A new panel message runs work for device states and display, then
 * count for an event line when work asks for one, then reply. reply sends a plain acknowledge, or,
 * while a panel dialog is open, a reply that can carry the next queued key code. lastSequence_ and
 * lastReply_ let a repeated sequence be answered with the same bytes, and replyToggle_ alternates
 * the replies sent while a dialog is open. installVarnelRoad creates the road as a child of the
 * frame and hooks it into receiveRoad.
 */
#include "PanelRoad.h"

#include "AnsiCodePage.h"
#include "DeviceEvents.h"
#include "EventTexts.h"
#include "GramonTexts.h"
#include "MainFrame.h"
#include "PlanView.h"
#include "Resources.h"
#include "SettingsStore.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QTimer>

namespace gramon {

namespace {

Q_LOGGING_CATEGORY(lcRoad, "varnel.monitor.road", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

// Status text ids of the messages.
constexpr int kStatusOther = 12;        // sub-codes without work of their own
constexpr int kStatusDisabled = 184;
constexpr int kStatusZoneDisabled = 185;
constexpr int kStatusAlarm = 186;
constexpr int kStatusCallPointAlarm = 187;
constexpr int kStatusPreAlarm = 188;

// Device states given to the devices and the event text.
constexpr int kStateNormal = 0;
constexpr int kStateAlarm = 1;
constexpr int kStateFault = 2;
constexpr int kStateDisabled = 3;

// The length byte of a reply that carries a key code: FF FF FF q and its CRC.
constexpr int kKeyReplyLength = 6;

int faultStatusId(int detail)
{
    switch (detail) {
    // Fault details without an entry give -1.
    case FaultNoAnswer: return 174;
    case FaultDoubleResponse: return 175;
    case FaultTypeChanged: return 202;
    case FaultShortCircuit: return 176;
    case FaultOpenCircuit: return 177;
    case FaultLoop: return 178;
    case FaultSounders: return 179;
    case FaultPower: return 180;
    case FaultEarth: return 181;
    case FaultOutOfService: return 182;
    case FaultSystem: return 183;
    case FaultRs485: return 207;
    default: return -1;
    }
}

// The sub-codes that carry the event bytes and text.
bool carriesEvent(int subCode)
{
    // Depends on the order of the sub-code values: any sub-code between these two is treated as
    // carrying event bytes.
    return subCode >= PanelMessageOtherEvent && subCode <= PanelMessageCallPointAlarm;
}

} // namespace

// Parented to the frame, so the frame deletes it.
PanelRoad::PanelRoad(CMainFrame &frame) : QObject(&frame), frame_(frame)
{
    setObjectName(QStringLiteral("PanelRoad"));
}

namespace {

// While a frame is handled, the plan view tells picture errors in the status bar: a message
// box would hold the road and the panel's reply.
class InFrameHandling {
public:
    // The flag is set for the lifetime of this object. The QPointer lets the destructor skip a
    // view that was deleted during handling.
    explicit InFrameHandling(CGramonView *view) : view_(view)
    {
        if (view_)
            view_->setInFrameHandling(true);
    }
    ~InFrameHandling()
    {
        if (view_)
            view_->setInFrameHandling(false);
    }

private:
    QPointer<CGramonView> view_;
};

} // namespace

void PanelRoad::receive(const DecodedFrame &f)
{
    if (f.result == FunctionPanelMessage || f.result == FunctionDisplayCommand) {
        // Lives to the end of the branch, so the flag covers either handler.
        const InFrameHandling inFrame(frame_.deviceEvents().view());
        if (f.result == FunctionPanelMessage)
            panelMessage(f);
        else
            displayCommand(f);
        return;
    }
    LinkState &link = frame_.linkState();
    switch (f.result) {
    case DecodeByteTaken:
        // Every byte taken without a complete frame counts, and the link is reset once the count
        // passes kMaxBytesWithoutFrame. A frame for another address and each panel message clear
        // the count.
        if (++link.LinkResetCount > kMaxBytesWithoutFrame) {
            qCDebug(lcRoad) << "more than" << kMaxBytesWithoutFrame << "bytes without a frame: link reset";
            frame_.ResetLink();
        }
        link.NoByteSinceTick = false;
        break;
    case DecodeOtherAddress:
        link.LinkResetCount = 0;
        link.NoByteSinceTick = false;
        break;
    case DecodeError:
        qCDebug(lcRoad) << "sync or CRC error: link reset";
        frame_.ResetLink();
        // Unlike the other cases, a decode error leaves NoByteSinceTick set.
        link.NoByteSinceTick = true;
        break;
    default:
        break;
    }
}

void PanelRoad::displayCommand(const DecodedFrame &f)
{
    // No reply; the sequence, the count and the watchdog stay as they are.
    if (f.subCode == DisplayReturnToNormal)
        frame_.ResetToNormal();
    else if (f.subCode == DisplaySilenceSounds)
        frame_.SilenceSounds();
    // Any display command counts as the link being alive.
    recovery();
}

void PanelRoad::panelMessage(const DecodedFrame &f)
{
    qCDebug(lcRoad) << "panel message" << f.subCode << "sequence" << f.sequence;
    PanelKeys &keys = frame_.panelKeys();
    // The first message after start-up returns everything to normal before its own event is
    // shown, so that this event stays on screen; its reply still says it was the first.
    if (lastSequence_ == -1 && !keys.PanelDialogOpen && f.subCode != PanelMessageAutosearch)
        frame_.ResetToNormal();

    if (frame_.labelBackground(IDC_DISPLAY_LINE1) == CMainFrame::kErrorBackground) {
        frame_.label(IDC_DISPLAY_LINE1)->clear();
        frame_.setLabelBackground(IDC_DISPLAY_LINE1, CMainFrame::kNormalBackground);
        frame_.rotationTimer()->start(frame_.timings().rotation);
    }
    // Stopped while the frame is handled and restarted at the end, so the watchdog period counts
    // from this message.
    frame_.watchdogTimer()->stop();

    // lastSequence_ starts at -1 and so never matches the first message. A repeat sends the stored
    // bytes one at a time, as send does, and leaves the key queue and replyToggle_ as they are.
    if (f.sequence == lastSequence_) {
        // The panel missed the reply: the same bytes again, and nothing else.
        for (char byte : lastReply_)
            frame_.SendText(QByteArray(1, byte));
    } else {
        int statusId = -1;
        int state = kStateNormal;
        // work returns false for the display-only sub-codes, which add no event line.
        if (work(f, statusId, state))
            count(f, statusId, state);
        // Only without an open dialog does reply send the autosearch answer; only then is the
        // address, which work took from the frame's source, stored.
        const bool answeredAutosearch = f.subCode == PanelMessageAutosearch && !keys.PanelDialogOpen;
        reply(f);
        if (answeredAutosearch)
            storeHardDir();
    }

    // Recorded after the reply, so reply still sees -1 for the first message and sends
    // LinkFirstAcknowledge.
    lastSequence_ = f.sequence;
    frame_.watchdogTimer()->start(frame_.timings().watchdog);
    frame_.linkState().LinkResetCount = 0;
    recovery();
}

bool PanelRoad::work(const DecodedFrame &f, int &statusId, int &state)
{
    DeviceEvents &devices = frame_.deviceEvents();
    switch (f.subCode) {
    case PanelMessageDisplayLines:
        if (f.hasData)
            displayLines(f);
        return false;
    case PanelMessageNoDisplay:
        return false;
    case PanelMessageFourTexts:
        if (frame_.panelKeys().PanelDialogOpen)
            panelTexts(f);
        return false;
    case PanelMessageAutosearch:
        frame_.app().setHardDir(f.source);
        return true;
    case PanelMessageOtherEvent:
        return true;
    case PanelMessageFault:
        state = kStateFault;
        statusId = faultStatusId(f.detail);
        // Details from FaultLoop upward apply to the panel itself with loop and address 0; lower
        // details name a device, whose names are taken from the frame.
        if (f.detail >= FaultLoop) {
            frame_.ApplyDeviceEvent(f.panel, 0, 0, kStateFault, 0);
        } else {
            frame_.ApplyDeviceEvent(f.panel, f.loop, f.address, kStateFault, 0);
            frame_.deviceEvents().SetDeviceNames(f);
        }
        frame_.StartFrameFlash();
        return true;
    case PanelMessageDisablement:
        state = kStateDisabled;
        // A nonzero loop names a device; otherwise the status tells a zone or the panel, and the
        // panel's state is set.
        if (f.loop != 0) {
            statusId = kStatusDisabled;
            frame_.ApplyDeviceEvent(f.panel, f.loop, f.address, kStateDisabled, 0);
        } else {
            statusId = f.zone != 0 ? kStatusZoneDisabled : kStatusDisabled;
            frame_.ApplyDeviceEvent(f.panel, 0, 0, kStateDisabled, 0);
        }
        frame_.StartFrameFlash();
        return true;
    case PanelMessagePreAlarm:
        // Pre-alarms and alarms clear the event lines only when no alarm is active yet.
        if (!devices.state().alarmActive)
            frame_.eventDisplay().ClearEventLines();
        statusId = kStatusPreAlarm;
        frame_.StartFrameFlash();
        return true;
    case PanelMessageAlarm:
    case PanelMessageCallPointAlarm: {
        // The first alarm starts a fresh list of events.
        if (!devices.state().alarmActive)
            frame_.eventDisplay().ClearEventLines();
        state = kStateAlarm;
        const bool callPoint = f.subCode == PanelMessageCallPointAlarm;
        statusId = callPoint ? kStatusCallPointAlarm : kStatusAlarm;
        // A plain alarm on loop 0 belongs to the panel itself; a call-point alarm always uses its
        // loop and address.
        const bool ofPanel = !callPoint && f.loop == 0;
        frame_.ApplyDeviceEvent(f.panel, ofPanel ? 0 : f.loop, ofPanel ? 0 : f.address, kStateAlarm, f.detail);
        frame_.deviceEvents().SetDeviceNames(f);
        frame_.StartFrameFlash();
        return true;
    }
    default:
        // Any other sub-code is still counted, with the general status text.
        statusId = kStatusOther;
        return true;
    }
}

void PanelRoad::displayLines(const DecodedFrame &f)
{
    const bool automatic = frame_.IsAutomaticMode();
    const bool fault = frame_.deviceEvents().state().faultActive;
    EventDisplay &display = frame_.eventDisplay();
    const auto line = [&](int form, const QByteArray &text, int labelChoice) {
        // Only the form, the text and the label choice vary between the calls.
        display.BuildEventText(form, -1, 0, 0, 0, 0, text, QTime(), labelChoice, 0, 1);
    };
    // Inner labels (-1) while a fault shows in Automatic, the outer ones otherwise.
    if (!fault) {
        line(EventDisplay::DisplayLine1, textOf(f.text1), 0);
        line(EventDisplay::DisplayLine2, textOf(f.text2), 0);
    } else if (automatic) {
        line(EventDisplay::DisplayLine1, QByteArray(), 0);
        line(EventDisplay::DisplayLine1, textOf(f.text1), -1);
        line(EventDisplay::DisplayLine2, textOf(f.text2), -1);
        line(EventDisplay::DisplayLine2, QByteArray(), 0);
    }
}

void PanelRoad::panelTexts(const DecodedFrame &f)
{
    const bool convert = frame_.app().cyrillicConversion();
    const QByteArray texts[] = {textOf(f.text1), textOf(f.text2), textOf(f.text3), textOf(f.text4)};
    // setDisplayLine skips lines with no bound label, so lines without a label in the open dialog
    // are dropped.
    for (int n = 0; n < 4; ++n)
        frame_.panelKeys().setDisplayLine(n, varnel::fromAnsi(convert ? PanelTextToAnsi(texts[n]) : texts[n]));
}

void PanelRoad::count(const DecodedFrame &f, int statusId, int state)
{
    // Stopped while the record is built, then restarted with the rotation index set to the line
    // count; with 5 lines, for example, the index becomes 5.
    frame_.rotationTimer()->stop();
    EventDisplay &display = frame_.eventDisplay();
    if (carriesEvent(f.subCode)) {
        display.BuildEventText(EventDisplay::Event, statusId, f.zone, f.panel, f.loop, f.address, textOf(f.text1),
                               EventTime(f.hour, f.minute), state, f.detail, 1);
    } else {
        // These messages carry no event bytes: what an earlier message left in the record is
        // not theirs.
        const bool autosearch = f.subCode == PanelMessageAutosearch;
        // These messages have no event time, so the current time is used.
        const QByteArray text = autosearch ? varnel::toAnsi(gramon::text(kStrAnsweringAutosearch)) : QByteArray();
        display.BuildEventText(EventDisplay::Event, statusId, 0, f.source, 0, 0, text,
                               QTime::currentTime(), state, 0, 0);
    }
    display.setRotationIndex(int(display.EventLines().size()));
    frame_.rotationTimer()->start(frame_.timings().rotation);
}

void PanelRoad::reply(const DecodedFrame &f)
{
    if (frame_.panelKeys().PanelDialogOpen) {
        replyWithViewOpen(f);
        return;
    }
    const GramonSettings &s = frame_.app().settings();
    // Autosearch gets the autosearch answer, the first message since start-up gets the first
    // acknowledge, and any other message gets a plain acknowledge.
    int command = LinkAcknowledge;
    if (f.subCode == PanelMessageAutosearch)
        command = LinkAutosearchAnswer;
    else if (lastSequence_ == -1)
        command = LinkFirstAcknowledge;  // the reset itself ran before the message's work
    if (frame_.timings().replyWait > 0)
        QThread::msleep(ulong(frame_.timings().replyWait));
    send(frame_.app().protocol().TXDecoder(0, s.SoftDir, s.HardDir, command, f.sequence, 0, 0));
}

void PanelRoad::replyWithViewOpen(const DecodedFrame &f)
{
    const GramonSettings &s = frame_.app().settings();
    QByteArray &queue = frame_.panelKeys().PanelCommandQueue;
    const bool has = !queue.isEmpty();
    // The front byte is read as unsigned.
    const int q = has ? quint8(queue.front()) : 0;
    // Codes 2 to 5 are commands of their own; any other code rides on command 25 as data.
    const bool own = has && q >= LinkReset && q <= LinkSilenceBuzzer;
    int command = LinkAcknowledge;
    int length = 0;
    bool taken = false;
    // Examples: with {3} queued, the command is 3 and the code is taken. With {7} queued and the
    // toggle set, the command is LinkPanelView of length 6 with 7 as data, and the code is taken.
    // With the toggle clear, a plain acknowledge goes and 7 waits. An empty queue with the toggle
    // set sends LinkPanelView with length 0.
    if (own) {
        command = q;
        taken = true;
    } else if (replyToggle_) {
        command = LinkPanelView;
        if (has) {
            length = kKeyReplyLength;
            taken = true;
        }
    }
    if (taken)
        queue.remove(0, 1);
    // Flips on every reply while a dialog is open, so codes other than 2 to 5 can ride only on
    // every second reply.
    replyToggle_ = !replyToggle_;
    send(frame_.app().protocol().TXDecoder(length ? q : 0, s.SoftDir, s.HardDir, command, f.sequence, length, 0));
}

void PanelRoad::send(const ReplyBuffer *reply)
{
    // Cleared first, so a null reply leaves nothing to repeat.
    lastReply_.clear();
    if (!reply)
        return;
    lastReply_ = QByteArray(reinterpret_cast<const char *>(reply->bytes), qsizetype(reply->count));
    // One write per byte, as the panel expects them.
    for (char byte : lastReply_)
        frame_.SendText(QByteArray(1, byte));
}

void PanelRoad::storeHardDir()
{
    CGramonApp &app = frame_.app();
    const int address = app.settings().HardDir;
    const auto s = varnel::openKey(QLatin1String(kGramonKey) + QLatin1Char('\\') + QLatin1String(kSettingsSection));
    s->setValue(QStringLiteral("HardDir"), address);
    s->sync();
    // A failed write is only logged; the configured settings below still take the new address.
    if (s->status() != QSettings::NoError)
        qCWarning(lcRoad) << "HardDir not written to" << s->fileName();
    GramonSettings configured = app.configuredSettings();
    configured.HardDir = address;
    app.setConfiguredSettings(configured);
}

void PanelRoad::recovery()
{
    LinkState &link = frame_.linkState();
    // The restoration is logged only when the link had been marked failed; both flags are then
    // cleared.
    if (link.LinkFailed)
        frame_.eventLog().LogEvent(kEventFault, kStrCommunicationRestored, QString(), frame_.app().settings().HardDir,
                                   0, 0);
    link.LinkFailed = false;
    link.NoByteSinceTick = false;
}

void installVarnelRoad(CMainFrame &frame)
{
    auto *road = new PanelRoad(frame);
    // The lambda holds a plain pointer; the road is a child of the frame, so it lives as long as
    // the frame.
    frame.hooks().receiveRoad = [road](const DecodedFrame &f) { road->receive(f); };
}

} // namespace gramon
