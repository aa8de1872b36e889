/*
 * Builds the monitor's text table, gramon, from the English resource file.
 */
#include "GramonTexts.h"

VARNEL_PROGRAM_TEXTS(gramon, gramon_strings, ":/gramon/strings/en.txt")
