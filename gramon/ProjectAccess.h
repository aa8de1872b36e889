#pragma once
// The monitor's access to a graphic project: it opens the project file itself (never a copy),
// keeps it open while the project is shown, writes the live device states into it, and reads
// plans and symbols through the three recordsets of the shared graphic project.
#include "GraphicProject.h"
#include "ProgramFolder.h"

#include <QString>

namespace gramon {

// Where a failed open is reported: the main window shows the texts on the display lines of its
// dialog bar and the messages in message boxes.
class ProjectReport {
public:
    virtual ~ProjectReport() = default;
    // Display label `label` (IDC_DISPLAY_LINE2, IDC_DISPLAY_LINE3) shows text `textId`.
    virtual void showDisplayText(int label, int textId) = 0;
    virtual void clearDisplayText(int label) = 0;
    // A plain message box with text `textId`.
    virtual void showMessage(int textId) = 0;
};

class MonitorProject {
public:
    MonitorProject(varnel::ProgramFolder folder, ProjectReport &report);
    ~MonitorProject();
    MonitorProject(const MonitorProject &) = delete;
    MonitorProject &operator=(const MonitorProject &) = delete;

    // The program folder and the folders derived from it, without a trailing separator.
    const QString &ProgramFolder() const { return folder_.path(); }
    QString ObjectsFolder() const;
    QString ProjectsFolder() const;
    const varnel::ProgramFolder &programFolder() const { return folder_; }

    // Stores the project path and splits it into `projectFolder` (with a trailing '/') and
    // `projectName` (the file name without its extension). Does not look at the disk.
    void SetProjectPaths(const QString &projectPath);
    const QString &projectPath() const { return projectPath_; }
    const QString &projectFolder() const { return projectFolder_; }
    const QString &projectName() const { return projectName_; }

    // Opens the project file at `projectPath` (an open project is closed first), the symbol
    // library of the current Language value, and the three recordsets, and sets every device
    // to normal. False after a reported failure: then nothing is open. Callers run
    // SetProjectPaths with the same path first. The panel link is never touched.
    bool OpenProject(const QString &projectPath);
    // Closes what OpenProject opened; harmless when nothing is open.
    void CloseProject();

    bool projectOpen() const { return project_.projectOpen(); }
    varnel::GraphicProject &project() { return project_; }
    const varnel::GraphicProject &project() const { return project_; }
    // The symbol library the last open chose.
    const QString &libraryPath() const { return libraryPath_; }

private:
    void projectFailure();
    void libraryFailure();

    varnel::ProgramFolder folder_;
    ProjectReport &report_;
    varnel::GraphicProject project_;
    QString projectPath_;
    QString projectFolder_;
    QString projectName_;
    QString libraryPath_;
};

} // namespace gramon
