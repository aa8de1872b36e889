#pragma once
// CChangeConditionDlg (dialog 142 "Change the condition of the device"): the panel, loop and
// address of a device and the state to give it, all 0 at opening.
#include <QDialog>

class QLineEdit;

namespace gramon {

class MonitorPrompts;

class CChangeConditionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChangeConditionDlg(MonitorPrompts &prompts, QWidget *parent = nullptr);

    int m_panel = 0;
    int m_loop = 0;
    int m_address = 0;
    int m_state = 0;

    // The fields' checks: integers, and a state from normal (0) to disabled (3), the states
    // a device row can hold.
    void accept() override;

private:
    MonitorPrompts &prompts_;
    QLineEdit *fields_[4];
};

} // namespace gramon
