/*
 * Maps each transfer section to its form box, its two status texts and the control methods that
 * move it, and decides from the panel's model record which sections the panel takes. One private
 * switch holds the box and the texts of each section. Model numbers and versions are read from
 * QVariants through a finite-number check, so an unreadable value makes every model or version
 * test false.
 */
#include "ReglasTransfer.h"

#include "VrConf.h"

#include <cmath>
#include <optional>

namespace setvane {

namespace {

struct DatosSeccion {
    const char *casilla;
    int recibiendo;
    int enviando;
};

DatosSeccion datos(SeccionTransfer s)
{
    switch (s) {
    case SeccionTransfer::Zonas: return {"ckZonas", 1151, 1160};
    case SeccionTransfer::Salidas: return {"ckSalidas", 1152, 1161};
    case SeccionTransfer::Lazo1: return {"ckLazo1", 1153, 1162};
    case SeccionTransfer::Lazo2: return {"ckLazo2", 1154, 1163};
    case SeccionTransfer::Lazo3: return {"ckLazo3", 1155, 1164};
    case SeccionTransfer::Lazo4: return {"ckLazo4", 1156, 1165};
    case SeccionTransfer::Lazo5: return {"ckLazo5", 1157, 1166};
    case SeccionTransfer::Maniobras: return {"ckManiobras", 1158, 1167};
    case SeccionTransfer::EvLogicos: return {"ckEvLog", 1159, 1168};
    case SeccionTransfer::EventosGenerales: return {"ckGeneralEvents", 1207, 1208};
    }
    // Reached only for a value outside the enumeration: an empty box name and 0 for both texts.
    return {"", 0, 0};
}

std::optional<double> numero(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A text that does not parse, NaN and infinity all count as no number.
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

bool esModelo(const ModeloPanel &m, int tipo)
{
    const auto t = numero(m.nTipo);
    return t && *t == tipo;
}

// The firmware version in whole hundredths, so that 2.13 read from a text equals 213.
bool versionDesde(const ModeloPanel &m, int centesimas)
{
    const auto v = numero(m.nVers);
    return v && std::llround(*v * 100.0) >= centesimas;
}

} // namespace

const char *casillaSeccion(SeccionTransfer seccion)
{
    return datos(seccion).casilla;
}

int textoSeccion(SeccionTransfer seccion, bool recibir)
{
    const DatosSeccion d = datos(seccion);
    return recibir ? d.recibiendo : d.enviando;
}

int lazoDeSeccion(SeccionTransfer seccion)
{
    // Relies on Lazo1 to Lazo5 being consecutive in the enumeration. Lazo3 gives 3, while Salidas
    // gives 0 and Maniobras 6; both fall outside 1 to 5, so they give 0.
    const int n = int(seccion) - int(SeccionTransfer::Lazo1) + 1;
    return n >= 1 && n <= 5 ? n : 0;
}

bool CasillasTransfer::algunLazo() const
{
    for (const SeccionTransfer s : kSeccionesTransfer)
        if (lazoDeSeccion(s) && marcada(s))
            return true;
    return false;
}

bool esRepetidor(const QString &cadena)
{
    // The pair may stand anywhere in the text; "R5" or a lone "R" does not count.
    for (char c = '0'; c <= '4'; ++c)
        if (cadena.contains(QLatin1Char('R') + QString(QLatin1Char(c))))
            return true;
    return false;
}

bool seccionAdmitida(SeccionTransfer seccion, const ModeloPanel &modelo)
{
    switch (seccion) {
    case SeccionTransfer::Lazo2:
        // Lazo2 is taken by model 700 at any version, by model 701 below 2.13, or by any model
        // whose text contains "L2". A 701 whose version cannot be read also passes, because the
        // failed version test is negated.
        if (esModelo(modelo, 700) || (esModelo(modelo, 701) && !versionDesde(modelo, 213)))
            return true;
        return modelo.cadena.contains(QLatin1String("L2"));
    case SeccionTransfer::Lazo3:
    case SeccionTransfer::Lazo4:
    case SeccionTransfer::Lazo5:
        return esModelo(modelo, 700) && versionDesde(modelo, 195);
    case SeccionTransfer::EvLogicos:
        return versionDesde(modelo, 197);
    case SeccionTransfer::EventosGenerales:
        return versionDesde(modelo, 216);
    default:
        return true;
    }
}

QString textoModelo(const QString &cadena)
{
    // Without a NUL, indexOf gives -1 and left(-1) keeps the whole text.
    QString t = cadena.left(cadena.indexOf(QChar(0)));
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

bool moverSeccion(linkor::VrConf &conf, SeccionTransfer seccion, bool recibir)
{
    // The control takes a zero-based loop index. For sections that are not loops the value is -1
    // and goes unused.
    const short lazo = short(lazoDeSeccion(seccion) - 1);
    switch (seccion) {
    case SeccionTransfer::Zonas: return recibir ? conf.DescargaZonas() : conf.CargarZonas();
    case SeccionTransfer::Salidas: return recibir ? conf.DescargaLocales() : conf.CargarLocales();
    case SeccionTransfer::Lazo1:
    case SeccionTransfer::Lazo2:
    case SeccionTransfer::Lazo3:
    case SeccionTransfer::Lazo4:
    case SeccionTransfer::Lazo5: return recibir ? conf.DescargaLazos(lazo) : conf.CargarLazos(lazo);
    case SeccionTransfer::Maniobras: return recibir ? conf.DescargaManiobras() : conf.CargarManiobras();
    case SeccionTransfer::EvLogicos: return recibir ? conf.DescargaEvLogicos() : conf.CargarEvLogicos();
    case SeccionTransfer::EventosGenerales: return recibir ? conf.GetGeneralEvents() : conf.SetGeneralEvents();
    }
    return false;
}

} // namespace setvane
