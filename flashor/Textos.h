#pragma once
// Flashor's numbered texts (1000 to 1050), English only and compiled in. Every text the
// program shows is looked up here by number.
#include <QString>

namespace flashor {

inline constexpr int kPrimerTexto = 1000;
inline constexpr int kUltimoTexto = 1050;

// Numbers the code uses by name.
enum Texto : int {
    kTxtFinish = 1000,
    kTxtRetry = 1001,
    kTxtNext = 1002,
    kTxtSuccess = 1003,
    kTxtSuccessEnd = 1004,
    kTxtFailure = 1005,
    kTxtFailureEnd = 1006,
    kTxtNoFirmware = 1007,
    kTxtNoCatalogueFile = 1008,
    kTxtNoReleases = 1009,
    kTxtNoKernel = 1010,
    kTxtNoCatalogue = 1011,
    kTxtIncorrectFileName = 1012,
    kTxtUploadError = 1013,
    kTxtEraseError = 1014,
    kTxtTransferError = 1015,
    kTxtExit = 1016,
    kTxtHelp = 1017,
    kTxtInvalidPort = 1039,
    kTxtPortAlreadyOpen = 1040,
    kTxtCommunicationError = 1041,
    kTxtAnotherInstance = 1042,
    kTxtBack = 1043,
    kTxtFileMissing = 1048,
    kTxtNoPdfReader = 1049,
    kTxtNoHelpFile = 1050,
};

// The text of number `id`; empty for a number the table does not hold.
QString texto(int id);

// The title of the window and of every message box.
QString tituloPrograma();

} // namespace flashor
