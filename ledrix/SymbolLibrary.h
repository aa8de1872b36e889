#pragma once
// The rules of the symbol library that its dialogs follow: which symbols are offered, the id a
// new symbol takes, and the values a new symbol starts from.
#include "GraphicRecordsets.h"

#include <QString>
#include <vector>

namespace ledrix {

// The icons a new symbol starts from, in the objects folder.
inline constexpr char kDefaultIconNormal[] = "defaultNO.ico";
inline constexpr char kDefaultIconAlarm[] = "defaultAL.ico";
inline constexpr char kDefaultIconFault[] = "defaultAV.ico";
inline constexpr char kDefaultIconDisabled[] = "defaultDE.ico";
// The longest name and icon name the symbol editor takes.
inline constexpr int kSymbolTextMax = 50;

struct SymbolRow {
    qint32 id;
    QString name;
    QString normalIcon;
};

struct SymbolRows {
    // The active symbols, in id order.
    std::vector<SymbolRow> active;
    // The largest id of all rows, active or not, + 1; 0 for an empty library.
    qint32 nextId = 0;
};

// Reads the library again, sorted by id. The set is left after its last row.
SymbolRows readSymbolRows(varnel::Simbolos &set);

// Starts adding symbol `id` with the defaults of a new symbol: an analogue device with the
// default icons, not a zone module. Activo is left to the library's default.
bool startNewSymbol(varnel::Simbolos &set, qint32 id);

} // namespace ledrix
