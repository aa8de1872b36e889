#pragma once
// The "Device properties" dialogs of the navigation object (146), the analogue device (143),
// the analogue panel (144) and the conventional device (145), and the base the information
// object's dialog (150) shares with them. Each shows the type text (control 141) and the
// device's name (control 135) above its own fields, and OK, Cancel and Delete (control 3),
// which is hidden in placement mode. The caller sets the members before showing the dialog and
// reads them after OK; it ends with kResultOk, kResultCancel or kResultDelete.
#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ledrix {

inline constexpr int kDlgAnalogDevice = 143;
inline constexpr int kDlgAnalogPanel = 144;
inline constexpr int kDlgConvDevice = 145;
inline constexpr int kDlgNavObject = 146;

inline constexpr int kIdcTypeText = 141;
inline constexpr int kIdcDeviceName = 135;
inline constexpr int kIdcDelete = 3;
inline constexpr int kIdcPanel = 127;
inline constexpr int kIdcLoop = 129;
inline constexpr int kIdcAddress = 131;
inline constexpr int kIdcContainedPlan = 136;
inline constexpr int kIdcEnter = 152;
inline constexpr int kIdcExit = 153;


// Panel, loop and address run from 1 to 255.
inline constexpr int kMinDeviceNumber = 1;
inline constexpr int kMaxDeviceNumber = 255;
// The type and name texts of dialogs 143 to 145.
inline constexpr int kMaxDeviceText = 50;

// The results of the properties dialogs.
enum DevicePropsResult : int { kResultOk = 1, kResultCancel = 2, kResultDelete = 3 };

class CDevicePropertiesDlg : public QDialog {
    Q_OBJECT
public:
    QString m_typeText;
    QString m_name;
    // Placement of a new device: Delete is hidden and disabled.
    bool m_placement = false;
    void setDevice(const QString &typeText, const QString &name, bool placement)
    {
        m_typeText = typeText;
        m_name = name;
        m_placement = placement;
    }

    void accept() override;
    void reject() override;

protected:
    CDevicePropertiesDlg(int dialogId, QWidget *parent);
    // A labelled field below the name; `width` in average characters.
    QLineEdit *addField(int labelTextId, int controlId, int width);
    // Sets the controls from the members, and the members from the controls (false, after the
    // message, when a value is refused).
    virtual void showFields() {}
    virtual bool takeFields() { return true; }
    // Whether the type and name texts are held to kMaxDeviceText.
    bool limitTexts_ = true;
    // Delete was pressed: by default the dialog ends with kResultDelete.
    virtual void onDelete();
    // Fills the controls from the members each time the dialog opens.
    void showEvent(QShowEvent *event) override;
    QGridLayout *grid_;

private:
    QLabel *type_;
    QLabel *name_;
    QPushButton *delete_;
};

// Dialog 146: the name of the plan the navigation object contains, with the focus.
class CNavObjectDlg : public CDevicePropertiesDlg {
    Q_OBJECT
public:
    explicit CNavObjectDlg(QWidget *parent = nullptr);
    QString m_planName;

protected:
    void showFields() override;
    bool takeFields() override;
    // Asks first: the plan and everything below it go with the object.
    void onDelete() override;

private:
    QLineEdit *plan_;
};

// Dialog 143: panel, loop and address.
class CAnalogDeviceDlg : public CDevicePropertiesDlg {
    Q_OBJECT
public:
    explicit CAnalogDeviceDlg(QWidget *parent = nullptr);
    int m_panel = 0;
    int m_loop = 0;
    int m_address = 0;
    void setAddress(int panel, int loop, int address)
    {
        m_panel = panel;
        m_loop = loop;
        m_address = address;
    }

protected:
    CAnalogDeviceDlg(int dialogId, int addressLabel, QWidget *parent);
    void showFields() override;
    bool takeFields() override;

private:
    QLineEdit *panel_;
    QLineEdit *loop_;
    QLineEdit *address_;
};

// Dialog 144: the panel's number.
class CAnalogPanelDlg : public CDevicePropertiesDlg {
    Q_OBJECT
public:
    explicit CAnalogPanelDlg(QWidget *parent = nullptr);
    int m_panel = 0;

protected:
    void showFields() override;
    bool takeFields() override;

private:
    QLineEdit *panel_;
};

// Dialog 145: panel, loop and address, and Puerto (0 "Enter", 1 "Exit") on two radio buttons
// that are never shown, so that it comes back as it went in.
class CConvDeviceDlg : public CAnalogDeviceDlg {
    Q_OBJECT
public:
    explicit CConvDeviceDlg(QWidget *parent = nullptr);
    int m_puerto = 0;

protected:
    void showFields() override;
    bool takeFields() override;

private:
    QRadioButton *enter_;
    QRadioButton *exit_;
};

} // namespace ledrix
