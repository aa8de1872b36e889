#pragma once
// A graphic project as both graphic programs keep it open: the project database
// ("Projects/<name>/<name>.prj", or the plan editor's working copy), the symbol library of the
// interface language, the three recordsets over them, the next ids, and the plan document and
// view that the project operations act on. Each program holds one GraphicProject and builds its
// own open and close on these steps (the editor through its working copy, the monitor on the
// project file itself).
#include "DatabaseFailure.h"
#include "GraphicRecordsets.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace varnel {

class ProgramFolder;

// Files of the graphic programs, from the program folder, with "/" separators. Names that
// come from users or files must stay one plain file or folder name (isPlainName of
// ProgramFolder.h): anything else throws varnel::HostError (PathNotFound).
namespace graphic {
inline constexpr char kProjectTemplate[] = "gramon.bin";
inline constexpr char kProjectsFolder[] = "Projects";
inline constexpr char kObjectsFolder[] = "Objects";
inline constexpr char kInformationFolder[] = "Information";
inline constexpr char kProjectExtension[] = "prj";
inline constexpr char kWorkingCopyExtension[] = "tmp";
inline constexpr char kLibraryStem[] = "LibreriaObjetos";

QString projectTemplate(const ProgramFolder &folder);
QString projectsFolder(const ProgramFolder &folder);
// Projects/<name>
QString projectFolder(const ProgramFolder &folder, const QString &name);
// Projects/<name>/<name>.prj and its working copy .tmp
QString projectFile(const ProgramFolder &folder, const QString &name);
QString workingCopy(const ProgramFolder &folder, const QString &name);
// "XX<n>.prt" and "XX<n>.prd", relative to the project folder.
QString planDocumentName(qint32 planId);
QString planPictureName(qint32 planId);
QString objectsFolder(const ProgramFolder &folder);
// Objects/LibreriaObjetos_<code>.bdo for the Language value, "_ENG" when the value is not a
// usable code (missing, not text, or anything but 1 to 8 letters and digits).
QString symbolLibrary(const ProgramFolder &folder, const QString &languageValue);
// The same for the current Language value.
QString symbolLibrary(const ProgramFolder &folder);
// Objects/<icon> and Information/<file>.
QString objectFile(const ProgramFolder &folder, const QString &iconFileName);
QString informationFile(const ProgramFolder &folder, const QString &fileName);
} // namespace graphic

// The schema upgrade every open runs: adds Dispositivos.FileName when it is missing.
enum class SchemaUpgrade { Added, AlreadyThere, Failed };
SchemaUpgrade upgradeProjectSchema(const QString &connectionName);

// What stands in the way of opening a file as a graphic project, found by reading it only:
// nothing is written, created or undone (an interrupted save is reported, not rolled back).
struct ProjectFileCheck {
    // The file as a database: missing, damaged (also cut short), in use, unreadable, holding an
    // interrupted save, or another cause; fault None when it reads whole.
    DatabaseFailure failure;
    // A sound database whose tables or columns are not those of a project.
    bool notAProject = false;
    bool ok() const { return failure.fault == DatabaseFault::None && !notAProject; }
};
ProjectFileCheck checkProjectFile(const QString &path, Binding binding, int busyWaitMs);

class GraphicProject {
public:
    // `tag` makes this project's connection names unique in the process.
    GraphicProject(Binding binding, const QString &tag);
    ~GraphicProject();
    GraphicProject(const GraphicProject &) = delete;
    GraphicProject &operator=(const GraphicProject &) = delete;

    Binding binding() const { return binding_; }

    // Opens an existing project database, shared and writable (never created), and runs the
    // schema upgrade, whose failure is never reported. Throws varnel::HostError when the file
    // is missing or not a database. A database already open is closed first.
    SchemaUpgrade openProjectDatabase(const QString &path);
    // Opens an existing symbol library the same way; throws varnel::HostError.
    void openSymbolLibrary(const QString &path);
    // Opens the three recordsets: Simbolos, then PlanoActivo (standing on its first row, the
    // home plan), then DispositivosActivos; sets NextPlanId and NextDeviceId. Throws
    // varnel::HostError when a table or bound column is missing, leaving no recordset.
    void openRecordsets();
    // Sets Estado of every device to normal in one transaction and reads the devices again.
    bool resetDeviceStates();
    // Closes the recordsets and both databases; projectOpen() becomes false. Harmless when
    // nothing is open.
    void close();

    bool projectOpen() const { return projectOpen_; }
    void setProjectOpen(bool open) { projectOpen_ = open; }
    bool projectDatabaseOpen() const;
    bool libraryOpen() const;
    const QString &projectConnection() const { return projectConnection_; }
    const QString &libraryConnection() const { return libraryConnection_; }

    // The recordsets; null while not open.
    DispositivosActivos *dispositivos() const { return dispositivos_.get(); }
    PlanoActivo *planos() const { return planos_.get(); }
    Simbolos *simbolos() const { return simbolos_.get(); }

    // The ids the next plan and device take: at open, the largest id + 1, or 0 for an empty
    // table. Each take raises the value, so ids of deleted rows are not reused while open.
    qint32 nextPlanId() const { return nextPlanId_; }
    qint32 nextDeviceId() const { return nextDeviceId_; }
    qint32 takeNextPlanId() { return nextPlanId_++; }
    qint32 takeNextDeviceId() { return nextDeviceId_++; }

    // The plan document and view the project operations act on; the device buttons are
    // descendants of the view.
    void SetCurrentDocView(QObject *document, QWidget *view);
    QObject *currentDoc() const { return currentDoc_.data(); }
    QWidget *currentView() const { return currentView_.data(); }

private:
    void closeRecordsets();

    Binding binding_;
    QString projectConnection_;
    QString libraryConnection_;
    std::unique_ptr<DispositivosActivos> dispositivos_;
    std::unique_ptr<PlanoActivo> planos_;
    std::unique_ptr<Simbolos> simbolos_;
    qint32 nextPlanId_ = 0;
    qint32 nextDeviceId_ = 0;
    bool projectOpen_ = false;
    QPointer<QObject> currentDoc_;
    QPointer<QWidget> currentView_;
};

} // namespace varnel
