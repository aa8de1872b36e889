#pragma once
// The password keypad (dialog 164 "Safety keys") and its "Incorrect key!" notice (dialog 187).
// The keypad answers IDPASSWORD1 when the entry is user password 1, IDPASSWORD2 when it is
// password 2 and not password 1, and IDCANCEL on Cancel, on its time-out, or on a wrong entry
// (after the notice).
#include <QDialog>

class QLineEdit;
class QTimer;

namespace gramon {

class CGramonApp;

class CIncorrectKeyDlg : public QDialog {
    Q_OBJECT
public:
    // Closes itself with IDOK after `lifeMs`.
    explicit CIncorrectKeyDlg(int lifeMs = 1500, QWidget *parent = nullptr);
};

class CSafetyKeysDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxEntry = 8;

    // `timeoutMs`: the keypad ends with IDCANCEL that long after opening; `noticeMs`: the life of
    // the incorrect-key notice.
    explicit CSafetyKeysDlg(const CGramonApp &app, int timeoutMs = 20000, int noticeMs = 1500,
                            QWidget *parent = nullptr);

    // The entry matched password 2 (whatever the answer; both passwords can be equal).
    bool matchesPassword2() const { return matchesPassword2_; }
    const QString &entry() const { return entry_; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void digit(int d);
    void end(int result);

    const CGramonApp &app_;
    int noticeMs_;
    QLineEdit *edit_;
    QTimer *timer_;
    QString entry_;
    bool matchesPassword2_ = false;
};

} // namespace gramon
