/*
 * Runs the project commands over two files, the ".vr7" project and its ".tmp" working copy. New
 * copies the template to a fresh project and then to its copy, Open checks the file read-only and
 * copies it over the copy, Save copies the copy back, and Delete unloads the window and removes
 * both. Every successful open passes through proyectoAbierto, which records the files and enables
 * the view. Commands that would drop unsaved edits ask confirmarPerdida first, and database probes
 * open the working copy on kData1 and close it afterwards.
 */
#include "ProjectStore.h"

#include "CopiaArchivo.h"
#include "Database.h"
#include "HostError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <cmath>
#include <limits>

namespace setvane {

namespace {

// The main window's own data connection; nothing else uses this name.
const QString kData1 = QStringLiteral("setvane.Inicio.Data1");

// Replaces the last four characters. The callers pass paths ending in a four-character extension,
// so "/p/Config/Plan.VR7" becomes "/p/Config/Plan.tmp".
QString conExtension(const QString &ruta, const char *extension)
{
    return ruta.chopped(4) + QLatin1String(extension);
}

// The tables every project has had; GeneralEvents and DB_Properties came later.
const char *const kTablasProyecto[] = {"Elementos", "Zonas", "Locales", "Maniobras", "Ev_Logicos"};

// Sound only when quick_check's first row is "ok", no trigger or view exists, and all five section
// tables are present, with their names compared case-insensitively.
bool comprobarProyecto(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
        q.value(0).toString() != QLatin1String("ok"))
        return false;
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master")))
        return false;
    QStringList tablas;
    while (q.next()) {
        const QString tipo = q.value(0).toString();
        if (tipo == QLatin1String("trigger") || tipo == QLatin1String("view"))
            return false;
        if (tipo == QLatin1String("table"))
            tablas << q.value(1).toString();
    }
    for (const char *tabla : kTablasProyecto)
        if (!tablas.contains(QLatin1String(tabla), Qt::CaseInsensitive))
            return false;
    return true;
}

} // namespace

ProjectStore::ProjectStore(const varnel::ProgramFolder &carpeta, ProjectPrompts &prompts, ProjectView &view)
    : carpeta_(carpeta),
      config_(carpeta.file(QLatin1String(kCarpetaConfig))),
      prompts_(prompts),
      view_(view),
      rutaProyecto_(conBarra(config_.path()))
{
}

QString ProjectStore::conBarra(const QString &carpeta)
{
    // For example, "C:/x" becomes "C:/x/", "C:/x/" stays as it is, and an empty string becomes
    // "/".
    return carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
}

void ProjectStore::alCargar()
{
    isSaved_ = true;
    unloadCancelled_ = false;
    isProjectOpen_ = false;
    nombreProyecto_.clear();
    archivos_ = {};
    // No database: editors find nothing to open until a project is.
    rutaProyecto_ = conBarra(config_.path());
    // Creates any missing parent folders as well, and does nothing when the folder exists.
    QDir().mkpath(config_.path());
}

bool ProjectStore::alCerrar()
{
    // Cleared first, so unloadCancelled() describes only this close.
    unloadCancelled_ = false;
    if (isSaved_) {
        isProjectOpen_ = false;
        return true;
    }
    if (prompts_.confirmarPerdida())
        return true;
    // Set only when the user declines to lose the unsaved changes.
    unloadCancelled_ = true;
    return false;
}

bool ProjectStore::confirmarSalida()
{
    return isSaved_ || prompts_.confirmarPerdida();
}

void ProjectStore::reconstruirVentana()
{
    // The state is copied before the unload and the load so it survives them even if they reset
    // it.
    const bool abierto = isProjectOpen_;
    const bool guardado = isSaved_;
    const ArchivosProyecto archivos = archivos_;
    isSaved_ = true; // the rebuild's close asks nothing
    view_.descargarVentana();
    view_.cargarVentana();
    // The saved state is put back after the load, and ReabrirProyecto keeps it in turn.
    isSaved_ = guardado;
    // The working copy is taken as it is: replacing it from the project file would throw
    // away edits not yet saved.
    if (abierto)
        ReabrirProyecto(archivos, false);
}

QString ProjectStore::plantilla() const
{
    return carpeta_.file(QLatin1String(kPlantilla));
}

