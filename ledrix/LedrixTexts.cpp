/*
 * Defines the editor's text table from the compiled-in English resource.
 */
#include "LedrixTexts.h"

VARNEL_PROGRAM_TEXTS(ledrix, ledrix_strings, ":/ledrix/strings/en.txt")
