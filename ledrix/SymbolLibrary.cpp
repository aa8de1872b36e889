/*
 * Reads the symbol library for the dialogs and starts new symbols. readSymbolRows requeries and
 * walks every row, keeping the active ones and the next free id; startNewSymbol leaves an add-new
 * pending on the set, defaults written, for the caller to update or cancel.
 */
#include "SymbolLibrary.h"

#include <algorithm>
#include <limits>

namespace ledrix {

SymbolRows readSymbolRows(varnel::Simbolos &set)
{
    SymbolRows rows;
    // A failed requery gives an empty list and nextId 0.
    if (!set.requery())
        return rows;
    for (set.moveFirst(); !set.isEOF(); set.moveNext()) {
        if (set.Activo)
            rows.active.push_back({set.ID_Simbolo, set.Denominacion, set.BitmapNormal});
        // Held at the largest id: a duplicate then fails on the library's unique index.
        const qint64 next = std::min<qint64>(qint64(set.ID_Simbolo) + 1, std::numeric_limits<qint32>::max());
        // Ids 1, 4 and an inactive 9 give nextId 10: inactive rows count too.
        rows.nextId = std::max(rows.nextId, qint32(next));
    }
    return rows;
}

bool startNewSymbol(varnel::Simbolos &set, qint32 id)
{
    if (!set.addNew())
        return false;
    set.ID_Simbolo = id;
    set.Tipo = qint16(varnel::kAnalogueDevice);
    set.BitmapNormal = QString::fromLatin1(kDefaultIconNormal);
    set.BitmapAlarma = QString::fromLatin1(kDefaultIconAlarm);
    set.BitmapAveria = QString::fromLatin1(kDefaultIconFault);
    set.BitmapDesconexion = QString::fromLatin1(kDefaultIconDisabled);
    set.Puerto = false;
    return true;
}

} // namespace ledrix
