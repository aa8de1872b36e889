/*
 * A modal settings dialog for the serial port, the modem line, the working project name, the two
 * network identifiers and two password changes. The constructor builds the groups and calls load,
 * which fills the fields from app_.configuredSettings and greys the identifier that the current
 * road does not use. OnBrowse turns a chosen project file into a name through projectNameOfFile.
 * accept checks every field first, then writes each ticked password with WriteProtectedSetting and
 * logs a row after each, then writes the other settings in one batch. Only after all of that does
 * it hand the new settings to the app and close.
 */
#include "GeneralConfigDlg.h"

#include "Artwork.h"
#include "DialogParts.h"
#include "GramonApp.h"
#include "GramonTexts.h"
#include "ModemDial.h"
#include "MonitorPrompts.h"
#include "ProgramFolder.h"
#include "Resources.h"
#include "SettingsStore.h"
#include "TabEvent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

namespace gramon {

namespace {

Q_LOGGING_CATEGORY(lcConfig, "varnel.monitor.config", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

constexpr int kPortCount = 99;

// The pixmap uses the widget's device pixel ratio, so the 32 x 32 icon stays sharp on high-density
// screens.
QLabel *iconLabel(QWidget *parent, int id)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::number(id));
    l->setPixmap(monitorIcon(id).pixmap(QSize(32, 32), parent->devicePixelRatio()));
    l->setFixedSize(32, 32);
    return l;
}

// The minimum width is `chars` widths of the digit 0.
QLineEdit *edit(QWidget *parent, int id, int chars)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars);
    return e;
}

// An id of 0 leaves the label without an object name.
QLabel *label(QWidget *parent, int textId, int id = 0)
{
    auto *l = new QLabel(text(textId), parent);
    if (id != 0)
        l->setObjectName(QString::number(id));
    return l;
}

} // namespace

