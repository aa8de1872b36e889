/*
 * Expands to the viewer's texts() table, its English texts taken from the resource path given
 * here.
 */
#include "ChronelTexts.h"

VARNEL_PROGRAM_TEXTS(chronel, chronel_strings, ":/chronel/strings/en.txt")
