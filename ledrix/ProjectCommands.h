#pragma once
// The project commands of the plan window (New, Open, Save, Close, Delete Project and the
// document's Save and Close) on the project store, the name dialog that New Project asks with,
// and the plan hierarchy: showing and switching plans with their device buttons, making
// sub-plans, deleting devices with the branch of plans below them, walking every plan, and the
// plan tree.
#include "DeviceButton.h"
#include "IconCache.h"
#include "ProjectStore.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class QLineEdit;

namespace ledrix {

class CDrawDoc;
class CDrawView;
class CMainFrame;
class RecentFileList;

inline constexpr int kDlgProjectName = 121;
inline constexpr int kIdcProjectName = 124;

// "Supply the name of the project": one edit field of at most 50 characters.
class CProjectNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProjectNameDlg(QWidget *parent = nullptr);
    QString m_name;
    void accept() override;

private:
    QLineEdit *edit_;
};

class CProjectCommands {
public:
    CProjectCommands(varnel::ProgramFolder folder, varnel::GraphicProject &project, CDrawDoc &document,
                     CMainFrame &frame, RecentFileList &recent);
    ~CProjectCommands();
    CProjectCommands(const CProjectCommands &) = delete;
    CProjectCommands &operator=(const CProjectCommands &) = delete;

    CProjectStore &store() { return store_; }

    // What the commands ask; by default the editor's dialogs. Tests replace them.
    std::function<std::optional<QString>()> askProjectName;
    std::function<QString(const QString &startFolder)> askProjectFile;

    void OnNewProject();
    void OnOpenProject();
    bool OnSaveProject();
    void OnCloseProject();
    void OnDeleteProject();
    // The document's Close: drops the changes and opens the last save again.
    void OnRevert();
    // Runs CloseProject from the exit of the program.
    void closeOnExit();

    // Shows the plan of the current plan row: its drawing, title and panes. A missing or
    // unusable plan file changes only the title and panes.
    bool ShowPlan();
    // Makes plan `planId` the current plan, shows it and makes the buttons of its devices.
    bool LoadPlan(qint32 planId);
    bool SaveProject();
    // Saves the plan when modified, clears it and its buttons, and loads plan `planId`.
    // When the plan shown could not be saved it stays shown, drawing and modified flag as
    // they were (the save has shown why).
    bool ChangePlan(qint32 planId);
    // Up one level (to the plan whose navigation object contains this one) and Home.
    void OnGoUp();
    void OnGoHome();
    void ShowPlanName(const QString &name);
    void ShowPlanLevel(qint32 level);

    // A new plan one level below the current one: its row ("XX<id>.prt") and its file, the
    // document saved there. The id, or -1 when the row could not be written.
    qint32 CreatePlanFile();
    // The sub-plan of a navigation object just placed on the current plan (at `parentLevel`),
    // named `name`: the plan left is saved when modified, the new plan is made as a new
    // document and shown. The new id, or -1 when the device has no row or a write failed;
    // after a failed save the navigation object and any rows of its plan are gone and the
    // plan left is shown.
    qint32 CreateSubPlan(qint32 navigationDeviceId, const QString &name, qint32 parentLevel);
    // Deletes a plan's row; its document and picture go once a commit has written that.
    void DeletePlan(qint32 planId);
    // Deletes a device; for a navigation object also the branch below it: the other devices
    // of its plan, then its navigation objects' branches (the last first), then the plan.
    // The plan shown stays shown; when the branch took it, the nearest plan above it that is
    // left is shown instead. The document is modified afterwards.
    void DeleteDevice(qint32 deviceId);
    // Runs `work` on every plan in id order, each shown in turn, and comes back to the plan
    // shown before (or the nearest plan above it that is left). `work` returns false to stop.
    // Without an open project there is no plan to walk. The work of a walk that `writes`
    // saves each plan: the plan shown is saved first and every plan file kept, and when a
    // plan cannot be left or saved the walk stops, every file is put back as it was and the
    // plan shown before is shown again from its file. False then, after the message that
    // names the plan, and, for each file that could not be put back, its plan and where the
    // copy of it from before the walk is kept (the copy stays).
    bool forEachPlan(const std::function<bool()> &work, bool writes);
    // The plan tree dialog.
    void OnViewTree();

    // The plan being shown; -1 when none.
    qint32 shownPlanId() const { return shownPlanId_; }
    // What the device buttons act on; editDeviceProperties is wired by the device records.
    DeviceButtonHost &buttonHost() { return buttonHost_; }
    varnel::IconCache &iconCache() { return icons_; }

private:
    bool askDiscard(int textId);
    void closeAndClear();
    void showNoProject();
    // The area when the plan shown gave none: another plan file's, else the default.
    void takeAreaFromOtherPlans();
    void message(int textId);
    void DeleteDeviceTree(qint32 deviceId, QSet<qint32> &visited);
    // The plan and the plans above it, nearest first, each once.
    QList<qint32> plansAbove(qint32 planId);
    // The first plan of `chain` that still has a row; 0 when none has.
    qint32 firstSurvivor(const QList<qint32> &chain);
    // Shows plan `planId` after the plan shown was deleted: its drawing is dropped, never saved.
    void leaveDeletedPlan(qint32 planId);
    void createDeviceButtons(qint32 planId);
    // Saves the plan shown when it is modified and has a row; false when its drawing did not
    // reach its file.
    bool saveBeforeLeaving();
    // A navigation object whose sub-plan could not be made goes, in the project file too.
    void dropNavigationObject(qint32 deviceId);
    // Adds the row of a new plan below the current one; its id, or -1.
    qint32 addPlanRow(const QString &name, qint32 level);
    bool savePlanFile(qint32 planId);

    CProjectStore store_;
    CDrawDoc &document_;
    CMainFrame &frame_;
    RecentFileList &recent_;
    DeviceButtonHost buttonHost_;
    varnel::IconCache icons_;
    qint32 shownPlanId_ = -1;
    // A commit of the running command failed (its message was shown).
    bool commitFailed_ = false;
    // A save of the plan shown failed since the walk over the plans last cleared this.
    bool planNotSaved_ = false;
};

} // namespace ledrix
