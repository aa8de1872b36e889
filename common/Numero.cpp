/*
 * Parses text by hand instead of through the locale. The text is trimmed of spaces and checked
 * character by character against the grammar. Accepted characters are copied as ASCII into a
 * buffer and converted with std::from_chars, which ignores the locale. The sign is held apart and
 * applied last, so an infinity or zero from out-of-range input keeps it.
 */
#include "Numero.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace varnel {

namespace {

bool esDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<double> leerNumero(QStringView texto)
{
    qsizetype i = 0;
    qsizetype fin = texto.size();
    // Only U+0020 is trimmed, so a tab or other blank leaves the text no number.
    while (i < fin && texto[i] == QLatin1Char(' '))
        ++i;
    while (fin > i && texto[fin - 1] == QLatin1Char(' '))
        --fin;

    // sign, digits [. digits] or . digits, then an optional exponent; nothing else
    std::string cifras;
    bool negativo = false;
    qsizetype p = i;
    if (p < fin && (texto[p] == QLatin1Char('+') || texto[p] == QLatin1Char('-'))) {
        negativo = texto[p] == QLatin1Char('-');
        ++p;
    }
    const qsizetype inicioMantisa = p;
    qsizetype digitos = 0;
    while (p < fin && esDigito(texto[p])) {
        cifras += char(texto[p].unicode());
        ++p;
        ++digitos;
    }
    if (p < fin && texto[p] == QLatin1Char('.')) {
        cifras += '.';
        ++p;
        while (p < fin && esDigito(texto[p])) {
            cifras += char(texto[p].unicode());
            ++p;
            ++digitos;
        }
    }
    // digitos counts digits on both sides of the point, so "." or "+" alone fail while "5." and
    // ".5" pass.
    if (digitos == 0 || p == inicioMantisa)
        return std::nullopt;
    bool exponenteNegativo = false;
    if (p < fin && (texto[p] == QLatin1Char('e') || texto[p] == QLatin1Char('E'))) {
        cifras += 'e';
        ++p;
        if (p < fin && (texto[p] == QLatin1Char('+') || texto[p] == QLatin1Char('-'))) {
            exponenteNegativo = texto[p] == QLatin1Char('-');
            cifras += char(texto[p].unicode());
            ++p;
        }
        const qsizetype inicioExponente = p;
        while (p < fin && esDigito(texto[p])) {
            cifras += char(texto[p].unicode());
            ++p;
        }
        // An exponent mark without digits, as in "1e" or "1e+", makes the text no number.
        if (p == inicioExponente)
            return std::nullopt;
    }
    if (p != fin)
        return std::nullopt;

    double valor = 0.0;
    const char *primero = cifras.data();
    const char *ultimo = primero + cifras.size();
    const auto [ptr, ec] = std::from_chars(primero, ultimo, valor);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one shows in the exponent, or, without
        // one, in the digits before the point.
        const bool grande = cifras.find('e') != std::string::npos
                                ? !exponenteNegativo
                                : cifras.find_first_not_of("0.") < cifras.find('.');
        valor = grande ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || ptr != ultimo) {
        return std::nullopt;
    }
    return negativo ? -valor : valor;
}

std::optional<double> leerNumero(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    switch (valor.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        // Numeric variants convert directly; no text is parsed for them.
        return valor.toDouble();
    case QMetaType::Bool:
        return valor.toBool() ? 1.0 : 0.0;
    default:
        // Every other type, strings included, goes through the text grammar. A type with no text
        // form gives an empty string, which is no number.
        return leerNumero(QStringView(valor.toString()));
    }
}

qint64 enteroMasCercano(double valor)
{
    // NaN has no nearest integer and maps to 0.
    if (std::isnan(valor))
        return 0;
    // The default rounding mode sends halves to the even neighbour.
    const double r = std::nearbyint(valor);
    // The bound is 2^63 as a double; casting it or anything larger, +infinity included, would
    // overflow, so it clamps to the maximum.
    if (r >= 9.2233720368547748e18)
        return std::numeric_limits<qint64>::max();
    // -2^63 and below, -infinity included, clamp to the minimum.
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

} // namespace varnel
