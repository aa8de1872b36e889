/*
 * Carries panel events into the open project's device rows and into the monitor's event state.
 * ApplyDeviceEvent writes the state and point value into every row with the event's panel, loop
 * and address, then into the panel's own row. It carries the state up the plan tree with walkUp,
 * all inside one EventTransaction, and then sets the flags, starts the blink and sound, and
 * refreshes the symbols or changes the plan. The flags live in the view while one is set and in
 * own_ otherwise, so every method reaches them through state(). SetDeviceNames writes names in its
 * own transaction, and ResetDeviceStates clears the flags and indicators before resetting every
 * row.
 */
#include "DeviceEvents.h"

#include "AnsiCodePage.h"
#include "EventTexts.h"
#include "GramonTexts.h"
#include "IconCache.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "Resources.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStatusBar>
#include <QTimer>

#include <set>
#include <vector>

namespace gramon {

namespace {

Q_LOGGING_CATEGORY(lcDevices, "varnel.monitor.devices", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kGrey(192, 192, 192);

using varnel::DispositivosActivos;

// The ids of the rows that match `criterion`, in id order.
std::vector<qint32> matchingRows(DispositivosActivos &d, const DispositivosActivos::Criterion &criterion)
{
    // Gathering the ids before any edit lets callers move the cursor freely afterwards and come
    // back to each row with FindDevice.
    std::vector<qint32> ids;
    for (bool found = d.findFirst(criterion); found; found = d.findNext(criterion))
        ids.push_back(d.ID_Dispositivo);
    return ids;
}

// The writes of one event go to the file together: one sync instead of one per row, and never
// a device stored without its ancestors. A failed commit rolls back and reads the rows again,
// so the recordset shows what the file holds.
class EventTransaction {
public:
    // database(connection, false) does not open a closed connection. With no open connection, or
    // when no transaction starts, open_ stays false and the writes go without a transaction.
    EventTransaction(const QString &connection, DispositivosActivos &d)
        : db_(QSqlDatabase::database(connection, false)), d_(d), open_(db_.isOpen() && db_.transaction())
    {
    }
    ~EventTransaction()
    {
        // The transaction is scoped to its block, so every return inside that block, such as the
        // one for a repeated state, still commits.
        if (!open_ || db_.commit())
            return;
        qCWarning(lcDevices) << "device event not stored:" << db_.lastError().text();
        db_.rollback();
        d_.requery();
    }
    EventTransaction(const EventTransaction &) = delete;
    EventTransaction &operator=(const EventTransaction &) = delete;

private:
    QSqlDatabase db_;
    DispositivosActivos &d_;
    bool open_;
};

void store(DispositivosActivos &d)
{
    // A failed update is logged and its edit cancelled; the callers go on to the next row.
    if (!d.update()) {
        qCWarning(lcDevices) << "device" << d.ID_Dispositivo.value() << "not stored:" << d.lastError();
        d.cancelUpdate();
    }
}

} // namespace

DeviceEvents::DeviceEvents(CMainFrame &frame, std::unique_ptr<SoundPlayer> player)
    : QObject(&frame), frame_(frame),
      sounds_(std::make_unique<SoundLoop>(frame.project().ProgramFolder(), std::move(player)))
{
    sounds_->setNoOutputReport([this] { frame_.statusBar()->showMessage(text(kStrNoAudioOutput)); });
}

DeviceEvents::~DeviceEvents() = default;

// The new view receives a copy of the current flags before it holds them. Clearing the view leaves
// own_ as it was, not a copy of the last view's flags.
void DeviceEvents::setView(CGramonView *view)
{
    // The flags go with the events, whichever object holds them.
    if (view)
        view->alarmState() = state();
    view_ = view;
}

DeviceAlarmState &DeviceEvents::state()
{
    // view_ is a QPointer, so a destroyed view falls back to own_.
    return view_ ? view_->alarmState() : own_;
}

bool DeviceEvents::walkUp(qint32 plan, int state, qint32 current)
{
    varnel::DispositivosActivos &d = *frame_.project().project().dispositivos();
    bool passedCurrent = false;
    std::set<qint32> seen;
    // A plan without navigation object (an orphan) ends the walk only; a tree that leads back
    // to a plan already seen ends it too.
    while (plan > 0 && seen.insert(plan).second) {
        // For example, from plan 7 the row whose sub-plan is 7 lies on plan 3, so plan becomes 3;
        // if the row for sub-plan 3 lies on plan 0, the loop stops there.
        if (!d.findFirst(DispositivosActivos::bySubPlan(plan)))
            break;
        plan = d.ID_Plano;
        // Only plans reached by the walk count; the starting plan itself is never compared with
        // current.
        if (plan == current)
            passedCurrent = true;
        // A row that cannot be edited is left as it is, and the walk continues.
        if (d.Estado != varnel::kStateAlarm && d.Estado != state && d.edit()) {
            d.Estado = state;
            store(d);
        }
    }
    return passedCurrent;
}

void DeviceEvents::ApplyDeviceEvent(int panel, int loop, int address, int state, int value)
{
    varnel::GraphicProject &project = frame_.project().project();
    DispositivosActivos *d = project.projectOpen() ? project.dispositivos() : nullptr;
    bool panelRowFound = false;
    bool deviceOnView = false;
    bool ancestorOnView = false;
    bool panelOnView = false;
    bool portRowSeen = false;
    qint32 lastPlan = 0;
    qint32 portPlan = 0;
    if (d) {
        const EventTransaction transaction(project.projectConnection(), *d);
        varnel::PlanoActivo *planos = project.planos();
        const qint32 current = planos && planos->hasCurrent() ? planos->ID_Plano.value() : -1;
        const auto device = DispositivosActivos::byAddress(qint16(panel), qint16(loop), qint16(address));
        const std::vector<qint32> rows = matchingRows(*d, device);
        if (!rows.empty()) {
            // Only the first matching row decides. The return leaves the whole method, so no row,
            // flag, sound or view changes for this event.
            varnel::FindDevice(*d, rows.front());
            // An alarm stays until the reset, and a repeated state is no news.
            if (d->Estado == state || d->Estado == varnel::kStateAlarm)
                return;
        }
        // The plan walked from most recently. With a port row on plan 4 followed by rows on plans
        // 6, 6 and 9, walks start at 6 and at 9; rows before the first port row never walk.
        qint32 walkedPlan = 0;
        for (qint32 id : rows) {
            if (!varnel::FindDevice(*d, id))
                continue;
            const qint32 plan = d->ID_Plano;
            if (plan == current)
                deviceOnView = true;
            if (d->Puerto) {
                portRowSeen = true;
                portPlan = plan;
                walkedPlan = plan;
            } else if (portRowSeen && plan != walkedPlan) {
                // The other rows of a conventional-zone module carry the state up from their
                // own plans.
                walkedPlan = plan;
                if (plan > 0) {
                    ancestorOnView = walkUp(plan, state, current) || ancestorOnView;
                    // walkUp moved the cursor, so the row is found again before it is edited.
                    varnel::FindDevice(*d, id);
                }
            }
            if (d->edit()) {
                d->ValorPunto = qint16(value);
                d->Estado = state;
                store(*d);
            }
            lastPlan = plan;
        }
        // The panel's own row has loop and address 0.
        if (d->findFirst(DispositivosActivos::byAddress(qint16(panel), 0, 0))) {
            panelRowFound = true;
            // With no device rows, the panel row's plan becomes the start of the walk.
            if (rows.empty())
                lastPlan = d->ID_Plano;
            if (d->ID_Plano == current)
                panelOnView = true;
            if (d->Estado != varnel::kStateAlarm && d->Estado != state && d->edit()) {
                d->Estado = state;
                store(*d);
            }
            // The walk starts from the plan of the last port row when there is one, else from the
            // last row's plan.
            ancestorOnView = walkUp(portRowSeen ? portPlan : lastPlan, state, current) || ancestorOnView;
        }
    }

    DeviceAlarmState &flags = this->state();
    switch (state) {
    case varnel::kStateAlarm:
        // A second alarm before a reset marks the alarm as multiple, which switches the sound.
        if (flags.alarmActive)
            flags.multipleAlarm = true;
        flags.alarmActive = true;
        startBlink();
        break;
    case varnel::kStateFault:
        flags.faultActive = true;
        startBlink();
        break;
    case varnel::kStateDisabled:
        frame_.setLabelBackground(IDC_INDICATOR_DISABLED, kYellow);
        break;
    default:
        break;
    }
    // The state doubles as the sound kind, so a normal event (state 0) stops the sound.
    PlayEventSound(state);

    // Without the panel row or a view, the rows stay written but the display is left alone.
    if (!panelRowFound || !view_)
        return;
    // In automatic mode the display follows the event. In manual mode it only refreshes when the
    // device, the panel row or a walked plan is on view.
    if (frame_.IsAutomaticMode()) {
        if (deviceOnView)
            RefreshSymbols();
        else if (!flags.alarmActive || state == varnel::kStateAlarm)
            // A fault or a disablement does not take the view away from an alarm.
            view_->ChangePlan(portRowSeen ? portPlan : lastPlan);
    } else if (panelOnView || deviceOnView || ancestorOnView) {
        RefreshSymbols();
    }
}

void DeviceEvents::SetDeviceNames(const DecodedFrame &f)
{
    constexpr int kNamesTextLength = 40;
    constexpr int kZoneNameLength = 20;
    const QByteArray text = textOf(f.text1);
    // The zone name is the first 20 bytes and the point name all the rest, so a longer text gives
    // a longer point name.
    if (text.size() < kNamesTextLength)
        return;
    SetDeviceNames(f.panel, f.loop, f.address, varnel::fromAnsi(text.left(kZoneNameLength)),
                   varnel::fromAnsi(text.mid(kZoneNameLength)));
}

void DeviceEvents::SetDeviceNames(int panel, int loop, int address, const QString &zoneName,
                                  const QString &pointName)
{
    varnel::GraphicProject &project = frame_.project().project();
    DispositivosActivos *d = project.projectOpen() ? project.dispositivos() : nullptr;
    if (!d)
        return;
    const std::vector<qint32> rows =
        matchingRows(*d, DispositivosActivos::byAddress(qint16(panel), qint16(loop), qint16(address)));
    if (rows.empty() || !varnel::FindDevice(*d, rows.front()))
        return;
    // The first row's type decides for all of them; other types take no names.
    const qint16 type = d->Tipo;
    if (type != varnel::kConventionalDevice && type != varnel::kAnalogueDevice)
        return;
    // Opened only after the checks, so the early returns above never start a transaction.
    const EventTransaction transaction(project.projectConnection(), *d);
    // A conventional device may stand on several plans: every row gets the names.
    const size_t count = type == varnel::kConventionalDevice ? rows.size() : 1;
    for (size_t i = 0; i < count; ++i) {
        if (!varnel::FindDevice(*d, rows[i]) || !d->edit())
            continue;
        d->DenominacionZona = zoneName;
        d->DenominacionPunto = pointName;
        store(*d);
    }
}

void DeviceEvents::startSound(const char *file, SoundPlaying kind)
{
    sounds_->play(QLatin1String(file));
    // soundPlaying lets PlayEventSound skip restarting the sound already in play.
    state().soundPlaying = kind;
}

void DeviceEvents::PlayEventSound(int kind)
{
    DeviceAlarmState &s = state();
    switch (kind) {
    case 0:
        sounds_->stop();
        s.soundPlaying = SoundPlaying::None;
        break;
    case 1:
        // The two checks exclude each other through multipleAlarm. A first alarm plays the
        // first-alarm sound, and after a second alarm the multiple-alarm sound replaces it.
        if (s.alarmActive && !s.multipleAlarm && s.soundPlaying != SoundPlaying::FirstAlarm)
            startSound(kSoundFirstAlarm, SoundPlaying::FirstAlarm);
        if (s.alarmActive && s.multipleAlarm && s.soundPlaying != SoundPlaying::MultipleAlarm)
            startSound(kSoundMultipleAlarm, SoundPlaying::MultipleAlarm);
        break;
    case 2:
        // A fault during an alarm keeps the alarm sound.
        if (s.faultActive && !s.alarmActive && !s.multipleAlarm && s.soundPlaying != SoundPlaying::Fault)
            startSound(kSoundFault, SoundPlaying::Fault);
        break;
    case 3:
        // A disablement never replaces an alarm sound, but does replace a fault sound.
        if (!s.alarmActive && !s.multipleAlarm && s.soundPlaying != SoundPlaying::Disablement)
            startSound(kSoundDisabled, SoundPlaying::Disablement);
        break;
    default:
        break;
    }
}

void DeviceEvents::startBlink()
{
    // QTimer::start restarts a running timer, so the check keeps the blink's rhythm across events.
    if (view_ && !view_->blinkTimer()->isActive())
        view_->blinkTimer()->start();
}

void DeviceEvents::ResetDeviceStates()
{
    if (view_)
        view_->blinkTimer()->stop();
    DeviceAlarmState &s = state();
    s.alarmActive = false;
    s.faultActive = false;
    s.multipleAlarm = false;
    PlayEventSound(0);
    for (int id : {IDC_INDICATOR_ALARM, IDC_INDICATOR_FAULT, IDC_INDICATOR_DISABLED, IDC_INDICATOR_MULTIPLE})
        frame_.setLabelBackground(id, kGrey);
    varnel::GraphicProject &project = frame_.project().project();
    // Without a project the flags and indicators are still cleared, but no row changes and the
    // plan stays.
    if (!project.projectOpen() || !project.dispositivos())
        return;
    // One transaction: a reset never leaves some devices normal and others not.
    if (!project.resetDeviceStates())
        qCWarning(lcDevices) << "device states not reset";
    if (view_)
        view_->ChangePlan(0);
}

void DeviceEvents::RefreshSymbols()
{
    varnel::GraphicProject &p = frame_.project().project();
    if (!view_ || !p.dispositivos() || !p.simbolos() || !view_->iconCache())
        return;
    for (QWidget *w : varnel::deviceButtons(view_)) {
        auto *button = qobject_cast<CDeviceButton *>(w);
        if (!button || !varnel::FindDevice(*p.dispositivos(), button->device()))
            continue;
        const qint32 rowState = p.dispositivos()->Estado;
        // Rows in alarm or fault keep their current icon.
        if (rowState != varnel::kStateNormal && rowState != varnel::kStateDisabled)
            continue;
        if (!varnel::FindSymbol(*p.simbolos(), p.dispositivos()->ID_Simbolo))
            continue;
        const varnel::Simbolos &s = *p.simbolos();
        button->setIcon(view_->iconCache()->icon(rowState == varnel::kStateNormal ? s.BitmapNormal : s.BitmapDesconexion));
    }
}

} // namespace gramon
