// The plan hierarchy of the project commands: device buttons of the plan shown, sub-plans,
// the deletion of devices with the plans below them, the walk over every plan and the plan
// tree.
#include "Dib.h"
#include "DrawDoc.h"
#include "DrawView.h"
#include "EditorProfile.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"
#include "PlanPicture.h"
#include "PlanTreeDlg.h"
#include "ProjectCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScrollBar>

#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcPlanHierarchy, "varnel.plan.hierarchy", QtCriticalMsg)

namespace ledrix {

using namespace varnel;

void CProjectCommands::createDeviceButtons(qint32 planId)
{
    GraphicProject &project = store_.project();
    DispositivosActivos *devices = project.dispositivos();
    Simbolos *symbols = project.simbolos();
    if (!devices || devices->recordCount() == 0)
        return;
    CDrawView *view = frame_.view();
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
    const auto onPlan = DispositivosActivos::byPlan(planId);
    for (bool found = devices->findFirst(onPlan); found; found = devices->findNext(onPlan)) {
        const bool haveSymbol = symbols && FindSymbol(*symbols, devices->ID_Simbolo);
        CreateDeviceButton(buttonHost_, icons_, haveSymbol ? symbols : nullptr, *devices);
    }
}

qint32 CProjectCommands::addPlanRow(const QString &name, qint32 level)
{
    GraphicProject &project = store_.project();
    PlanoActivo &planos = *project.planos();
    const qint32 id = project.nextPlanId();
    planos.addNew();
    planos.ID_Plano = id;
    planos.Nivel = level;
    planos.Fondo = graphic::planDocumentName(id);
    if (!name.isNull())
        planos.Denominacion = name;
    if (!planos.update()) {
        planos.cancelUpdate();
        return -1;
    }
    project.takeNextPlanId();
    return id;
}

bool CProjectCommands::savePlanFile(qint32 planId)
{
    const QString path = store_.planDocumentPath(planId);
    document_.SetPathName(path);
    recent_.add(path);
    return document_.OnSaveDocument(path);
}

qint32 CProjectCommands::CreatePlanFile()
{
    PlanoActivo *planos = store_.project().planos();
    if (!store_.projectOpen() || !planos || !planos->hasCurrent())
        return -1;
    const qint32 id = addPlanRow(QString(), planos->Nivel + 1);
    if (id >= 0)
        savePlanFile(id);
    return id;
}

qint32 CProjectCommands::CreateSubPlan(qint32 navigationDeviceId, const QString &name, qint32 parentLevel)
{
    GraphicProject &project = store_.project();
    PlanoActivo *planos = project.planos();
    DispositivosActivos *devices = project.dispositivos();
    if (!store_.projectOpen() || !planos || !devices || !FindDevice(*devices, navigationDeviceId))
        return -1;
    if (!saveBeforeLeaving()) {
        dropNavigationObject(navigationDeviceId);
        return -1;
    }
    CDrawView *view = frame_.view();
    view->ClearPlanDrawing();
    DestroyDeviceButtons(view);
    document_.OnNewDocument();
    // The plan's row, name and level and the navigation object's link are all written before
    // the new plan's save commits them: the project file never holds a navigation object
    // that leads nowhere.
    const qint32 id = addPlanRow(name, parentLevel + 1);
    bool linked = id >= 0 && FindDevice(*devices, navigationDeviceId) && devices->edit();
    if (linked) {
        devices->ID_SubPlano = id;
        linked = devices->update();
        if (!linked)
            devices->cancelUpdate();
    }
    if (!linked) {
        if (id >= 0 && FindPlan(*planos, id))
            planos->deleteRow();
        document_.SetModifiedFlag(false);
        LoadPlan(shownPlanId_);
        return -1;
    }
    if (!savePlanFile(id)) {
        // The plan left was saved above: it comes back from its file.
        dropNavigationObject(navigationDeviceId);
        leaveDeletedPlan(shownPlanId_);
        return -1;
    }
    FindPlan(*planos, id);
    shownPlanId_ = id;
    ShowPlan();
    return id;
}

void CProjectCommands::dropNavigationObject(qint32 deviceId)
{
    // A failed save may have committed its rows already; the commit of their deletion takes
    // them out of the project file again, and the files written for its plan with them.
    DeleteDevice(deviceId);
    store_.commitWorkingCopy();
}

void CProjectCommands::DeletePlan(qint32 planId)
{
    PlanoActivo *planos = store_.project().planos();
    if (!planos || !FindPlan(*planos, planId))
        return;
    const QString path = store_.planFilePath(planos->Fondo);
    if (planos->deleteRow() && !path.isEmpty())
        store_.removeAfterCommit({path, planPicturePath(path)});
}

QList<qint32> CProjectCommands::plansAbove(qint32 planId)
{
    GraphicProject &project = store_.project();
    PlanoActivo &planos = *project.planos();
    DispositivosActivos &devices = *project.dispositivos();
    const qint32 standing = planos.hasCurrent() ? qint32(planos.ID_Plano) : -1;
    QList<qint32> chain;
    for (qint32 id = planId; !chain.contains(id);) {
        chain.append(id);
        if (id == 0 || !FindPlan(planos, id))
            break;
        id = ParentPlanOf(planos, devices);
    }
    FindPlan(planos, standing);
    return chain;
}

qint32 CProjectCommands::firstSurvivor(const QList<qint32> &chain)
{
    PlanoActivo &planos = *store_.project().planos();
    for (qint32 id : chain) {
        if (FindPlan(planos, id))
            return id;
    }
    return 0;
}

void CProjectCommands::leaveDeletedPlan(qint32 planId)
{
    CDrawView *view = frame_.view();
    view->ClearPlanDrawing();
    DestroyDeviceButtons(view);
    document_.SetModifiedFlag(false);
    LoadPlan(planId);
    view->viewport()->update();
}

void CProjectCommands::DeleteDeviceTree(qint32 deviceId, QSet<qint32> &visited)
{
    DispositivosActivos &devices = *store_.project().dispositivos();
    // A device without a row deletes nothing (never the row the set stands on).
    if (!FindDevice(devices, deviceId))
        return;
    if (devices.Tipo != kNavigationObject) {
        devices.deleteRow();
        return;
    }
    const qint32 sub = devices.ID_SubPlano;
    devices.deleteRow();
    // A plan already in the walk (a cycle in a damaged project), or above the device, is no
    // branch of it: only the navigation object goes.
    if (visited.contains(sub))
        return;
    visited.insert(sub);
    QList<qint32> noted;
    const auto onPlan = DispositivosActivos::byPlan(sub);
    for (bool found = devices.findFirst(onPlan); found; found = devices.findNext(onPlan)) {
        if (devices.Tipo == kNavigationObject)
            noted.append(devices.ID_Dispositivo);
        else
            devices.deleteRow();
    }
    for (qsizetype i = noted.size() - 1; i >= 0; --i)
        DeleteDeviceTree(noted[i], visited);
    DeletePlan(sub);
}

void CProjectCommands::DeleteDevice(qint32 deviceId)
{
    GraphicProject &project = store_.project();
    PlanoActivo *planos = project.planos();
    DispositivosActivos *devices = project.dispositivos();
    if (!store_.projectOpen() || !planos || !devices || !FindDevice(*devices, deviceId))
        return;
    const qint32 shown = shownPlanId_;
    WaitCursor wait;
    const QList<qint32> shownChain = plansAbove(shown);
    FindDevice(*devices, deviceId);
    const QList<qint32> holderChain = plansAbove(devices->ID_Plano);
    QSet<qint32> visited(holderChain.cbegin(), holderChain.cend());
    visited.insert(0);
    DeleteDeviceTree(deviceId, visited);

    // The buttons of the devices that went.
    for (QWidget *widget : deviceButtons(frame_.view())) {
        auto *button = qobject_cast<CDeviceButton *>(widget);
        if (button && !FindDevice(*devices, button->deviceId()))
            DestroyDeviceButton(button);
    }
    if (!FindPlan(*planos, shown))
        leaveDeletedPlan(firstSurvivor(shownChain));
    document_.SetModifiedFlag();
}

namespace {

// The plan files of a size change as they were before it: a copy beside each file that
// existed, put back when the change fails. A copy that could not be put back stays where it is,
// under a name no later change takes.
class KeptPlanFiles {
public:
    struct File {
        QString path;
        QString plan;  // the name of the plan it belongs to
        QString kept;  // empty when there was no file
    };
    // False, with the file and the reason, when a file could not be copied; what was
    // copied is dropped again then.
    bool keep(const QList<std::pair<QString, QString>> &paths, QString *failedFile, QString *reason)
    {
        for (const auto &[path, plan] : paths) {
            // Only files: what else stands there cannot be kept, nor is it replaced.
            QFile file(path);
            const QString kept = QFileInfo(path).isFile() ? freeName(path) : QString();
            if (!kept.isEmpty() && !file.copy(kept)) {
                *failedFile = path;
                *reason = file.errorString();
                drop();
                return false;
            }
            files_.append({path, plan, kept});
        }
        return true;
    }
    // Every file back as it was: the kept copy renamed over it, or, when there was none, the
    // file the change made removed. The files that could not be put back, their copies kept.
    QList<File> restore()
    {
        QList<File> failed;
        for (const File &f : std::as_const(files_)) {
            if (f.kept.isEmpty()) {
                QFile::remove(f.path);
                continue;
            }
            std::error_code error;
            std::filesystem::rename(QFile::encodeName(f.kept).toStdString(), QFile::encodeName(f.path).toStdString(),
                                    error);
            if (error) {
                qCWarning(lcPlanHierarchy) << "cannot put back" << f.path << ":" << error.message().c_str();
                failed.append(f);
            }
        }
        files_.clear();
        return failed;
    }
    void drop()
    {
        for (const File &f : std::as_const(files_)) {
            if (!f.kept.isEmpty())
                QFile::remove(f.kept);
        }
        files_.clear();
    }

private:
    // "<file>.undo", or "<file>.undo2", ... when an earlier change left its copy there.
    static QString freeName(const QString &path)
    {
        QString name = path + QStringLiteral(".undo");
        for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
            name = path + QStringLiteral(".undo%1").arg(n);
        return name;
    }

