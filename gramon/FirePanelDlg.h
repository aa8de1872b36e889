#pragma once
// The fire-panel view (dialog 138 "Master fire panel"): the panel's front with its four-line
// display, its lamps and its keys. Each key press queues one code in PanelCommandQueue for the
// reply road to hand to the panel; the function keys also write a row to the event log. The
// lamps show fixed colours; panel messages change only the display lines. An idle timer closes
// the view once nothing is left to send.
#include "PanelDialog.h"

#include <vector>

class QTimer;

namespace gramon {

class CLedIndicator;
class PanelKey;

// Controls of dialog 138.
inline constexpr int IDC_FP_LINE1 = 1090;  // the display lines, top to bottom
inline constexpr int IDC_FP_LINE2 = 1093;
inline constexpr int IDC_FP_LINE3 = 1094;
inline constexpr int IDC_FP_LINE4 = 1092;
inline constexpr int IDC_FP_DISPLAY = 1195; // the display's frame
inline constexpr int IDC_FP_RESET = 1109;
inline constexpr int IDC_FP_SOUNDERS_ON = 1085;
inline constexpr int IDC_FP_SOUNDERS_SILENCE = 1086;
inline constexpr int IDC_FP_SILENCE_BUZZER = 1087;
inline constexpr int IDC_FP_EVACUATION = 1111;
inline constexpr int IDC_FP_DIGIT[10] = {1103, 1088, 1095, 1091, 1089, 1097, 1098, 1096, 1100, 1101};
inline constexpr int IDC_FP_STAR = 1099;
inline constexpr int IDC_FP_HASH = 1102;
inline constexpr int IDC_FP_ENTER = 1105;
inline constexpr int IDC_FP_UP = 1104;
inline constexpr int IDC_FP_DOWN = 1108;
inline constexpr int IDC_FP_RIGHT = 1107;
inline constexpr int IDC_FP_LEFT = 1106;
inline constexpr int IDC_FP_ZONE_ALARM1 = 1143;  // 1143 to 1162: zones 1 to 20
inline constexpr int IDC_FP_ZONE_FAULT1 = 1163;  // 1163 to 1182
inline constexpr int IDC_FP_GENERAL1 = 1183;     // 1183 to 1187: SUPPLY ON to TEST
inline constexpr int IDC_FP_STATUS1 = 1188;      // 1188 to 1194: OUT OF SERVICE to EARTH FAULT
inline constexpr int IDC_FP_LAMP_SOUNDERS_ON = 1138;
inline constexpr int IDC_FP_LAMP_RESET = 1139;
inline constexpr int IDC_FP_LAMP_EVACUATION = 1140;
inline constexpr int IDC_FP_LAMP_SOUNDERS_SILENCE = 1141;
inline constexpr int IDC_FP_LAMP_SILENCE_BUZZER = 1142;

class CFirePanelDlg : public PanelDialog {
    Q_OBJECT
public:
    static constexpr int kIdleTimer = 15;
    static constexpr int kIdleMs = 180000;

    // `restricted`: opened with user password 1; the keypad and navigation keys then take no
    // presses. `idleMs`: the period of the idle timer.
    CFirePanelDlg(PanelKeys &keys, CTabEvent &log, bool restricted, int idleMs = kIdleMs, QWidget *parent = nullptr);

    // One key of the front: what a press queues and writes.
    struct Key;

    QTimer *idleTimer() const { return idle_; }

protected:
    void opened() override;
    void closing() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void press(const Key &key, PanelKey *button);
    void idleTick();
    QWidget *buildDisplay();
    QWidget *buildZones();
    QWidget *buildLampColumn(int firstId, const std::vector<int> &texts);
    QWidget *buildFunctionKeys();
    QWidget *buildNavigation();
    QWidget *buildKeypad();
    PanelKey *makeKey(const Key &key, QWidget *parent);
    CLedIndicator *makeLamp(int id, QWidget *parent);

    QTimer *idle_;
    std::vector<CLedIndicator *> lamps_;
    QLabel *lines_[4] = {};
};

} // namespace gramon
