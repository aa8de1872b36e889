#pragma once
// The plan editor's texts by number. The English table is compiled in (resources/strings/en.txt);
// the language file "ledrixen_<CODE>.txt", once loaded, is asked first and the English text is
// the fallback.
//
// Numbers are an interface shared with the language files: the editor's own numbers as given
// for its strings, menus and commands; texts of dialogs that have no number of their own are
// numbered dialog * 100 + n (dialog 101 → 10100 to 10199); texts of the framework's stand-ins
// (data exchange, font dialog, buttons) lie in 61700 to 61799. A command's string has the
// command's number ("status text\ntool tip"); its menu text is 300000 + the command's number
// (PlanCommands.h).
#include "ProgramTexts.h"

#include <QString>

namespace ledrix {

// The application's name, the title of its message boxes.
inline constexpr int kStrAppName = 57344;            // "Plan Editor"
inline constexpr int kStrProperties = 61453;         // "Properties"

inline constexpr int kStrUnnamed = 106;              // "Unnamed"
inline constexpr int kStrDocumentType = 3;           // the document type's nine fields
inline constexpr int kStrPlanPane = 104;             // "Plan:----[Nameless]----"
inline constexpr int kStrLevelPane = 105;            // "Level: 0    "
inline constexpr int kStrRestartNeeded = 61447;
inline constexpr int kStrExitLosesChanges = 61455;
// The project store.
inline constexpr int kStrPlanLabel = 107;            // "Plan:"
inline constexpr int kStrLevelLabel = 108;           // "Level:"
inline constexpr int kStrWithoutName = 114;          // "[ Without name]"
inline constexpr int kStrProjectExists = 115;
inline constexpr int kStrCloseLosesChanges = 116;
inline constexpr int kStrDiskWriteError = 129;       // "Error writing to disc."
inline constexpr int kStrProjectNotInProjects = 134;
inline constexpr int kStrDeleteProjectQuestion = 61448;
inline constexpr int kStrBadProjectName = 61454;
inline constexpr int kStrOpenLosesChanges = 61456;
// What the project commands say when a plan file could not be written: the plan of a size
// change (%1), the file not kept before one (%1, reason %2), the project not created (%1,
// file %2, reason %3).
inline constexpr int kStrAreaPlanNotSaved = 19000;
inline constexpr int kStrAreaPlansNotKept = 19001;
inline constexpr int kStrNewProjectNotSaved = 19002;
inline constexpr int kStrProjectNameCaption = 18910; // "Supply the name of the project"
inline constexpr int kStrProjectNameLabel = 18911;   // "Project name:"
// The working copy could not be made (%1 its path, %2 the cause), the two causes users can
// act on, and a plan file that could not be read (%1) and is kept (as %2).
inline constexpr int kStrWorkingCopyFailed = 19020;
inline constexpr int kStrCauseDiscFull = 19021;
inline constexpr int kStrCauseNoWriteRight = 19022;
inline constexpr int kStrDamagedPlanKept = 19023;
// A project refused at its open (%1 the project file, %2 the cause), and the causes: damaged,
// a database without a project's tables, unreadable, in use, an interrupted save that could not
// be undone (%1 why), the object library (%1) unusable (%2 why), a missing file.
inline constexpr int kStrProjectRefused = 19024;
inline constexpr int kStrCauseDamaged = 19025;
inline constexpr int kStrCauseNotAProject = 19026;
inline constexpr int kStrCauseCannotRead = 19027;
inline constexpr int kStrCauseInUse = 19028;
inline constexpr int kStrCauseInterruptedSave = 19029;
inline constexpr int kStrCauseLibrary = 19030;
inline constexpr int kStrCauseMissing = 19037;
// Failed saves: of the plan (%1 the file that was not written, %2 why), of an export, of the
// commit into the project file.
inline constexpr int kStrPlanNotSaved = 19031;
inline constexpr int kStrPlanNotExported = 19032;
inline constexpr int kStrCommitFailed = 19033;
// A size change undone but for files that could not be put back (%1 the plan that failed, %2
// one line per file: %1 its plan, %2 the file, %3 its kept copy).
inline constexpr int kStrAreaPlansNotPutBack = 19034;
inline constexpr int kStrAreaPlanKeptAs = 19035;
// The Open Project dialog's filter.
inline constexpr int kStrProjectFilter = 19036;
inline constexpr int kStrIndicatorCaps = 59137;      // the lock-key panes: 59137 to 59139
// Dialog 130, the plan tree: caption, the line below the tree.
inline constexpr int kStrPlanTreeCaption = 13000;    // "Hierarchic overview of plans"
inline constexpr int kStrPlanTreeHint = 13001;       // "Select to change the plan"

// Buttons of message boxes and dialogs.
inline constexpr int kStrOk = 61704;
inline constexpr int kStrCancel = 61705;
inline constexpr int kStrYes = 61706;
inline constexpr int kStrNo = 61707;

// Dialog 100, the About box: caption, product line, second line.
inline constexpr int kStrAboutCaption = 10000;
inline constexpr int kStrAboutProduct = 10001;
inline constexpr int kStrAboutLine = 10002;

// Dialog 113, the text of the Text tool: caption, label.
inline constexpr int kStrTextInputCaption = 11300;   // "Input the text "
inline constexpr int kStrTextInputLabel = 11301;     // "Text:"

inline constexpr int kStrAreaLosesObjects = 61452;

// The symbol library and the symbol editor.
inline constexpr int kStrNotIcon = 109;                 // "The file is not an icon!"
inline constexpr int kStrNavSymbolUndeletable = 122;
inline constexpr int kStrNavSymbolNotAlone = 123;
inline constexpr int kStrSymbolNeedsName = 125;
inline constexpr int kStrDeleteSymbolQuestion = 126;
inline constexpr int kStrIconsInObjects = 133;
inline constexpr int kStrInfoEditedWhenAdded = 61450;
// Dialog 116, the library: caption, Edit, New, Delete.
inline constexpr int kStrLibraryCaption = 11600;        // "Objects"
inline constexpr int kStrLibraryEdit = 11601;
inline constexpr int kStrLibraryNew = 11602;
inline constexpr int kStrLibraryDelete = 11603;
// Dialog 119, the symbol editor: caption, labels, then the five entries of its type list.
inline constexpr int kStrSymbolCaption = 11900;         // "Device symbol editor"
inline constexpr int kStrSymbolType = 11901;
inline constexpr int kStrSymbolName = 11902;
inline constexpr int kStrSymbolIcons = 11903;           // the group of the four icons
inline constexpr int kStrSymbolNormal = 11904;
inline constexpr int kStrSymbolAlarm = 11905;
inline constexpr int kStrSymbolDisable = 11906;
inline constexpr int kStrSymbolFault = 11907;
inline constexpr int kStrSymbolBrowse = 11908;
inline constexpr int kStrSymbolZone = 11909;            // "Conventional Zone"
inline constexpr int kStrSymbolEnter = 11910;
inline constexpr int kStrSymbolExit = 11911;
inline constexpr int kStrSymbolTypeList = 11912;        // 11912 to 11916
inline constexpr int kStrIconFilter = 11920;            // "Iconos (*.ico)"

// The device-properties dialogs 143 to 146 and 150 share their caption, the "Type:" and
// "Device:" labels and the Delete button; then the information dialog's own texts.
inline constexpr int kStrDevicePropsCaption = 15000;    // "Device properties"
inline constexpr int kStrDevicePropsType = 15001;
inline constexpr int kStrDevicePropsDevice = 15002;
inline constexpr int kStrDevicePropsDelete = 15003;
inline constexpr int kStrInfoFile = 15004;              // "Info File:"
inline constexpr int kStrInfoEdit = 15005;
inline constexpr int kStrInfoHint = 15006;              // "Enter a new filename to create ..."
inline constexpr int kStrInfoRtfOnly = 15007;           // "The editor accepts only rich text ..."
inline constexpr int kStrNoRichTextEditor = 61449;
// "The file name is not correct.", also of information files.
inline constexpr int kStrBadFileName = kStrBadProjectName;

// Dialog 189, Settings: caption, then labels.
inline constexpr int kStrSettingsCaption = 18900;
inline constexpr int kStrSettingsLanguage = 18901;   // "Language:"
inline constexpr int kStrSettingsClient = 18902;     // "Client area size:"
inline constexpr int kStrSettingsProject = 18903;    // "Project size:"
inline constexpr int kStrSettingsX = 18904;
inline constexpr int kStrSettingsY = 18905;

// Dialog 104, the Summary page, and dialog 105, the Statistics page: caption, then labels.
inline constexpr int kStrSummary = 10400;
inline constexpr int kStrSummaryLabels = 10401;      // 10401 to 10407
inline constexpr int kStrStatistics = 10500;
inline constexpr int kStrStatisticsLabels = 10501;   // 10501 to 10510

// Dialog 101, the line properties page.
inline constexpr int kStrGeneral = 10100;            // "General"
inline constexpr int kStrExternalLine = 10101;       // "External line"
inline constexpr int kStrWidth = 10102;              // "Width:"
inline constexpr int kStrFill = 10103;               // "Fill"
inline constexpr int kStrNone = 10104;               // "None"

// Data exchange.
inline constexpr int kStrEnterInteger = 61700;       // "Please enter an integer."
inline constexpr int kStrEnterUnsigned = 61701;      // "Please enter a positive integer."
inline constexpr int kStrEnterIntRange = 61702;      // "Please enter an integer between %1 and %2."
inline constexpr int kStrEnterMaxChars = 61703;      // "Please enter no more than %1 characters."

// The document.
inline constexpr int kStrFailedToOpen = 61760;       // "Failed to open document."
inline constexpr int kStrFailedToSave = 61761;       // "Failed to save document."
inline constexpr int kStrForeignObject = 61762;      // label of another program's object
inline constexpr int kStrDocProperties = 61763;      // "Document Properties"

// The font dialog.
inline constexpr int kStrFontTitle = 61720;
inline constexpr int kStrFontFace = 61721;
inline constexpr int kStrFontStyle = 61722;
inline constexpr int kStrFontSize = 61723;
inline constexpr int kStrFontEffects = 61724;
inline constexpr int kStrFontStrikeOut = 61725;
inline constexpr int kStrFontUnderline = 61726;
inline constexpr int kStrFontColour = 61727;
inline constexpr int kStrFontSample = 61728;
inline constexpr int kStrFontSampleText = 61729;
inline constexpr int kStrStyleRegular = 61730;       // 61730 to 61733: the four styles
inline constexpr int kStrColourFirst = 61740;        // 61740 to 61755: the sixteen colours

// The plan picture, export and import, the clipboard and dropped pictures.
inline constexpr int kStrObjectFailed = 102;         // "Failure creating the object. ..."
inline constexpr int kStrBadDrwFile = 117;           // "Error! Incorrect file format ".drw"!"
inline constexpr int kStrReadError = 130;            // "Error reading from disc or the OLE object ..."
inline constexpr int kStrNotBitmap = 131;            // "This file is not a bitmap (BMP) file!"
inline constexpr int kStrFilterBitmap = 61770;       // "Bitmap (*.bmp)"
inline constexpr int kStrFilterDrw = 61771;          // "Lumora-Editor format (*.drw)"
inline constexpr int kStrFilterPictures = 61772;     // the picture files Insert new Object takes
// The file dialogs: captions of saving and opening, then their labels and buttons.
inline constexpr int kStrFileSaveAs = 61773;         // "Save As"
inline constexpr int kStrFileOpen = 61774;           // "Open"
inline constexpr int kStrFileLookIn = 61775;         // "Look in:"
inline constexpr int kStrFileName = 61776;           // "File name:"
inline constexpr int kStrFileType = 61777;           // "Files of type:"
inline constexpr int kStrFileSave = 61778;           // "&Save"
inline constexpr int kStrFileOpenButton = 61779;     // "&Open"

// Device records and placement; the type texts are varnel::kDeviceTypeTextIds.
inline constexpr int kStrNoSuchPanel = 120;
inline constexpr int kStrNoZoneModule = 121;
inline constexpr int kStrDeleteNavObject = 124;
inline constexpr int kStrAddressInUse = 128;
inline constexpr int kStrModuleChange = 135;
inline constexpr int kStrPanelAbove32 = 136;
// The properties dialogs 143 to 146: labels.
inline constexpr int kStrPanelLabel = 14304;         // "Panel:"
inline constexpr int kStrLoopLabel = 14305;          // "Loop:"
inline constexpr int kStrAddressLabel = 14306;       // "Address:"
inline constexpr int kStrPanelAddressLabel = 14400;  // "Panel address"
inline constexpr int kStrConvAddressLabel = 14500;   // "Address"
inline constexpr int kStrEnter = 14501;              // "Enter"
inline constexpr int kStrExit = 14502;               // "Exit"
inline constexpr int kStrConvAddressLow = 14503;     // ">=128!"
inline constexpr int kStrContainedPlanLabel = 14600; // "Contained plan:"

// The editor's table: its English texts and the language lookup asked first (ProgramTexts.h).
varnel::ProgramTexts &texts();
// Text `id`: from the language lookup when it has it, else English, else empty.
inline QString text(int id)
{
    return texts().text(id);
}

} // namespace ledrix