    QList<File> files_;
};

} // namespace

bool CProjectCommands::forEachPlan(const std::function<bool()> &work, bool writes)
{
    PlanoActivo *planos = store_.project().planos();
    if (!store_.projectOpen() || !planos || !store_.project().dispositivos())
        return true;
    // A writing walk can be undone only from what is in the files: the plan shown goes there
    // first.
    if (writes && !saveBeforeLeaving()) {
        showMessage(&frame_, kStrAreaPlanNotSaved, {planos->Denominacion});
        return false;
    }
    const QList<qint32> startChain = plansAbove(shownPlanId_);
    QList<qint32> plans;
    QList<std::pair<QString, QString>> files; // each file with the name of its plan
    if (planos->requery()) {
        for (planos->moveFirst(); !planos->isEOF(); planos->moveNext()) {
            if (!planos->hasCurrent())
                continue;
            plans.append(planos->ID_Plano);
            if (const QString path = store_.planFilePath(planos->Fondo); !path.isEmpty()) {
                files.append({path, planos->Denominacion});
                files.append({planPicturePath(path), planos->Denominacion});
            }
        }
    }
    KeptPlanFiles kept;
    if (writes) {
        QString file;
        QString reason;
        if (!kept.keep(files, &file, &reason)) {
            FindPlan(*planos, shownPlanId_);
            showMessage(&frame_, kStrAreaPlansNotKept, {QDir::toNativeSeparators(file), reason});
            return false;
        }
    }
    // A plan that could not be left, or whose work could not save it, ends the walk.
    qint32 failed = -1;
    for (qint32 id : std::as_const(plans)) {
        if (!FindPlan(*planos, id))
            continue;
        ChangePlan(id);
        if (shownPlanId_ != id) {
            failed = shownPlanId_;
            break;
        }
        planNotSaved_ = false;
        const bool goOn = work();
        if (writes && (planNotSaved_ || document_.IsModified())) {
            failed = id;
            break;
        }
        if (!goOn)
            break;
    }
    if (failed < 0) {
        ChangePlan(firstSurvivor(startChain));
        kept.drop();
        return true;
    }
    const QString name = FindPlan(*planos, failed) ? QString(planos->Denominacion) : QString();
    QList<KeptPlanFiles::File> notPutBack;
    if (writes) {
        // The drawing shown is the failed plan's changed one: it goes with the rest.
        notPutBack = kept.restore();
        leaveDeletedPlan(firstSurvivor(startChain));
    } else {
        FindPlan(*planos, shownPlanId_);
    }
    if (notPutBack.isEmpty()) {
        showMessage(&frame_, kStrAreaPlanNotSaved, {name});
        return false;
    }
    QStringList lines;
    for (const KeptPlanFiles::File &f : std::as_const(notPutBack))
        lines << text(kStrAreaPlanKeptAs)
                     .arg(f.plan, QDir::toNativeSeparators(f.path), QDir::toNativeSeparators(f.kept));
    showText(&frame_, kStrAreaPlansNotPutBack, text(kStrAreaPlansNotPutBack).arg(name, lines.join(QLatin1Char('\n'))));
    return false;
}

void CProjectCommands::OnViewTree()
{
    if (!store_.projectOpen())
        return;
    CPlanTreeDlg dialog(store_.project(), &frame_);
    dialog.changePlan = [this](qint32 planId) {
        ChangePlan(planId);
        return shownPlanId_ == planId;
    };
    dialog.exec();
}

} // namespace ledrix
