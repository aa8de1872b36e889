#pragma once
// The devices of the plan: a device row made from the chosen library symbol, the lookups that
// guard panel, loop and address numbers, the properties of a placed device (a double-click
// on its button with the select tool), and placement. Draw > Objects... and Edit > Library
// Objects... arm the place-symbol tool with the symbol chosen in the library; then each press
// in the area adds one device of it and asks its properties. A refused or cancelled placement
// removes the new device again.
#include "DevicePropertiesDlg.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

namespace varnel {
class GraphicProject;
}

namespace ledrix {

class CDrawDoc;
class CDrawView;
class CProjectCommands;

// A new panel takes a number up to 32; a reused number is placed as at most 32.
inline constexpr int kMaxPanelNumber = 32;
// Conventional devices sit at addresses from 128.
inline constexpr int kMinConventionalAddress = 128;

// The answer of the information object's dialog (150).
struct InfoObjectAnswer {
    int result = kResultCancel;
    QString fileName;
};

// A name an information object may store: none of " * / : < > ? \ |, and not "." or "..".
// The empty name is valid.
bool isValidInfoFileName(const QString &name);

class CDeviceRecords {
public:
    CDeviceRecords(CDrawDoc &document, CDrawView &view, CProjectCommands &commands);
    ~CDeviceRecords();
    CDeviceRecords(const CDeviceRecords &) = delete;
    CDeviceRecords &operator=(const CDeviceRecords &) = delete;

    // The symbol library dialog, in selection mode (Draw > Objects...) or management mode
    // (Edit > Library Objects...): the id of the symbol chosen with OK, or nullopt.
    std::function<std::optional<qint32>(QWidget *parent, bool selectionMode)> chooseSymbol;
    // The information object's dialog: shown with the type text, the device's name and its
    // file name (a valid name or empty), in placement mode or not. Unset: Cancel.
    std::function<InfoObjectAnswer(QWidget *parent, const QString &typeText, const QString &name,
                                   const QString &fileName, bool placement)>
        askInfoObject;

    // A device row for the current symbol row on the current plan row, with the next device
    // id, which it returns; the document is modified. -1 when the row could not be written.
    qint32 AddDevice();
    // Mode 0: true. Mode 1: no device has this panel, loop and address. Mode 2: no device has
    // this panel number. Mode 3: no device with Puerto true (a conventional zone's module) has
    // this panel, loop and address. Any other mode: false. `extra` plays no part. Moves the
    // device set.
    bool NoDeviceMatches(int panel, int loop, int address, int extra, int mode);
    // The properties dialog of a placed device, its checks and the store; Delete deletes the
    // device (a navigation object with the plans below it). A stored change modifies the
    // document.
    void EditDeviceProperties(qint32 deviceId);

    // Makes the place-symbol tool current with library symbol `symbolId`; false (the tool
    // unchanged) when no project is open or the library has no such symbol.
    bool armPlaceSymbol(qint32 symbolId);
    std::optional<qint32> chosenSymbol() const { return symbolId_; }
    // A press at `client` (view pixels) with the place-symbol tool current.
    void OnPlaceSymbol(QPoint client);
    // The properties of device `deviceId` just added, asked in placement mode and stored
    // after the checks: the type text, or the contained plan's name for a navigation object;
    // empty when the device is to be removed again.
    QString PlaceDevice(qint32 deviceId);

private:
    varnel::GraphicProject &project();
    QWidget *owner();
    void message(int textId);
    bool ask(int textId);
    // Writes `set` into the device's row; the document is modified. False (after the write
    // error's message) when the row is gone or the write failed.
    bool storeDevice(qint32 deviceId, const std::function<void()> &set);
    // Stores panel, loop and address, and Puerto when given.
    bool storeAddress(qint32 deviceId, int panel, int loop, int address, std::optional<bool> puerto = std::nullopt);
    void editNavigationObject(qint32 deviceId, const QString &typeText);
    void onLibraryCommand(bool selectionMode);

    CDrawDoc &document_;
    CDrawView &view_;
    CProjectCommands &commands_;
    std::optional<qint32> symbolId_;
};

} // namespace ledrix
