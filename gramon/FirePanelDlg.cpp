/*
 * Builds the fire panel's front as a dialog, sized in dialog units taken from the font: a bezelled
 * four-line display, the zone plate, two lamp columns, the function keys, a navigation cross and a
 * twelve-key keypad. Every key is made by makeKey, whose click handler calls press, and press
 * appends the key's single code byte to keys_.PanelCommandQueue. Function keys write a log row
 * first, and keypad presses restart the idle timer. opened hands the four display labels to
 * keys_.displayLines and colours the lamps once. idleTick closes the dialog only while the queue
 * is empty, and closing stops the timer.
 */
#include "FirePanelDlg.h"

#include "Artwork.h"
#include "FixedPitchFont.h"
#include "GramonTexts.h"
#include "LedIndicator.h"
#include "PanelArtwork.h"
#include "PanelKey.h"
#include "Resources.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace gramon {

namespace {

// Fills both the display frame and each of its four labels, so the lines and the gaps between them
// show one colour.
const QColor kDisplayColour(253, 243, 189);
// The lamp colour of the SOUNDERS ON, SILENCE BUZZER and EVACUATION keys.
const QColor kLampGrey(125, 125, 125);
// paintEvent fills the whole dialog with this colour and outlines the front in a darker shade of
// it.
const QColor kEnclosure(0xA3, 0x1F, 0x1F);
// kFace fills the rounded front, kPlate and kPlateBorder are used by every lamp and key plate, and
// kBezel surrounds the display.
const QColor kFace(0xEC, 0xEB, 0xE6);
const QColor kPlate(0xE1, 0xE0, 0xDA);
const QColor kPlateBorder(0xB4, 0xB2, 0xAA);
const QColor kBezel(0x33, 0x33, 0x33);

// Forwards to panelPrint, with left and vertically centred as the default alignment.
QLabel *print(const QString &text, QWidget *parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return panelPrint(text, parent, align);
}

} // namespace

// Describes each key of the front once: its control id, how press treats it, the one code byte it
// queues and, for function keys, the ellipse colour plus the id and colour of the lamp drawn
// inside the key. Keypad keys carry a legend instead of an ellipse and a lamp.
struct CFirePanelDlg::Key {
    enum Kind { Function, Keypad, Evacuation };
    int id;
    Kind kind;
    quint8 code;
    int textId;        // the log row of a function key; its printed name
    PanelLegend legend;
    QColor body;       // a function key's ellipse
    int lamp;          // the lamp inside a function key
    QColor lampColour;
};

namespace {

using Key = CFirePanelDlg::Key;

// Larger than the panel's 23 x 16 units, so that the letter groups can be read.
QSize keypadKeySize(const DialogUnits &u)
{
    // Shared by buildNavigation and buildKeypad, so all seventeen keypad-style keys are one size.
    return QSize(u.w(28), u.h(20));
}

} // namespace

// Function keys in the two columns of the front: left SOUNDERS ON, RESET, EVACUATION; right
// SOUNDERS SILENCE, SILENCE BUZZER.
static const CFirePanelDlg::Key kFunctionKeys[] = {
    {IDC_FP_SOUNDERS_ON, Key::Function, 3, kStrSoundAlarmsPushed, {}, QColor(0xA9, 0xA8, 0xA3),
     IDC_FP_LAMP_SOUNDERS_ON, kLampGrey},
    {IDC_FP_SOUNDERS_SILENCE, Key::Function, 4, kStrSilenceAlarmsPushed, {}, QColor(0xD0, 0x2A, 0x2A),
     IDC_FP_LAMP_SOUNDERS_SILENCE, QColor(255, 0, 0)},
    {IDC_FP_RESET, Key::Function, 2, kStrResetPushed, {}, QColor(0x2E, 0x8B, 0x3A), IDC_FP_LAMP_RESET,
     QColor(0, 125, 0)},
    {IDC_FP_SILENCE_BUZZER, Key::Function, 5, kStrMutePushed, {}, QColor(0xA9, 0xA8, 0xA3),
     IDC_FP_LAMP_SILENCE_BUZZER, kLampGrey},
    {IDC_FP_EVACUATION, Key::Evacuation, 0, 0, {}, QColor(0xA9, 0xA8, 0xA3), IDC_FP_LAMP_EVACUATION, kLampGrey},
};
// Their printed names, in the same order.
static const int kFunctionNames[] = {kStrFpSoundersOn, kStrFpSoundersSilence, kStrFpReset, kStrFpSilenceBuzzer,
                                     kStrFpEvacuation};

