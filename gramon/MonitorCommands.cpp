#include "MonitorCommands.h"

#include "AboutDlg.h"
#include "AdditionalConfigDlg.h"
#include "ChangeConditionDlg.h"
#include "GeneralConfigDlg.h"
#include "GramonApp.h"
#include "GramonTexts.h"
#include "Language.h"
#include "MainFrame.h"
#include "MonitorPrompts.h"
#include "PlanView.h"
#include "Process.h"
#include "ProgramTexts.h"
#include "Resources.h"
#include "SafetyKeysDlg.h"
#include "SettingsStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>

namespace gramon {

namespace {

Q_LOGGING_CATEGORY(lcCommands, "varnel.monitor.commands", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

constexpr char kEventViewerProgram[] = "chronel";

} // namespace

CMonitorCommands::CMonitorCommands(CMainFrame &frame, MonitorPrompts &prompts)
    : QObject(&frame), frame_(frame), prompts_(prompts)
{
    chooseFile_ = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(&frame_, QString(), folder);
    };

    QMenuBar *bar = frame_.menuBar();
    bar->setObjectName(QString::number(IDR_MAINMENU));
    // File, Edit, View, Tools, About, as desktop programs lay them out.
    QMenu *file = bar->addMenu(text(kStrMenuFile));
    addCommand(file, ID_FILE_NEW, kStrMenuNew);
    addCommand(file, ID_FILE_OPEN, kStrMenuOpen);
    addCommand(file, ID_FILE_SAVE, kStrMenuSave);
    addCommand(file, ID_FILE_SAVE_AS, kStrMenuSaveAs);
    addCommand(file, ID_BITMAP, kStrMenuBitmap)->setEnabled(false);
    addCommand(file, IDR_OPEN_PROJECT, kStrMenuOpenProject);
    addCommand(file, IDR_CLOSE_PROJECT, kStrMenuCloseProject);
    file->addSeparator();
    addCommand(file, ID_APP_EXIT, kStrMenuExit);
    QMenu *edit = bar->addMenu(text(kStrMenuEdit));
    addCommand(edit, ID_EDIT_UNDO, kStrMenuUndo)->setEnabled(false);
    edit->addSeparator();
    for (auto [id, textId] : {std::pair{ID_EDIT_CUT, kStrMenuCut}, std::pair{ID_EDIT_COPY, kStrMenuCopy},
                              std::pair{ID_EDIT_PASTE, kStrMenuPaste}})
        addCommand(edit, id, textId)->setEnabled(false);
    addCommand(edit, ID_CHANGE_CONDITION, kStrMenuChangeCondition);
    addCommand(edit, ID_RESET, kStrMenuReset, kStrResetPrompt);
    addCommand(edit, ID_SEND, kStrMenuSend);  // has no work of its own
    QMenu *view = bar->addMenu(text(kStrMenuView));
    addCommand(view, ID_VIEW_UP, kStrMenuUp, kStrUpPrompt);
    addCommand(view, ID_VIEW_HOME, kStrMenuHome, kStrHomePrompt);
    addCommand(view, ID_VIEW_FIRE_PANEL, kStrMenuFirePanel, kStrFirePanelPrompt);
    QMenu *tools = bar->addMenu(text(kStrMenuTools));
    addCommand(tools, ID_EVENT_VIEWER, kStrMenuEventViewer, kStrEventViewerPrompt);
    addCommand(tools, ID_CONFIGURATION, kStrMenuConfiguration, kStrConfigurationPrompt);
    addCommand(tools, ID_ADDITIONAL_CONFIG, kStrMenuAdditionalConfig, kStrAdditionalConfigPrompt);
    QMenu *about = bar->addMenu(text(kStrMenuAbout));
    addCommand(about, ID_APP_ABOUT, kStrMenuAboutItem);