// An empty name passes here; projectNameOfFile rejects an empty name separately. Otherwise the
// name must pass varnel::isPlainName and contain no control characters.
bool isUsableProjectName(const QString &name)
{
    if (name.isEmpty())
        return true;
    if (!varnel::isPlainName(name))
        return false;
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Only a file named <name>.prj or <name>.PRJ, in a folder of the same name directly inside
// projectsFolder, gives a name. Other suffix cases such as .Prj are refused. For folder /p, the
// file /p/Site/Site.prj gives "Site", while /p/Site/Other.prj fails because the expected path is
// /p/Site/Site.prj. The comparison is a plain string match, so `chosen` must be in the form
// cleanPath produces.
std::optional<QString> projectNameOfFile(const QString &projectsFolder, const QString &chosen)
{
    const QFileInfo file(chosen);
    const QString name = file.completeBaseName();
    if (file.suffix() != QLatin1String("prj") && file.suffix() != QLatin1String("PRJ"))
        return std::nullopt;
    const QString expected = QDir::cleanPath(projectsFolder) + QLatin1Char('/') + name + QLatin1Char('/') + file.fileName();
    if (chosen != expected || name.isEmpty() || name.size() > kProjectNameLength || !isUsableProjectName(name))
        return std::nullopt;
    return name;
}

// The window flags keep only a title bar and a close button on a fixed-size window.
CGeneralConfigDlg::CGeneralConfigDlg(CGramonApp &app, CTabEvent &events, MonitorPrompts &prompts,
                                     QString projectsFolder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      app_(app), events_(events), prompts_(prompts), projectsFolder_(std::move(projectsFolder))
{
    setObjectName(QString::number(IDD_GENERAL_CONFIG));
    setWindowTitle(text(kStrGeneralConfigCaption));
    setModal(true);
    // OnBrowse asks for the file through chooseFile_. This default opens a file dialog on the
    // given folder and filter, and an empty result means nothing was chosen.
    chooseFile_ = [this](const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };

    // The port and the modem.
    auto *portGroup = new QGroupBox(text(kStrPortGroup), this);
    port_ = new QComboBox(portGroup);
    port_->setObjectName(QString::number(IDC_PORT_LIST));
    // Typed text is never added to the list; portSetting reads it straight from the field.
    port_->setEditable(true);
    port_->setInsertPolicy(QComboBox::NoInsert);
    // The items run from "1" to "99", so list index i stands for port i + 1.
    for (int n = 1; n <= kPortCount; ++n)
        port_->addItem(QString::number(n));
    port_->setMinimumWidth(port_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    auto *portColumn = new QVBoxLayout(portGroup);
    portColumn->addWidget(port_);
    portColumn->addStretch();

    auto *remoteGroup = new QGroupBox(this);
    modem_ = new QCheckBox(text(kStrRemoteGroup), remoteGroup);
    modem_->setObjectName(QString::number(IDC_USE_MODEM));
    commands_ = edit(remoteGroup, IDC_MODEM_COMMANDS, 18);
    telephone_ = edit(remoteGroup, IDC_TELEPHONE, 18);
    auto *remoteGrid = new QGridLayout(remoteGroup);
    remoteGrid->addWidget(modem_, 0, 0, 1, 2);
    remoteGrid->addWidget(label(remoteGroup, kStrModemCommandsLabel), 1, 0);
    remoteGrid->addWidget(commands_, 1, 1);
    remoteGrid->addWidget(label(remoteGroup, kStrTelephoneLabel), 2, 0);
    remoteGrid->addWidget(telephone_, 2, 1);
    remoteGrid->setColumnStretch(1, 1);
    // clicked fires only on user clicks, not on setChecked, so load sets the modem fields' enabled
    // state itself.
    connect(modem_, &QCheckBox::clicked, this, &CGeneralConfigDlg::onModemClicked);

    // The working project.
    auto *projectGroup = new QGroupBox(text(kStrWorkingProjectGroup), this);
    project_ = edit(projectGroup, IDC_PROJECT_NAME, 24);
    // This is the same length bound that projectNameOfFile checks on a browsed name.
    project_->setMaxLength(kProjectNameLength);
    auto *browse = new QPushButton(text(kStrBrowse), projectGroup);
    browse->setObjectName(QString::number(IDC_BROWSE));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CGeneralConfigDlg::OnBrowse);
    auto *projectRow = new QHBoxLayout(projectGroup);
    projectRow->addWidget(label(projectGroup, kStrProjectNameLabel));
    projectRow->addWidget(project_, 1);
    projectRow->addWidget(browse);

    // The network identifiers.
    auto *idGroup = new QGroupBox(text(kStrIdentificationGroup), this);
    pcId_ = edit(idGroup, IDC_PC_ID, 8);
    panelId_ = edit(idGroup, IDC_PANEL_ID, 8);
    // Both identifier fields are fixed at their minimum width of eight digits.
    for (QLineEdit *e : {pcId_, panelId_})
        e->setFixedWidth(e->minimumWidth());
    pcIdLabel_ = label(idGroup, kStrPcIdLabel, IDC_PC_ID_LABEL);
    panelIdLabel_ = label(idGroup, kStrPanelIdLabel, IDC_PANEL_ID_LABEL);
    pcIdLabel_->setBuddy(pcId_);
    panelIdLabel_->setBuddy(panelId_);
    auto *idGrid = new QGridLayout(idGroup);
    idGrid->addWidget(pcIdLabel_, 0, 0);
    idGrid->addWidget(pcId_, 0, 1);
    idGrid->addWidget(panelIdLabel_, 1, 0);
    idGrid->addWidget(panelId_, 1, 1);
    idGrid->setColumnStretch(2, 1);

    // The passwords: a column of each.
    auto *passwordGroup = new QGroupBox(text(kStrPasswordsGroup), this);
    auto *passwordGrid = new QGridLayout(passwordGroup);
    passwordGrid->setHorizontalSpacing(18);
    const struct {
        int box, boxText;
        int current, fresh, verify;
        int currentLabel, freshLabel, verifyLabel;
        int currentText, freshText, verifyText;
        // `entry` is the stored key passed to CheckProtectedSetting and WriteProtectedSetting, and
        // `logText` is the row logged after a successful write.
        const char *entry;
        int logText;
    } columns[2] = {
        {IDC_CHANGE_PWD1, kStrChangePwd1, IDC_CURRENT_PWD1, IDC_NEW_PWD1, IDC_VERIFY_PWD1, IDC_CURRENT_PWD1_LABEL,
         IDC_NEW_PWD1_LABEL, IDC_VERIFY_PWD1_LABEL, kStrCurrentPwd1, kStrNewPwd1, kStrVerifyPwd1, "Ps1", kStrAcceptPwd1},
        {IDC_CHANGE_PWD2, kStrChangePwd2, IDC_CURRENT_PWD2, IDC_NEW_PWD2, IDC_VERIFY_PWD2, IDC_CURRENT_PWD2_LABEL,
         IDC_NEW_PWD2_LABEL, IDC_VERIFY_PWD2_LABEL, kStrCurrentPwd2, kStrNewPwd2, kStrVerifyPwd2, "Ps2", kStrAcceptPwd2},
    };
    for (int c = 0; c < 2; ++c) {
        const auto &col = columns[c];
        PasswordChange &change = passwords_[c];
        change.box = new QCheckBox(text(col.boxText), passwordGroup);
        change.box->setObjectName(QString::number(col.box));
        passwordGrid->addWidget(change.box, 0, c);
        const int ids[3] = {col.current, col.fresh, col.verify};
        const int labelIds[3] = {col.currentLabel, col.freshLabel, col.verifyLabel};
        const int texts[3] = {col.currentText, col.freshText, col.verifyText};
        QLineEdit **edits[3] = {&change.current, &change.fresh, &change.verify};
        for (int i = 0; i < 3; ++i) {
            QLineEdit *e = edit(passwordGroup, ids[i], 14);
            e->setEchoMode(QLineEdit::Password);
            e->setMaxLength(kPasswordLength);
            *edits[i] = e;
            change.labels[i] = label(passwordGroup, texts[i], labelIds[i]);
            change.labels[i]->setBuddy(e);
            // The tick box sits in row 0, each label and field pair takes rows 1 to 6, and row 7
            // takes the spare height.
            passwordGrid->addWidget(change.labels[i], 1 + 2 * i, c);
            passwordGrid->addWidget(e, 2 + 2 * i, c);
        }
        change.entry = col.entry;
        change.logText = col.logText;
        // The fields start disabled. The lambda captures the index c, so it reaches passwords_[c]
        // rather than the local table.
        enablePassword(change, false);
        connect(change.box, &QCheckBox::clicked, this, [this, c](bool on) { enablePassword(passwords_[c], on); });
    }
    passwordGrid->setRowStretch(7, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(portGroup);
    top->addWidget(remoteGroup, 1);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(projectGroup, 0, 0);
    grid->addWidget(iconLabel(this, IDI_PROJECT), 0, 1, Qt::AlignCenter);
    grid->addWidget(idGroup, 1, 0);
    grid->addWidget(iconLabel(this, IDI_IDENTIFICATION), 1, 1, Qt::AlignCenter);
    grid->addWidget(passwordGroup, 2, 0);
    auto *side = new QVBoxLayout;
    side->addSpacing(12);
    side->addWidget(iconLabel(this, IDI_KEYS), 0, Qt::AlignHCenter);
    side->addStretch();
    QBoxLayout *buttons = okCancelButtons(this);
    side->addLayout(buttons);
    grid->addLayout(side, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    load();
}

void CGeneralConfigDlg::load()
{
    const GramonSettings &s = app_.configuredSettings();
    // A stored port outside 1 to 99 leaves no item selected, and portSetting then gives 0.
    port_->setCurrentIndex(s.ComPort >= 1 && s.ComPort <= kPortCount ? s.ComPort - 1 : -1);
    project_->setText(s.InitSheet);
    // SoftDir is the PC identifier and HardDir the panel identifier.
    pcId_->setText(QString::number(s.SoftDir));
    panelId_->setText(QString::number(s.HardDir));
    modem_->setChecked(s.UseModem != 0);
    commands_->setText(s.MCommand);
    telephone_->setText(s.NTelf);
    commands_->setEnabled(modem_->isChecked());
    telephone_->setEnabled(modem_->isChecked());
    // The identifier the brand does not use is shown greyed, and written back as it is.
    const bool varnelBrand = app_.road() == ProtocolRoad::Varnel;
    const bool duvaneBrand = app_.road() == ProtocolRoad::Duvane;
    for (QWidget *w : {static_cast<QWidget *>(panelIdLabel_), static_cast<QWidget *>(panelId_)})
        w->setEnabled(!varnelBrand);
    for (QWidget *w : {static_cast<QWidget *>(pcIdLabel_), static_cast<QWidget *>(pcId_)})
        w->setEnabled(!duvaneBrand);
}

void CGeneralConfigDlg::onModemClicked(bool ticked)
{
    commands_->setEnabled(ticked);
    telephone_->setEnabled(ticked);
    // Ticking the box with empty commands fills in ATDT, and a text already there is kept.
    // Unticking only disables the fields and leaves their texts.
    if (ticked && commands_->text().isEmpty())
        commands_->setText(QStringLiteral("ATDT"));
}

void CGeneralConfigDlg::enablePassword(PasswordChange &change, bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(change.current), static_cast<QWidget *>(change.fresh),
                       static_cast<QWidget *>(change.verify)})
        w->setEnabled(on);
    // The labels are greyed with their fields.
    for (QLabel *l : change.labels)
        l->setEnabled(on);
}

void CGeneralConfigDlg::OnBrowse()
{
    const QString chosen = chooseFile_(projectsFolder_, text(kStrProjectFilter));
    if (chosen.isEmpty())
        return;
    const std::optional<QString> name = projectNameOfFile(projectsFolder_, chosen);
    // A refused file leaves the project field unchanged.
    if (!name) {
        prompts_.message(text(kStrProjectOutsideFolder));
        return;
    }
    project_->setText(*name);
}

int CGeneralConfigDlg::portSetting() const
{
    // A number typed into the field counts when it is one of the list's; anything else names
    // no port.
    const int typed = port_->findText(port_->currentText(), Qt::MatchExactly);
    // Typing "7" finds index 6 and gives port 7; "07" or "100" finds nothing and gives 0.
    return typed >= 0 ? typed + 1 : 0;
}

void CGeneralConfigDlg::refuse(QWidget *field, int textId)
{
    prompts_.message(text(textId));
    // Focus returns to the refused field, so the user can correct it at once.
    field->setFocus();
}

void CGeneralConfigDlg::accept()
{
    // Starting from the configured settings carries every value this dialog does not show, the
    // passwords among them, into the settings handed to the app.
    GramonSettings written = app_.configuredSettings();

    // The fields. An identifier the brand does not use cannot be edited: it goes back as loaded.
    for (auto [field, value] : {std::pair{pcId_, &written.SoftDir}, std::pair{panelId_, &written.HardDir}}) {
        if (!field->isEnabled())
            continue;
        // When no value comes back, accept returns at once with nothing written and the dialog
        // open.
        const std::optional<int> v = exchangeInt(field, 0, 255, prompts_);
        if (!v)
            return;
        *value = *v;
    }
    // The name becomes a folder and a file name, and the modem texts go to the line.
    if (!isUsableProjectName(project_->text())) {
        refuse(project_, kStrProjectOutsideFolder);
        return;
    }
    if (!varnel::isModemCommand(commands_->text())) {
        refuse(commands_, kStrBadModemCommand);
        return;
    }
    if (!varnel::isDialNumber(telephone_->text())) {
        refuse(telephone_, kStrBadTelephone);
        return;
    }
    written.InitSheet = project_->text();
    written.ComPort = portSetting();
    written.UseModem = modem_->isChecked() ? 1 : 0;
    written.MCommand = commands_->text();
    written.NTelf = telephone_->text();

    // Both changes are judged before either is written, so that a refused OK leaves both
    // passwords as they were.
    const QString section = QLatin1String(kSettingsSection);
    // An empty new password with an empty verify passes this check. Only the current password is
    // checked against the store.
    for (const PasswordChange &change : passwords_) {
        if (!change.box->isChecked())
            continue;
        const bool valid = CheckProtectedSetting(section, QLatin1String(change.entry), change.current->text()) &&
                           change.fresh->text() == change.verify->text();
        if (!valid) {
            prompts_.message(text(kStrWrongKeyChange));
            return;
        }
    }
    // Each password is written before its row is logged: the log never tells of a change that
    // did not happen. A failure is told and the dialog stays open; a password already written
    // stays in force.
    bool passwordWritten[2] = {false, false};
    // Reads the store back and copies each password already written into both the app's settings
    // and `written`. That way the app holds what the store holds, and the final
    // setConfiguredSettings(written) cannot restore an old password.
    auto takeStoredPasswords = [&] {
        const GramonSettings stored = readSettings();
        GramonSettings current = app_.configuredSettings();
        if (passwordWritten[0])
            current.Ps1 = written.Ps1 = stored.Ps1;
        if (passwordWritten[1])
            current.Ps2 = written.Ps2 = stored.Ps2;
        app_.setConfiguredSettings(current);
    };
    // The passwords are written in order, so a failure on the second leaves the first written and
    // taken into the app's settings.
    for (size_t i = 0; i < std::size(passwords_); ++i) {
        const PasswordChange &change = passwords_[i];
        if (!change.box->isChecked())
            continue;
        if (!WriteProtectedSetting(section, QLatin1String(change.entry), change.fresh->text())) {
            qCWarning(lcConfig) << "password" << change.entry << "not written";
            // The keypad answers to what is stored, so one written before this failure counts.
            takeStoredPasswords();
            prompts_.message(text(kStrPasswordNotSaved).arg(int(i) + 1).arg(monitorSettingsFile()));
            return;
        }
        passwordWritten[i] = true;
        events_.LogEvent(kEventFault, change.logText, QString(), 0, 0, 0);
    }

    {
        // The block ends the settings object's life before the app's settings are changed. The
        // passwords are not in this batch, having been written above.
        const auto s = openMonitorSettings(varnel::KeyAccess::Write, section);
        const bool saved = varnel::writeSettings(*s, {{QStringLiteral("InitSheet"), written.InitSheet},
                                                      {QStringLiteral("ComPort"), written.ComPort},
                                                      {QStringLiteral("HardDir"), written.HardDir},
                                                      {QStringLiteral("SoftDir"), written.SoftDir},
                                                      {QStringLiteral("UseModem"), written.UseModem},
                                                      {QStringLiteral("MCommand"), written.MCommand},
                                                      {QStringLiteral("NTelf"), written.NTelf}});
        if (!saved) {
            qCWarning(lcConfig) << "settings not written to" << s->fileName();
            // Passwords written before this failure stay in force, so the app is given them before
            // the dialog reports the error.
            if (passwordWritten[0] || passwordWritten[1])
                takeStoredPasswords();
            prompts_.message(text(kStrSettingsNotSaved).arg(s->fileName()));
            return;
        }
    }
    if (passwordWritten[0] || passwordWritten[1])
        takeStoredPasswords();
    app_.setConfiguredSettings(written);

    // The message appears before the dialog closes with accept.
    prompts_.message(text(kStrRestartNeeded));
    QDialog::accept();
}

} // namespace gramon
