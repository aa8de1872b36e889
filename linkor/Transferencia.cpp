// The block walks shared by every section, and the panel's model and version text.
#include "VrConf.h"

#include <QRegularExpression>
#include <QSqlError>

#include <cmath>

namespace linkor {

using namespace comunicaciones;
using varnel::HostError;

namespace {
constexpr int kBloqueModelo = 255;
constexpr int kLongitudCadena = 80;
const QString kSerie = QStringLiteral("Norix-");

// A plain decimal number with blanks around it. The text's NUL padding counts as blanks,
// so model digits at the very end of the text still read.
bool numeroDecimal(QString s, double &value)
{
    s.replace(QChar(0), QLatin1Char(' '));
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(" *([0-9]+\\.?[0-9]*|\\.[0-9]+) *")));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    value = m.captured(1).toDouble(&ok); // QString::toDouble always reads '.' as the point
    return ok;
}

QVariant numero(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 2147483647.0)
        return QVariant(static_cast<int>(v));
    return QVariant(v);
}

// Moving on from past the last row has no row to move from.
void saltarFilas(Recordset &filas, int n)
{
    for (int i = 0; i < n; ++i) {
        if (filas.atEnd())
            throw HostError::runtime(Recordset::NoCurrentRecord, QStringLiteral("No current record."));
        filas.MoveNext();
    }
}

// Mid() of the runtime: 1-based start, fewer characters at the end; a start before 1 is an error.
QString mid(const QString &s, int start, int n)
{
    if (start < 1)
        throw HostError::runtime(5, QStringLiteral("Invalid procedure call or argument"));
    return s.mid(start - 1, n);
}
} // namespace

TransaccionBloque::TransaccionBloque(QSqlDatabase db) : db_(std::move(db))
{
    open_ = db_.transaction();
}

TransaccionBloque::~TransaccionBloque()
{
    if (open_)
        db_.rollback(); // a block that failed leaves no row of it changed
}

void TransaccionBloque::commit()
{
    if (!open_)
        return;
    open_ = false;
    if (!db_.commit()) {
        const QString why = db_.lastError().text();
        db_.rollback();
        throw HostError::runtime(Recordset::UpdateFailed, QStringLiteral("Cannot store the rows: %1").arg(why));
    }
}

HostError VrConf::ErrorGenerico(const HostError &original)
{
    // The number is the generic one too; the cause's own text stays with it, so that the
    // host can still tell what failed.
    return HostError(kErrorGenerico, static_cast<int>(kErrorGenerico), original.description());
}

bool VrConf::esModelo701() const
{
    bool ok = false;
    const double v = nTipo_.toDouble(&ok);
    return nTipo_.isValid() && ok && v == 701.0;
}

bool VrConf::Leer(const Seccion &seccion)
{
    guard();
    Llamada llamada(this);
    Recordset filas(BaseDatos(), seccion.tabla(), seccion.consulta(), seccion.parametros(),
                    Recordset::Modo::Actualizable);
    bool guardada = false; // rows of an earlier block are stored
    try {
        for (int b = 0; b < seccion.bloques(); ++b) {
            const Selector sel = seccion.selector(b);
            QByteArray data;
            short length = 0;
            if (!LeerBloque(SiguienteSecuencia(), data, length, sel.tipo, sel.p1, sel.p2, sel.p3))
                return false;
            const DatosBloque datos(data, length);
            TransaccionBloque transaccion(BaseDatos());
            for (int k = 0; k < seccion.registros(b); ++k) {
                seccion.asignar(datos, b, k, filas);
                filas.Update();
                if (!filas.atEnd())
                    filas.MoveNext();
            }
            transaccion.commit();
            guardada = guardada || seccion.registros(b) > 0;
            saltarFilas(filas, seccion.filasTrasBloque(b));
            const Progreso p = seccion.progreso(b);
            if (RaisePaquetes(0, p.max, p.valor) && seccion.cancelable())
                return true;
        }
    } catch (const HostError &e) {
        if (seccion.errorGenerico() && guardada)
            throw ErrorGenerico(e);
        throw;
    }
    return true;
}

bool VrConf::Escribir(const Seccion &seccion)
{
    guard();
    Llamada llamada(this);
    Bloque buffer(kTamanoBuffer, 0);
    Recordset filas(BaseDatos(), seccion.tabla(), seccion.consulta(), seccion.parametros(),
                    Recordset::Modo::SoloLectura);
    for (int b = 0; b < seccion.bloques(); ++b) {
        const int comando = esModelo701() ? kEscribir701 : kEscribir;
        const int n = seccion.longitud(b);
        Cabecera cabecera{};
        CrearCabecera(cabecera, kOrigenPC, DirCentral(), n, comando, SiguienteSecuencia());
        const Selector sel = seccion.selector(b);
        PrefijoBloque(buffer, sel.tipo, sel.p1, sel.p2, sel.p3);
        for (int k = 0; k < seccion.registros(b); ++k) {
            seccion.codificar(buffer, seccion.posicion(b, k), filas, b, k);
            if (!filas.atEnd())
                filas.MoveNext();
        }
        saltarFilas(filas, seccion.filasTrasBloque(b));
        // Throws on a value that is no byte, before any byte of this block is sent.
        AnadirCrcBloque(buffer, n);
        if (!EscribirBloque(cabecera, buffer, static_cast<short>(n)))
            return false;
        const Progreso p = seccion.progreso(b);
        if (RaisePaquetes(0, p.max, p.valor) && seccion.cancelable())
            return true;
    }
    return true;
}

bool VrConf::leerModelo(QString &Cadena, QVariant &NVers, QVariant &NTipo, bool digitosVersion)
{
    guard();
    QByteArray data;
    short length = 0;
    if (!LeerBloque(SiguienteSecuencia(), data, length, kBloqueModelo, 0, 0, 0))
        return false;
    const DatosBloque datos(data, length);
    if (datos.size() > kLongitudCadena)
        throw HostError::runtime(DatosBloque::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    QString texto(kLongitudCadena, QChar(0));
    for (int i = 0; i < datos.size(); ++i)
        texto[i] = CaracterPanel(datos.Byte(i));
    Cadena = texto;

    const int p = int(texto.indexOf(QLatin1Char('.'))) + 1;
    double version = 1.9;
    double v = 0;
    if (!digitosVersion) {
        // the five characters from two before the point
        if (numeroDecimal(mid(texto, p - 2, 5), v))
            version = v;
    } else {
        // the digit before the point and the two after it, in hundredths
        if (numeroDecimal(mid(texto, p - 1, 1) + mid(texto, p + 1, 2), v))
            version = v / 100.0;
    }
    const int q = int(texto.indexOf(kSerie)) + 1;
    QVariant modelo = 700;
    if (numeroDecimal(mid(texto, q + int(kSerie.size()), 4), v))
        modelo = numero(v);

    setModelo(modelo, QVariant(version));
    NVers = QVariant(version);
    NTipo = modelo;
    return true;
}

bool VrConf::DescargaModelo(QString &Cadena, QVariant &NVers, QVariant &NTipo)
{
    return leerModelo(Cadena, NVers, NTipo, false);
}

bool VrConf::GetVersionStringEx(QString &Cadena, QVariant &NVers, QVariant &NTipo)
{
    return leerModelo(Cadena, NVers, NTipo, true);
}

} // namespace linkor
