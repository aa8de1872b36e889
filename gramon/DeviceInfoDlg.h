#pragma once
// The device properties dialogs: read-only views of a device symbol's row, opened from the plan
// view. The opener sets the fields before running the dialog; nothing is read back.
#include <QDialog>
#include <QMap>

class QGridLayout;
class QLabel;

namespace gramon {

inline constexpr int IDD_NAV_OBJECT_INFO = 122;
inline constexpr int IDD_ANALOG_DEVICE_INFO = 143;
inline constexpr int IDD_ANALOG_PANEL_INFO = 144;
inline constexpr int IDD_CONV_DEVICE_INFO = 145;

// The fields' control numbers.
inline constexpr int IDC_INFO_TYPE = 141;
inline constexpr int IDC_INFO_DEVICE = 135;
inline constexpr int IDC_INFO_PLAN_LEVEL = 143;
inline constexpr int IDC_INFO_ZONE = 126;
inline constexpr int IDC_INFO_POINT = 1110;
inline constexpr int IDC_INFO_PANEL = 127;
inline constexpr int IDC_INFO_LOOP = 129;
inline constexpr int IDC_INFO_ADDRESS = 131;
inline constexpr int IDC_INFO_POINT_VALUE = 147;
inline constexpr int IDC_INFO_PRE_ALARM = 150;
inline constexpr int IDC_INFO_ALARM_VALUE = 151;

class DeviceInfoDlg : public QDialog {
    Q_OBJECT
public:
    // Sets the text of field `control`; unknown controls are ignored. The text is never cut.
    void setField(int control, const QString &value);
    QString field(int control) const;

protected:
    struct Row {
        int control;
        int label;  // text number of the label
    };
    DeviceInfoDlg(int dialogId, const QList<Row> &rows, QWidget *parent);
    // A greyed row that the opener never fills.
    QLabel *addGreyedRow(int control, int label, const QString &value);
    void hideRow(int control);

private:
    QLabel *addRow(int control, int label);

    QGridLayout *grid_;
    QMap<int, QLabel *> fields_;
    int nextRow_ = 0;
};

class CNavObjectInfoDlg : public DeviceInfoDlg {
    Q_OBJECT
public:
    explicit CNavObjectInfoDlg(QWidget *parent = nullptr);
};

class CAnalogDeviceInfoDlg : public DeviceInfoDlg {
    Q_OBJECT
public:
    explicit CAnalogDeviceInfoDlg(QWidget *parent = nullptr);
};

class CAnalogPanelInfoDlg : public DeviceInfoDlg {
    Q_OBJECT
public:
    explicit CAnalogPanelInfoDlg(QWidget *parent = nullptr);
};

class CConvDeviceInfoDlg : public DeviceInfoDlg {
    Q_OBJECT
public:
    explicit CConvDeviceInfoDlg(QWidget *parent = nullptr);
};

} // namespace gramon
