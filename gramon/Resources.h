#pragma once
// Resource numbers of the monitor: dialogs, controls, commands and timers. They are an
// interface (language files and tests find things by them), so they keep the numbers the
// monitor has always given them.
namespace gramon {

// Dialogs.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_DIALOGBAR = 103;
inline constexpr int IDD_FIRE_PANEL = 138;
inline constexpr int IDD_SAFETY_KEYS = 164;
inline constexpr int IDD_PANEL_EMULATION = 166;
inline constexpr int IDD_INCORRECT_KEY = 187;

// Commands.
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_SEND = 32780;
inline constexpr int ID_RESET = 32781;

// The dialog bar's controls.
inline constexpr int IDC_INDICATOR_FAULT = 1001;
inline constexpr int IDC_INDICATOR_MULTIPLE = 1002;
inline constexpr int IDC_INDICATOR_ALARM = 1003;
inline constexpr int IDC_INDICATOR_DISABLED = 1004;
inline constexpr int IDC_AUTOMATIC = 1005;
inline constexpr int IDC_MANUAL = 1008;
inline constexpr int IDC_SPIN = 1009;
inline constexpr int IDC_DISPLAY_LINE1 = 1029;
inline constexpr int IDC_DISPLAY_LINE2 = 1030;
inline constexpr int IDC_DISPLAY_LINE3 = 1031;
inline constexpr int IDC_DISPLAY_LINE4 = 1032;
inline constexpr int IDC_LABEL_1033 = 1033;
inline constexpr int IDC_HOME = 1034;
inline constexpr int IDC_UP = 1035;
inline constexpr int IDC_FIRE_PANEL = 1036;
inline constexpr int IDC_LABEL_1037 = 1037;

// The status bar's panes, by the numbers of their first texts; pane 0 is the message pane.
inline constexpr int ID_SEPARATOR = 0;
inline constexpr int ID_INDICATOR_LINK = 153;
inline constexpr int ID_INDICATOR_PLAN = 61210;
inline constexpr int ID_INDICATOR_LEVEL = 61211;
inline constexpr int ID_INDICATOR_DATE = 110;
inline constexpr int ID_INDICATOR_TIME = 111;

// The password keypad.
inline constexpr int IDC_PASSWORD = 1062;
inline constexpr int IDC_DIGIT_0 = 1068;
inline constexpr int IDC_DIGIT_1 = 1069;  // 1069 to 1077: the digits 1 to 9
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
// The keypad's answers: password 1, password 2; anything else is IDCANCEL.
inline constexpr int IDPASSWORD1 = 140;
inline constexpr int IDPASSWORD2 = 141;

// Icons.
inline constexpr int IDI_UP = 143;
inline constexpr int IDI_HOME = 144;
inline constexpr int IDI_FIRE_PANEL = 147;
inline constexpr int IDI_ABOUT = 151;
inline constexpr int IDI_KEYS = 167;

} // namespace gramon
