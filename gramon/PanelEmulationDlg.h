#pragma once
// The panel emulation dialog (dialog 166 "Panel Emulation") of the second brand: the panel's
// keys, its two display lines and its silence lamp. Each key press queues one code in
// EmulationKeyQueue for the second brand's polling road; the command keys also write a row to
// the event log.
#include "PanelDialog.h"

class QLabel;

namespace gramon {

class PanelKey;

// Controls of dialog 166.
inline constexpr int IDC_EM_LINE1 = 1088;
inline constexpr int IDC_EM_LINE2 = 1089;
inline constexpr int IDC_EM_SILENCE_LAMP = 1090;
inline constexpr int IDC_EM_HEADER = 1099;
inline constexpr int IDC_EM_DIGIT0 = 1068;  // 1068 to 1077: "0" to "9"
inline constexpr int IDC_EM_NEXT = 1078;    // ">"
inline constexpr int IDC_EM_PREVIOUS = 1067; // "<"
inline constexpr int IDC_EM_CHANGE = 1079;
inline constexpr int IDC_EM_YES = 1086;
inline constexpr int IDC_EM_NO = 1085;
inline constexpr int IDC_EM_ENTER = 1084;
inline constexpr int IDC_EM_RESET = 32776;
inline constexpr int IDC_EM_ACKNOWLEDGE = 1081;
inline constexpr int IDC_EM_SILENCE = 1082;
inline constexpr int IDC_EM_STOP_SIRENS = 1083;
inline constexpr int IDC_EM_SHIFT = 1087;
inline constexpr int IDC_EM_LETTERS_AM = 1095;
inline constexpr int IDC_EM_LETTERS_NZ = 1096;
inline constexpr int IDC_EM_LEGEND = 1097;

class CPanelEmulationDlg : public PanelDialog {
    Q_OBJECT
public:
    // `restricted`: opened with user password 1; the 16 keypad keys are then disabled.
    CPanelEmulationDlg(PanelKeys &keys, CTabEvent &log, bool restricted, QWidget *parent = nullptr);

protected:
    void opened() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void keypad(quint8 code);
    void command(int textId, quint8 code);
    void silence();
    PanelKey *makeKey(int id, const QString &caption, QWidget *parent);
    QWidget *buildHeader();
    QWidget *buildCommandKeys();
    int lowerRowHeight(int row) const;

    QLabel *lines_[2] = {};
    QLabel *lamp_ = nullptr;
};

} // namespace gramon
