/*
 * Builds the plan window's menu, its toolbar and the main window's accelerators as tables, and
 * maps a key press to a command through the accelerator table. Each accessor returns a reference
 * to a function-local static, so a table is built on its first call and shared by every caller
 * after that. acceleratorCommand searches the key accelerators first and falls back to the
 * character accelerators only when no key accelerator matches.
 */
#include "PlanCommands.h"

#include "DrawDoc.h"

namespace ledrix {

const QList<MenuColumn> &planMenu()
{
    // Titles come in menu-bar order and commands in menu order; a 0 inside a column marks a
    // separator.
    static const QList<MenuColumn> menu{
        {MenuFile, {ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_SAVE_PROJECT, ID_CLOSE_PROJECT, ID_DELETE_PROJECT, 0,
                    ID_FILE_EXPORT_GRAPHIC, ID_FILE_IMPORT_GRAPHIC, 0, ID_DOCUMENT_INFO, ID_SETTINGS, 0,
                    ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, 0, ID_APP_EXIT}},
        {MenuEdit, {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, 0, ID_EDIT_SELECT_ALL, 0,
                    ID_OLE_INSERT_NEW, ID_LIBRARY_OBJECTS, 0, ID_EDIT_PROPERTIES, 0, ID_REFRESH}},
        {MenuView, {ID_VIEW_GRID, 0, ID_GO_UP, ID_GO_HOME, ID_VIEW_TREE}},
        {MenuDraw, {ID_DRAW_SELECT, ID_DRAW_LINE, ID_DRAW_RECT, ID_DRAW_ROUNDRECT, ID_DRAW_ELLIPSE,
                    ID_DRAW_POLYGON, ID_DRAW_TEXT, 0, ID_DRAW_OBJECTS}},
        {MenuObject, {ID_OBJECT_LINECOLOUR, ID_OBJECT_FILLCOLOUR, ID_OBJECT_FONT, 0, ID_OBJECT_MOVETOFRONT,
                      ID_OBJECT_MOVETOBACK, ID_OBJECT_MOVEFORWARD, ID_OBJECT_MOVEBACK, 0, ID_PAPER_COLOUR}},
        {MenuAbout, {ID_APP_ABOUT}},
    };
    return menu;
}

const QList<int> &toolbarButtons()
{
    static const QList<int> buttons{
        ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_SAVE_PROJECT, ID_CLOSE_PROJECT, 0,
        ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0,
        ID_DRAW_SELECT, ID_DRAW_LINE, ID_DRAW_RECT, ID_DRAW_ROUNDRECT, ID_DRAW_ELLIPSE, ID_DRAW_POLYGON,
        ID_DRAW_TEXT, 0,
        ID_DRAW_OBJECTS, ID_GO_UP, ID_GO_HOME, ID_VIEW_TREE, 0,
        ID_FILE_PRINT, ID_APP_ABOUT,
    };
    return buttons;
}

const QList<Accelerator> &accelerators()
{
    // A key accelerator leaves its character null, and a character accelerator leaves its key
    // combination empty; acceleratorCommand tells the two kinds apart by whether the character is
    // null.
    const auto key = [](QKeyCombination k, int command) { return Accelerator{QChar(), k, command}; };
    // Letters are stored in upper case because the lookup upper-cases the typed text, so both 's'
    // and 'S' select ID_DRAW_SELECT.
    const auto character = [](char c, int command) { return Accelerator{QChar::fromLatin1(c), {}, command}; };
    static const QList<Accelerator> table{
        character('S', ID_DRAW_SELECT),
        character('L', ID_DRAW_LINE),
        character('R', ID_DRAW_RECT),
        character('N', ID_DRAW_ROUNDRECT),
        character('E', ID_DRAW_ELLIPSE),
        character('G', ID_VIEW_GRID),
        character('+', ID_OBJECT_MOVETOFRONT),
        character('_', ID_OBJECT_MOVETOBACK),
        character('=', ID_OBJECT_MOVEFORWARD),
        character('-', ID_OBJECT_MOVEBACK),
        key(Qt::KeypadModifier | Qt::Key_Plus, ID_OBJECT_MOVEFORWARD),
        key(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus, ID_OBJECT_MOVETOFRONT),
        key(Qt::KeypadModifier | Qt::Key_Minus, ID_OBJECT_MOVEBACK),
        key(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus, ID_OBJECT_MOVETOBACK),
        key(Qt::ControlModifier | Qt::Key_A, ID_EDIT_SELECT_ALL),
        key(Qt::ControlModifier | Qt::Key_C, ID_EDIT_COPY),
        key(Qt::ControlModifier | Qt::Key_Insert, ID_EDIT_COPY),
        key(Qt::ControlModifier | Qt::Key_X, ID_EDIT_CUT),
        key(Qt::ShiftModifier | Qt::Key_Delete, ID_EDIT_CUT),
        key(Qt::ControlModifier | Qt::Key_V, ID_EDIT_PASTE),
        key(Qt::ShiftModifier | Qt::Key_Insert, ID_EDIT_PASTE),
        key(Qt::Key_Delete, ID_EDIT_CLEAR),
        key(Qt::ControlModifier | Qt::Key_P, ID_FILE_PRINT),
        key(Qt::AltModifier | Qt::Key_Return, ID_EDIT_PROPERTIES),
        key(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Enter, ID_EDIT_PROPERTIES),
        key(Qt::Key_Escape, ID_CANCEL_EDIT),
    };
    return table;
}

int acceleratorCommand(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Only these four modifiers count, so Meta, for example, neither blocks nor changes a match.
    // Keeping KeypadModifier is what lets the keypad's + and - reach their own entries.
    const Qt::KeyboardModifiers relevant =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    for (const Accelerator &a : accelerators()) {
        // The match needs the exact set of modifiers. Ctrl+Shift+C matches nothing here, while
        // Ctrl together with the keypad + gives ID_OBJECT_MOVETOFRONT.
        if (!a.character.isNull() || a.key.key() != Qt::Key(key) || a.key.keyboardModifiers() != relevant)
            continue;
        return a.command;
    }
    // Characters: what the key typed, whatever Shift did; never with Ctrl or Alt, and the
    // keypad's own + and - have their key accelerators.
    if (text.size() != 1 || (relevant & (Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier)))
        return 0;
    const QChar typed = text.at(0).toUpper();
    for (const Accelerator &a : accelerators()) {
        if (!a.character.isNull() && a.character == typed)
            return a.command;
    }
    // 0 means the key press matches no accelerator.
    return 0;
}

} // namespace ledrix
