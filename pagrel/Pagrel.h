#pragma once
// Pagrel keeps the one copy of the user manual that matches the shared interface language:
// the manual of the `Language` value takes the neutral name and the copies in the other
// languages are deleted. It runs from outside the suite, with the manual folder as its first
// argument, and has no window and no output of its own.
#include <QString>
#include <QStringList>

#include <array>

class QTextStream;

namespace pagrel {

inline constexpr char kNeutralManual[] = "Lumora-Graphic User.pdf";

struct Manual {
    const char *code;  // the Language value that chooses it
    const char *file;  // its name in the manual folder
};
// In the order the files are visited; a value that matches none chooses the first, English.
inline constexpr std::array<Manual, 6> kManuals = {{
    {"ENG", "Lumora-Graphic User (English).pdf"},
    {"RUS", "Lumora-Graphic User (Russian).pdf"},
    {"ITA", "Lumora-Graphic User (Italian).pdf"},
    {"ESP", "Lumora-Graphic User (Spanish).pdf"},
    {"PL", "Lumora-Graphic User (Polish).pdf"},
    {"DK", "Lumora-Graphic User (Danish).pdf"},
}};

inline constexpr int kExitDone = 0;
inline constexpr int kExitValueNotText = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoManual = 3;

// Message numbers of the program's texts.
inline constexpr int kStrUsage = 1;
inline constexpr int kStrValueNotText = 2;
inline constexpr int kStrNoFolder = 3;
inline constexpr int kStrManualMissing = 4;
inline constexpr int kStrRenameFailed = 5;
inline constexpr int kStrManualIsFolder = 6;
inline constexpr int kStrManualIsLink = 7;
inline constexpr int kStrManualIsSpecial = 8;
inline constexpr int kStrManualUnreadable = 9;

// The manual of a Language value: the first exact, case-sensitive match, else English.
const Manual &chooseManual(const QString &language);

// Sorts the manuals of `manualFolder`: the chosen one is renamed over the neutral name, then
// every other language's copy is deleted. A chosen copy that is not a regular file (a folder,
// a symbolic link, a pipe) counts as missing. When the chosen copy is missing or cannot be
// renamed nothing is deleted: that is fine when the neutral manual is already there (a second
// run), otherwise `err` says what is wrong. Failed deletions are ignored. Returns the exit code.
int keepManual(const QString &manualFolder, const Manual &chosen, QTextStream &err);

// The program: `arguments` without the program name. Returns the exit code: 0 when done,
// 1 when the Language value is not text, 2 without a manual folder, 3 when the chosen manual
// could not take the neutral name and none is there; `err` gets the message.
int run(const QStringList &arguments, QTextStream &err);

} // namespace pagrel
