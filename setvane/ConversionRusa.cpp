/*
 * Uses TMP.RUS, the copy of the working copy in the Config folder, for transfers in Russian. Texts
 * are converted one character at a time through the panel's Cyrillic map by their Windows-1251
 * codes. preparar copies the working copy and, for a send, rewrites the ticked sections' texts
 * towards the panel. completar, after a receive, converts back only the rows this run brought,
 * copies TMP.RUS over the working copy and then deletes the copy. Each conversion runs in one
 * transaction on a TmpData connection that is opened for it and closed afterwards.
 */
#include "ConversionRusa.h"

#include "CodePage.h"
#include "CopiaArchivo.h"
#include "Database.h"
#include "HostError.h"
#include "PanelCyrillicMap.h"
#include "ProjectStore.h"
#include "TextoPanel.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace setvane {

namespace {

constexpr int kCyrillic = 1251;
const QString kTmpData = QStringLiteral("setvane.Transfer.TmpData.rus");

// Each character becomes its 1251 byte, the map turns that byte into another one, and the new byte
// is decoded through 1251 again; the result is then padded to the panel's length.
template <typename Mapa>
QString convertir(const QString &texto, Mapa mapa)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        const auto codigo = std::uint8_t(varnel::encodeCodePageChar(c, kCyrillic));
        out.append(varnel::decodeCodePageByte(char(mapa(codigo)), kCyrillic));
    }
    return varnel::rellenarTextoPanel(out);
}

// One walk over the texts of a table: every row the filter takes whose text, without its
// leading and trailing blanks (U+0020 only), is not empty gets the conversion of that.
bool convertirTabla(QSqlDatabase &db, const QString &tabla, const QString &columna, const QString &filtro,
                    const QVariantList &valores, QString (*conversion)(const QString &))
{
    // Changes are gathered while the SELECT runs and written only after its query is gone, so no
    // row is updated while the walk over the table is still open.
    QList<std::pair<qint64, QString>> cambios;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The filter is appended right after the table name, so it begins with a space, as in "
        // WHERE Lazo = ?"; its placeholders are bound in the order of valores.
        if (!q.prepare(QStringLiteral("SELECT rowid, %1 FROM %2%3").arg(columna, tabla, filtro)))
            return false;
        for (const QVariant &v : valores)
            q.addBindValue(v);
        if (!q.exec())
            return false;
        while (q.next()) {
            const QString texto = ProjectStore::sinEspacios(q.value(1).toString());
            if (!texto.isEmpty())
                cambios.append({q.value(0).toLongLong(), conversion(texto)});
        }
    }
    QSqlQuery u(db);
    if (!u.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(tabla, columna)))
        return false;
    for (const auto &[fila, texto] : cambios) {
        u.addBindValue(texto);
        u.addBindValue(fila);
        // A failed UPDATE returns false at once, and the caller's transaction then takes back
        // every row already changed.
        if (!u.exec())
            return false;
    }
    return true;
}

// Runs `paso` in one transaction on TmpData opened on the file; false on any failure, and then
// nothing of it is stored.
template <typename Paso>
bool conTmpData(const QString &ruta, Paso paso)
{
    bool ok = false;
    try {
        QSqlDatabase db = varnel::openWorkingCopyDatabase(ruta, kTmpData);
        // The commit runs only when the transaction began and the step succeeded; any false leads
        // to the rollback.
        ok = db.transaction() && paso(db);
        ok = ok && db.commit();
        if (!ok)
            db.rollback();
    } catch (const varnel::HostError &) {
        ok = false;
    }
    // The connection is closed after a HostError too, so the next step opens it afresh.
    varnel::closeDatabase(kTmpData);
    return ok;
}

const QString kPuntos = QStringLiteral("Elementos");
const QString kTxtPunto = QStringLiteral("TxtPunto");
const QString kZonas = QStringLiteral("Zonas");
const QString kTxtZona = QStringLiteral("txtzona");

} // namespace

QString rutaTmpRus(const ProjectStore &store)
{
    return ProjectStore::conBarra(store.carpetaConfig()) + QLatin1String(kTmpRus);
}

QString ACaracteresCentral(const QString &texto)
{
    return convertir(texto, varnel::PanelCyrillicMap::haciaPanel);
}

QString DeCaracteresCentral(const QString &texto)
{
    return convertir(texto, varnel::PanelCyrillicMap::desdePanel);
}

bool CopiaRusa::preparar(bool recibir)
{
    const QString copia = rutaTmpRus(store_);
    // Connections to TMP.RUS are closed before the copy replaces it.
    cerrarConexiones(copia);
    if (!copiarArchivo(store_.RutaProyecto(), copia, Destino::Reemplazar))
        return false;
    // A receive only needs the copy; its texts are converted back in completar.
    if (recibir)
        return true;
    return conTmpData(copia, [this](QSqlDatabase &db) {
        // For a send, point texts are converted when any loop is ticked, and zone texts when Zonas
        // is ticked.
        if (casillas_.algunLazo() && !convertirTabla(db, kPuntos, kTxtPunto, {}, {}, ACaracteresCentral))
            return false;
        return !casillas_.marcada(SeccionTransfer::Zonas) ||
               convertirTabla(db, kZonas, kTxtZona, {}, {}, ACaracteresCentral);
    });
}

bool CopiaRusa::completar(bool recibir, const SeccionesMovidas &movidas)
{
    const QString copia = rutaTmpRus(store_);
    if (recibir) {
        // Only what came from the panel in this run holds panel codes.
        const bool convertida = conTmpData(copia, [&](QSqlDatabase &db) {
            if (casillas_.algunLazo()) {
                for (const SeccionTransfer s : kSeccionesTransfer) {
                    const int lazo = lazoDeSeccion(s);
                    // Only loop sections that moved in this run are converted. For example, a
                    // value of 40 for loop 2 converts the rows with Lazo 2 and Direccion 0 to 39;
                    // zones, below, take every row up to and including their value.
                    if (!lazo || !movidas.contains(s))
                        continue;
                    if (!convertirTabla(db, kPuntos, kTxtPunto, QStringLiteral(" WHERE Lazo = ? AND Direccion < ?"),
                                        {lazo, movidas.value(s)}, DeCaracteresCentral))
                        return false;
                }
            }
            if (casillas_.marcada(SeccionTransfer::Zonas) && movidas.contains(SeccionTransfer::Zonas))
                return convertirTabla(db, kZonas, kTxtZona, QStringLiteral(" WHERE Zona <= ?"),
                                      {movidas.value(SeccionTransfer::Zonas)}, DeCaracteresCentral);
            return true;
        });
        if (!convertida)
            return false;
        // Nothing may go on reading the file that is replaced, nor hold the copy being read.
        cerrarConexiones(copia);
        cerrarConexiones(store_.RutaProyecto());
        if (!copiarArchivo(copia, store_.RutaProyecto(), Destino::Reemplazar))
            return false;
        // The project is marked changed only when a section moved.
        if (!movidas.isEmpty())
            store_.setSaved(false);
    }
    // Reached for a send as well; the result says whether TMP.RUS is gone.
    QFile::remove(copia);
    return !QFileInfo::exists(copia);
}

} // namespace setvane
