/*
 * Adds, checks and edits the device rows of the open project for the drawing view. The constructor
 * wires the view's place-device hook, the edit-properties callback and the two library commands to
 * this object, and the destructor clears them. EditDeviceProperties picks a dialog by the device's
 * Tipo and runs it modally. It then runs the panel, loop and address lookups through
 * NoDeviceMatches and writes with storeDevice. Because the lookups move the device set's current
 * row, each write finds the device again by id. Each successful write sets the document's modified
 * flag.
 */
#include "DeviceRecords.h"

#include "InformationFiles.h"

#include "DrawDoc.h"
#include "DrawView.h"
#include "GraphicProject.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "MessageBoxes.h"
#include "PlanCommands.h"
#include "ProgramFolder.h"
#include "ProjectCommands.h"

namespace ledrix {

using namespace varnel;

bool isValidInfoFileName(const QString &name)
{
    // A name is valid only when usableStoredFileName returns it unchanged.
    return usableStoredFileName(name) == name;
}

CDeviceRecords::CDeviceRecords(CDrawDoc &document, CDrawView &view, CProjectCommands &commands)
    : document_(document), view_(view), commands_(commands)
{
    // Each hook captures this, so the destructor has to clear every one before the object goes
    // away.
    commands_.buttonHost().editDeviceProperties = [this](qint32 deviceId) { EditDeviceProperties(deviceId); };
    view_.hooks.placeDevice = [this](QPoint client) { OnPlaceSymbol(client); };
    view_.hooks.commands.insert(ID_DRAW_OBJECTS, [this] { onLibraryCommand(true); });
    view_.hooks.commands.insert(ID_LIBRARY_OBJECTS, [this] { onLibraryCommand(false); });
}

CDeviceRecords::~CDeviceRecords()
{
    // Clearing the hooks keeps the view and the button host from calling into a destroyed object.
    commands_.buttonHost().editDeviceProperties = nullptr;
    view_.hooks.placeDevice = nullptr;
    view_.hooks.commands.remove(ID_DRAW_OBJECTS);
    view_.hooks.commands.remove(ID_LIBRARY_OBJECTS);
}

GraphicProject &CDeviceRecords::project()
{
    return commands_.store().project();
}

QWidget *CDeviceRecords::owner()
{
    return view_.window();
}

void CDeviceRecords::message(int textId)
{
    showMessage(owner(), textId);
}

bool CDeviceRecords::ask(int textId)
{
    return askOkCancel(owner(), textId);
}

qint32 CDeviceRecords::AddDevice()
{
    GraphicProject &graphic = project();
    DispositivosActivos *devices = graphic.dispositivos();
    Simbolos *symbols = graphic.simbolos();
    PlanoActivo *planos = graphic.planos();
    // A device needs a current symbol row to copy and a current plan row to sit on; without
    // either, nothing is added.
    if (!graphic.projectOpen() || !devices || !symbols || !symbols->hasCurrent() || !planos || !planos->hasCurrent())
        return -1;
    // The id is only read here; takeNextDeviceId consumes it after the write succeeds, so a failed
    // write leaves the same id for the next attempt.
    const qint32 id = graphic.nextDeviceId();
    if (!devices->addNew())
        return -1;
    // The new row copies the symbol's id, name, type and Puerto, and belongs to the current plan.
    devices->ID_Simbolo = symbols->ID_Simbolo;
    devices->Denominacion = symbols->Denominacion;
    devices->ID_Dispositivo = id;
    devices->ID_Plano = planos->ID_Plano;
    devices->Tipo = symbols->Tipo;
    devices->Puerto = symbols->Puerto;
    if (!devices->update()) {
        devices->cancelUpdate();
        return -1;
    }
    document_.SetModifiedFlag();
    graphic.takeNextDeviceId();
    return id;
}

bool CDeviceRecords::NoDeviceMatches(int panel, int loop, int address, int, int mode)
{
    DispositivosActivos *devices = project().dispositivos();
    // The numbers are narrowed to qint16 for comparison with the stored fields.
    const auto central = qint16(panel), lazo = qint16(loop), direccion = qint16(address);
    switch (mode) {
    case 0:
        return true;
    case 1:
        // A missing device set counts as no match for modes 1 to 3.
        return !devices || !devices->findFirst(DispositivosActivos::byAddress(central, lazo, direccion));
    case 2:
        return !devices || !devices->findFirst(DispositivosActivos::byPanel(central));
    case 3: {
        // A module is any device whose Puerto reads true, whatever non-zero value stores it.
        if (!devices)
            return true;
        const auto at = DispositivosActivos::byAddress(central, lazo, direccion);
        // Every device at the address is visited, since several rows can share it and one module
        // among them is enough to return false.
        for (bool found = devices->findFirst(at); found; found = devices->findNext(at)) {
            if (devices->Puerto)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool CDeviceRecords::storeDevice(qint32 deviceId, const std::function<void()> &set)
{
    DispositivosActivos *devices = project().dispositivos();
    // The row is found again by id first, because earlier lookups may have moved the set. A
    // missing set, a missing row and a refused edit all show the write error.
    if (!devices || !FindDevice(*devices, deviceId) || !devices->edit()) {
        message(kStrDiskWriteError);
        return false;
    }
    set();
    if (!devices->update()) {
        devices->cancelUpdate();
        message(kStrDiskWriteError);
        return false;
    }
    // A stored change must reach the project file at the next save, and Close must ask.
    document_.SetModifiedFlag();
    return true;
}

bool CDeviceRecords::storeAddress(qint32 deviceId, int panel, int loop, int address, std::optional<bool> puerto)
{
    DispositivosActivos &devices = *project().dispositivos();
    return storeDevice(deviceId, [&] {
        devices.Central = qint16(panel);
        devices.Lazo = qint16(loop);
        devices.Direccion = qint16(address);
        if (puerto)
            devices.Puerto = *puerto;
    });
}

void CDeviceRecords::editNavigationObject(qint32 deviceId, const QString &typeText)
{
    GraphicProject &graphic = project();
    PlanoActivo &planos = *graphic.planos();
    DispositivosActivos &devices = *graphic.dispositivos();
    // The current plan row is remembered because FindPlan moves the plan set; -1 stands for no
    // current row.
    const qint32 remembered = planos.hasCurrent() ? qint32(planos.ID_Plano) : -1;
    // A navigation object whose plan has no row renames nothing (never the row the set
    // happens to stand on).
    const bool havePlan = FindPlan(planos, devices.ID_SubPlano);
    CNavObjectDlg dialog(owner());
    dialog.setDevice(typeText, devices.Denominacion, false);
    dialog.m_planName = havePlan ? QString(planos.Denominacion) : QString();
    const int result = dialog.exec();
    // The plan is renamed only after OK, when its row was found and the name actually changed.
    if (result == kResultOk && havePlan && dialog.m_planName != planos.Denominacion.value()) {
        if (planos.edit()) {
            planos.Denominacion = dialog.m_planName;
            if (planos.update())
                document_.SetModifiedFlag();
            else {
                planos.cancelUpdate();
                message(kStrDiskWriteError);
            }
        }
    }
    // The plan set goes back to the remembered row before any deletion, whatever the dialog
    // returned.
    FindPlan(planos, remembered);
    if (result == kResultDelete)
        commands_.DeleteDevice(deviceId);
}

void CDeviceRecords::EditDeviceProperties(qint32 deviceId)
{
    GraphicProject &graphic = project();
    DispositivosActivos *devices = graphic.dispositivos();
    PlanoActivo *planos = graphic.planos();
    if (!graphic.projectOpen() || !devices || !planos || !FindDevice(*devices, deviceId))
        return;
    const int tipo = devices->Tipo;
    // The range check guards the index into kDeviceTypeTextIds; an out-of-range Tipo opens no
    // dialog.
    if (tipo < 0 || tipo >= kDeviceTypeCount)
        return;
    const QString typeText = text(kDeviceTypeTextIds[tipo]);
    if (tipo == kNavigationObject) {
        editNavigationObject(deviceId, typeText);
        return;
    }
    // The row's values are copied before the dialog, because the lookups below move the device
    // set.
    const QString name = devices->Denominacion;
    const int central = devices->Central, lazo = devices->Lazo, direccion = devices->Direccion;
    const bool puerto = devices->Puerto;
    int result = kResultCancel;
    switch (tipo) {
    case kAnalogueDevice: {
        CAnalogDeviceDlg dialog(owner());
        dialog.setDevice(typeText, name, false);
        dialog.setAddress(central, lazo, direccion);
        result = dialog.exec();
        if (result != kResultOk)
            break;
        // An unchanged address stores nothing and skips every check.
        if (dialog.m_panel == central && dialog.m_loop == lazo && dialog.m_address == direccion)
            break;
        // A true Puerto marks a module, so moving one asks for confirmation first.
        if (puerto && !ask(kStrModuleChange))
            break;
        // Mode 2 returning true means no device has the new panel number, so the address would
        // name a panel that does not exist.
        if (NoDeviceMatches(dialog.m_panel, 0, 0, 0, 2)) {
            message(kStrNoSuchPanel);
            break;
        }
        // Mode 1 returning false means a device already uses this address; storing it anyway needs
        // the user's OK.
        if (!NoDeviceMatches(dialog.m_panel, dialog.m_loop, dialog.m_address, 0, 1) && !ask(kStrAddressInUse))
            break;
        storeAddress(deviceId, dialog.m_panel, dialog.m_loop, dialog.m_address);
        break;
    }
    case kAnaloguePanel: {
        CAnalogPanelDlg dialog(owner());
        dialog.setDevice(typeText, name, false);
        dialog.m_panel = central;
        result = dialog.exec();
        if (result != kResultOk || dialog.m_panel == central)
            break;
        // A panel number no device uses is stored only up to kMaxPanelNumber; e.g. 33 is refused
        // and 32 is stored. A number already in use needs the user's OK and is not held to 32.
        if (NoDeviceMatches(dialog.m_panel, 0, 0, 0, 2)) {
            if (dialog.m_panel > kMaxPanelNumber) {
                message(kStrPanelAbove32);
                break;
            }
        } else if (!ask(kStrAddressInUse)) {
            break;
        }
        storeDevice(deviceId, [&] { devices->Central = qint16(dialog.m_panel); });
        break;
    }
    case kConventionalDevice: {
        CConvDeviceDlg dialog(owner());
        dialog.setDevice(typeText, name, false);
        dialog.setAddress(central, lazo, direccion);
        dialog.m_puerto = puerto ? 1 : 0;
        result = dialog.exec();
        if (result != kResultOk)
            break;
        // Puerto counts as a change too: any non-zero m_puerto compares equal to a true Puerto.
        if (dialog.m_panel == central && dialog.m_loop == lazo && dialog.m_address == direccion
            && (dialog.m_puerto != 0) == puerto)
            break;
        if (NoDeviceMatches(dialog.m_panel, 0, 0, 0, 2)) {
            message(kStrNoSuchPanel);
            break;
        }
        // Mode 3 returning true means no module is at the new address, and the conventional device
        // is refused.
        if (NoDeviceMatches(dialog.m_panel, dialog.m_loop, dialog.m_address, dialog.m_puerto, 3)) {
            message(kStrNoZoneModule);
            break;
        }
        // Checked last; e.g. address 127 is refused and 128 is stored.
        if (dialog.m_address < kMinConventionalAddress) {
            message(kStrConvAddressLow);
            break;
        }
        storeAddress(deviceId, dialog.m_panel, dialog.m_loop, dialog.m_address, dialog.m_puerto != 0);
        break;
    }
    case kInformationObject: {
        const QString stored = devices->FileName;
        // A stored name that isValidInfoFileName rejects is offered as empty.
        const QString fileName = isValidInfoFileName(stored) ? stored : QString();
        const InfoObjectAnswer answer =
            askInfoObject ? askInfoObject(owner(), typeText, name, fileName, false) : InfoObjectAnswer{};
        result = answer.result;
        // The answer is compared with the stored name, so an invalid stored name is replaced even
        // by an empty answer.
        if (result == kResultOk && answer.fileName != stored)
            storeDevice(deviceId, [&] { devices->FileName = answer.fileName; });
        break;
    }
    default:
        break;
    }
    // Delete from any dialog type ends here, after that dialog has been destroyed at the end of
    // its case.
    if (result == kResultDelete)
        commands_.DeleteDevice(deviceId);
}

} // namespace ledrix
