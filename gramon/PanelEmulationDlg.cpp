/*
 * Builds the emulation dialog's face with Qt layouts measured in dialog units. It has a grey
 * header with the icon and two green display lines on a dark plate, a 14-column grid of keypad
 * keys over two letter strips, and under these a group of command keys with the silence lamp, plus
 * the Enter, No and Yes keys. Each key press appends one code to keys_.EmulationKeyQueue, and the
 * command and silence keys also write a log row through logKey. opened() hands the display labels
 * and the lamp to PanelKeys so that other code can write to them; the base class unbinds them and
 * drops unsent codes when the dialog closes. Keys are found again by an objectName equal to their
 * numeric id, so each id must be unique within the dialog.
 */
#include "PanelEmulationDlg.h"

#include "Artwork.h"
#include "GramonTexts.h"
#include "PanelKey.h"
#include "Resources.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace gramon {

namespace {

const QColor kHeader(128, 128, 128);
const QColor kDisplay(128, 255, 128);
const QColor kLegendStrip(192, 192, 192);
const QColor kFace(0xDD, 0xDC, 0xD6);

// Gives panelPrint a centred default alignment for the many single labels of this face.
QLabel *print(const QString &text, QWidget *parent, Qt::Alignment align = Qt::AlignCenter, qreal scale = 0.85)
{
    return panelPrint(text, parent, align, scale);
}

// The label is named by its id so findChild can find it. It fills its own background, which lets
// the lamp's colour change later through its palette.
QLabel *strip(int id, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::number(id));
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    l->setPalette(p);
    return l;
}

} // namespace

// Passing EmulationKeyQueue as the queue makes the base class drop this queue on closing. It also
// lets dropUnsentKeys roll back the silence lamp, because that step compares the queue's address
// with EmulationKeyQueue.
CPanelEmulationDlg::CPanelEmulationDlg(PanelKeys &keys, CTabEvent &log, bool restricted, QWidget *parent)
    : PanelDialog(keys, keys.EmulationKeyQueue, log, restricted, parent)
{
    setObjectName(QString::number(IDD_PANEL_EMULATION));
    setWindowTitle(text(kStrEmulationCaption));
    setWindowIcon(monitorIcon(IDI_FIRE_PANEL));

    // w(n) is n quarters of the average character width and h(n) is n eighths of the font height;
    // with a 16-pixel height, h(20) = 40 and h(6) = 12.
    const DialogUnits u(fontMetrics());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, u.h(6));
    outer->setSpacing(u.h(8));
    outer->addWidget(buildHeader());

    // The keys stand in columns one key wide; the letter legends run under them in two strips.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(u.w(4), 0, u.w(4), 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    const QSize key(u.w(24), u.h(20));
    // Column 0 holds Shift, columns 1 to 10 the digits, and columns 11 to 13 the next, previous
    // and change keys.
    for (int column = 0; column < 14; ++column)
        grid->setColumnMinimumWidth(column, u.w(28));

    grid->addWidget(print(text(kStrEmShift), this), 0, 0);
    grid->addWidget(print(text(kStrEmChange), this), 0, 13);
    auto *shift = makeKey(IDC_EM_SHIFT, QString(), this);
    // Checkable, so PanelKey::paintEvent keeps it drawn pressed while it is checked.
    shift->setCheckable(true);
    grid->addWidget(shift, 1, 0, Qt::AlignCenter);
    for (int d = 0; d <= 9; ++d) {
        auto *b = makeKey(IDC_EM_DIGIT0 + d, QString::number(d), this);
        // Digit d queues code d, so codes 0 to 9 are the digits.
        connect(b, &QAbstractButton::clicked, this, [this, d] { keypad(quint8(d)); });
        grid->addWidget(b, 1, 1 + d, Qt::AlignCenter);
    }
    const struct {
        int id;
        const char *caption;
        quint8 code;
        int column;
    } more[] = {{IDC_EM_NEXT, ">", 10, 11}, {IDC_EM_PREVIOUS, "<", 11, 12}, {IDC_EM_CHANGE, "", 12, 13}};
    for (const auto &m : more) {
        auto *b = makeKey(m.id, QString::fromLatin1(m.caption), this);
        connect(b, &QAbstractButton::clicked, this, [this, code = m.code] { keypad(code); });
        grid->addWidget(b, 1, m.column, Qt::AlignCenter);
    }
    // Row 1 is 4 dialog units taller than a key.
    grid->setRowMinimumHeight(1, key.height() + u.h(4));

    grid->addWidget(strip(IDC_EM_LEGEND, kHeader, this), 2, 0);
    // The A-M strip starts under the first digit, and the N-Z strip runs the full width one row
    // below.
    grid->addWidget(strip(IDC_EM_LETTERS_AM, kLegendStrip, this), 2, 1, 1, 13);
    grid->addWidget(strip(IDC_EM_LETTERS_NZ, kLegendStrip, this), 3, 0, 1, 14);
    const QString am = text(kStrEmLettersAM);
    const QString nz = text(kStrEmLettersNZ);
    // One label per character is laid over the strips from column 1. Texts shorter than 13
    // characters leave columns empty, and characters past the 13th are not shown.
    for (int i = 0; i < 13; ++i) {
        if (i < am.size())
            grid->addWidget(print(am.mid(i, 1), this, Qt::AlignCenter, 0.8), 2, 1 + i);
        if (i < nz.size())
            grid->addWidget(print(nz.mid(i, 1), this, Qt::AlignCenter, 0.8), 3, 1 + i);
    }
    grid->setRowMinimumHeight(4, u.h(14));

    // The command keys under the digits 4 to 7, in rows of the same heights as those of Enter,
    // No and Yes under the last three keys.
    for (int row = 5; row <= 8; ++row)
        grid->setRowMinimumHeight(row, lowerRowHeight(row - 5));
    // The group spans rows 5 to 8 and columns 4 to 9. Rows 5 to 8 take lowerRowHeight(0) to
    // lowerRowHeight(3), the same heights as the group's own rows, so the Enter, No and Yes keys
    // on row 7 line up with the command keys on the group's row 2.
    grid->addWidget(buildCommandKeys(), 5, 4, 4, 6, Qt::AlignHCenter | Qt::AlignTop);
    grid->addWidget(print(text(kStrEmDigits), this), 5, 12);
    grid->addWidget(print(text(kStrEmLetters), this), 6, 12);
    grid->addWidget(print(text(kStrEmWords), this), 6, 13);
    const struct {
        int id;
        quint8 code;
        int below;
        int column;
    } answers[] = {{IDC_EM_ENTER, 15, kStrEmEnter, 11}, {IDC_EM_NO, 14, kStrEmNo, 12}, {IDC_EM_YES, 13, kStrEmYes, 13}};
    for (const auto &a : answers) {
        auto *b = makeKey(a.id, QString(), this);
        connect(b, &QAbstractButton::clicked, this, [this, code = a.code] { keypad(code); });
        grid->addWidget(b, 7, a.column, Qt::AlignCenter);
        grid->addWidget(print(text(a.below), this), 8, a.column);
    }
    outer->addLayout(grid);
    // The dialog keeps the size its layout asks for and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Disables the 10 digits and the 6 keys listed here; Shift, the command keys and the silence
    // key stay usable. Each listed id is created above, so findChild finds it.
    if (restricted) {
        for (int id : {IDC_EM_NEXT, IDC_EM_PREVIOUS, IDC_EM_CHANGE, IDC_EM_YES, IDC_EM_NO, IDC_EM_ENTER})
            findChild<PanelKey *>(QString::number(id))->setEnabled(false);
        for (int d = 0; d <= 9; ++d)
            findChild<PanelKey *>(QString::number(IDC_EM_DIGIT0 + d))->setEnabled(false);
    }
}

