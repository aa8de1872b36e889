/*
 * Merges a manoeuvre's rows into runs and corrects the text of its zone and time boxes. Each
 * correction reads a number with varnel::leerNumero and clamps it. leerCaja then reads the
 * corrected text back as a whole number.
 */
#include "ReglasManiobras.h"

#include "Numero.h"

#include <cmath>

namespace setvane {

QList<TramoManiobra> agruparTramos(const QList<FilaManiobra> &filas)
{
    QList<TramoManiobra> tramos;
    for (const FilaManiobra &f : filas) {
        if (!tramos.isEmpty()) {
            TramoManiobra &ultimo = tramos.last();
            // Rows merge in the order given. Rows 1 and 2 in mode 0, then rows 3 and 4 in mode 2
            // with time 30, give two runs: 1–2 and 3–4.
            if (ultimo.modo == f.modo && (!modoConTiempo(f.modo) || ultimo.tiempo == f.tiempo)) {
                ultimo.zonaFin = f.zona;
                continue;
            }
        }
        tramos.append({f.zona, f.zona, f.modo, modoConTiempo(f.modo) ? f.tiempo : 0});
    }
    return tramos;
}

QString textoTiempo(const TramoManiobra &tramo)
{
    if (!modoConTiempo(tramo.modo))
        return {};
    return QStringLiteral("%1").arg(tramo.tiempo, 3, 10, QLatin1Char('0'));
}

int filasTablaImpresion(int lineas)
{
    // 9 lines give 13 rows, 10 give 21, 27 give 31.
    return lineas >= 10 ? lineas / 10 * 10 + 11 : 13;
}

QString corregirZona(const QString &texto)
{
    const auto n = varnel::leerNumero(QStringView(texto));
    if (!n || *n < 1)
        return QStringLiteral("1");
    if (*n > kZonasManiobra)
        return QString::number(kZonasManiobra);
    return texto;
}

QString corregirTiempo(const QString &texto)
{
    const auto n = varnel::leerNumero(QStringView(texto));
    if (!n || *n < 0)
        return QStringLiteral("0");
    if (*n > kTiempoMaximo)
        return QString::number(kTiempoMaximo);
    // A whole multiple of 10 is returned as typed, so "030" stays "030" rather than becoming "30".
    if (varnel::enteroMasCercano(*n) % 10 == 0 && *n == std::trunc(*n))
        return texto;
    return QString::number(10 * varnel::enteroMasCercano(*n / 10));
}

int leerCaja(const QString &texto)
{
    const auto n = varnel::leerNumero(QStringView(texto));
    return n ? int(varnel::enteroMasCercano(*n)) : 0;
}

} // namespace setvane
