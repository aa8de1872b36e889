#pragma once
// CTextInputDlg (dialog 113 "Input the text "): the text of the Text tool, at most 100
// characters, asked with the focus in the field.
#include <QDialog>

class QLineEdit;

namespace ledrix {

inline constexpr int kDlgTextInput = 113;
inline constexpr int kIdcText = 124;
inline constexpr int kMaxTextInput = 100;

class CTextInputDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTextInputDlg(QWidget *parent = nullptr);
    // The text typed, after OK.
    QString m_text;
    void accept() override;

private:
    QLineEdit *edit_;
};

} // namespace ledrix
