/*
 * Reads the record bytes of a read reply through bounds-checked accessors, and turns field values
 * into block entries, raising the runtime's error numbers on bad input. Byte is the only gate to
 * the data: Palabra and Texto read through it, so every multi-byte read stays within the records.
 * Field conversion goes through ValorReal, which ValorByte rounds and range-checks and
 * ValorBooleano compares with zero.
 */
#include "DatosBloque.h"

#include "AnsiCodePage.h"
#include "HostError.h"
#include "Recordset.h"

#include <cmath>

namespace linkor {

using varnel::HostError;

// Example: a 12-byte data part with length 10 gives size_ 8, leaving the two CRC bytes out. A
// length larger than the data is cut to what came, and a length under 2 gives 0 rather than a
// negative size.
DatosBloque::DatosBloque(const QByteArray &data, int length)
    : data_(data), size_(std::max(0, std::min<int>(length, int(data.size())) - 2))
{
}

int DatosBloque::Byte(int pos) const
{
    if (pos < 0 || pos >= size_)
        throw HostError::runtime(SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return static_cast<std::uint8_t>(data_[pos]);
}

int DatosBloque::Palabra(int pos) const
{
    // Example: bytes 0x01 0x2C give 300, while 0x80 0x00 gives 32768, which throws rather than
    // wrapping to a negative value.
    const int value = Byte(pos) * 256 + Byte(pos + 1);
    if (value > 32767)
        throw HostError::overflow();
    return value;
}

QString DatosBloque::Texto(int pos, int n) const
{
    QString out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        out[i] = CaracterPanel(Byte(pos + i));
    return out;
}

QChar CaracterPanel(int byte)
{
    return varnel::fromAnsiChar(static_cast<char>(byte));
}

int CodigoPanel(QChar c)
{
    return static_cast<std::uint8_t>(varnel::toAnsiChar(c));
}

HostError ErrorNull()
{
    return HostError::runtime(InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
}

double ValorReal(const QVariant &value)
{
    if (value.isNull())
        throw ErrorNull();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1.0 : 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw HostError::runtime(TypeMismatch, QStringLiteral("Type mismatch"));
    return d;
}

int ValorByte(const QVariant &value)
{
    // Example: under the default rounding mode 2.5 gives 2 and 3.5 gives 4, and 3e9 fails the
    // 32-bit range check with Overflow.
    const double r = std::nearbyint(ValorReal(value));
    if (r < -2147483648.0 || r > 2147483647.0)
        throw HostError::overflow();
    return static_cast<int>(r);
}

bool ValorBooleano(const QVariant &value)
{
    return ValorReal(value) != 0.0;
}

void PalabraBloque(comunicaciones::Bloque &buffer, int pos, const QVariant &value)
{
    const int entero = ValorByte(value); // Overflow beyond 32 bits, so the quotient fits too
    buffer[pos] = static_cast<int>(std::floor(ValorReal(value) / 256.0));
    buffer[pos + 1] = entero % 256;
}

void CodificarTexto(std::vector<int> &buffer, const Recordset &fila, const QString &campo, int pos, int n)
{
    for (int k = 0; k < n; ++k) {
        // read afresh for every character, as the field may be anything
        const QVariant valor = fila.Campo(campo);
        if (valor.isNull())
            throw ErrorNull();
        const QString texto = valor.toString();
        if (k >= texto.size())
            throw HostError::runtime(5, QStringLiteral("Invalid procedure call or argument"));
        buffer[pos + k] = CodigoPanel(texto[k]);
    }
}

} // namespace linkor
