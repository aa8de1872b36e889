#pragma once
// The one reading of a typed or stored text as a number, shared by the editors' range checks,
// the settings and the transfer forms. A number is one decimal number, optionally signed, with
// an optional decimal point or exponent, with blanks (U+0020 only) around it: "1,5", "0x10",
// "inf" and "" are no numbers, whatever the user's locale says.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace varnel {

// The value of the text, or nothing when it is no number. A number beyond the range of a
// double reads as an infinity of its sign, one too small for it as zero.
std::optional<double> leerNumero(QStringView texto);
// A value as the user or the database gave it: numbers as they are, anything else as its text.
std::optional<double> leerNumero(const QVariant &valor);

// The nearest whole number, halves to the even one, held within the range of qint64.
qint64 enteroMasCercano(double valor);

} // namespace varnel