bool ProjectStore::nombreAceptable(const QString &nombre)
{
    // "." and ".." would name the Config folder itself or its parent rather than a file in it.
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String(".."))
        return false;
    for (const QChar c : nombre) {
        // Both separators: a name is one file name on every system the files may travel to.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString ProjectStore::sinEspacios(const QString &nombre)
{
    // Only U+0020 is stripped, so "  Plan 1 " gives "Plan 1", and a name of spaces alone gives an
    // empty string, which nuevo treats as cancelled.
    qsizetype inicio = 0;
    qsizetype fin = nombre.size();
    while (inicio < fin && nombre[inicio] == QLatin1Char(' '))
        ++inicio;
    while (fin > inicio && nombre[fin - 1] == QLatin1Char(' '))
        --fin;
    return nombre.mid(inicio, fin - inicio);
}

void ProjectStore::proyectoAbierto(const ArchivosProyecto &archivos)
{
    archivos_ = archivos;
    rutaProyecto_ = archivos.copia;
    view_.mostrarArchivoProyecto(archivos.proyecto);
    // The fresh copy equals the project file, so it starts as saved.
    isSaved_ = true;
    view_.MenuOn();
    isProjectOpen_ = true;
    view_.habilitarProyecto(true);
}

void ProjectStore::nuevo()
{
    if (!isSaved_ && !prompts_.confirmarPerdida())
        return;
    nombreProyecto_ = sinEspacios(prompts_.pedirNombre());
    // An empty name means the dialog was cancelled, and the command ends without a message.
    if (nombreProyecto_.isEmpty())
        return;
    if (!nombreAceptable(nombreProyecto_)) {
        prompts_.mostrarMensaje(kStrNoSePuedeCrear);
        return;
    }
    // Both files go in the Config folder, so "Plan" gives Config/Plan.vr7 and Config/Plan.tmp.
    const ArchivosProyecto nuevos{config_.file(nombreProyecto_ + QLatin1String(kExtProyecto)),
                                  config_.file(nombreProyecto_ + QLatin1String(kExtCopia))};
    QDir().mkpath(config_.path());
    // An existing project is never replaced by a fresh template.
    if (QFileInfo::exists(nuevos.proyecto) ||
        !copiarArchivo(plantilla(), nuevos.proyecto, Destino::SoloNuevo)) {
        prompts_.mostrarMensaje(kStrNoSePuedeCrear);
        return;
    }
    // As before every copy here, the connections on the destination are closed first.
    cerrarConexiones(nuevos.copia);
    if (!copiarArchivo(nuevos.proyecto, nuevos.copia, Destino::Reemplazar)) {
        // Leave things as they were before the command: the project just made goes again.
        QFile::remove(nuevos.proyecto);
        prompts_.mostrarMensaje(kStrNoSePuedeCrear);
        return;
    }
    proyectoAbierto(nuevos);
    // A project made from the template gets its events enabled without the probe that Open runs.
    genEventsBlocked_ = false;
    view_.habilitarEventosGenerales(true);
}

bool ProjectStore::esProyecto(const QString &ruta)
{
    const QString conexion = QStringLiteral("setvane.ProjectStore.esProyecto");
    bool ok = false;
    {
        // A connection of its own, inside a block, so the handle is gone before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        // Read only, and as the bytes stand: a journal beside the file is neither played
        // nor created, just as the copy to the working copy takes the file alone.
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=ro&immutable=1"));
        // Without QSQLITE_OPEN_URI the "?mode=ro&immutable=1" would not be read as options.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            ok = comprobarProyecto(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conexion);
    return ok;
}

bool ProjectStore::abrirArchivo(const QString &ruta)
{
    const QFileInfo info(ruta);
    // A file that is missing, is not a regular file, or does not end in ".vr7" (in any case) is
    // refused silently. The non-project message is kept for files that pass this check.
    if (!info.isFile() || !info.fileName().endsWith(QLatin1String(kExtProyecto), Qt::CaseInsensitive))
        return false;
    if (!esProyecto(ruta)) {
        prompts_.mostrarMensaje(kStrNoEsProyecto);
        return false;
    }
    const QString proyecto = info.absoluteFilePath();
    const ArchivosProyecto abiertos{proyecto, conExtension(proyecto, kExtCopia)};
    cerrarConexiones(abiertos.copia);
    if (!copiarArchivo(abiertos.proyecto, abiertos.copia, Destino::Reemplazar))
        return false;
    proyectoAbierto(abiertos);
    return true;
}

void ProjectStore::abrir()
{
    if (!isSaved_ && !prompts_.confirmarPerdida())
        return;
    const QString ruta = prompts_.pedirArchivo(config_.path());
    if (ruta.isEmpty())
        return;
    abrirArchivo(ruta); // a refused or failed open says nothing and keeps the open project
    // Runs whatever the open's result, on rutaProyecto_, which is the new copy only when the open
    // succeeded.
    ComprobarEventosGenerales();
}

void ProjectStore::guardar()
{
    if (!isProjectOpen_)
        return;
    // Both files are closed because the project file is overwritten.
    cerrarConexiones(archivos_.copia);
    cerrarConexiones(archivos_.proyecto);
    if (!copiarArchivo(archivos_.copia, archivos_.proyecto, Destino::Reemplazar)) {
        prompts_.mostrarMensaje(kStrNoSePuedeCrear);
        return;
    }
    // The project is marked saved only on success, and a failed copy leaves it unsaved.
    isSaved_ = true;
}

void ProjectStore::borrar()
{
    if (!isProjectOpen_)
        return;
    if (!prompts_.confirmarBorrado())
        return;
    const ArchivosProyecto borrados = archivos_;
    // Marked saved so the unload asks nothing. The files are removed after the window unloads, and
    // a failed removal is not reported.
    isSaved_ = true;
    view_.descargarVentana();
    cerrarConexiones(borrados.copia);
    QFile::remove(borrados.proyecto);
    QFile::remove(borrados.copia);
    view_.cargarVentana();
}

void ProjectStore::ReabrirProyecto(const ArchivosProyecto &archivos, bool refresh)
{
    if (refresh) {
        cerrarConexiones(archivos.copia);
        copiarArchivo(archivos.proyecto, archivos.copia, Destino::Reemplazar);
    }
    // Kept across proyectoAbierto, which would otherwise mark the project saved.
    const bool guardado = isSaved_;
    proyectoAbierto(archivos);
    isSaved_ = guardado;
}

void ProjectStore::ComprobarEventosGenerales()
{
    // Events are enabled first and disabled only when the probe finds no row.
    genEventsBlocked_ = false;
    view_.habilitarEventosGenerales(true);
    bool hayFila = false;
    try {
        QSqlDatabase db = varnel::openWorkingCopyDatabase(rutaProyecto_, kData1);
        QSqlQuery q(db);
        hayFila = q.exec(QStringLiteral("SELECT * FROM GeneralEvents")) && q.next();
    } catch (const varnel::HostError &) {
        hayFila = false;
    }
    // Runs on both paths, after the block's database and query objects have gone out of scope.
    varnel::closeDatabase(kData1);
    if (!hayFila) {
        view_.habilitarEventosGenerales(false);
        genEventsBlocked_ = true;
    }
}

qint16 ProjectStore::GetDBVersion() const
{
    qint16 version = -1;
    try {
        QSqlDatabase db = varnel::openWorkingCopyDatabase(rutaProyecto_, kData1);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT Value FROM DB_Properties WHERE Name = ?"));
        q.addBindValue(QStringLiteral("DB_VERSION"));
        if (q.exec() && q.next()) {
            const QVariant v = q.value(0);
            bool ok = false;
            // The value is read as trimmed text: "7" gives 7 and " 12.0 " gives 12, while "7.5",
            // "40000", "inf" or NULL leave -1, the last because ok stays false.
            const double d = v.isNull() ? 0.0 : v.toString().trimmed().toDouble(&ok);
            if (ok && std::isfinite(d) && std::trunc(d) == d &&
                d >= std::numeric_limits<qint16>::min() && d <= std::numeric_limits<qint16>::max())
                version = static_cast<qint16>(d);
        }
    } catch (const varnel::HostError &) {
        version = -1;
    }
    varnel::closeDatabase(kData1);
    return version;
}

} // namespace setvane
