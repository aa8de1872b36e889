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
inline constexpr int IDD_CHANGE_CONDITION = 142;
inline constexpr int IDD_GENERAL_CONFIG = 165;
inline constexpr int IDD_ADDITIONAL_CONFIG = 189;

// The main menu and its commands.
inline constexpr int IDR_MAINMENU = 128;
inline constexpr int ID_VIEW_HOME = 1034;
inline constexpr int ID_VIEW_UP = 1035;
inline constexpr int ID_VIEW_FIRE_PANEL = 1036;
inline constexpr int ID_EVENT_VIEWER = 32778;
inline constexpr int ID_CONFIGURATION = 32779;
inline constexpr int ID_ADDITIONAL_CONFIG = 32785;
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_BITMAP = 32772;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_CHANGE_CONDITION = 32775;

// Dialog 142: change the condition of a device.
inline constexpr int IDC_CONDITION_PANEL = 124;
inline constexpr int IDC_CONDITION_LOOP = 125;
inline constexpr int IDC_CONDITION_ADDRESS = 126;
inline constexpr int IDC_CONDITION_STATE = 127;

// Dialog 165: the general configuration.
inline constexpr int IDC_PORT_LIST = 1196;
inline constexpr int IDC_PROJECT_NAME = 1106;
inline constexpr int IDC_BROWSE = 1023;
inline constexpr int IDC_PC_ID = 1103;
inline constexpr int IDC_PC_ID_LABEL = 1104;
inline constexpr int IDC_PANEL_ID = 130;
inline constexpr int IDC_PANEL_ID_LABEL = 1105;
inline constexpr int IDC_CHANGE_PWD1 = 1091;
inline constexpr int IDC_CURRENT_PWD1_LABEL = 1092;
inline constexpr int IDC_CURRENT_PWD1 = 1093;
inline constexpr int IDC_NEW_PWD1_LABEL = 1094;
inline constexpr int IDC_NEW_PWD1 = 1095;
inline constexpr int IDC_VERIFY_PWD1_LABEL = 1096;
inline constexpr int IDC_VERIFY_PWD1 = 128;
inline constexpr int IDC_CHANGE_PWD2 = 1097;
inline constexpr int IDC_CURRENT_PWD2 = 1098;
inline constexpr int IDC_NEW_PWD2 = 1099;
inline constexpr int IDC_VERIFY_PWD2 = 129;
inline constexpr int IDC_CURRENT_PWD2_LABEL = 1100;
inline constexpr int IDC_NEW_PWD2_LABEL = 1101;
inline constexpr int IDC_VERIFY_PWD2_LABEL = 1102;
inline constexpr int IDC_USE_MODEM = 1132;
inline constexpr int IDC_MODEM_COMMANDS = 1133;
inline constexpr int IDC_TELEPHONE = 1134;

// Dialog 189: the additional configuration.
inline constexpr int IDC_ICON_16 = 1136;
inline constexpr int IDC_ICON_24 = 1137;
inline constexpr int IDC_ICON_32 = 1138;
inline constexpr int IDC_LANGUAGE_LIST = 1139;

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
inline constexpr int IDI_IDENTIFICATION = 166;
inline constexpr int IDI_KEYS = 167;
inline constexpr int IDI_PROJECT = 168;

} // namespace gramon
