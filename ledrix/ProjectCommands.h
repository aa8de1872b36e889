#pragma once
// The project commands of the plan window (New, Open, Save, Close, Delete Project and the
// document's Save and Close) on the project store, the showing of plans in the plan view, and
// the name dialog that New Project asks with.
#include "ProjectStore.h"

#include <QDialog>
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

    // Loads plan `planId` into the document: its drawing, title and panes. A missing or
    // unusable plan file changes only the title and panes.
    bool LoadPlan(qint32 planId);
    bool SaveProject();
    // Saves the plan when modified, clears it and its buttons, and loads plan `planId`.
    bool ChangePlan(qint32 planId);
    // Up one level (to the plan whose navigation object contains this one) and Home.
    void OnGoUp();
    void OnGoHome();
    void ShowPlanName(const QString &name);
    void ShowPlanLevel(qint32 level);

private:
    bool askDiscard(int textId);
    void closeAndClear();
    void showNoProject();
    void message(int textId);

    CProjectStore store_;
    CDrawDoc &document_;
    CMainFrame &frame_;
    RecentFileList &recent_;
    // A commit of the running command failed (its message was shown).
    bool commitFailed_ = false;
};

} // namespace ledrix
