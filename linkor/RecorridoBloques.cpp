// The block walk that every section runs on: one exchange per block, each read block stored in
// a transaction of its own, progress after each block, and the generic-error rule.
#include "Intercambio.h"

#include <QSqlError>

namespace linkor {

using namespace comunicaciones;
using varnel::HostError;

namespace {
// Moving on from past the last row has no row to move from.
void saltarFilas(Recordset &filas, int n)
{
    for (int i = 0; i < n; ++i) {
        if (filas.atEnd())
            throw HostError::runtime(Recordset::NoCurrentRecord, QStringLiteral("No current record."));
        filas.MoveNext();
    }
}
} // namespace

HostError ErrorGenerico(const HostError &original)
{
    // The number is the generic one too; the cause's own text stays with it, so that the
    // host can still tell what failed.
    return HostError(kErrorGenerico, static_cast<int>(kErrorGenerico), original.description());
}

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

bool Intercambio::Leer(const Seccion &seccion)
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
                if (seccion.sinFila(b, k))
                    continue;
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

bool Intercambio::Escribir(const Seccion &seccion)
{
    guard();
    Llamada llamada(this);
    Bloque buffer(kTamanoBuffer, 0);
    Recordset filas(BaseDatos(), seccion.tabla(), seccion.consulta(), seccion.parametros(),
                    Recordset::Modo::SoloLectura);
    for (int b = 0; b < seccion.bloques(); ++b) {
        const int n = seccion.longitud(b);
        Cabecera cabecera{};
        CrearCabecera(cabecera, kOrigenPC, dirCentral(), n, modelo701() ? kEscribir701 : kEscribir,
                      SiguienteSecuencia());
        const Selector sel = seccion.selector(b);
        PrefijoBloque(buffer, sel.tipo, sel.p1, sel.p2, sel.p3);
        for (int k = 0; k < seccion.registros(b); ++k) {
            seccion.codificar(buffer, seccion.posicion(b, k), filas, b, k);
            if (!filas.atEnd() && !seccion.sinFila(b, k))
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

} // namespace linkor
