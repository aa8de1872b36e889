#pragma once
// The project store: which configuration project is open and its working copy.
//
// A project is one database file "<name>.vr7". Nothing edits it directly: opening copies it to
// a working copy beside it, "<name>.tmp", that every editor and the transfer change, and
// saving copies the working copy back. The store holds the rules and the four flags that
// describe the open project; the main window asks the user through ProjectPrompts and shows
// the state through ProjectView.
#include "ProgramFolder.h"

#include <QString>

namespace setvane {

inline constexpr char kPlantilla[] = "Norix700.BIN";
inline constexpr char kCarpetaConfig[] = "Config";
inline constexpr char kExtProyecto[] = ".vr7";
inline constexpr char kExtCopia[] = ".tmp";
inline constexpr int kMaxNombreProyecto = 45;

inline constexpr int kStrNoSePuedeCrear = 1023;   // "Error: Cannot create file"
inline constexpr int kStrFiltroConfig = 1024;     // "Configuration Files "
inline constexpr int kStrTituloAbrir = 1025;      // "Open Configuration..."
inline constexpr int kStrNoEsProyecto = 1213;     // "The file is not a configuration project"

// The questions and dialogs of the project commands.
class ProjectPrompts {
public:
    virtual ~ProjectPrompts() = default;
    // Question 1195: unsaved changes would be lost. True to go on.
    virtual bool confirmarPerdida() = 0;
    // Question 1197: delete the current project. True for Yes.
    virtual bool confirmarBorrado() = 0;
    // The new-project dialog; the name without its surrounding blanks, empty when cancelled.
    virtual QString pedirNombre() = 0;
    // The open-file dialog on `carpeta`; the chosen path, empty when cancelled.
    virtual QString pedirArchivo(const QString &carpeta) = 0;
    // A message of the string table with OK only.
    virtual void mostrarMensaje(int baseId) = 0;
};

// What the project commands change in the main window.
class ProjectView {
public:
    virtual ~ProjectView() = default;
    virtual void MenuOn() = 0;
    // The Save and Delete entries.
    virtual void habilitarProyecto(bool habilitar) = 0;
    virtual void habilitarEventosGenerales(bool habilitar) = 0;
    // Status bar panel 1.
    virtual void mostrarArchivoProyecto(const QString &ruta) = 0;
    // Delete and the language change close the main window and load it again.
    virtual void descargarVentana() = 0;
    virtual void cargarVentana() = 0;
};

// The files of an open project.
struct ArchivosProyecto {
    QString proyecto;   // the ".vr7" file exactly as it was created or opened
    QString copia;      // its working copy, same name with ".tmp"
};

class ProjectStore {
public:
    ProjectStore(const varnel::ProgramFolder &carpeta, ProjectPrompts &prompts, ProjectView &view);

    // The part of the main window's load that concerns projects: no project open, the
    // Config folder created when missing.
    void alCargar();
    // Every close of the main window, by the user or by a rebuild. Asks question 1195 when
    // there are unsaved changes; false when the user cancels, and the window stays.
    bool alCerrar();
    // Exit: true when the program may end (asked as for a close, but nothing else changes).
    bool confirmarSalida();
    // Closes and loads the main window again (after a language change) without asking, then
    // reopens the project that was open, working copy and unsaved state as they were.
    void reconstruirVentana();

    // The project commands; they report only through the prompts.
    void nuevo();
    void abrir();
    void guardar();
    void borrar();

    // Opens again the project whose files are given, after the main window was rebuilt.
    // With `refresh` the working copy is first replaced by the project file.
    void ReabrirProyecto(const ArchivosProyecto &archivos, bool refresh);
    // Probes the working copy for a usable GeneralEvents table.
    void ComprobarEventosGenerales();
    // Schema version of the working copy (row 'DB_VERSION' of DB_Properties), -1 on any failure.
    qint16 GetDBVersion() const;

    // The program folder, always ending in "/".
    QString CarpetaPrograma() const { return conBarra(carpeta_.path()); }
    QString carpetaConfig() const { return config_.path(); }
    QString plantilla() const;
    // The working copy of the open project; the Config folder when none is open.
    const QString &RutaProyecto() const { return rutaProyecto_; }
    const QString &NombreProyecto() const { return nombreProyecto_; }
    // The open project's files; empty when none is open.
    const ArchivosProyecto &archivos() const { return archivos_; }

    bool isSaved() const { return isSaved_; }
    void setSaved(bool saved) { isSaved_ = saved; }
    bool genEventsBlocked() const { return genEventsBlocked_; }
    void setGenEventsBlocked(bool blocked) { genEventsBlocked_ = blocked; }
    bool isProjectOpen() const { return isProjectOpen_; }
    bool unloadCancelled() const { return unloadCancelled_; }

    // A name New accepts: it must stay one file name inside the Config folder.
    static bool nombreAceptable(const QString &nombre);
    // The name without leading and trailing spaces; other blanks stay and are judged.
    static QString sinEspacios(const QString &nombre);
    // "/" appended unless the folder already ends in one.
    static QString conBarra(const QString &carpeta);
    // A file Open may take as a project: a sound database with the section tables, and no
    // trigger or view that would run or stand in for a table during a transfer.
    static bool esProyecto(const QString &ruta);

private:
    bool abrirArchivo(const QString &ruta);
    void proyectoAbierto(const ArchivosProyecto &archivos);

    varnel::ProgramFolder carpeta_;
    varnel::ProgramFolder config_;
    ProjectPrompts &prompts_;
    ProjectView &view_;
    QString rutaProyecto_;
    QString nombreProyecto_;
    ArchivosProyecto archivos_;
    bool isSaved_ = true;
    bool genEventsBlocked_ = false;
    bool isProjectOpen_ = false;
    bool unloadCancelled_ = false;
};

} // namespace setvane
