#include "ReglasEditor.h"

#include "Numero.h"
#include "ProjectStore.h"
#include "TextoPanel.h"

#include <algorithm>

namespace setvane {

qint64 comprobarRango(const QVariant &valor, const RangoNumero &rango)
{
    const auto numero = varnel::leerNumero(valor);
    if (!numero)
        return rango.siNoNumero;
    // The bounds are whole numbers, so clamping before rounding gives the same as after.
    const double acotado = std::clamp(*numero, double(rango.minimo), double(rango.maximo));
    return std::clamp(varnel::enteroMasCercano(acotado), rango.minimo, rango.maximo);
}

QString rellenarTexto(const QString &texto)
{
    return varnel::rellenarTextoPanel(texto);
}

QString textoParaEditar(const QString &texto)
{
    return ProjectStore::sinEspacios(texto);
}

namespace {

// Blanks for the characters of [desde, hasta) of `texto` whose code is 128 or more; a
// character outside the basic plane (two code units) becomes one blank.
QString conBlancos(const QString &texto, qsizetype desde, qsizetype hasta)
{
    QString salida = texto.left(desde);
    for (qsizetype i = desde; i < hasta; ++i) {
        const QChar c = texto[i];
        if (c.unicode() < 128) {
            salida += c;
            continue;
        }
        salida += QLatin1Char(' ');
        if (c.isHighSurrogate() && i + 1 < hasta && texto[i + 1].isLowSurrogate())
            ++i;
    }
    return salida + texto.mid(hasta);
}

} // namespace

QString filtrarEntrada(const QString &anterior, const QString &nuevo, qsizetype cursor)
{
    // The part the change left alone after the cursor (typing, pasting, dropping and input
    // methods all leave the cursor after what they put in).
    qsizetype sufijo = 0;
    if (cursor >= 0 && cursor <= nuevo.size()) {
        sufijo = nuevo.size() - cursor;
        if (sufijo > anterior.size() || nuevo.right(sufijo) != anterior.right(sufijo))
            cursor = -1;
    }
    if (cursor < 0) {
        sufijo = 0;
        const qsizetype tope = std::min(anterior.size(), nuevo.size());
        while (sufijo < tope && anterior[anterior.size() - 1 - sufijo] == nuevo[nuevo.size() - 1 - sufijo])
            ++sufijo;
    }
    qsizetype prefijo = 0;
    const qsizetype topePrefijo = std::min(anterior.size() - sufijo, nuevo.size() - sufijo);
    while (prefijo < topePrefijo && anterior[prefijo] == nuevo[prefijo])
        ++prefijo;
    return conBlancos(nuevo, prefijo, nuevo.size() - sufijo);
}

QChar separadorFecha(const QLocale &locale)
{
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetterOrNumber())
            return c;
    }
    return QLatin1Char('/');
}

QString fechaImpresion(QDate fecha, const QLocale &locale)
{
    const QChar s = separadorFecha(locale);
    return QStringLiteral("%1%2%3%2%4")
        .arg(fecha.day(), 2, 10, QLatin1Char('0'))
        .arg(s)
        .arg(fecha.month(), 2, 10, QLatin1Char('0'))
        .arg(fecha.year(), 4, 10, QLatin1Char('0'));
}

} // namespace setvane
