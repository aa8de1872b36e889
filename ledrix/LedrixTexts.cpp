#include "LedrixTexts.h"

#include "PlanCommands.h"

#include <QHash>

namespace ledrix {

namespace {

constexpr int kMenuText = kStrMenuBase;

struct NumberedText {
    int id;
    const char *text;
};

constexpr NumberedText kEnglish[] = {
    {kStrAppName, "Plan Editor"},
    {kStrProperties, "Properties"},
    {kStrUnnamed, "Unnamed"},
    {kStrSummary, "Summary"},
    {kStrSummaryLabels + 0, "Application:"},
    {kStrSummaryLabels + 1, "Author:"},
    {kStrSummaryLabels + 2, "Keywords:"},
    {kStrSummaryLabels + 3, "Comments:"},
    {kStrSummaryLabels + 4, "Title:"},
    {kStrSummaryLabels + 5, "Subject:"},
    {kStrSummaryLabels + 6, "Template:"},
    {kStrStatistics, "Statistics"},
    {kStrStatisticsLabels + 0, "Last edited by:"},
    {kStrStatisticsLabels + 1, "Revision Number:"},
    {kStrStatisticsLabels + 2, "Total edit time:"},
    {kStrStatisticsLabels + 3, "Last printed:"},
    {kStrStatisticsLabels + 4, "Created:"},
    {kStrStatisticsLabels + 5, "Last Capture"},
    {kStrStatisticsLabels + 6, "# Pages:"},
    {kStrStatisticsLabels + 7, "# words:"},
    {kStrStatisticsLabels + 8, "# characters:"},
    {kStrStatisticsLabels + 9, "Security level:"},
    {kStrFailedToOpen, "Failed to open document."},
    {kStrFailedToSave, "Failed to save document."},
    {kStrForeignObject, "Object of another program"},
    {kStrDocProperties, "Document Properties"},
    {kStrGeneral, "General"},
    {kStrExternalLine, "External line"},
    {kStrWidth, "Width:"},
    {kStrFill, "Fill"},
    {kStrNone, "None"},
    {kStrEnterInteger, "Please enter an integer."},
    {kStrEnterUnsigned, "Please enter a positive integer."},
    {kStrEnterIntRange, "Please enter an integer between %1 and %2."},
    {kStrEnterMaxChars, "Please enter no more than %1 characters."},
    {kStrFontTitle, "Font"},
    {kStrFontFace, "&Font:"},
    {kStrFontStyle, "Font st&yle:"},
    {kStrFontSize, "&Size:"},
    {kStrFontEffects, "Effects"},
    {kStrFontStrikeOut, "Stri&keout"},
    {kStrFontUnderline, "&Underline"},
    {kStrFontColour, "&Colour:"},
    {kStrFontSample, "Sample"},
    {kStrFontSampleText, "AaBbYyZz"},
    {kStrStyleRegular + 0, "Regular"},
    {kStrStyleRegular + 1, "Italic"},
    {kStrStyleRegular + 2, "Bold"},
    {kStrStyleRegular + 3, "Bold Italic"},
    {kStrColourFirst + 0, "Black"},
    {kStrColourFirst + 1, "Maroon"},
    {kStrColourFirst + 2, "Green"},
    {kStrColourFirst + 3, "Olive"},
    {kStrColourFirst + 4, "Navy"},
    {kStrColourFirst + 5, "Purple"},
    {kStrColourFirst + 6, "Teal"},
    {kStrColourFirst + 7, "Grey"},
    {kStrColourFirst + 8, "Silver"},
    {kStrColourFirst + 9, "Red"},
    {kStrColourFirst + 10, "Lime"},
    {kStrColourFirst + 11, "Yellow"},
    {kStrColourFirst + 12, "Blue"},
    {kStrColourFirst + 13, "Fuchsia"},
    {kStrColourFirst + 14, "Aqua"},
    {kStrColourFirst + 15, "White"},
    {kStrDocumentType, "\nLedrix\nLedrix Document\nArchive Ledrix (*.drw) \n.drw\nLedrix.Document\nLedrixl Document\nLDRX\nLedrix Files"},
    {kStrPlanPane, "Plan:--------------------[Nameless]--------------------"},
    {kStrLevelPane, "Level: 0    "},
    {kStrRestartNeeded, "In order for the changes to take effect, the program must be restarted"},
    {kStrExitLosesChanges, "If you exit the program now your changes to this project will be lost. Do you wish to continue?"},
    {kStrPlanLabel, "Plan:"},
    {kStrLevelLabel, "Level:"},
    {kStrWithoutName, "[ Without name]"},
    {kStrProjectExists, "The project already exists!. To delete it, use the file explorer."},
    {kStrCloseLosesChanges, "If you close the project now your changes to this project will be lost. Do you wish to continue?"},
    {kStrDiskWriteError, "Error writing to disc."},
    {kStrProjectNotInProjects, "Error! The projects must be in the 'Project' directory of the application. It must also have an own sub-directory that must have the same name as the project (Consult the manual)."},
    {kStrDeleteProjectQuestion, "Do you really want to delete current project ?"},
    {kStrBadProjectName, "The file name is not correct."},
    {kStrProjectNameCaption, "Supply the name of the project"},
    {kStrProjectNameLabel, "Project name:"},
    {kStrWorkingCopyFailed, "The working copy %1 could not be made: %2.\nThe project file itself is edited: "
                            "every change goes into it at once, and Close cannot undo it."},
    {kStrCauseDiscFull, "the disc is full"},
    {kStrCauseNoWriteRight, "there is no right to write in the project folder"},
    {kStrDamagedPlanKept, "The plan file %1 could not be read. Before the plan is saved, the file as it is "
                          "now is kept as %2."},
    {kStrPlanTreeCaption, "Hierarchic overview of plans"},
    {kStrPlanTreeHint, "Select to change the plan"},
    {kStrOpenLosesChanges, "If you open a different project now your changes to this project will be lost. Do you wish to continue?"},
    {kStrIndicatorCaps + 0, "CAP"},
    {kStrIndicatorCaps + 1, "NUM"},
    {kStrIndicatorCaps + 2, "SCRL"},
    {kStrOk, "OK"},
    {kStrCancel, "Cancel"},
    {kStrYes, "&Yes"},
    {kStrNo, "&No"},
    {kStrAboutCaption, "About the Plan Editor..."},
    {kStrAboutProduct, "Lumora-Editor v3.03"},
    {kStrAboutLine, "Plans and device symbols for the graphic monitor"},
    {kStrTextInputCaption, "Input the text "},
    {kStrTextInputLabel, "Text:"},
    {kStrNotIcon, "The file is not an icon!"},
    {110, "Navigation Object"},
    {111, "Analogue device"},
    {112, "Analogue panel"},
    {113, "Conventional device"},
    {137, "Information Object"},
    {kStrNavSymbolUndeletable, "A navigation object to existing plans can not be deleted!"},
    {kStrNavSymbolNotAlone, "Navigation objects to plans are only created when new plans are added. They cannot be created on their own."},
    {kStrSymbolNeedsName, "The name field must be filled to create an object!"},
    {kStrDeleteSymbolQuestion, "Are you sure that you want to delete this object?"},
    {kStrIconsInObjects, "Error! The icons must be in the 'objects' directory of the application."},
    {kStrInfoEditedWhenAdded, "Information objects must be edited when added to plans"},
    {kStrLibraryCaption, "Objects"},
    {kStrLibraryEdit, "&Edit"},
    {kStrLibraryNew, "&New"},
    {kStrLibraryDelete, "&Delete"},
    {kStrSymbolCaption, "Device symbol editor"},
    {kStrSymbolType, "Type:"},
    {kStrSymbolName, "Name:"},
    {kStrSymbolIcons, "Icons associated with this device"},
    {kStrSymbolNormal, "Normal:"},
    {kStrSymbolAlarm, "Alarm:"},
    {kStrSymbolDisable, "Disable:"},
    {kStrSymbolFault, "Fault:"},
    {kStrSymbolBrowse, "Browse..."},
    {kStrSymbolZone, "Conventional Zone"},
    {kStrSymbolEnter, "Enter"},
    {kStrSymbolExit, "Exit"},
    {kStrSymbolTypeList + 0, "Navigation Object"},
    {kStrSymbolTypeList + 1, "Analogue device"},
    {kStrSymbolTypeList + 2, "Analogue panel"},
    {kStrSymbolTypeList + 3, "Conventional device"},
    {kStrSymbolTypeList + 4, "Information object"},
    {kStrIconFilter, "Iconos (*.ico)"},
    {kStrDevicePropsCaption, "Device properties"},
    {kStrDevicePropsType, "Type:"},
    {kStrDevicePropsDevice, "Device:"},
    {kStrDevicePropsDelete, "Delete"},
    {kStrInfoFile, "Info File:"},
    {kStrInfoEdit, "Edit"},
    {kStrInfoHint, "Enter a new filename to create or select an existing one from the list to modify it."},
    {kStrInfoRtfOnly, "The editor accepts only rich text format .rtf files."},
    {kStrNoRichTextEditor, "A rich text format editor is necessary to edit the information file. An editor of rich-text files must be installed, or named in the settings of the plan editor."},
    {kStrAreaLosesObjects, "Some objects/shapes do not fit in the new editable area and will be lost. Do you want to proceed?"},
    {kStrSettingsCaption, "Settings"},
    {kStrSettingsLanguage, "Language:"},
    {kStrSettingsClient, "Client area size:"},
    {kStrSettingsProject, "Project size:"},
    {kStrSettingsX, "X"},
    {kStrSettingsY, "Y"},
    {32770, "Select, move and resize objects\nSelect"},
    {32771, "Draw a line\nLine"},
    {32772, "Draw a rectangle\nRectangle"},
    {32773, "Draw a rectangle with rounded corners\nRounded Rectangle"},
    {32774, "Draw an ellipse\nEllipse"},
    {32782, "Draw a polygon: click each corner, double-click to end\nPolygon"},
    {32812, "Write a text on the plan\nText"},
    {32816, "Place a device symbol of the library\nObjects"},
    {32829, "Edit the symbol library\nLibrary Objects"},
    {32769, "Show or hide the grid\nGrid"},
    {57642, "Select every object of the plan\nSelect All"},
    {57632, "Delete the selected objects\nDelete"},
    {57634, "Copy the selection to the clipboard\nCopy"},
    {57635, "Cut the selection to the clipboard\nCut"},
    {57637, "Insert the contents of the clipboard\nPaste"},
    {57856, "Insert a picture as an embedded object\nInsert New Object"},
    {32785, "Edit the properties of the selected object\nProperties"},
    {32775, "Set the line colour of the selected objects\nLine Colour"},
    {32776, "Set the fill colour of the selected objects\nFill Colour"},
    {32813, "Set the font of the selected objects\nFont"},
    {32777, "Bring the selected object to the front\nBring to the Front"},
    {32778, "Send the selected object to the back\nSend to the Back"},
    {32779, "Bring the selected object one step forward\nBring Forward"},
    {32780, "Send the selected object one step backward\nSend Backward"},
    {32825, "Paint the plan again\nRefresh"},
    {32823, "Show the plan one level up\nGo Up One Level"},
    {32824, "Show the home plan\nGo Home"},
    {32827, "Show the tree of plans\nTree"},
    {32818, "Create a new project\nNew Project"},
    {32819, "Open an existing project\nOpen Project"},
    {32820, "Save the project\nSave Project"},
    {32822, "Close the project\nClose Project"},
    {32831, "Delete the project\nDelete Project"},
    {32814, "Save the plan as a picture\nExport Graphic"},
    {32815, "Read a picture into the plan\nImport Graphic"},
    {32832, "Choose the language and the project size\nSettings"},
    {57607, "Print the plan\nPrint"},
    {57609, "Show the plan as it will be printed\nPrint Preview"},
    {57606, "Choose a printer and its options\nPrint Setup"},
    {57664, "Show the program's version\nAbout"},
    {57665, "Quit the program\nExit"},
    {32781, "Set the paper colour of the plan\nPaper Colour"},
    {32792, "Show the summary information of the plan\nDocument Information"},
    {kMenuText + 32770, "&Select\tS"},
    {kMenuText + 32771, "&Line\tL"},
    {kMenuText + 32772, "&Rectangle\tR"},
    {kMenuText + 32773, "Rou&nded Rectangle\tN"},
    {kMenuText + 32774, "&Ellipse\tE"},
    {kMenuText + 32782, "&Polygon"},
    {kMenuText + 32812, "&Text"},
    {kMenuText + 32816, "&Objects..."},
    {kMenuText + 32829, "&Library Objects..."},
    {kMenuText + 32769, "&Grid\tG"},
    {kMenuText + 57642, "Select &All\tCtrl+A"},
    {kMenuText + 57632, "&Delete\tDel"},
    {kMenuText + 57634, "&Copy\tCtrl+C"},
    {kMenuText + 57635, "Cu&t\tCtrl+X"},
    {kMenuText + 57637, "&Paste\tCtrl+V"},
    {kMenuText + 57856, "Insert new &Object.."},
    {kMenuText + 32785, "P&roperties...\tAlt+Enter"},
    {kMenuText + 32775, "&Line Colour..."},
    {kMenuText + 32776, "&Fill Colour..."},
    {kMenuText + 32813, "F&ont..."},
    {kMenuText + 32777, "B&ring to the front\t+"},
    {kMenuText + 32778, "Send to the &back\t_"},
    {kMenuText + 32779, "Bring forwar&d\t="},
    {kMenuText + 32780, "Send back&ward\t-"},
    {kMenuText + 32825, "Re&fresh"},
    {kMenuText + 32823, "Go &up one level"},
    {kMenuText + 32824, "Go &home"},
    {kMenuText + 32827, "&Tree..."},
    {kMenuText + 32818, "&New Project"},
    {kMenuText + 32819, "&Open Project..."},
    {kMenuText + 32820, "&Save Project"},
    {kMenuText + 32822, "&Close Project"},
    {kMenuText + 32831, "&Delete Project"},
    {kMenuText + 32814, "&Export Graphic..."},
    {kMenuText + 32815, "&Import Graphic..."},
    {kMenuText + 32832, "Se&ttings"},
    {kMenuText + 57607, "&Print...\tCtrl+P"},
    {kMenuText + 57609, "Print pre&view"},
    {kMenuText + 57606, "P&rint Setup..."},
    {kMenuText + 57664, "&About the plan editor..."},
    {kMenuText + 57665, "E&xit"},
    {kMenuText + 32781, "&Paper Colour..."},
    {kMenuText + 32792, "Docu&ment Information..."},
    {kMenuText + 1, "&File"},
    {kMenuText + 2, "&Edit"},
    {kMenuText + 3, "&View"},
    {kMenuText + 4, "&Draw"},
    {kMenuText + 5, "&Object"},
    {kMenuText + 6, "&About"},
    {kStrObjectFailed, "Failure creating the object. Ensure that the object is available in the system."},
    {kStrBadDrwFile, "Error! Incorrect file format \".drw\"!"},
    {kStrReadError, "Error reading from disc or the OLE object does not exist."},
    {kStrNotBitmap, "This file is not a bitmap (BMP) file!"},
    {kStrFilterBitmap, "Bitmap (*.bmp)"},
    {kStrFilterDrw, "Lumora-Editor format (*.drw)"},
    {kStrFilterPictures, "Pictures (*.png *.bmp *.jpg *.jpeg *.gif)"},
    {kStrFileSaveAs, "Save As"},
    {kStrFileOpen, "Open"},
    {kStrFileLookIn, "Look in:"},
    {kStrFileName, "File name:"},
    {kStrFileType, "Files of type:"},
    {kStrFileSave, "&Save"},
    {kStrFileOpenButton, "&Open"},
    {kStrNoSuchPanel, "This fire panel does not exist! Before adding a device to a panel, ensure that the panel exists in the software."},
    {kStrNoZoneModule, "The module does not exist! To place a conventional device, ensure that the module for the conventional zone exists."},
    {kStrDeleteNavObject, "To delete this object, all the devices and plans linked to this object will be deleted. Do you want to continue?"},
    {kStrAddressInUse, "This element has already been used. Do you want to continue?"},
    {kStrModuleChange, "Warning! If you change the properties of the module, you will also have to change the properties of the conventional devices that are connected to it."},
    {kStrPanelAbove32, "The maximum number allowed is 32."},
    {kStrPanelLabel, "Panel:"},
    {kStrLoopLabel, "Loop:"},
    {kStrAddressLabel, "Address:"},
    {kStrPanelAddressLabel, "Panel address"},
    {kStrConvAddressLabel, "Address"},
    {kStrEnter, "Enter"},
    {kStrExit, "Exit"},
    {kStrConvAddressLow, ">=128!"},
    {kStrContainedPlanLabel, "Contained plan:"},
};

LanguageLookup &languageLookup()
{
    static LanguageLookup lookup;
    return lookup;
}

} // namespace

QList<int> englishTextNumbers()
{
    QList<int> numbers;
    for (const NumberedText &e : kEnglish)
        numbers << e.id;
    return numbers;
}

std::optional<QString> englishText(int id)
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        for (const NumberedText &e : kEnglish)
            t.insert(e.id, QString::fromUtf8(e.text));
        return t;
    }();
    const auto it = table.constFind(id);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

QString text(int id)
{
    if (const LanguageLookup &lookup = languageLookup()) {
        if (std::optional<QString> t = lookup(id))
            return *t;
    }
    return englishText(id).value_or(QString());
}

void setLanguageLookup(LanguageLookup lookup)
{
    languageLookup() = std::move(lookup);
}

} // namespace ledrix
