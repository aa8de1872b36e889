#pragma once
// CSettingsDlg (dialog 189 "Settings"): the interface language and, while a project is open,
// the size of the editable area; the client size is shown for comparison.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace ledrix {

inline constexpr int kDlgSettings = 189;
inline constexpr int kIdcLanguage = 1139;
inline constexpr int kIdcClientWidth = 171;
inline constexpr int kIdcClientHeight = 172;
inline constexpr int kIdcProjectWidth = 173;
inline constexpr int kIdcProjectHeight = 174;

class CSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSettingsDlg(QWidget *parent = nullptr);

    int m_projectWidth = 0;
    int m_projectHeight = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    QString m_language;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *language_;
    QLineEdit *clientWidth_;
    QLineEdit *clientHeight_;
    QLineEdit *projectWidth_;
    QLineEdit *projectHeight_;
    bool loaded_ = false;
};

} // namespace ledrix