// A keypad key has no log row, body colour or lamp, so those fields are zero or default; press
// only queues its code.
static CFirePanelDlg::Key keypadKey(int id, quint8 code, PanelLegend legend)
{
    return {id, Key::Keypad, code, 0, legend, {}, 0, {}};
}

// The idle timer gets its period here but starts only in opened. Row 0 holds the display across
// all four columns. Row 1 holds the zones across three columns with the navigation cross beside
// them. Row 2 holds the general lamps, the function keys, the status lamps and the keypad.
CFirePanelDlg::CFirePanelDlg(PanelKeys &keys, CTabEvent &log, bool restricted, int idleMs, QWidget *parent)
    : PanelDialog(keys, keys.PanelCommandQueue, log, restricted, parent)
{
    setObjectName(QString::number(IDD_FIRE_PANEL));
    setWindowTitle(text(kStrFirePanelCaption));
    setWindowIcon(monitorIcon(IDI_FIRE_PANEL));

    // The timer is named by the number of its id, like the controls, so findChild can locate it
    // among the dialog's children.
    idle_ = new QTimer(this);
    idle_->setObjectName(QString::number(kIdleTimer));
    idle_->setInterval(idleMs);
    connect(idle_, &QTimer::timeout, this, &CFirePanelDlg::idleTick);

    const DialogUnits u(fontMetrics());
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(u.w(12), u.h(10), u.w(12), u.h(10));
    grid->setHorizontalSpacing(u.w(6));
    grid->setVerticalSpacing(u.h(5));
    grid->addWidget(buildDisplay(), 0, 0, 1, 4, Qt::AlignHCenter);
    grid->addWidget(buildZones(), 1, 0, 1, 3);
    grid->addWidget(buildNavigation(), 1, 3);
    // The five general lamps take consecutive text ids from kStrFpGeneral1 and consecutive lamp
    // ids from IDC_FP_GENERAL1.
    grid->addWidget(buildLampColumn(IDC_FP_GENERAL1, {kStrFpGeneral1, kStrFpGeneral1 + 1, kStrFpGeneral1 + 2,
                                                      kStrFpGeneral1 + 3, kStrFpGeneral1 + 4}),
                    2, 0);
    grid->addWidget(buildFunctionKeys(), 2, 1);
    // Likewise, the seven status lamps take text ids from kStrFpStatus1 and lamp ids from
    // IDC_FP_STATUS1.
    std::vector<int> status;
    for (int i = 0; i < 7; ++i)
        status.push_back(kStrFpStatus1 + i);
    grid->addWidget(buildLampColumn(IDC_FP_STATUS1, status), 2, 2);
    grid->addWidget(buildKeypad(), 2, 3);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *CFirePanelDlg::buildDisplay()
{
    const DialogUnits u(fontMetrics());
    auto *bezel = new PanelPlate(kBezel, kBezel.darker(150), this);
    auto *outer = new QVBoxLayout(bezel);
    outer->setContentsMargins(u.w(6), u.h(4), u.w(6), u.h(4));
    auto *frame = new QFrame(bezel);
    frame->setObjectName(QString::number(IDC_FP_DISPLAY));
    frame->setAutoFillBackground(true);
    QPalette fp = frame->palette();
    fp.setColor(QPalette::Window, kDisplayColour);
    frame->setPalette(fp);
    outer->addWidget(frame);

    auto *lines = new QVBoxLayout(frame);
    // The frame is wider than the lines, as on the panel.
    lines->setContentsMargins(u.w(21), u.h(3), u.w(21), u.h(3));
    lines->setSpacing(0);
    // The wanted font is a fixed-pitch typewriter face. setPointSizeF runs last, so its 9.75
    // points replace the 10 given to the constructor.
    QFont wanted(QStringLiteral("Courier New"), 10);
    wanted.setStyleHint(QFont::TypeWriter);
    wanted.setFixedPitch(true);
    wanted.setPointSizeF(9.75);
    const QFont fixed = varnel::fixedPitchFont(wanted);
    // The ids are not in numeric order. Label i takes ids[i], so lines_[0] to lines_[3] run top to
    // bottom, and opened passes them on in that order.
    const int ids[4] = {IDC_FP_LINE1, IDC_FP_LINE2, IDC_FP_LINE3, IDC_FP_LINE4};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(frame);
        l->setObjectName(QString::number(ids[i]));
        l->setFont(fixed);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, kDisplayColour);
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        // A panel line holds 40 characters.
        l->setFixedWidth(qMax(u.w(295), QFontMetrics(fixed).horizontalAdvance(QString(40, QLatin1Char('M'))) + 4));
        l->setFixedHeight(QFontMetrics(fixed).height() + 2);
        lines->addWidget(l);
        lines_[i] = l;
    }
    return bezel;
}

