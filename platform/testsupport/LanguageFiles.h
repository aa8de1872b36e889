#pragma once
// Checks of a program's language files (tests only).
#include <QString>
#include <QStringList>

namespace varnel::test {

// What is wrong with the language file `path` against the English table `englishPath` (both
// numbered-text files): lines that do not read or repeat a number (in either file), numbers of
// the English table the file lacks or that the table does not have, texts that lose or change
// the English text's placeholders (%1, %s ...), its line breaks (between status text and tool
// tip, or the lines of a message) or the key after its tab; the files write these "\n" and
// "\t" and the checks count them as read. Empty when the file is sound.
QStringList languageFileProblems(const QString &englishPath, const QString &path);
// The same for each language file "<stem>_<CODE>.txt" of `folder`, one a code of the suite but
// English; a missing file is a problem too.
QStringList languageFilesProblems(const QString &englishPath, const QString &folder, const QString &stem);
// Copies the file "<stem>_<code>.txt" from `from` to `to` in place of one there; false when
// it does not copy (English has no file: nothing to copy, true).
bool copyLanguageFile(const QString &from, const QString &to, const QString &stem, const QString &code);

// The text of Qt's standard Cancel button, as Qt's catalogue of the moment gives it.
QString qtCancelText();

} // namespace varnel::test