PanelKey *CPanelEmulationDlg::makeKey(int id, const QString &caption, QWidget *parent)
{
    auto *b = new PanelKey(id, parent);
    b->setText(caption);
    const DialogUnits u(fontMetrics());
    // The same 24 by 20 dialog units as `key` in the constructor.
    b->setFixedSize(u.w(24), u.h(20));
    return b;
}

QWidget *CPanelEmulationDlg::buildHeader()
{
    const DialogUnits u(fontMetrics());
    auto *header = new QFrame(this);
    header->setObjectName(QString::number(IDC_EM_HEADER));
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, kHeader);
    header->setPalette(hp);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(u.w(8), u.h(6), u.w(4), u.h(6));
    auto *icon = new QLabel(header);
    // Requested at the device pixel ratio so the 32 by 32 icon stays sharp on high-density
    // screens.
    icon->setPixmap(monitorIcon(IDI_FIRE_PANEL).pixmap(QSize(32, 32), devicePixelRatio()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addStretch();
    auto *bezel = new PanelPlate(QColor(0x2A, 0x2A, 0x2A), QColor(0x18, 0x18, 0x18), header);
    auto *lines = new QVBoxLayout(bezel);
    lines->setContentsMargins(u.w(3), u.h(2), u.w(3), u.h(2));
    lines->setSpacing(0);
    QFont arial(QStringLiteral("Arial"), 9);
    arial.setStyleHint(QFont::SansSerif);
    const int ids[2] = {IDC_EM_LINE1, IDC_EM_LINE2};
    for (int i = 0; i < 2; ++i) {
        QLabel *l = strip(ids[i], kDisplay, bezel);
        l->setFont(arial);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        l->setIndent(u.w(2));
        // A fixed width and a height of one text line plus 2 pixels keep long texts from growing
        // the fixed-size dialog; they are clipped instead.
        l->setFixedSize(u.w(292), QFontMetrics(arial).height() + 2);
        lines->addWidget(l);
        // Kept for opened(), which binds both lines into PanelKeys.
        lines_[i] = l;
    }
    row->addWidget(bezel);
    return header;
}

int CPanelEmulationDlg::lowerRowHeight(int row) const
{
    // Two lines of names, the keys, and a line of names or the lamp.
    const DialogUnits u(fontMetrics());
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setBold(true);
    const int line = QFontMetrics(f).height();
    // Row 2 holds the keys, a key height plus 4 units; rows 0, 1 and 3 hold one line of bold print
    // at 0.85 scale, the same as panelPrint's default.
    return row == 2 ? u.h(20) + u.h(4) : line;
}

QWidget *CPanelEmulationDlg::buildCommandKeys()
{
    // Two lines of names above the keys, and the silence lamp under its key.
    const DialogUnits u(fontMetrics());
    auto *group = new QWidget(this);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(u.w(4));
    grid->setVerticalSpacing(0);
    const struct {
        int id;
        int line1, line2;
    } keys[] = {
        {IDC_EM_RESET, 0, kStrEmReset},
        {IDC_EM_ACKNOWLEDGE, 0, kStrEmEnter},
        {IDC_EM_SILENCE, kStrEmSilence, kStrEmReactivate},
        {IDC_EM_STOP_SIRENS, kStrEmStop, kStrEmSirens},
    };
    for (int i = 0; i < 4; ++i) {
        // A line1 of 0 means the key has only one line of names, as reset and acknowledge do.
        if (keys[i].line1)
            grid->addWidget(print(text(keys[i].line1), group), 0, i);
        grid->addWidget(print(text(keys[i].line2), group), 1, i);
        auto *b = makeKey(keys[i].id, QString(), group);
        grid->addWidget(b, 2, i, Qt::AlignCenter);
    }
    for (int row = 0; row <= 3; ++row)
        grid->setRowMinimumHeight(row, lowerRowHeight(row));
    // findChild searches recursively, so it finds keys that are children of `group`. Reset queues
    // 60, acknowledge 20 and stop sirens 30, each after its log row.
    connect(findChild<PanelKey *>(QString::number(IDC_EM_RESET)), &QAbstractButton::clicked, this,
            [this] { command(kStrResetPushed, 60); });
    connect(findChild<PanelKey *>(QString::number(IDC_EM_ACKNOWLEDGE)), &QAbstractButton::clicked, this,
            [this] { command(kStrMutePushed, 20); });
    connect(findChild<PanelKey *>(QString::number(IDC_EM_STOP_SIRENS)), &QAbstractButton::clicked, this,
            [this] { command(kStrSoundAlarmsPushed, 30); });
    // The silence key has its own slot because its code depends on the lamp.
    connect(findChild<PanelKey *>(QString::number(IDC_EM_SILENCE)), &QAbstractButton::clicked, this,
            &CPanelEmulationDlg::silence);

    // Starts in the off colour; opened() repaints it from SilenceLampOn.
    lamp_ = strip(IDC_EM_SILENCE_LAMP, PanelKeys::kSilenceLampOffColour, group);
    lamp_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lamp_->setFixedSize(u.w(24), qMax(6, u.h(5)));
    grid->addWidget(lamp_, 3, 2, Qt::AlignCenter);
    return group;
}

void CPanelEmulationDlg::opened()
{
    // Called by the base class's showEvent once for each opening.
    keys_.displayLines[0] = lines_[0];
    keys_.displayLines[1] = lines_[1];
    keys_.silenceLamp = lamp_;
    // The lamp tells what the next silence press asks for, also after the panel changed it.
    keys_.setSilenceLamp(keys_.SilenceLampOn);
}

void CPanelEmulationDlg::keypad(quint8 code)
{
    // Keypad keys queue their code without a log row.
    keys_.EmulationKeyQueue.append(char(code));
}

void CPanelEmulationDlg::command(int textId, quint8 code)
{
    logKey(textId);
    keys_.EmulationKeyQueue.append(char(code));
}

void CPanelEmulationDlg::silence()
{
    logKey(kStrSilenceAlarmsPushed);
    const bool on = keys_.SilenceLampOn;
    // Example: with the lamp off, a press queues kSilenceCode and lights the lamp at once. If the
    // dialog closes before the code is sent, dropUnsentKeys finds that code first and last, sees
    // that the lamp still matches it, and turns the lamp off again.
    keys_.EmulationKeyQueue.append(char(on ? kReactivateCode : kSilenceCode));
    keys_.setSilenceLamp(!on);
}

void CPanelEmulationDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the dialog face is filled here; the header and the strips paint their own backgrounds.
    p.fillRect(rect(), kFace);
}

} // namespace gramon
