#pragma once
// The layout the five "Device properties" dialogs share: the type text (141) and the device's
// name (135), the dialog's own fields, and OK, Cancel and Delete (3). Delete is hidden and
// disabled in placement mode, when the device is being placed. The caller sets the members
// before showing the dialog modally and reads them after OK.
#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace ledrix {

inline constexpr int kIdcDeviceType = 141;
inline constexpr int kIdcDeviceName = 135;
inline constexpr int kIdcDeviceDelete = 3;

// The results of the properties dialogs.
enum DevicePropsResult : int { kResultOk = 1, kResultCancel = 2, kResultDelete = 3 };

class CDevicePropsDlg : public QDialog {
    Q_OBJECT
public:
    QString m_typeText;
    QString m_deviceName;
    bool m_placement = false;

    void reject() override;

protected:
    CDevicePropsDlg(int dialogId, QWidget *parent);
    // Where the dialog's own fields go: two columns, labels on the left, below the type and
    // name rows.
    QGridLayout *fields() const { return fields_; }
    // Runs once, when the dialog is first shown, after the caller set the members.
    virtual void OnInitDialog();
    void showEvent(QShowEvent *event) override;
    QPushButton *deleteButton() const { return delete_; }

private:
    QGridLayout *fields_;
    QLabel *type_;
    QLabel *name_;
    QPushButton *delete_;
    bool initialised_ = false;
};

} // namespace ledrix
