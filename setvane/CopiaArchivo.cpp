#include "CopiaArchivo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QTemporaryFile>
#include <QUrl>

namespace setvane {

namespace {

bool volcar(QFile &origen, QFileDevice &destino)
{
    char bloque[64 * 1024];
    for (;;) {
        const qint64 n = origen.read(bloque, sizeof bloque);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (destino.write(bloque, n) != n)
            return false;
    }
}

QString mismoArchivoClave(const QString &ruta)
{
    const QFileInfo info(ruta);
    const QString canonica = info.canonicalFilePath();
    return canonica.isEmpty() ? info.absoluteFilePath() : canonica;
}

// A Qt SQL database name is a path, or a "file:" URI when the connection opened one.
QString archivoDeConexion(const QString &databaseName)
{
    if (databaseName.startsWith(QLatin1String("file:")))
        return QUrl(databaseName).toLocalFile();
    return databaseName;
}

// A journal that a crash left beside a database is rolled back into whatever file has that
// name when it is next opened; a file copied in its place must not receive old pages.
bool descartarDiarios(const QString &destino)
{
    for (const char *sufijo : {"-journal", "-wal", "-shm"}) {
        const QString diario = destino + QLatin1String(sufijo);
        QFile::remove(diario);
        const QFileInfo queda(diario);
        if (queda.exists() || queda.isSymLink())
            return false;
    }
    return true;
}

std::function<bool(const QString &)> &falloCopia()
{
    static std::function<bool(const QString &)> falla;
    return falla;
}

} // namespace

void setFalloCopiaParaPruebas(std::function<bool(const QString &destino)> falla)
{
    falloCopia() = std::move(falla);
}

bool copiarArchivo(const QString &origen, const QString &destino, Destino modo)
{
    if (falloCopia() && falloCopia()(destino))
        return false;
    QFile entrada(origen);
    if (!QFileInfo(origen).isFile() || !entrada.open(QIODevice::ReadOnly))
        return false;
    if (modo == Destino::Reemplazar) {
        QSaveFile salida(destino);
        if (!salida.open(QIODevice::WriteOnly))
            return false;
        if (!volcar(entrada, salida) || !descartarDiarios(destino)) {
            salida.cancelWriting();
            return false;
        }
        return salida.commit();
    }
    if (QFileInfo::exists(destino))
        return false;
    QTemporaryFile temporal(destino + QStringLiteral(".XXXXXX"));
    if (!temporal.open() || !volcar(entrada, temporal) || !temporal.flush() ||
        !descartarDiarios(destino))
        return false;
    temporal.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // QFile::rename never replaces an existing file.
    if (!temporal.rename(destino))
        return false;
    temporal.setAutoRemove(false);
    return true;
}

void cerrarConexiones(const QString &archivo)
{
    const QString clave = mismoArchivoClave(archivo);
    for (const QString &nombre : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(nombre, false);
        if (db.isOpen() && mismoArchivoClave(archivoDeConexion(db.databaseName())) == clave)
            db.close();
    }
}

} // namespace setvane
