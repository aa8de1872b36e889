#pragma once
// Reading the records of a read reply, and turning field values into block bytes.
// Panel texts are single bytes in the process's ANSI code page, one character per byte.
#include "HostError.h"
#include "TextoPanel.h"
#include "comunicaciones.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace linkor {

class DatosBloque {
public:
    // data: the reply's data part; length: the header's length byte. The records are
    // bytes 0 to length-3; the two bytes after them are the CRC.
    DatosBloque(const QByteArray &data, int length);

    // Number of record bytes.
    int size() const { return size_; }
    // Record byte at pos; a position past the records is an error (SubscriptOutOfRange),
    // so a reply too short for its records never reads beyond what came.
    int Byte(int pos) const;
    // pos and pos+1, high byte first, as a signed 16-bit value: above 32767 is Overflow.
    int Palabra(int pos) const;
    // n characters from pos, one per byte (a byte 0 gives the character of code 0).
    QString Texto(int pos, int n) const;

    static constexpr int SubscriptOutOfRange = 9;

private:
    QByteArray data_;
    int size_;
};

// The character of one panel byte, and the panel byte of one character ('?' when the
// code page has none).
QChar CaracterPanel(int byte);
int CodigoPanel(QChar c);

// The block value of a field: a number rounded to the nearest whole one, halves to even.
// A Null field is InvalidUseOfNull; text that is no number is TypeMismatch. The result is
// not range-checked: the block's CRC and sending refuse what is not a byte.
int ValorByte(const QVariant &value);
// Field value as Boolean, as the runtime converts it: Null is InvalidUseOfNull.
bool ValorBooleano(const QVariant &value);
// Field value as a number, unrounded (a Boolean is -1 or 0): Null is InvalidUseOfNull,
// text that is no number TypeMismatch.
double ValorReal(const QVariant &value);
// A 16-bit field into entries pos (value / 256 rounded down) and pos + 1 (the whole value
// modulo 256, with the value's sign): high and low byte for 0..65535. Other values leave
// entries that are no bytes, which the block refuses before any of it is sent.
void PalabraBloque(comunicaciones::Bloque &buffer, int pos, const QVariant &value);

// The first n characters of a text field into buffer entries pos..pos+n-1. A Null text,
// or one shorter than n, is an error when the first missing character is reached.
void CodificarTexto(std::vector<int> &buffer, const class Recordset &fila, const QString &campo, int pos, int n);

// Panel texts (zone and point texts) are 20 characters.
constexpr int kLongitudTexto = varnel::kLongitudTextoPanel;
// Every write method builds its blocks in one buffer of this many entries.
constexpr int kTamanoBuffer = 256;

constexpr int InvalidUseOfNull = 94;
constexpr int TypeMismatch = 13;
// The error of a Null where a value is needed.
varnel::HostError ErrorNull();

} // namespace linkor
