#pragma once
// Rules the section editors share, as plain functions: the range check of a number column,
// the typed-text filter and the fixed-width fill of a text column, and the dated print header.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace setvane {

// A number column: its lowest and highest value and what a text that is no number becomes.
struct RangoNumero {
    qint64 minimo = 0;
    qint64 maximo = 0;
    qint64 siNoNumero = 0;
};

// The value a number column stores: no number gives the column's value for non-numbers; below
// the lowest the lowest, above the highest the highest; always a whole number, a fraction going
// to the nearest one and halves to even. Never refused.
qint64 comprobarRango(const QVariant &valor, const RangoNumero &rango);

// The fixed-width fill of a text column (see varnel::rellenarTextoPanel).
QString rellenarTexto(const QString &texto);
// What a text cell's editor opens on: the text without leading and trailing blanks (U+0020).
QString textoParaEditar(const QString &texto);

// The typed-text filter of a text column. `anterior` is the editor's text before a user's
// change, `nuevo` after it, `cursor` the position the change left the cursor at (-1: unknown).
// Every character of code 128 or more that the change brought in becomes a blank; characters
// that were there before (a stored Cyrillic text, say) stay.
QString filtrarEntrada(const QString &anterior, const QString &nuevo, qsizetype cursor = -1);

// The separator of the date in print headers: the first character of the locale's short date
// format that is neither a letter nor a digit, else "/".
QChar separadorFecha(const QLocale &locale);
// The date of a print header, "dd/mm/yyyy" with that separator.
QString fechaImpresion(QDate fecha, const QLocale &locale);

} // namespace setvane
