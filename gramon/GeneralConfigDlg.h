#pragma once
// CGeneralConfigDlg (dialog 165 "General configuration"): the serial port, the working
// project, the two network identifiers, the modem and the two user passwords. It shows the
// running program's copies of the settings and, on OK, writes them to the settings store and
// to those copies; they take effect at the next start, but for the passwords, which the keypad
// uses at once.
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace gramon {

class CGramonApp;
class CTabEvent;
class MonitorPrompts;

inline constexpr int kProjectNameLength = 50;
inline constexpr int kPasswordLength = 8;

// A project name that may become a folder and file name inside the projects folder: one plain
// name with no control character. The empty name (no working project) is usable.
bool isUsableProjectName(const QString &name);

// The project of a file chosen in the projects folder: NAME when `chosen` is exactly
// `projectsFolder`/NAME/NAME.prj, compared with letter case, and NAME is usable and fits the
// project name field; nullopt otherwise.
std::optional<QString> projectNameOfFile(const QString &projectsFolder, const QString &chosen);

class CGeneralConfigDlg : public QDialog {
    Q_OBJECT
public:
    CGeneralConfigDlg(CGramonApp &app, CTabEvent &events, MonitorPrompts &prompts, QString projectsFolder,
                      QWidget *parent = nullptr);

    // The open-file dialog of Browse...: the initial folder and the filter; "" for cancel.
    using FileChooser = std::function<QString(const QString &folder, const QString &filter)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    void OnBrowse();
    // The field checks, then the password changes (both checked before either is written),
    // then the settings, then the message that they wait for a restart.
    void accept() override;

private:
    struct PasswordChange {
        QCheckBox *box;
        QLineEdit *current;
        QLineEdit *fresh;
        QLineEdit *verify;
        QLabel *labels[3];
        const char *entry;
        int logText;
    };

    void load();
    void onModemClicked(bool ticked);
    void enablePassword(PasswordChange &change, bool on);
    int portSetting() const;
    void refuse(QWidget *field, int textId);

    CGramonApp &app_;
    CTabEvent &events_;
    MonitorPrompts &prompts_;
    QString projectsFolder_;
    FileChooser chooseFile_;

    QComboBox *port_;
    QCheckBox *modem_;
    QLineEdit *commands_;
    QLineEdit *telephone_;
    QLineEdit *project_;
    QLineEdit *pcId_;
    QLabel *pcIdLabel_;
    QLineEdit *panelId_;
    QLabel *panelIdLabel_;
    PasswordChange passwords_[2];
};

} // namespace gramon
