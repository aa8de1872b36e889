#pragma once
// What the transfer window does to the project file the control works on, through its own
// connection "TmpData": the threshold recomputation after a receive and the filling of short
// texts. Each step opens the connection, works in one transaction and closes it again, so that
// nothing of it stays between the control's exchanges; a database another connection holds
// busy is waited for.
#include <QString>

namespace setvane {

inline constexpr int kUltimaDireccionDetector = 125;

// Sets the converted thresholds and the four range texts of every detector row (Direccion up
// to 125) of every loop whose thresholds are not both 0. A value that is no number leaves the
// column that needs it as it was; the walk goes on. False when the file cannot be opened.
bool recalcularUmbrales(const QString &ruta);

// Pads every text shorter than the panel's 20 characters with blanks (rellenarTextoPanel); a
// NULL one becomes 20 blanks.
// False when the file cannot be opened or a row cannot be stored; rows stored before stay.
bool RellenarTextosPuntos(const QString &ruta);
bool RellenarTextosZonas(const QString &ruta);

// How long TmpData waits for a database another connection holds busy. Tests shorten it.
int esperaOcupadoTmpData();
void setEsperaOcupadoTmpData(int milisegundos);

} // namespace setvane
