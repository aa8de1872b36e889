#pragma once
// Qt's own texts (the standard buttons of message boxes, the file, print and page set-up
// dialogs) in the interface language: Qt's "qtbase" catalogue of that language, from the folder
// where Qt keeps its translations (Debian's qt6-translations-l10n).
#include <QString>

namespace varnel {

// Installs the "qtbase" catalogue of `locale` ("ru", "es", ...) in the application in place of
// the one this installed before. "" (English), or a locale Qt ships no catalogue for, leaves
// Qt's own English texts. True when a catalogue is installed. `folder` "" is Qt's folder.
bool installQtTranslations(const QString &locale, const QString &folder = QString());

} // namespace varnel
