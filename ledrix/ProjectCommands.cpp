/*
 * Carries out the editor's project and plan commands on the project store and the document. The
 * constructor wires the store's messages, the dialogs, the document's commit, close, revert and
 * save hooks and the view's command table to this object; the destructor removes the device
 * buttons and clears those hooks. A plan is shown by LoadPlan, which records it in shownPlanId_,
 * opens its file through ShowPlan and falls back to another plan's area when none was read;
 * ChangePlan saves the plan being left, clears the drawing and buttons, then loads the next.
 * commitFailed_ collects commit failures during a save so its result can report them.
 */
#include "ProjectCommands.h"

#include "DrawDoc.h"
#include "DrawView.h"
#include "EditorContext.h"
#include "EditorProfile.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "PlanCommands.h"
#include "PlanPicture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledrix {

using namespace varnel;

CProjectNameDlg::CProjectNameDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(kDlgProjectName));
    setWindowTitle(text(kStrProjectNameCaption));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text(kStrProjectNameLabel), this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(kIdcProjectName));
    // Object names carry the numeric ids; the field takes at most kProjectNameMaxLength
    // characters.
    edit_->setMaxLength(kProjectNameMaxLength);
    edit_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    layout->addWidget(edit_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(text(kStrOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(kStrCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CProjectNameDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CProjectNameDlg::reject);
    layout->addWidget(buttons);
}

void CProjectNameDlg::accept()
{
    // m_name is filled only on OK; a cancel leaves it as it was.
    m_name = edit_->text();
    QDialog::accept();
}

CProjectCommands::CProjectCommands(ProgramFolder folder, GraphicProject &project, CDrawDoc &document,
                                   CMainFrame &frame, RecentFileList &recent)
    : store_(std::move(folder), project), document_(document), frame_(frame), recent_(recent),
      buttonHost_{project, document, *frame.view(), [this](qint32 planId) { ChangePlan(planId); }, {}},
      icons_(graphic::objectsFolder(store_.programFolder()), kDeviceIconSize)
{
    store_.showMessage = [this](int id) { message(id); };
    store_.showText = [this](int id, const QString &shown) { ledrix::showText(&frame_, id, shown); };
    // An accepted but empty name comes back as an empty string, which OnNewProject treats like a
    // cancel.
    askProjectName = [this]() -> std::optional<QString> {
        CProjectNameDlg dialog(&frame_);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.m_name;
    };
    askProjectFile = [this](const QString &start) {
        return QFileDialog::getOpenFileName(&frame_, QString(), start, text(kStrProjectFilter));
    };

    document_.hooks.commitWorkingCopy = [this] {
        // The file write may have succeeded; the flag lets SaveProject still return false.
        if (!store_.commitWorkingCopy())
            commitFailed_ = true;
    };
    document_.hooks.closeProject = [this] { closeOnExit(); };
    document_.hooks.revertProject = [this] { OnRevert(); };
    document_.hooks.saveProject = [this] { SaveProject(); };

    CDrawView *view = frame_.view();
    view->hooks.commands.insert(ID_NEW_PROJECT, [this] { OnNewProject(); });
    view->hooks.commands.insert(ID_OPEN_PROJECT, [this] { OnOpenProject(); });
    view->hooks.commands.insert(ID_SAVE_PROJECT, [this] { OnSaveProject(); });
    view->hooks.commands.insert(ID_CLOSE_PROJECT, [this] { OnCloseProject(); });
    view->hooks.commands.insert(ID_DELETE_PROJECT, [this] { OnDeleteProject(); });
    view->hooks.commands.insert(ID_GO_UP, [this] { OnGoUp(); });
    view->hooks.commands.insert(ID_GO_HOME, [this] { OnGoHome(); });
    view->hooks.commands.insert(ID_VIEW_TREE, [this] { OnViewTree(); });
    view->hooks.forEachPlan = [this](const std::function<bool()> &work, bool writes) {
        return forEachPlan(work, writes);
    };
    view->hooks.deleteDevice = [this](qint32 deviceId) { DeleteDevice(deviceId); };
}

CProjectCommands::~CProjectCommands()
{
    // The buttons act on this object: none may outlive it.
    CDrawView *view = frame_.view();
    qDeleteAll(deviceButtons(view));
    // Cleared so that neither the view nor the document calls a lambda that captures this object
    // after it is destroyed.
    view->hooks.forEachPlan = nullptr;
    view->hooks.deleteDevice = nullptr;
    document_.hooks.commitWorkingCopy = nullptr;
    document_.hooks.closeProject = nullptr;
    document_.hooks.revertProject = nullptr;
    document_.hooks.saveProject = nullptr;
}

void CProjectCommands::message(int textId)
{
    showMessage(&frame_, textId);
}

bool CProjectCommands::askDiscard(int textId)
{
    // True without asking when nothing is modified.
    return !document_.IsModified() || askOkCancel(&frame_, textId);
}

void CProjectCommands::closeAndClear()
{
    CDrawView *view = frame_.view();
    // The drawing and buttons go before the store closes the project they belong to.
    view->ClearPlanDrawing();
    DestroyDeviceButtons(view);
    store_.CloseProject();
    showNoProject();
}

void CProjectCommands::showNoProject()
{
    shownPlanId_ = -1;
    ShowPlanName(text(kStrWithoutName));
    ShowPlanLevel(0);
    document_.SetTitle(text(kStrUnnamed));
    // Both the editor's area and the view's go to 0 x 0.
    EditorContext::current().g_projectSize = QSize(0, 0);
    frame_.view()->SetAreaSize(QSize(0, 0));
    frame_.updateTitle();
}

void CProjectCommands::ShowPlanName(const QString &name)
{
    frame_.planPane()->setText(text(kStrPlanLabel) + QLatin1Char(' ') + name);
}

void CProjectCommands::ShowPlanLevel(qint32 level)
{
    frame_.levelPane()->setText(text(kStrLevelLabel) + QLatin1Char(' ') + QString::number(level));
}

bool CProjectCommands::ShowPlan()
{
    PlanoActivo *planos = store_.project().planos();
    if (!store_.projectOpen() || !planos || !planos->hasCurrent())
        return false;
    // Fondo is the plan row's file name, checked by planFilePath before any use.
    const QString fondo = planos->Fondo;
    document_.SetTitle(store_.projectName());
    ShowPlanName(planos->Denominacion);
    ShowPlanLevel(planos->Nivel);
    frame_.updateTitle();
    // A Fondo that is not one plain plan file name never leads outside the project folder
    // or onto its database: such a plan has no file, and a save of it writes nowhere. A
    // missing file is made by the plan's next save, never by writing this drawing over the
    // previous plan's file.
    const QString path = store_.planFilePath(fondo);
    if (path.isEmpty()) {
        document_.SetPathName(QString());
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        document_.SetPathName(path);
        return false;
    }
    const bool opened = document_.OnOpenDocument(path);
    document_.SetPathName(path);
    // Set again after the open and the path, so the title shows the project name.
    document_.SetTitle(store_.projectName());
    recent_.add(path);
    // The view takes the area held in EditorContext after the open.
    frame_.view()->SetAreaSize(EditorContext::current().g_projectSize);
    frame_.updateTitle();
    return opened;
}

bool CProjectCommands::LoadPlan(qint32 planId)
{
    PlanoActivo *planos = store_.project().planos();
    if (!store_.projectOpen() || !planos || !FindPlan(*planos, planId))
        return false;
    // Recorded before ShowPlan, so takeAreaFromOtherPlans can fall back to this id when the plan
    // rows have no current row.
    shownPlanId_ = planId;
    const bool shown = ShowPlan();
    // 0 x 0 means no plan file gave an area, either because it is missing or because the project
    // has just been opened or created.
    if (EditorContext::current().g_projectSize == QSize(0, 0))
        takeAreaFromOtherPlans();
    createDeviceButtons(planId);
    return shown;
}

bool CProjectCommands::saveBeforeLeaving()
{
    PlanoActivo &planos = *store_.project().planos();
    // FindPlan also leaves the plan rows on the plan shown; when its row is gone, the changes are
    // dropped with it.
    if (!document_.IsModified() || !FindPlan(planos, shownPlanId_))
        return true;
    SaveProject();
    // A commit that failed after the file was written has lost nothing; a drawing that did
    // not reach its file stays on screen.
    return !document_.IsModified();
}

void CProjectCommands::takeAreaFromOtherPlans()
{
    // The plan's file is missing or could not be read. Without an area nothing could be drawn
    // and no picture written, and a save would store 0 x 0.
    QSize area = kDefaultPlanArea;
    PlanoActivo *planos = store_.project().planos();
    // Example: plan 0 is shown and its file is missing, plan 3's file stores 800 x 600: plan 0 is
    // skipped, 3 gives 800 x 600 and the loop stops; when no other file gives an area,
    // kDefaultPlanArea is used.
    const qint32 shown = planos && planos->hasCurrent() ? qint32(planos->ID_Plano) : shownPlanId_;
    if (planos) {
        for (planos->moveFirst(); planos->hasCurrent(); planos->moveNext()) {
            const QString path = store_.planFilePath(planos->Fondo);
            if (planos->ID_Plano == shown || path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            if (const std::optional<QSize> stored = planFileArea(path)) {
                area = *stored;
                break;
            }
        }
        // The loop moved the plan rows; this puts them back on the plan shown.
        FindPlan(*planos, shown);
    }
    EditorContext::current().g_projectSize = area;
    frame_.view()->SetAreaSize(area);
}

bool CProjectCommands::ChangePlan(qint32 planId)
{
    PlanoActivo *planos = store_.project().planos();
    if (!store_.projectOpen() || !planos)
        return false;
    // A plan that has no row is not switched to: the plan shown stays as it is.
    if (!FindPlan(*planos, planId)) {
        // The failed search may have moved the plan rows, so they are put back on the plan shown.
        FindPlan(*planos, shownPlanId_);
        return false;
    }
    // The plan being left is saved when modified, unless its row went (its drawing goes too).
    if (!saveBeforeLeaving())
        return false;
    CDrawView *view = frame_.view();
    view->ClearPlanDrawing();
    DestroyDeviceButtons(view);
    // The plan left was saved or had no row, so the next plan starts unmodified.
    document_.SetModifiedFlag(false);
    const bool loaded = LoadPlan(planId);
    view->viewport()->update();
    return loaded;
}

void CProjectCommands::OnGoUp()
{
    GraphicProject &project = store_.project();
    // Does nothing unless the project has a sub-plan shown, as OnUpdateNeedsSubPlan tells.
    if (!OnUpdateNeedsSubPlan(project))
        return;
    ChangePlan(ParentPlanOf(*project.planos(), *project.dispositivos()));
}

void CProjectCommands::OnGoHome()
{
    if (OnUpdateNeedsSubPlan(store_.project()))
        ChangePlan(0);
}

void CProjectCommands::OnNewProject()
{
    CDrawView *view = frame_.view();
    if (store_.projectOpen()) {
        if (!askDiscard(kStrOpenLosesChanges))
            return;
        // The open project is closed before a name is asked, so a cancel leaves no project open.
        closeAndClear();
    }
    const std::optional<QString> name = askProjectName();
    if (!name || name->isEmpty())
        return;
    if (store_.NewProject(*name) != CProjectStore::NewResult::Created)
        return;
    WaitCursor wait;
    const QSize size = view->viewport()->size();
    // A new project takes the viewport's current size as its area.
    EditorContext::current().g_projectSize = size;
    view->SetAreaSize(size);
    view->ClearPlanDrawing();
    document_.OnNewDocument();
    const QString home = store_.planDocumentPath(0);
    // Reset before the save, which may run the commit hook.
    commitFailed_ = false;
    document_.SetPathName(home);
    // A failure is told once, below, with the project it leaves uncreated.
    DocumentPrompts *prompts = document_.prompts();
    document_.setPrompts(nullptr);
    const bool saved = document_.OnSaveDocument(home);
    document_.setPrompts(prompts);
    if (!saved) {
        const CDrawDoc::SaveFailure failure = document_.saveFailure();
        // Removes the project file, the home plan's document and picture, and the folder when
        // empty, then forgets the paths.
        store_.discardNewProject({home, planPicturePath(home)});
        document_.SetPathName(QString());
        showNoProject();
        showMessage(&frame_, kStrNewProjectNotSaved,
                    {*name, QDir::toNativeSeparators(failure.file), failure.reason});
        return;
    }
    // A database that cannot be set up leaves the home plan file on disc but no project open.
    if (!store_.InitNewProjectDb()) {
        store_.CloseProject();
        showNoProject();
        return;
    }
    LoadPlan(0);
}

void CProjectCommands::OnOpenProject()
{
    const QString path = askProjectFile(store_.ProjectsFolder());
    if (path.isEmpty())
        return;
    // Checked before the open project is closed, so a refused file leaves it untouched.
    if (!store_.isProjectFileInItsFolder(path)) {
        message(kStrProjectNotInProjects);
        return;
    }
    if (store_.projectOpen()) {
        if (!askDiscard(kStrOpenLosesChanges))
            return;
        closeAndClear();
    }
    WaitCursor wait;
    store_.SetProjectPaths(path);
    // Zeroed so LoadPlan takes the area from the home plan's file or from takeAreaFromOtherPlans.
    EditorContext::current().g_projectSize = QSize(0, 0);
    if (!store_.OpenProjectDb()) {
        showNoProject();
        return;
    }
    LoadPlan(0);
}

bool CProjectCommands::SaveProject()
{
    if (!store_.projectOpen())
        return false;
    commitFailed_ = false;
    const bool saved = document_.OnSaveDocument(document_.pathName());
    // planNotSaved_ is only ever set here, never cleared.
    if (!saved)
        planNotSaved_ = true;
    // False when either the document write or a commit made during it failed.
    return saved && !commitFailed_;
}

bool CProjectCommands::OnSaveProject()
{
    CDrawView *view = frame_.view();
    view->m_showAreaEdge = false;
    // repaint paints at once, so the view is drawn without the area edge before the save and shown
    // with it again after.
    view->viewport()->repaint();
    const bool ok = SaveProject();
    view->m_showAreaEdge = true;
    view->viewport()->update();
    return ok;
}

void CProjectCommands::OnCloseProject()
{
    // No check for an open project: with none, it closes and clears all the same.
    if (!askDiscard(kStrCloseLosesChanges))
        return;
    closeAndClear();
    frame_.view()->viewport()->update();
}

void CProjectCommands::OnRevert()
{
    if (!store_.projectOpen())
        return;
    if (!askDiscard(kStrCloseLosesChanges))
        return;
    // Built before closing; reopening from the project file makes the working copy again from the
    // last commit, which drops every uncommitted change.
    const QString prj = store_.projectFolder() + store_.projectName() + QStringLiteral(".prj");
    closeAndClear();
    store_.SetProjectPaths(prj);
    if (!store_.OpenProjectDb()) {
        showNoProject();
        return;
    }
    LoadPlan(0);
}

void CProjectCommands::OnDeleteProject()
{
    // The only prompt is the yes/no question, not the usual discard one.
    if (store_.projectFolder().isEmpty() || !askYesNo(&frame_, kStrDeleteProjectQuestion))
        return;
    closeAndClear();
    document_.OnNewDocument();
    // The document loses its path before the folder is emptied.
    document_.SetPathName(QString());
    store_.DeleteProject();
    showNoProject();
}

void CProjectCommands::closeOnExit()
{
    // The plan is neither saved nor cleared here, and the panes are left as they are.
    DestroyDeviceButtons(frame_.view());
    store_.CloseProject();
}

} // namespace ledrix
