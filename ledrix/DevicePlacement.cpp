// Device placement: the library commands arm the place-symbol tool, and a press in the area
// adds a device of the chosen symbol, asks its properties and shows it, or removes it again.
#include "DeviceButton.h"
#include "DeviceRecords.h"
#include "DrawView.h"
#include "EditorContext.h"
#include "GraphicProject.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "ProjectCommands.h"

#include <QScrollBar>

#include <algorithm>

namespace ledrix {

using namespace varnel;

// Does nothing without an open project or a chooser callback; cancelling the chooser leaves the
// current tool as it was.
void CDeviceRecords::onLibraryCommand(bool selectionMode)
{
    if (!project().projectOpen() || !chooseSymbol)
        return;
    if (const std::optional<qint32> chosen = chooseSymbol(owner(), selectionMode))
        armPlaceSymbol(*chosen);
}

// Without an open project or a row for the symbol, it returns false and leaves the tool and
// symbolId_ unchanged; otherwise later presses place this symbol until another is armed.
bool CDeviceRecords::armPlaceSymbol(qint32 symbolId)
{
    GraphicProject &graphic = project();
    Simbolos *symbols = graphic.simbolos();
    if (!graphic.projectOpen() || !symbols || !FindSymbol(*symbols, symbolId))
        return false;
    symbolId_ = symbolId;
    EditorContext::current().s_currentTool = ToolPlaceSymbol;
    view_.updateCommandUI();
    return true;
}

void CDeviceRecords::OnPlaceSymbol(QPoint client)
{
    GraphicProject &graphic = project();
    DispositivosActivos *devices = graphic.dispositivos();
    Simbolos *symbols = graphic.simbolos();
    PlanoActivo *planos = graphic.planos();
    // The symbol chosen, even when showing plans has moved the library set since; the device
    // goes on the plan shown.
    if (!graphic.projectOpen() || !devices || !symbols || !planos || !symbolId_
        || !FindSymbol(*symbols, *symbolId_) || !FindPlan(*planos, commands_.shownPlanId()))
        return;
    // A negative id is taken as a failed write of the new row.
    const qint32 id = AddDevice();
    if (id < 0) {
        message(kStrDiskWriteError);
        return;
    }
    const QPoint scroll(view_.horizontalScrollBar()->value(), view_.verticalScrollBar()->value());
    // The press point plus the scroll gives plan pixels, stored as the icon's top-left, so the
    // device's centre lies 12 pixels right of and below the click.
    SetDevicePosition(commands_.buttonHost(), id, client.x() + scroll.x(), client.y() + scroll.y());
    // Finding the device again makes the new row current, which the checks below read.
    if (!FindDevice(*devices, id))
        return;
    // The level comes from the shown plan found in the check above. A navigation object needs a
    // plan name from its dialog and a sub-plan made at that level; if either fails, the device is
    // deleted again. No button is made for it here.
    if (devices->Tipo == kNavigationObject) {
        const qint32 level = planos->Nivel;
        const QString planName = PlaceDevice(id);
        if (planName.isEmpty() || commands_.CreateSubPlan(id, planName, level) < 0)
            commands_.DeleteDevice(id);
        return;
    }
    // An empty result means the dialog was cancelled or its values refused, so the new device is
    // removed.
    if (PlaceDevice(id).isEmpty()) {
        commands_.DeleteDevice(id);
        return;
    }
    // The dialogs and writes may have moved the current row, so the device is found again before
    // its button is built.
    if (FindDevice(*devices, id)) {
        const bool haveSymbol = FindSymbol(*symbols, devices->ID_Simbolo);
        CreateDeviceButton(commands_.buttonHost(), commands_.iconCache(), haveSymbol ? symbols : nullptr, *devices);
    }
}

QString CDeviceRecords::PlaceDevice(qint32 deviceId)
{
    DispositivosActivos *devices = project().dispositivos();
    if (!devices || !FindDevice(*devices, deviceId))
        return {};
    const int tipo = devices->Tipo;
    // A type outside the text table gives an empty result, which callers treat as a refusal.
    if (tipo < 0 || tipo >= kDeviceTypeCount)
        return {};
    EditorContext &offer = EditorContext::current();
    const QString typeText = text(kDeviceTypeTextIds[tipo]);
    const QString name = devices->Denominacion;
    switch (tipo) {
    case kNavigationObject: {
        CNavObjectDlg dialog(owner());
        dialog.setDevice(typeText, name, true);
        return dialog.exec() == kResultOk ? dialog.m_planName : QString();
    }
    case kAnalogueDevice: {
        // The suggested address wraps to 1 once it reaches kMaxDeviceNumber.
        if (offer.g_nextAddress >= kMaxDeviceNumber)
            offer.g_nextAddress = 1;
        CAnalogDeviceDlg dialog(owner());
        dialog.setDevice(typeText, name, true);
        dialog.setAddress(offer.g_lastPanel, offer.g_lastLoop, offer.g_nextAddress);
        if (dialog.exec() != kResultOk)
            return {};
        // A panel with no match is refused with the no-such-panel message; an address already in
        // use only needs the user's consent.
        if (NoDeviceMatches(dialog.m_panel, 0, 0, 0, 2)) {
            message(kStrNoSuchPanel);
            return {};
        }
        if (!NoDeviceMatches(dialog.m_panel, dialog.m_loop, dialog.m_address, 0, 1) && !ask(kStrAddressInUse))
            return {};
        if (!storeAddress(deviceId, dialog.m_panel, dialog.m_loop, dialog.m_address))
            return {};
        offer.g_lastPanel = dialog.m_panel;
        offer.g_lastLoop = dialog.m_loop;
        // The next suggestion is one past this address, so placing a series of analogue devices
        // counts upward.
        offer.g_nextAddress = dialog.m_address + 1;
        return typeText;
    }
    case kAnaloguePanel: {
        CAnalogPanelDlg dialog(owner());
        dialog.setDevice(typeText, name, true);
        dialog.m_panel = offer.g_lastPanel;
        if (dialog.exec() != kResultOk)
            return {};
        int panel = dialog.m_panel;
        if (!NoDeviceMatches(panel, 0, 0, 0, 2)) {
            if (!ask(kStrAddressInUse))
                return {};
            // A panel number already in use is allowed on consent but capped at kMaxPanelNumber,
            // while a free number above the cap is refused.
            panel = std::min(panel, kMaxPanelNumber);
        } else if (panel > kMaxPanelNumber) {
            message(kStrPanelAbove32);
            return {};
        }
        if (!storeDevice(deviceId, [&] { devices->Central = qint16(panel); }))
            return {};
        return typeText;
    }
    case kConventionalDevice: {
        if (offer.g_nextAddress >= kMaxDeviceNumber)
            offer.g_nextAddress = 1;
        CConvDeviceDlg dialog(owner());
        dialog.setDevice(typeText, name, true);
        dialog.setAddress(offer.g_lastPanel, offer.g_lastLoop, offer.g_nextAddress);
        // The port starts at 0 each time; any non-zero port is stored as true.
        dialog.m_puerto = 0;
        if (dialog.exec() != kResultOk)
            return {};
        if (NoDeviceMatches(dialog.m_panel, 0, 0, 0, 2)) {
            message(kStrNoSuchPanel);
            return {};
        }
        // A match here is refused with the no-zone-module message before the address is checked
        // against the conventional minimum.
        if (NoDeviceMatches(dialog.m_panel, dialog.m_loop, dialog.m_address, 0, 3)) {
            message(kStrNoZoneModule);
            return {};
        }
        if (dialog.m_address < kMinConventionalAddress) {
            message(kStrConvAddressLow);
            return {};
        }
        if (!storeAddress(deviceId, dialog.m_panel, dialog.m_loop, dialog.m_address, dialog.m_puerto != 0))
            return {};
        offer.g_lastPanel = dialog.m_panel;
        offer.g_lastLoop = dialog.m_loop;
        // Unlike the analogue case, the suggestion stays at this same address.
        offer.g_nextAddress = dialog.m_address;
        return typeText;
    }
    case kInformationObject: {
        const QString stored = devices->FileName;
        const InfoObjectAnswer answer =
            askInfoObject ? askInfoObject(owner(), typeText, name, isValidInfoFileName(stored) ? stored : QString(), true)
                          : InfoObjectAnswer{};
        if (answer.result != kResultOk)
            return {};
        if (!storeDevice(deviceId, [&] { devices->FileName = answer.fileName; }))
            return {};
        return typeText;
    }
    default:
        return {};
    }
}

} // namespace ledrix
