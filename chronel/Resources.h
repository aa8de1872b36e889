#pragma once
// Resource numbers of the event viewer: dialogs, commands, icons and bitmaps. They are an
// interface (language files and tests find things by them), so they keep the numbers the
// viewer has always given them. Commands with no number of their own take the framework's
// standard command numbers.
namespace chronel {

// Dialogs.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDOK = 1;

// The menu, the toolbar and the application icon.
inline constexpr int IDR_MAINFRAME = 128;

// Icons of the event kinds, in the order of the list's image list: the image of a row is its
// kind.
inline constexpr int IDI_INFO = 130;
inline constexpr int IDI_FAULT = 131;
inline constexpr int IDI_ALARM = 132;
// The About box's picture.
inline constexpr int IDB_ABOUT = 134;

// Commands of the viewer.
inline constexpr int ID_REFRESH = 32771;
inline constexpr int ID_PRINT_TO_FILE = 32776;
// The framework's standard commands.
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
// The bars carry the numbers of the commands that show and hide them.
inline constexpr int AFX_IDW_TOOLBAR = ID_VIEW_TOOLBAR;
inline constexpr int AFX_IDW_STATUS_BAR = ID_VIEW_STATUS_BAR;

} // namespace chronel
