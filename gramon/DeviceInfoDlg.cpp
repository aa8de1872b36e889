/*
 * Builds the read-only device information dialogs: a grid of caption and sunken value labels, one
 * row per entry, and a single button that closes the dialog. addRow appends at nextRow_ and
 * records the value label in fields_ under its control number, which setField, field and hideRow
 * then look up. The four dialogs differ only in the rows they pass and in the greyed or hidden
 * rows their constructors add afterwards.
 */
#include "DeviceInfoDlg.h"

#include "GramonTexts.h"
#include "Resources.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace gramon {

namespace {
constexpr int kFieldWidth = 225;  // 150 dialog units
} // namespace

DeviceInfoDlg::DeviceInfoDlg(int dialogId, const QList<Row> &rows, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::number(dialogId));
    setWindowTitle(text(kStrDeviceProperties));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(6);
    layout->addLayout(grid_);
    for (const Row &row : rows)
        addRow(row.control, row.label);

    auto *ok = new QPushButton(text(kStrOk), this);
    // The single button rejects, since the dialog changes nothing, and carries the cancel number
    // as its object name.
    ok->setObjectName(QString::number(IDCANCEL));
    ok->setDefault(true);
    // At least six wide letters wide, however short the translated text.
    ok->setMinimumWidth(ok->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel *DeviceInfoDlg::addRow(int control, int label)
{
    auto *caption = new QLabel(text(label), this);
    auto *value = new QLabel(this);
    value->setObjectName(QString::number(control));
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Selectable, so a value can be copied, but never editable.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setFixedWidth(kFieldWidth);
    // One text line plus room for the sunken frame.
    value->setMinimumHeight(value->fontMetrics().height() + 6);
    caption->setBuddy(value);
    grid_->addWidget(caption, nextRow_, 0);
    grid_->addWidget(value, nextRow_, 1);
    ++nextRow_;
    // A control number added twice leaves fields_ pointing at the later label.
    fields_.insert(control, value);
    return value;
}

QLabel *DeviceInfoDlg::addGreyedRow(int control, int label, const QString &value)
{
    QLabel *field = addRow(control, label);
    field->setText(value);
    field->setEnabled(false);
    // nextRow_ - 1 is the row addRow just filled; its caption in column 0 is greyed with the
    // value.
    if (QLayoutItem *item = grid_->itemAtPosition(nextRow_ - 1, 0))
        item->widget()->setEnabled(false);
    return field;
}

void DeviceInfoDlg::hideRow(int control)
{
    // Every grid row is compared, so the control's row is found wherever it was added. An unknown
    // control looks up null, which no filled cell matches, and nothing is hidden.
    for (int row = 0; row < grid_->rowCount(); ++row) {
        QLayoutItem *value = grid_->itemAtPosition(row, 1);
        if (!value || value->widget() != fields_.value(control))
            continue;
        value->widget()->hide();
        if (QLayoutItem *caption = grid_->itemAtPosition(row, 0))
            caption->widget()->hide();
    }
}

void DeviceInfoDlg::setField(int control, const QString &value)
{
    // An unknown control is ignored here and reads back as an empty string from field.
    if (QLabel *field = fields_.value(control))
        field->setText(value);
}

QString DeviceInfoDlg::field(int control) const
{
    const QLabel *field = fields_.value(control);
    return field ? field->text() : QString();
}

CNavObjectInfoDlg::CNavObjectInfoDlg(QWidget *parent)
    : DeviceInfoDlg(IDD_NAV_OBJECT_INFO,
                    {{IDC_INFO_TYPE, kStrTypeLabel},
                     {IDC_INFO_DEVICE, kStrDeviceLabel},
                     {IDC_INFO_PLAN_LEVEL, kStrPlanLevelLabel}},
                    parent)
{
}

CAnalogDeviceInfoDlg::CAnalogDeviceInfoDlg(QWidget *parent)
    : DeviceInfoDlg(IDD_ANALOG_DEVICE_INFO,
                    {{IDC_INFO_TYPE, kStrTypeLabel},
                     {IDC_INFO_DEVICE, kStrDeviceLabel},
                     {IDC_INFO_ZONE, kStrZoneLabel},
                     {IDC_INFO_POINT, kStrPointLabel},
                     {IDC_INFO_PANEL, kStrPanelLabel},
                     {IDC_INFO_LOOP, kStrLoopLabel},
                     {IDC_INFO_ADDRESS, kStrAddressLabel},
                     {IDC_INFO_POINT_VALUE, kStrPointValueLabel}},
                    parent)
{
    // The thresholds are kept by the panel, not the project: these rows stay as they are.
    addGreyedRow(IDC_INFO_PRE_ALARM, kStrPreAlarmLabel, QStringLiteral("-----"));
    // The alarm value row is left empty and greyed, after the pre-alarm row.
    addGreyedRow(IDC_INFO_ALARM_VALUE, kStrAlarmValueLabel, QString());
}

CAnalogPanelInfoDlg::CAnalogPanelInfoDlg(QWidget *parent)
    : DeviceInfoDlg(IDD_ANALOG_PANEL_INFO,
                    {{IDC_INFO_TYPE, kStrTypeLabel},
                     {IDC_INFO_DEVICE, kStrDeviceLabel},
                     {IDC_INFO_PANEL, kStrPanelAddressLabel}},
                    parent)
{
    // A panel has no zone: its row exists for the layout of the other dialogs but is not shown.
    addGreyedRow(IDC_INFO_ZONE, kStrZoneLabel, QString());
    // Added after the type, device and panel rows, then hidden together with its caption.
    hideRow(IDC_INFO_ZONE);
}

CConvDeviceInfoDlg::CConvDeviceInfoDlg(QWidget *parent)
    : DeviceInfoDlg(IDD_CONV_DEVICE_INFO,
                    {{IDC_INFO_TYPE, kStrTypeLabel},
                     {IDC_INFO_DEVICE, kStrDeviceLabel},
                     {IDC_INFO_ZONE, kStrZoneLabel},
                     {IDC_INFO_POINT, kStrPointLabel},
                     {IDC_INFO_PANEL, kStrPanelLabel},
                     {IDC_INFO_LOOP, kStrLoopLabel},
                     {IDC_INFO_ADDRESS, kStrAddressLabel}},
                    parent)
{
}

} // namespace gramon
