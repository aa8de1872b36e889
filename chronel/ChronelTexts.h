#pragma once
// The viewer's texts by number. The English table is compiled in; the language file
// "chronellen_<CODE>.txt" of the program folder, once loaded, is asked first.
//
// Numbers are an interface shared with the language files. A command's prompt has the
// command's number and reads "status prompt\ntooltip" (a line break, written "\n" in the files).
// Texts that have no number of their own (menu entries, the About box) take numbers from 62000
// on; this file is the one list of them.
#include "ProgramTexts.h"

#include <QString>

namespace chronel {

// List column headings, also the report's column titles.
inline constexpr int kStrDate = 129;          // "DATE"
inline constexpr int kStrTime = 130;          // "TIME"
inline constexpr int kStrEvent = 131;         // "EVENT"
inline constexpr int kStrDescription = 132;   // "DESCRIPTION"
inline constexpr int kStrDetails = 133;       // "DETAILS"
// Kind texts: kStrKindInfo + kind for kinds 0 to 2.
inline constexpr int kStrKindInfo = 134;      // "INFO"
inline constexpr int kStrKindFault = 135;     // "FAULT"
inline constexpr int kStrKindAlarm = 136;     // "ALARM"
// The report.
inline constexpr int kStrReportHeader = 137;  // "Event report"
inline constexpr int kStrReportFooter = 138;  // "Event Viewer"
inline constexpr int kStrPage = 139;          // "Page"
// The document's title, shown as the window's.
inline constexpr int kStrTitle = 140;         // "Event Viewer"
// The text export.
inline constexpr int kStrExportTitle = 141;   // "Select a file name for the report"
inline constexpr int kStrCannotOpenFile = 142; // "The file cannot be opened."
inline constexpr int kStrTextFiles = 143;     // "Text files (*.txt)"
// The status bar's message pane when no prompt shows.
inline constexpr int kStrReady = 57345;       // "Ready"
// The framework's message when a print job cannot start.
inline constexpr int kStrCannotPrint = 61704; // "Could not start print job."

// Texts of our own, 62000 on.
inline constexpr int kStrMenuFile = 62000;
inline constexpr int kStrMenuEdit = 62001;
inline constexpr int kStrMenuView = 62002;
inline constexpr int kStrMenuAbout = 62003;
inline constexpr int kStrItemPrint = 62010;          // "Print..."
inline constexpr int kStrItemPrintPreview = 62011;   // "Print Preview"
inline constexpr int kStrItemPrintSetup = 62012;     // "Printer configuration..."
inline constexpr int kStrItemPrintToFile = 62013;    // "Print to file"
inline constexpr int kStrItemExit = 62014;           // "Exit"
inline constexpr int kStrItemRefresh = 62015;        // "Refresh"
inline constexpr int kStrItemToolBar = 62016;        // "Tool bar"
inline constexpr int kStrItemStatusBar = 62017;      // "Condition bar"
inline constexpr int kStrItemAbout = 62018;          // "About the Event Viewer..."
inline constexpr int kStrToolBarTitle = 62019;       // the toolbar's name when it floats
// Dialog 100, the About box.
inline constexpr int kStrAboutCaption = 62100;       // "About the Event Viewer..."
inline constexpr int kStrAboutProgram = 62101;       // "Lumora Event viewer v3.03"
inline constexpr int kStrOk = 62102;
// The status bar while the list is being read: "%1" is the number of rows read so far.
inline constexpr int kStrReadingEvents = 62200;
// An event log that cannot be shown, by its fault: "%1" is the file; kStrLogOther's "%2" the
// system's words for the cause, kStrLogOtherNoCause where the system gave none.
inline constexpr int kStrLogMissing = 62300;
inline constexpr int kStrLogDamaged = 62301;
inline constexpr int kStrLogInUse = 62302;
inline constexpr int kStrLogCannotRead = 62303;
inline constexpr int kStrLogInterruptedSave = 62304;
inline constexpr int kStrLogOther = 62305;
// Read where the viewer can take no lock, and written by another program during each try.
inline constexpr int kStrLogWrittenDuringRead = 62306;
inline constexpr int kStrLogOtherNoCause = 62307;

// The viewer's table: its English texts and the language file asked first (ProgramTexts.h).
varnel::ProgramTexts &texts();
// Text `id` in the interface language, else English, else "".
inline QString text(int id)
{
    return texts().text(id);
}

} // namespace chronel
