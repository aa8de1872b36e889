#pragma once
// The plan editor's commands: their numbers, the menu of the plan window and the accelerators
// of the main window. A command's string (same number) is "status text\ntool tip"; its menu
// text is string kStrMenuBase + number.
#include <QKeySequence>
#include <QList>

namespace ledrix {

// Commands carried by the plan view.
inline constexpr int ID_CANCEL_EDIT = 32768;          // Esc
inline constexpr int ID_VIEW_GRID = 32769;
inline constexpr int ID_DRAW_SELECT = 32770;
inline constexpr int ID_DRAW_LINE = 32771;
inline constexpr int ID_DRAW_RECT = 32772;
inline constexpr int ID_DRAW_ROUNDRECT = 32773;
inline constexpr int ID_DRAW_ELLIPSE = 32774;
inline constexpr int ID_OBJECT_LINECOLOUR = 32775;
inline constexpr int ID_OBJECT_FILLCOLOUR = 32776;
inline constexpr int ID_OBJECT_MOVETOFRONT = 32777;
inline constexpr int ID_OBJECT_MOVETOBACK = 32778;
inline constexpr int ID_OBJECT_MOVEFORWARD = 32779;
inline constexpr int ID_OBJECT_MOVEBACK = 32780;
inline constexpr int ID_DRAW_POLYGON = 32782;
inline constexpr int ID_EDIT_PROPERTIES = 32785;
inline constexpr int ID_DRAW_TEXT = 32812;
inline constexpr int ID_OBJECT_FONT = 32813;
inline constexpr int ID_FILE_EXPORT_GRAPHIC = 32814;
inline constexpr int ID_FILE_IMPORT_GRAPHIC = 32815;
inline constexpr int ID_DRAW_OBJECTS = 32816;
inline constexpr int ID_NEW_PROJECT = 32818;
inline constexpr int ID_OPEN_PROJECT = 32819;
inline constexpr int ID_SAVE_PROJECT = 32820;
inline constexpr int ID_CLOSE_PROJECT = 32822;
inline constexpr int ID_GO_UP = 32823;
inline constexpr int ID_GO_HOME = 32824;
inline constexpr int ID_REFRESH = 32825;
inline constexpr int ID_VIEW_TREE = 32827;
inline constexpr int ID_LIBRARY_OBJECTS = 32829;
inline constexpr int ID_DELETE_PROJECT = 32831;
inline constexpr int ID_SETTINGS = 32832;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_EDIT_CLEAR = 57632;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_OLE_INSERT_NEW = 57856;
// The document's own (DrawDoc.h): ID_PAPER_COLOUR 32781, ID_DOCUMENT_INFO 32792.

// Menu texts: kStrMenuBase + command number; the titles of the menu bar are kStrMenuBase + 1 to 6.
inline constexpr int kStrMenuBase = 300000;
enum MenuTitle { MenuFile = 1, MenuEdit, MenuView, MenuDraw, MenuObject, MenuAbout };

// The menu of the plan window: for each title, its commands in order, 0 for a separator.
struct MenuColumn {
    MenuTitle title;
    QList<int> commands;
};
const QList<MenuColumn> &planMenu();

// Toolbar 2, left to right, 0 for a separator.
const QList<int> &toolbarButtons();

// One accelerator of the main window. A character accelerator matches the typed character,
// without Ctrl or Alt (letters in either case); a key accelerator matches key and modifiers.
struct Accelerator {
    QChar character;               // set for a character accelerator
    QKeyCombination key;           // otherwise
    int command;
};
const QList<Accelerator> &accelerators();
// The command of the accelerator a key press matches, 0 for none.
int acceleratorCommand(int key, Qt::KeyboardModifiers modifiers, const QString &text);

} // namespace ledrix
