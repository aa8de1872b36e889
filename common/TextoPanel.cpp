/*
 * Pads a panel text with trailing blanks to the fixed panel width.
 */
#include "TextoPanel.h"

namespace varnel {

QString rellenarTextoPanel(const QString &texto)
{
    if (texto.size() >= kLongitudTextoPanel)
        return texto;
    return texto + QString(kLongitudTextoPanel - texto.size(), QLatin1Char(' '));
}

} // namespace varnel