// Each lamp made here is kept in lamps_, so opened can colour every one of them. The size is at
// least 10 pixels square.
CLedIndicator *CFirePanelDlg::makeLamp(int id, QWidget *parent)
{
    auto *lamp = new CLedIndicator(id, parent);
    const DialogUnits u(fontMetrics());
    lamp->setFixedSize(qMax(10, u.w(6)), qMax(10, u.w(6)));
    lamps_.push_back(lamp);
    return lamp;
}

QWidget *CFirePanelDlg::buildZones()
{
    const DialogUnits u(fontMetrics());
    auto *plate = new PanelPlate(kPlate, kPlateBorder, this);
    auto *grid = new QGridLayout(plate);
    grid->setContentsMargins(u.w(6), u.h(5), u.w(6), u.h(5));
    grid->setHorizontalSpacing(u.w(5));
    grid->setVerticalSpacing(u.h(2));
    // Row 0 holds the alarm lamps, row 1 the zone numbers and row 2 the fault lamps. Column 0
    // holds the row names and columns 1 to 20 the zones. Zone n uses lamp IDC_FP_ZONE_ALARM1 + n -
    // 1, so zone 20 uses 1162.
    grid->addWidget(print(text(kStrFpZoneAlarm), plate), 0, 0);
    grid->addWidget(print(text(kStrFpZoneFault), plate), 2, 0);
    grid->setColumnMinimumWidth(0, u.w(60));
    for (int zone = 1; zone <= 20; ++zone) {
        grid->addWidget(makeLamp(IDC_FP_ZONE_ALARM1 + zone - 1, plate), 0, zone, Qt::AlignCenter);
        auto *number = print(QString::number(zone), plate, Qt::AlignCenter);
        QFont f = number->font();
        // The zone numbers are set not bold, whatever font print gave them.
        f.setBold(false);
        number->setFont(f);
        grid->addWidget(number, 1, zone, Qt::AlignCenter);
        grid->addWidget(makeLamp(IDC_FP_ZONE_FAULT1 + zone - 1, plate), 2, zone, Qt::AlignCenter);
    }
    // Equal stretch spreads any extra width evenly over the twenty zone columns, while column 0
    // keeps its minimum width.
    for (int zone = 1; zone <= 20; ++zone)
        grid->setColumnStretch(zone, 1);
    return plate;
}

// Text i is printed right-aligned in row i and paired with lamp id firstId + i.
QWidget *CFirePanelDlg::buildLampColumn(int firstId, const std::vector<int> &texts)
{
    const DialogUnits u(fontMetrics());
    auto *plate = new PanelPlate(kPlate, kPlateBorder, this);
    auto *grid = new QGridLayout(plate);
    grid->setContentsMargins(u.w(6), u.h(5), u.w(6), u.h(5));
    grid->setHorizontalSpacing(u.w(4));
    grid->setVerticalSpacing(u.h(5));
    std::vector<QLabel *> names;
    int rowHeight = 0;
    for (int i = 0; i < int(texts.size()); ++i) {
        names.push_back(print(text(texts[i]), plate, Qt::AlignRight | Qt::AlignVCenter));
        rowHeight = std::max(rowHeight, names.back()->sizeHint().height());
        grid->addWidget(names.back(), i, 0);
        grid->addWidget(makeLamp(firstId + i, plate), i, 1, Qt::AlignCenter);
    }
    // Even rows, though a name with accented capitals needs more height than the others.
    for (QLabel *name : names)
        name->setMinimumHeight(rowHeight);
    // The stretch row below the last lamp takes any spare height, so the lamp rows stay together
    // at the top.
    grid->setRowStretch(int(texts.size()), 1);
    return plate;
}

