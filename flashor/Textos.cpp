/*
 * Holds the wizard's English texts in a compile-time array of string views and turns a text number
 * into a QString on request. The number is also the position: `texto` subtracts `kPrimerTexto` to
 * find the entry and returns an empty string for any number outside
 * `kPrimerTexto`..`kUltimoTexto`. `tituloPrograma` returns one fixed title that does not depend on
 * the table.
 */
#include "Textos.h"

#include <array>
#include <string_view>

namespace flashor {

namespace {
// The size is `kUltimoTexto - kPrimerTexto + 1`, and each entry's place in the list is its number
// minus `kPrimerTexto`. The trailing numbers are only notes. Inserting, dropping or reordering an
// entry therefore shifts every later text onto the wrong number. Adjacent literals join into one
// entry, so the two-line text for 1006 is a single element. If the list held fewer initializers
// than the size, the missing tail would be empty views, and `texto` would return empty strings for
// those numbers.
constexpr std::array<std::string_view, kUltimoTexto - kPrimerTexto + 1> kTextos = {
    "Finish",                                                                       // 1000
    "Retry",                                                                        // 1001
    "Next >",                                                                       // 1002
    "Firmware is successfully loaded.",                                             // 1003
    "Turn power off and then turn power on. Press \"Finish\" button to exit.",      // 1004
    "There was an error. The firmware has not been upgraded.",                      // 1005
    "Switch off and then switch on the fire panel. Click Retry to attempt installation again or "
    "Finish to exit the upgrade installation software.",                            // 1006
    "No firmware found!",                                                           // 1007
    "No configuration file found against that description.",                        // 1008
    "Releases directory or firmware upgrade file not found.",                       // 1009
    "\"down2633.ker\" file not found.",                                             // 1010
    "\"Languages.mdb\" file not found. Automatic selection of release file will be disabled.", // 1011
    "Incorrect file name!",                                                         // 1012
    "Upload error.",                                                                // 1013
    "Error erasing flash memory.",                                                  // 1014
    "Error transferring upgrade software.",                                         // 1015
    "Exit",                                                                         // 1016
    "Help",                                                                         // 1017
    "Enter password:",                                                              // 1018
    "Read firmware",                                                                // 1019
    "To read the current installed firmware version connect your PC to the fire panel and click "
    "Read firmware. \nThe fire panel should be switched on and port 1 should be in slave mode.\n", // 1020
    "Current firmware version:",                                                    // 1021
    "Checking for current firmware version...",                                     // 1022
    "Select the new firmware to be installed using the Browse option or by specifying the fire "
    "panel and language. ",                                                         // 1023
    "Browse...",                                                                    // 1024
    "New firmware",                                                                 // 1025
    "Fire panel:",                                                                  // 1026
    "Language:",                                                                    // 1027
    "You selected:",                                                                // 1028
    "To start the upgrade process switch off the fire panel for 5 seconds. Restart the fire panel "
    "keeping the 1 key on the alphanumeric keypad pressed. If the fire panel has powered up "
    "correctly the alarm and fault LEDs for zones 1 to 4 will now be lit. To proceed with the "
    "upgrade press Continue.",                                                      // 1029
    "Continue with installation?",                                                  // 1030
    "Current configuration data in the fire panel will be lost when the new firmware is "
    "installed! Click Help for more details.",                                      // 1031
    "DO NOT TURN POWER OFF DURING TRANSFER!",                                       // 1032
    "Kernel",                                                                       // 1033
    "Delete",                                                                       // 1034
    "Save",                                                                         // 1035
    "Close",                                                                        // 1036
    "RTF files Viewer",                                                             // 1037
    "Settings",                                                                     // 1038
    "Invalid COM port",                                                             // 1039
    "Port already open",                                                            // 1040
    "Communication error",                                                          // 1041
    "Another instance of the FLASHOR is already running.",                          // 1042
    "< Back",                                                                       // 1043
    "1-loop fire panel",                                                            // 1044
    "2-loop fire panel",                                                            // 1045
    "24 VDC repeater",                                                              // 1046
    "230 VAC repeater",                                                             // 1047
    "Selected firmware file doesn't exist.",                                        // 1048
    "Error loading the PDF reader! Please install a PDF reader and try again.",     // 1049
    "Error loading help file!",                                                     // 1050
};
} // namespace

QString texto(int id)
{
    // Both ends are checked because a number below the range would give a negative difference, and
    // its conversion to size_t would index far past the array. For example, 999 and 1051 each
    // return an empty QString rather than reading outside the table.
    if (id < kPrimerTexto || id > kUltimoTexto)
        return {};
    // Worked example: id 1042 gives index 42, which is "Another instance of the FLASHOR is already
    // running.".
    const std::string_view t = kTextos[std::size_t(id - kPrimerTexto)];
    // A string_view carries a pointer and a length, so the length is passed explicitly and no
    // terminating zero is needed.
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

QString tituloPrograma()
{
    return QStringLiteral("FLASHOR");
}

} // namespace flashor
