#pragma once
// Rules of the manoeuvre editor as plain functions: merging the zones of a manoeuvre into runs
// of one mode and time, the size of its print table, and the corrections of its boxes.
#include <QList>
#include <QString>

namespace setvane {

inline constexpr int kZonasManiobra = 100;
inline constexpr int kModosManiobra = 9;
inline constexpr int kTiempoMaximo = 600;

// Modes 2 and above run for a time; 0 (NO) and 1 (YES) do not, and store 0.
inline bool modoConTiempo(int modo)
{
    return modo >= 2;
}

// One row of a manoeuvre, as the table holds it.
struct FilaManiobra {
    int zona = 0;
    int modo = 0;
    int tiempo = 0;
};

// Consecutive zones that share the mode and, for timed modes, the time.
struct TramoManiobra {
    int zonaIni = 0;
    int zonaFin = 0;
    int modo = 0;
    int tiempo = 0; // of the run's last zone; 0 for untimed modes

    bool operator==(const TramoManiobra &) const = default;
};

// The runs of a manoeuvre's rows, taken in zone order. Times count only for timed modes.
QList<TramoManiobra> agruparTramos(const QList<FilaManiobra> &filas);

// A run's time as shown: three digits ("030") for a timed mode, else empty.
QString textoTiempo(const TramoManiobra &tramo);

// Rows of the print table after `lineas` lines: 13, growing to i + 11 at every tenth line i.
int filasTablaImpresion(int lineas);

// The zone boxes' text on leaving them: no number gives "1"; below 1 "1", above 100 "100";
// anything else stays as typed.
QString corregirZona(const QString &texto);
// The time box's text on leaving it: no number or below 0 gives "0", above 600 "600"; a value
// that is not a whole multiple of 10 goes to the nearest one, halves to even (15 and 25 give
// "20", 35 "40"); a value already right stays as typed.
QString corregirTiempo(const QString &texto);
// The whole number a corrected box holds.
int leerCaja(const QString &texto);

} // namespace setvane