    connect(action(ID_VIEW_FIRE_PANEL), &QAction::triggered, this, &CMonitorCommands::OnViewFirePanel);
    connect(action(ID_EVENT_VIEWER), &QAction::triggered, this, &CMonitorCommands::OnEventViewer);
    connect(action(ID_CONFIGURATION), &QAction::triggered, this, &CMonitorCommands::OnConfiguration);
    connect(action(ID_ADDITIONAL_CONFIG), &QAction::triggered, this, &CMonitorCommands::OnAdditionalConfig);
    connect(action(ID_CHANGE_CONDITION), &QAction::triggered, this, &CMonitorCommands::OnChangeCondition);
    connect(action(ID_RESET), &QAction::triggered, &frame_, &CMainFrame::ResetToNormal);
    connect(action(ID_APP_EXIT), &QAction::triggered, &frame_, &QWidget::close);
    connect(action(ID_APP_ABOUT), &QAction::triggered, this, [this] {
        CAboutDlg dlg(&frame_);
        dlg.exec();
    });
    // The dialog bar's button is the same command.
    if (auto *button = frame_.findChild<QAbstractButton *>(QString::number(IDC_FIRE_PANEL)))
        connect(button, &QAbstractButton::clicked, action(ID_VIEW_FIRE_PANEL), &QAction::trigger);
}

QAction *CMonitorCommands::addCommand(QMenu *menu, int id, int textId, int promptId)
{
    auto *a = new QAction(text(textId), &frame_);
    a->setObjectName(QString::number(id));
    if (promptId != 0) {
        const varnel::CommandPrompt prompt = varnel::splitCommandPrompt(text(promptId));
        a->setStatusTip(prompt.status);
        a->setToolTip(prompt.toolTip);
    }
    menu->addAction(a);
    return a;
}

QAction *CMonitorCommands::action(int id) const
{
    return frame_.findChild<QAction *>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CMonitorCommands::attachView(CGramonView &view)
{
    connect(action(ID_VIEW_HOME), &QAction::triggered, &view, &CGramonView::OnHome);
    connect(action(ID_VIEW_UP), &QAction::triggered, &view, &CGramonView::OnUp);
    connect(action(IDR_OPEN_PROJECT), &QAction::triggered, &view, &CGramonView::OnOpenProject);
    connect(action(IDR_CLOSE_PROJECT), &QAction::triggered, &view, &CGramonView::OnCloseProject);
    connect(action(ID_FILE_NEW), &QAction::triggered, &view, [this, &view] { documentNew(view); });
    connect(action(ID_FILE_OPEN), &QAction::triggered, &view, [this, &view] { documentOpen(view); });
    // Save and Save as: the document has nothing of its own to write.
}

void CMonitorCommands::documentNew(CGramonView &view)
{
    // The picture and the buttons stay; only the title is the new document's.
    view.document().setTitle(text(kStrUntitled));
    view.document().setPathName(QString());
    frame_.setDocumentTitle(QString());
}

void CMonitorCommands::documentOpen(CGramonView &view)
{
    MonitorProject &project = frame_.project();
    const QString folder = project.projectOpen() ? project.projectFolder() : project.ProjectsFolder();
    const QString chosen = chooseFile_(folder);
    if (chosen.isEmpty())
        return;
    const QString error = view.document().OnOpenDocument(chosen);
    view.canvas()->resize(view.document().size());
    view.canvas()->update();
    if (!error.isEmpty()) {
        prompts_.message(error);
        return;
    }
    const QString title = QFileInfo(chosen).fileName();
    view.document().setTitle(title);
    frame_.setDocumentTitle(title);
}

void CMonitorCommands::OnViewFirePanel()
{
    CGramonApp &app = frame_.app();
    const ProtocolRoad road = app.road();
    // Only the two known brands have a panel to show.
    if (road == ProtocolRoad::None)
        return;
    CSafetyKeysDlg keys(app, frame_.timings().keypadTimeout, frame_.timings().incorrectKey, &frame_);
    const int answer = keys.exec();
    // The system may have ended the monitor while the keypad was up.
    if (frame_.ended() || (answer != IDPASSWORD1 && answer != IDPASSWORD2))
        return;
    const bool restricted = answer == IDPASSWORD1;
    frame_.eventLog().LogEvent(kEventInformation, restricted ? kStrEmulationPwd1 : kStrEmulationPwd2, QString(), 0, 0,
                               0);
    const auto &open = road == ProtocolRoad::Varnel ? frame_.hooks().openFirePanel : frame_.hooks().openPanelEmulation;
    if (open)
        open(restricted);
}

void CMonitorCommands::OnChangeCondition()
{
    CChangeConditionDlg dlg(prompts_, &frame_);
    if (dlg.exec() != QDialog::Accepted || frame_.ended())
        return;
    if (frame_.hooks().applyDeviceEvent)
        frame_.hooks().applyDeviceEvent(dlg.m_panel, dlg.m_loop, dlg.m_address, dlg.m_state, 0);
}

void CMonitorCommands::OnEventViewer()
{
    // By its absolute path, never through the search path; the viewer finds the event
    // database in its current folder. A failed start is not reported.
    const varnel::ProgramFolder &folder = frame_.app().programFolder();
    if (!varnel::startProgram(folder.file(QLatin1String(kEventViewerProgram)), {}, folder.path()))
        qCWarning(lcCommands) << "event viewer not started";
}

void CMonitorCommands::OnConfiguration()
{
    CGramonApp &app = frame_.app();
    CSafetyKeysDlg keys(app, frame_.timings().keypadTimeout, frame_.timings().incorrectKey, &frame_);
    const int answer = keys.exec();
    // Equal passwords (both are empty at first) answer as password 1; the entry is password 2
    // all the same, and the configuration is the only way to make them differ.
    const bool password2 = answer == IDPASSWORD2 || (answer == IDPASSWORD1 && keys.matchesPassword2());
    if (!password2 || frame_.ended())
        return;
    frame_.eventLog().LogEvent(kEventInformation, kStrEnterConfiguration, QString(), 0, 0, 0);
    CGeneralConfigDlg dlg(app, frame_.eventLog(), prompts_, frame_.project().ProjectsFolder(), &frame_);
    dlg.exec();
}

void CMonitorCommands::OnAdditionalConfig()
{
    CGramonApp &app = frame_.app();
    CAdditionalConfigDlg dlg(&frame_);
    dlg.m_iconSize = CAdditionalConfigDlg::iconSizePosition(app.configuredSettings().IconSize);
    dlg.m_language = varnel::Language();
    // A failed write is told over the dialog, which stays open, as General configuration does.
    // Both values are kept or neither: the icon size is put back when the language cannot
    // follow it, so that Cancel leaves no half of the change for the next start.
    dlg.setSaver([this, &app](const CAdditionalConfigDlg &chosen) {
        GramonSettings written = app.configuredSettings();
        written.IconSize = CAdditionalConfigDlg::iconSizePixels(chosen.m_iconSize);
        const QString key = QStringLiteral("IconSize");
        const auto s = openMonitorSettings(varnel::KeyAccess::Write);
        const QVariant before = s->value(key); // not valid when missing: putting it back removes it
        if (!varnel::writeSettings(*s, {{key, written.IconSize}})) {
            qCWarning(lcCommands) << "icon size not written to" << s->fileName();
            prompts_.message(text(kStrIconSizeAndLanguageNotSaved).arg(s->fileName()));
            return false;
        }
        if (!varnel::writeLanguage(chosen.m_language)) {
            qCWarning(lcCommands) << "language not written to" << varnel::languageSettingsFile();
            if (varnel::writeSettings(*s, {{key, before}})) {
                prompts_.message(text(kStrIconSizeAndLanguageNotSaved).arg(varnel::languageSettingsFile()));
            } else {
                // The new icon size stays in its file: the start and the dialog go by it.
                qCWarning(lcCommands) << "icon size not put back in" << s->fileName();
                app.setConfiguredSettings(written);
                prompts_.message(text(kStrLanguageNotSaved).arg(varnel::languageSettingsFile()));
            }
            return false;
        }
        app.setConfiguredSettings(written);
        return true;
    });
    if (dlg.exec() == QDialog::Accepted)
        prompts_.message(text(kStrRestartNeeded));
}

} // namespace gramon
