#pragma once
// The plan editor's project store: the paths of the open project, its working copy, and the
// steps that make, open, commit, close and delete a project. The editor always edits the
// working copy "<name>.tmp" beside "<name>.prj"; a commit writes the working copy into the
// project file in place, in one transaction, so the graphic monitor, which keeps the ".prj"
// open, never sees a torn or renamed file and keeps its live device states.
#include "GraphicProject.h"
#include "ProgramFolder.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ledrix {

// How long a commit waits for the monitor's lock on the project file.
inline constexpr int kCommitBusyWaitMs = 10000;
// The longest project name the name dialog takes.
inline constexpr int kProjectNameMaxLength = 50;

class CProjectStore {
public:
    CProjectStore(varnel::ProgramFolder folder, varnel::GraphicProject &project);
    CProjectStore(const CProjectStore &) = delete;
    CProjectStore &operator=(const CProjectStore &) = delete;

    // Messages go through this; unset, they are dropped.
    std::function<void(int textId)> showMessage;
    // Messages whose text carries names (`shown` is text `textId` filled in); unset, they go
    // to showMessage by number.
    std::function<void(int textId, const QString &shown)> showText;
    // Test hook: when set and returning false, making the working copy fails.
    std::function<bool()> workingCopyHook;
    // Test hook: told each step of a commit ("commit", "committed") and each file removed
    // after it ("removed <path>"), so that a test can stop the editor between them.
    std::function<void(const QString &step)> stepHook;
    int commitBusyWaitMs = kCommitBusyWaitMs;

    // "<program>/Projects/" and "<program>/Objects/".
    QString ProjectsFolder() const;
    QString ObjectsFolder() const;
    // From the full path of a ".prj": the project folder, the database path and the name.
    bool SetProjectPaths(const QString &prjPath);
    // A name that may become a folder and a file name: plain, without control characters.
    static bool isAcceptableProjectName(const QString &name);
    // The open dialog's rule: `path` must be Projects/<title>/<title>.prj exactly.
    bool isProjectFileInItsFolder(const QString &path) const;

    enum class NewResult { Created, Refused, Exists };
    // Makes Projects/<name>/ and copies the template to "<name>.prj" (never over a file).
    // Refused (after 61454) for an unacceptable name, Exists (after 115) when the folder is
    // there; nothing is made then. On Created the store names the new project; nothing is
    // committed until InitNewProjectDb opened it.
    NewResult NewProject(const QString &name);
    // Opens the new project, names its home plan after the project at level 0, and commits.
    bool InitNewProjectDb();
    // Undoes a NewProject that could not be finished: its project file and `files` (what
    // else the command wrote in the new folder) go, then the folder unless something else is
    // in it, and the store names no project.
    void discardNewProject(const QStringList &files);

    // Closes any open project and reads the project file as it is: a file that is not a sound
    // project (damaged or cut short, without a project's tables, unreadable, in use, or holding
    // an interrupted commit that cannot be undone) is refused after message 19024 with the
    // cause, and nothing is made beside it or written into it. An interrupted commit is undone
    // first by a writer's open. Then makes the working copy, opens it, the library and the
    // recordsets, resets every Estado of the working copy (never of the project file, whose
    // states are the monitor's) and commits the FileName upgrade when it ran. False when a step
    // failed, after 19024: what was opened is closed again and the working copy removed.
    bool OpenProjectDb();
    void CloseProject();
    // Commits the working copy; false (after 19033, which names the project file and the
    // cause) when it failed. Nothing to commit (no
    // project, or the project file itself is being edited) is success. After a commit the
    // files given to removeAfterCommit go.
    bool commitWorkingCopy();
    // Files of plans whose rows were deleted. They stay until a commit has written the
    // deletion into the project file, which the monitor reads and a revert goes back to; a
    // project closed without that commit keeps them.
    void removeAfterCommit(const QStringList &paths);
    // Makes the working copy of `prjPath` afresh with SQLite's online backup and renames it
    // over the old one. When that fails the project file itself is edited from then on, after
    // a message that names the cause.
    bool CopyDbToWork(const QString &prjPath);
    // Writes the working copy into `prjPath` in one transaction; keeps the project file's
    // Estado and ValorPunto of devices present in both. On failure `cause` gets why, in the
    // user's words.
    bool CopyWorkToDb(const QString &prjPath, QString *cause = nullptr);
    // Deletes the regular files and links (never a link's target) of `folder`.
    static void DeleteFolderFiles(const QString &folder);
    // Closes the project and deletes its files, then its folder unless sub-folders remain.
    void DeleteProject();

    bool projectOpen() const { return project_.projectOpen(); }
    const varnel::ProgramFolder &programFolder() const { return folder_; }
    varnel::GraphicProject &project() { return project_; }
    const QString &projectName() const { return projectName_; }
    // With a trailing "/".
    const QString &projectFolder() const { return projectFolder_; }
    // The ".prj", or its working copy once that was made.
    const QString &databasePath() const { return databasePath_; }
    bool editingProjectFile() const { return editingProjectFile_; }
    // The plan pane and level pane texts for the current plan, or for no project.
    QString planPaneText() const;
    QString levelPaneText() const;
    // The document of plan `planId`, "<folder>/XX<id>.prt".
    QString planDocumentPath(qint32 planId) const;
    // The file a plan row's Fondo names in the project folder. Empty when Fondo is not one
    // plain file name of a plan document ("*.prt"): such a plan has no file, and nothing is
    // read, written or deleted for it, least of all the project database.
    QString planFilePath(const QString &fondo) const;

private:
    QString prjPathOf(const QString &path) const;
    void message(int textId);
    void step(const QString &name);
    void message(int textId, const QString &shown);
    // Message 19024: the project `prjPath` is not opened, for `cause`.
    void refuseProject(const QString &prjPath, const QString &cause);
    // False with the cause in user's words when the copy could not be made.
    bool makeWorkingCopy(const QString &prjPath, const QString &work, QString *cause);

    varnel::ProgramFolder folder_;
    varnel::GraphicProject &project_;
    QString projectFolder_;
    QString databasePath_;
    QString projectName_;
    // The working copy could not be made: the ".prj" is edited directly and never
    // overwritten by a commit.
    bool editingProjectFile_ = false;
    QStringList removeAfterCommit_;
};

} // namespace ledrix