// Keypad keys show their legend and are locked when the dialog is restricted; all other keys get
// an ellipse. The lambda copies the Key, so the temporaries built in buildNavigation and
// buildKeypad need not outlive the button.
PanelKey *CFirePanelDlg::makeKey(const Key &key, QWidget *parent)
{
    auto *button = new PanelKey(key.id, parent);
    if (key.kind == Key::Keypad) {
        button->setIcon(panelKeyLegend(key.legend));
        button->setLocked(restricted());
    } else {
        button->setEllipse(key.body);
    }
    connect(button, &QAbstractButton::clicked, this, [this, key, button] { press(key, button); });
    return button;
}

QWidget *CFirePanelDlg::buildFunctionKeys()
{
    // Two staggered columns of keys, their names printed between them, each beside its key.
    const DialogUnits u(fontMetrics());
    auto *plate = new PanelPlate(kPlate, kPlateBorder, this);
    const int margin = u.w(6);
    const QSize keySize(u.w(55), u.h(28));
    const int step = u.h(37);
    const int gap = u.w(6);
    std::vector<QLabel *> names;
    int nameWidth = 0;
    // The names are measured before any key is placed, because the widest name fixes nameX and
    // rightX.
    for (int name : kFunctionNames) {
        auto *l = print(text(name), plate);
        l->adjustSize();
        nameWidth = qMax(nameWidth, l->sizeHint().width());
        names.push_back(l);
    }
    const int leftX = margin;
    const int nameX = leftX + keySize.width() + gap;
    const int rightX = nameX + nameWidth + gap;
    int left = 0;
    int right = 0;
    for (int i = 0; i < 5; ++i) {
        const Key &key = kFunctionKeys[i];
        // Only the two silence keys go to the right column; every other key goes to the left.
        const bool inLeft = key.id != IDC_FP_SOUNDERS_SILENCE && key.id != IDC_FP_SILENCE_BUZZER;
        // In kFunctionKeys order: SOUNDERS ON is left at margin, SOUNDERS SILENCE is right at
        // margin + step/2, RESET is left at margin + step, SILENCE BUZZER is right at margin +
        // step/2 + step, and EVACUATION is left at margin + 2 * step.
        const int y = margin + (inLeft ? left++ * step : step / 2 + right++ * step);
        PanelKey *button = makeKey(key, plate);
        button->setGeometry(QRect(QPoint(inLeft ? leftX : rightX, y), keySize));
        // A wider lamp than the others, so that its colour shows round the dot.
        CLedIndicator *lamp = makeLamp(key.lamp, button);
        lamp->setFixedSize(u.w(11), u.h(6));
        // The lamp is a child of the button, so it moves with the button. It sits a fifth of the
        // key's width in from the left and is centred vertically.
        lamp->move(keySize.width() / 5, (keySize.height() - lamp->height()) / 2);
        QLabel *name = names[i];
        // Each name aligns towards its own key: left-column names to the left, right-column names
        // to the right.
        name->setAlignment((inLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        name->setGeometry(nameX, y, nameWidth, keySize.height());
    }
    // The height covers the three left keys, two steps plus one key height plus two margins. The
    // right column's lower key ends half a step above that, so it fits inside.
    plate->setFixedSize(rightX + keySize.width() + margin, margin * 2 + 2 * step + keySize.height());
    return plate;
}

QWidget *CFirePanelDlg::buildNavigation()
{
    const DialogUnits u(fontMetrics());
    auto *plate = new PanelPlate(kPlate, kPlateBorder, this);
    auto *grid = new QGridLayout(plate);
    grid->setContentsMargins(u.w(6), u.h(4), u.w(6), u.h(4));
    grid->setSpacing(u.w(2));
    const QSize size = keypadKeySize(u);
    const struct {
        Key key;
        int row, column;
    } keys[] = {
        {keypadKey(IDC_FP_UP, 14, PanelLegend::Up), 0, 1},
        {keypadKey(IDC_FP_LEFT, 17, PanelLegend::Left), 1, 0},
        {keypadKey(IDC_FP_ENTER, 13, PanelLegend::Enter), 1, 1},
        {keypadKey(IDC_FP_RIGHT, 16, PanelLegend::Right), 1, 2},
        {keypadKey(IDC_FP_DOWN, 15, PanelLegend::Down), 2, 1},
    };
    // The navigation keys queue codes 13 to 17, the same one-byte path as the keypad.
    for (const auto &k : keys) {
        PanelKey *b = makeKey(k.key, plate);
        b->setFixedSize(size);
        grid->addWidget(b, k.row, k.column);
    }
    return plate;
}

QWidget *CFirePanelDlg::buildKeypad()
{
    const DialogUnits u(fontMetrics());
    auto *plate = new PanelPlate(kPlate, kPlateBorder, this);
    auto *grid = new QGridLayout(plate);
    grid->setContentsMargins(u.w(6), u.h(5), u.w(6), u.h(5));
    grid->setSpacing(u.w(2));
    const QSize size = keypadKeySize(u);
    // 1 2 3 / 4 5 6 / 7 8 9 / * 0 #
    for (int slot = 0; slot < 12; ++slot) {
        Key key;
        if (slot == 9)
            key = keypadKey(IDC_FP_STAR, 11, PanelLegend::Star);
        else if (slot == 11)
            key = keypadKey(IDC_FP_HASH, 12, PanelLegend::Hash);
        else {
            const int d = slot == 10 ? 0 : slot + 1;
            // For slot 10, d is 0, so the key is IDC_FP_DIGIT[0] (1103) and queues the character
            // '0'. The legend offset from Digit0 needs Digit0 to Digit9 to be consecutive in
            // PanelLegend.
            key = keypadKey(IDC_FP_DIGIT[d], quint8('0' + d), PanelLegend(int(PanelLegend::Digit0) + d));
        }
        PanelKey *b = makeKey(key, plate);
        b->setFixedSize(size);
        grid->addWidget(b, slot / 3, slot % 3);
    }
    // The spare row below the four key rows takes any extra height.
    grid->setRowStretch(4, 1);
    return plate;
}

// The display labels go to keys_.displayLines only when the dialog opens. Every lamp is first set
// to the button face colour, then each function key's lamp, found by the number of its id, gets
// the colour from kFunctionKeys.
void CFirePanelDlg::opened()
{
    for (int i = 0; i < 4; ++i)
        keys_.displayLines[i] = lines_[i];
    idle_->start();
    // The lamps are set once here and never follow the panel.
    const QColor face = palette().color(QPalette::Button);
    for (CLedIndicator *lamp : lamps_)
        lamp->SetColor(face);
    for (const Key &key : kFunctionKeys)
        if (auto *lamp = findChild<CLedIndicator *>(QString::number(key.lamp)))
            lamp->SetColor(key.lampColour);
    update();
}

void CFirePanelDlg::press(const Key &key, PanelKey *button)
{
    switch (key.kind) {
    case Key::Function:
        // The row first: the press is on record even if the code is never sent.
        logKey(key.textId);
        // One byte per press. A function key press does not restart the idle timer.
        keys_.PanelCommandQueue.append(char(key.code));
        break;
    case Key::Keypad:
        // A locked key, as in a restricted dialog, queues nothing and leaves the idle timer
        // running as it was.
        if (button->isLocked())
            return;
        keys_.PanelCommandQueue.append(char(key.code));
        // Each accepted keypad press gives another full idle period before the dialog can close.
        idle_->start();
        break;
    case Key::Evacuation:
        break;
    }
}

// The timer repeats, so while codes are still queued the check comes back after each further
// period.
void CFirePanelDlg::idleTick()
{
    // Codes still waiting keep the view open: they are sent only while it is.
    if (keys_.PanelCommandQueue.isEmpty())
        done(IDCANCEL);
}

void CFirePanelDlg::closing()
{
    // Stops the timer so no tick arrives after the dialog has closed.
    idle_->stop();
}

void CFirePanelDlg::paintEvent(QPaintEvent *)
{
    // The red enclosure around the panel's printed front.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kEnclosure);
    const DialogUnits u(fontMetrics());
    // The front is inset 5 by 4 dialog units, which leaves the enclosure colour showing as a
    // border around the rounded face.
    const QRectF front = QRectF(rect()).adjusted(u.w(5), u.h(4), -u.w(5), -u.h(4));
    p.setPen(QPen(kEnclosure.darker(140), 1.5));
    p.setBrush(kFace);
    p.drawRoundedRect(front, 8, 8);
}

} // namespace gramon
