#pragma once
// The monitor's texts by number. The English table is compiled in; the language file
// "gramonlen_<CODE>.txt" of the program folder, once loaded, is asked first.
//
// Numbers are an interface shared with the language files: the numbers given to the monitor's
// strings keep them. Texts that have no number of their own (messages, dialog captions and
// labels) take numbers from 62000 on, outside every number the monitor's resources use; this
// file is the one list of them.
#include "ProgramTexts.h"

#include <QString>

namespace gramon {

// Display texts.
inline constexpr int kStrNormalSecondBrand = 135;     // "ALL THE DEVICES IN NORMAL CONDITION"
inline constexpr int kStrNoCommunication = 153;       // "··· NO COMMUNICATION ···"
inline constexpr int kStrNormalLine1 = 189;           // "ALL CONNECTED DEVICES"
inline constexpr int kStrNormalLine2 = 190;           // "ARE IN NORMAL STATE"
inline constexpr int kStrNoProjectTitle = 1040;       // "---Aurex-Telmora Lumora-Graphic---"
inline constexpr int kStrNoProjectLoaded = 1041;      // "---NO PROJECT LOADED---"
inline constexpr int kStrPlanPane = 61210;            // "Plan:----[Without name]----"
inline constexpr int kStrLevelPane = 61211;           // "Level: 0   "

// Messages of the project access.
inline constexpr int kStrProjectNotFound = 159;
inline constexpr int kStrLibraryNotFound = 160;

// The commands of the menu and the configuration dialogs.
inline constexpr int kStrRestartNeeded = 156;         // "In order for the changes to take effect, ..."
inline constexpr int kStrWrongKeyChange = 157;        // "Erroneous change of keys. ..."
inline constexpr int kStrProjectOutsideFolder = 158;  // "Error! The projects must be ..."
inline constexpr int kStrFirePanelPrompt = 1036;      // status prompts by their command's number
inline constexpr int kStrEventViewerPrompt = 32778;
inline constexpr int kStrConfigurationPrompt = 32779;
inline constexpr int kStrAdditionalConfigPrompt = 32785;

// Descriptions of the event log's fixed rows, by their text id.
inline constexpr int kStrResetPushed = 161;
inline constexpr int kStrMutePushed = 162;
inline constexpr int kStrSoundAlarmsPushed = 163;
inline constexpr int kStrSilenceAlarmsPushed = 164;
inline constexpr int kStrCommunicationError = 165;
inline constexpr int kStrCommunicationRestored = 166; // "Communications Re-established."
inline constexpr int kStrCommunicationsRestored = 166;
inline constexpr int kStrSessionStart = 167;
inline constexpr int kStrSessionEnd = 168;
inline constexpr int kStrEmulationPwd1 = 169;
inline constexpr int kStrEmulationPwd2 = 170;
inline constexpr int kStrEnterConfiguration = 171;
inline constexpr int kStrAcceptPwd1 = 172;
inline constexpr int kStrAcceptPwd2 = 173;
// The labels of an event row's details.
inline constexpr int kStrDetailPanel = 1037;          // "Panel:"
inline constexpr int kStrDetailLoop = 1038;           // "Loop:"
inline constexpr int kStrDetailAddress = 1039;        // "Address:"

// The plan display and the device symbols.
inline constexpr int kStrAccessTo = 132;              // "Access to: "
inline constexpr int kStrHomePrompt = 1034;
inline constexpr int kStrUpPrompt = 1035;
inline constexpr int kStrDrawingTooBig = 61205;       // "The drawing is too big!"
inline constexpr int kStrNoBitmap = 61206;            // "It is not possible to load the bitmap!"
inline constexpr int kStrPlanLabel = 61208;           // "Plan:"
inline constexpr int kStrLevelLabel = 61209;          // "Level:"
inline constexpr int kStrObjectEntry = 61212;
inline constexpr int kStrAnalogueDevice = 61213;
inline constexpr int kStrAnaloguePanel = 61214;
inline constexpr int kStrConventionalDevice = 61215;
inline constexpr int kStrFileNotFound = 61216;        // "File %s could not be found."

// Event texts and the status texts of panel events (174 to 188, 202, 207 by their own numbers).
inline constexpr int kStrSecondInAlarm = 136;         // 136 to 145: the second brand's kinds 1 to 10
inline constexpr int kStrCoordZone = 146;             // "Z:"
inline constexpr int kStrCoordPanel = 147;            // "C:"
inline constexpr int kStrCoordLoop = 148;             // "L:"
inline constexpr int kStrCoordDevice = 149;           // "D:"
inline constexpr int kStrDe = 150;                    // "DE"
inline constexpr int kStrStatusFault = 151;           // "FAULT"
inline constexpr int kStrSecondAlertAlarms = 152;     // kind 11
inline constexpr int kStrIncident = 195;              // "Incident:"
inline constexpr int kStrOf = 196;                    // "Of"
inline constexpr int kStrAt = 197;                    // "at"
inline constexpr int kStrEventPanel = 198;            // "Panel:"
inline constexpr int kStrEventZone = 199;             // "Zone:"
inline constexpr int kStrEventLoop = 200;             // "Loop:"
inline constexpr int kStrEventDir = 201;              // "Dir:"
inline constexpr int kStrEventPanelShort = 203;       // "Panel:"
// The event sounds.
inline constexpr int kStrNoAudioOutput = 62503;

// Texts of our own, 62000 on.
inline constexpr int kStrAppTitle = 62000;            // the title of message boxes
inline constexpr int kStrCommunicationErrorLabel = 62002; // "Communication error!"
inline constexpr int kStrEventNotLogged = 62003;      // status text of a row that was not written
inline constexpr int kStrPortError = 62010;
inline constexpr int kStrPortPermission = 62011;
inline constexpr int kStrSendFailure = 62012;         // "Failure sending information!"
inline constexpr int kStrModemPane = 62013;
inline constexpr int kStrSendPane = 62014;
inline constexpr int kStrReceivePane = 62015;
inline constexpr int kStrModemSettingsInvalid = 62016;
inline constexpr int kStrAnsweringAutosearch = 62017; // the event text of an autosearch
// Keys dropped when a panel dialog closes, and events that wait for the event log.
inline constexpr int kStrKeysNotSent = 62520;         // the log row: how many keys were dropped
inline constexpr int kStrEventLogInUse = 62521;       // the warning: the file, the rows waiting
inline constexpr int kStrEventLogUnwritable = 62522;  // the same when it cannot be written, or fails otherwise
inline constexpr int kStrEventLogMissing = 62530;     // the warning when the file is not at its path
inline constexpr int kStrEventLogDamaged = 62531;     // ... when it is damaged
inline constexpr int kStrEventLogUnreadable = 62532;  // ... when it cannot be read
inline constexpr int kStrEventLogDropped = 62523;     // rows dropped from a full waiting list
inline constexpr int kStrUnwrittenFileHeader = 62526; // the first line of that file
// At the ending, with rows that could not be written: the log's fault in the band's words
// ("%1" the log), then where the rows went. The ending's own "Session end" row is named apart
// from the events that waited: "%1" the events, "%2" the text file, "%3" why it was not written.
inline constexpr int kStrEndLogMissing = 62571;
inline constexpr int kStrEndLogDamaged = 62572;
inline constexpr int kStrEndLogInUse = 62573;
inline constexpr int kStrEndLogUnwritable = 62574;
inline constexpr int kStrEndLogUnreadable = 62575;
inline constexpr int kStrUnwrittenSavedWithEnd = 62576;
inline constexpr int kStrUnwrittenSaved = 62577;
inline constexpr int kStrUnwrittenLostWithEnd = 62578;
inline constexpr int kStrUnwrittenLost = 62579;
inline constexpr int kStrEventLogGap = 62550;         // the log row after a gap: dropped, first and last time
inline constexpr int kStrEventLogMovedAway = 62560;   // why a row waits: the file left the path %1
inline constexpr int kStrEventLogNotOpen = 62561;     // why a row waits: the log was closed
// Dialog 100, the About box.
inline constexpr int kStrAboutCaption = 62100;        // "About the GUI..."
inline constexpr int kStrAboutProgram = 62101;        // "Lumora-Graphic v3.03"
inline constexpr int kStrOk = 62102;
inline constexpr int kStrCancel = 62103;
inline constexpr int kStrAbort = 62104;
inline constexpr int kStrRetry = 62105;
inline constexpr int kStrIgnore = 62106;
// Dialog bar 103.
inline constexpr int kStrModeGroup = 62110;
inline constexpr int kStrAutomatic = 62111;
inline constexpr int kStrManual = 62112;
inline constexpr int kStrHomeTip = 62113;             // "Back to the main page"
inline constexpr int kStrUpTip = 62114;               // "Up a level"
inline constexpr int kStrFirePanelTip = 62115;        // "View fire panel"
inline constexpr int kStrAboutTip = 62116;
inline constexpr int kStrWindowTitle = 62117;         // "Lumora-Graphic (Graphic Monitor)"
inline constexpr int kStrUntitled = 62118;
inline constexpr int kStrIndicatorFault = 62120;      // "FAULT"
inline constexpr int kStrIndicatorMultiple = 62121;   // "MULTIPLE ALARM"
inline constexpr int kStrIndicatorAlarm = 62122;      // "ALARM"
inline constexpr int kStrIndicatorDisabled = 62123;   // "DISABLED"
// Menu 128; its View items share the texts of the dialog bar's buttons.
inline constexpr int kStrMenuView = 62300;
inline constexpr int kStrMenuTools = 62301;
inline constexpr int kStrMenuEventViewer = 62302;
inline constexpr int kStrMenuConfiguration = 62303;
inline constexpr int kStrMenuAdditionalConfig = 62304;
inline constexpr int kStrMenuNew = 62306;
inline constexpr int kStrMenuOpen = 62307;
inline constexpr int kStrMenuSave = 62308;
inline constexpr int kStrMenuSaveAs = 62309;
inline constexpr int kStrMenuBitmap = 62310;
inline constexpr int kStrMenuOpenProject = 62311;
inline constexpr int kStrMenuCloseProject = 62312;
inline constexpr int kStrMenuExit = 62313;
inline constexpr int kStrMenuUndo = 62314;
inline constexpr int kStrMenuCut = 62315;
inline constexpr int kStrMenuCopy = 62316;
inline constexpr int kStrMenuPaste = 62317;
inline constexpr int kStrMenuChangeCondition = 62318;
inline constexpr int kStrMenuReset = 62319;
inline constexpr int kStrMenuSend = 62320;
inline constexpr int kStrMenuFile = 62500;
inline constexpr int kStrMenuEdit = 62501;
inline constexpr int kStrResetPrompt = 62502;
inline constexpr int kStrMenuUp = 62504;             // the View commands' menu texts, with mnemonics
inline constexpr int kStrMenuHome = 62505;
inline constexpr int kStrMenuFirePanel = 62506;
inline constexpr int kStrMenuAbout = 62507;
inline constexpr int kStrMenuAboutItem = 62508;
// Dialog 142 and the integer fields of the dialogs.
inline constexpr int kStrChangeConditionCaption = 62330;
inline constexpr int kStrStateLabel = 62331;          // "State:"
inline constexpr int kStrEnterInteger = 62332;        // "Please enter an integer."
inline constexpr int kStrEnterIntegerRange = 62333;   // "... between %1 and %2."
// Dialog 165, the general configuration.
inline constexpr int kStrGeneralConfigCaption = 62340;
inline constexpr int kStrPortGroup = 62341;
inline constexpr int kStrRemoteGroup = 62342;
inline constexpr int kStrModemCommandsLabel = 62343;
inline constexpr int kStrTelephoneLabel = 62344;
inline constexpr int kStrWorkingProjectGroup = 62345;
inline constexpr int kStrProjectNameLabel = 62346;
inline constexpr int kStrBrowse = 62347;
inline constexpr int kStrIdentificationGroup = 62348;
inline constexpr int kStrPcIdLabel = 62349;
inline constexpr int kStrPanelIdLabel = 62350;
inline constexpr int kStrPasswordsGroup = 62351;
inline constexpr int kStrChangePwd1 = 62352;
inline constexpr int kStrChangePwd2 = 62353;
inline constexpr int kStrCurrentPwd1 = 62354;
inline constexpr int kStrNewPwd1 = 62355;
inline constexpr int kStrVerifyPwd1 = 62356;
inline constexpr int kStrCurrentPwd2 = 62357;
inline constexpr int kStrNewPwd2 = 62358;
inline constexpr int kStrVerifyPwd2 = 62359;
inline constexpr int kStrProjectFilter = 62360;       // "Archivos de proyecto (*.prj)"
inline constexpr int kStrBadModemCommand = 62361;
inline constexpr int kStrBadTelephone = 62362;
// Dialog 189, the additional configuration.
inline constexpr int kStrAdditionalConfigCaption = 62370;
inline constexpr int kStrIconSizeGroup = 62371;
inline constexpr int kStrIcon16 = 62372;
inline constexpr int kStrIcon24 = 62373;
inline constexpr int kStrIcon32 = 62374;
inline constexpr int kStrLanguageLabel = 62375;
// Opening a plan picture.
inline constexpr int kStrFailedToOpenDoc = 62200;     // "Failed to open document."
inline constexpr int kStrDocNotFound = 62201;         // "%1 was not found."
inline constexpr int kStrDocAccessDenied = 62202;     // "%1 cannot be accessed."
// Dialogs 122, 143, 144, 145: the device properties.
inline constexpr int kStrDeviceProperties = 62210;    // "Device properties"
inline constexpr int kStrTypeLabel = 62211;
inline constexpr int kStrDeviceLabel = 62212;
inline constexpr int kStrPlanLevelLabel = 62213;
inline constexpr int kStrZoneLabel = 62214;
inline constexpr int kStrPointLabel = 62215;
inline constexpr int kStrPanelLabel = 62216;
inline constexpr int kStrLoopLabel = 62217;
inline constexpr int kStrAddressLabel = 62218;
inline constexpr int kStrPointValueLabel = 62219;
inline constexpr int kStrPreAlarmLabel = 62220;
inline constexpr int kStrAlarmValueLabel = 62221;
inline constexpr int kStrPanelAddressLabel = 62222;
// Dialog 152, the information file viewer.
inline constexpr int kStrRtfViewerCaption = 62230;    // "RTF files Viewer"
inline constexpr int kStrInfoFileLabel = 62231;       // "Info File:"
// Dialogs 164 and 187, the password keypad and its notice.
inline constexpr int kStrSafetyKeysCaption = 62164;   // "Safety keys"
inline constexpr int kStrIntroducePassword = 62165;   // "Introduce the user password:"
inline constexpr int kStrIncorrectKey = 62187;        // "Incorrect key!"
// Dialog 138, the fire-panel view.
inline constexpr int kStrFirePanelCaption = 62400;    // "Master fire panel"
inline constexpr int kStrFpZoneAlarm = 62401;         // "ALARM", the zone row
inline constexpr int kStrFpZoneFault = 62402;         // "FAULT DISABLED TEST"
inline constexpr int kStrFpGeneral1 = 62403;          // 62403 to 62407: "SUPPLY ON" to "TEST"
inline constexpr int kStrFpStatus1 = 62408;           // 62408 to 62414: "OUT OF SERVICE" to "EARTH FAULT"
inline constexpr int kStrFpSoundersOn = 62415;
inline constexpr int kStrFpSoundersSilence = 62416;
inline constexpr int kStrFpReset = 62417;
inline constexpr int kStrFpSilenceBuzzer = 62418;
inline constexpr int kStrFpEvacuation = 62419;
// Dialog 166, the panel emulation.
inline constexpr int kStrEmulationCaption = 62440;    // "Panel Emulation"
inline constexpr int kStrEmShift = 62441;
inline constexpr int kStrEmChange = 62442;
inline constexpr int kStrEmReset = 62443;
inline constexpr int kStrEmEnter = 62444;
inline constexpr int kStrEmSilence = 62445;           // "Silence/"
inline constexpr int kStrEmReactivate = 62446;
inline constexpr int kStrEmStop = 62447;
inline constexpr int kStrEmSirens = 62448;
inline constexpr int kStrEmNo = 62449;
inline constexpr int kStrEmYes = 62450;
inline constexpr int kStrEmDigits = 62451;            // "0..9"
inline constexpr int kStrEmLetters = 62452;           // "A..Z"
inline constexpr int kStrEmWords = 62453;
inline constexpr int kStrEmLettersAM = 62454;         // the letters under the keys, one a key
inline constexpr int kStrEmLettersNZ = 62455;

// Failures told as they are: the event file at start-up, settings that could not be saved.
inline constexpr int kStrEventFileMissing = 62540;    // "Cannot find the event file %1."
inline constexpr int kStrEventFileDamaged = 62541;    // "... %1 is damaged: it is not an event log."
inline constexpr int kStrEventFileInUse = 62542;      // "... %1 is in use by another program. ..."
inline constexpr int kStrEventFileReadOnly = 62543;   // "... %1 cannot be written."
inline constexpr int kStrPasswordNotSaved = 62544;    // password %1, file %2
inline constexpr int kStrSettingsNotSaved = 62545;    // file %1
inline constexpr int kStrLanguageNotSaved = 62546;    // file %1
inline constexpr int kStrEventFileUnusable = 62547;   // "... %1 cannot be used: %2." %2: the system's cause
inline constexpr int kStrIconSizeAndLanguageNotSaved = 62548; // file %1
inline constexpr int kStrEventFileUnreadable = 62549; // "... %1 cannot be read."
inline constexpr int kStrEventFileUnusableSeeDetails = 62570; // "... %1 cannot be used." the cause in the details

// The monitor's table: its English texts and the language file asked first (ProgramTexts.h).
varnel::ProgramTexts &texts();
// Text `id` in the interface language, else English, else "".
inline QString text(int id)
{
    return texts().text(id);
}

} // namespace gramon
