#include "ProjectAccess.h"

#include "GramonTexts.h"
#include "HostError.h"
#include "Language.h"
#include "Resources.h"
#include "SideFiles.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <optional>

namespace gramon {

namespace {
Q_LOGGING_CATEGORY(lcProject, "varnel.monitor.project", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on
} // namespace

MonitorProject::MonitorProject(varnel::ProgramFolder folder, ProjectReport &report)
    : folder_(std::move(folder)), report_(report), project_(varnel::Binding::Monitor, QStringLiteral("monitor"))
{
}

MonitorProject::~MonitorProject()
{
    CloseProject();
}

QString MonitorProject::ObjectsFolder() const
{
    return varnel::graphic::objectsFolder(folder_);
}

QString MonitorProject::ProjectsFolder() const
{
    return varnel::graphic::projectsFolder(folder_);
}

void MonitorProject::SetProjectPaths(const QString &projectPath)
{
    projectPath_ = projectPath;
    const QFileInfo info(projectPath);
    projectFolder_ = info.path();
    if (!projectFolder_.endsWith(QLatin1Char('/')))
        projectFolder_ += QLatin1Char('/');
    projectName_ = info.completeBaseName();
}

bool MonitorProject::OpenProject(const QString &projectPath)
{
    CloseProject();
    // A refusal closes the files, and takes away what their reading made beside them.
    const varnel::SideFiles projectBefore(projectPath);
    std::optional<varnel::SideFiles> libraryBefore;
    const auto close = [&] {
        project_.close();
        projectBefore.removeMadeSince();
        if (libraryBefore)
            libraryBefore->removeMadeSince();
    };
    try {
        project_.openProjectDatabase(projectPath);
    } catch (const varnel::HostError &e) {
        qCWarning(lcProject) << "project not opened:" << e.description();
        close();
        projectFailure();
        return false;
    }
    try {
        // Read at every open, so that a changed language takes effect at the next open.
        libraryPath_ = varnel::graphic::symbolLibrary(folder_, varnel::Language());
        libraryBefore.emplace(libraryPath_);
        project_.openSymbolLibrary(libraryPath_);
        // The library's table is checked apart, so that a damaged library is reported as one.
        varnel::Simbolos probe(project_.libraryConnection(), varnel::Binding::Monitor);
        probe.open();
    } catch (const varnel::HostError &e) {
        qCWarning(lcProject) << "symbol library not opened:" << e.description();
        // Nothing would read the project database until the next open: it is closed too.
        close();
        libraryFailure();
        return false;
    }
    try {
        project_.openRecordsets();
    } catch (const varnel::HostError &e) {
        qCWarning(lcProject) << "project tables not opened:" << e.description();
        close();
        projectFailure();
        return false;
    }
    // One transaction, so a device is never left half-way between its old state and normal.
    if (!project_.resetDeviceStates()) {
        qCWarning(lcProject) << "device states not reset";
        close();
        projectFailure();
        return false;
    }
    project_.setProjectOpen(true);
    return true;
}

void MonitorProject::CloseProject()
{
    project_.close();
}

void MonitorProject::projectFailure()
{
    report_.showDisplayText(IDC_DISPLAY_LINE2, kStrNoProjectTitle);
    report_.showDisplayText(IDC_DISPLAY_LINE3, kStrNoProjectLoaded);
    report_.showMessage(kStrProjectNotFound);
}

void MonitorProject::libraryFailure()
{
    report_.clearDisplayText(IDC_DISPLAY_LINE3);
    report_.showMessage(kStrLibraryNotFound);
}

} // namespace gramon
