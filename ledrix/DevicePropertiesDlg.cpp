/*
 * Builds the shared "Device properties" dialog and its four subclasses, naming the window and each
 * control by its numeric id. The base puts the type and name labels in a grid; subclasses add
 * their fields below them through addField. The base also owns OK, Cancel and Delete. Each
 * non-spontaneous show copies the public members into the controls, ending with the virtual
 * showFields. On OK the texts are checked, then takeFields copies the controls back into the
 * members. A false from takeFields keeps the dialog open; otherwise it ends with kResultOk,
 * kResultCancel or kResultDelete.
 */
#include "DevicePropertiesDlg.h"

#include "DataExchange.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ledrix {

CDevicePropertiesDlg::CDevicePropertiesDlg(int dialogId, QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(dialogId));
    setWindowTitle(text(kStrDevicePropsCaption));
    grid_ = new QGridLayout;
    // Column 1 takes all the extra width, so the captions in column 0 keep their natural size.
    grid_->setColumnStretch(1, 1);
    type_ = new QLabel(this);
    type_->setObjectName(QString::number(kIdcTypeText));
    name_ = new QLabel(this);
    name_->setObjectName(QString::number(kIdcDeviceName));
    // Names are the user's own text, never markup.
    type_->setTextFormat(Qt::PlainText);
    name_->setTextFormat(Qt::PlainText);
    // Long names wrap inside the dialog rather than widen it.
    name_->setWordWrap(true);
    // Both labels get room for about 36 average characters; e.g. at 7 pixels per character that is
    // 252 pixels, so a short name does not make the dialog narrow.
    const int width = fontMetrics().averageCharWidth() * 36;
    type_->setMinimumWidth(width);
    name_->setMinimumWidth(width);
    grid_->addWidget(new QLabel(text(kStrDevicePropsType), this), 0, 0);
    grid_->addWidget(type_, 0, 1);
    // AlignTop keeps the "Device" caption level with the first line when a long name wraps.
    grid_->addWidget(new QLabel(text(kStrDevicePropsDevice), this), 1, 0, Qt::AlignTop);
    grid_->addWidget(name_, 1, 1);

    QDialogButtonBox *buttons = dialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // ResetRole places Delete among the standard buttons but outside the accept and reject roles,
    // so it ends the dialog only through onDelete.
    delete_ = buttons->addButton(text(kStrDevicePropsDelete), QDialogButtonBox::ResetRole);
    delete_->setObjectName(QString::number(kIdcDelete));
    // Without this Delete could become the default button when it has the focus, and Enter would
    // press it.
    delete_->setAutoDefault(false);
    // onDelete is virtual, so a subclass's override runs on the click.
    connect(delete_, &QPushButton::clicked, this, &CDevicePropertiesDlg::onDelete);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid_);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addWidget(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, which grows with the rows addField
    // adds later.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Appends a caption and a line edit as the next grid row, below the type and name rows and any
// earlier field. The edit is `width` average characters plus 12 pixels wide; e.g. width 6 at 7
// pixels each gives 54 pixels. The caption becomes the edit's buddy, so its mnemonic moves the
// focus there.
QLineEdit *CDevicePropertiesDlg::addField(int labelTextId, int controlId, int width)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::number(controlId));
    edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * width + 12);
    auto *label = new QLabel(text(labelTextId), this);
    label->setBuddy(edit);
    // rowCount is one past the last used row, so fields land in call order; the first field goes
    // to row 2.
    const int row = grid_->rowCount();
    grid_->addWidget(label, row, 0);
    grid_->addWidget(edit, row, 1, Qt::AlignLeft);
    return edit;
}

void CDevicePropertiesDlg::showEvent(QShowEvent *event)
{
    // A window restored by the window system is no new opening.
    if (!event->spontaneous()) {
        type_->setText(m_typeText);
        name_->setText(m_name);
        // Delete is both hidden and disabled in placement mode, so it cannot end the dialog.
        delete_->setVisible(!m_placement);
        delete_->setEnabled(!m_placement);
        // showFields runs after the base labels are filled; the subclasses set the focus there, so
        // their first field gets it.
        showFields();
    }
    QDialog::showEvent(event);
}

void CDevicePropertiesDlg::accept()
{
    // Only when limitTexts_ is set are both texts passed to exchangeMaxChars with kMaxDeviceText,
    // before any field is taken; a refusal returns and the dialog stays open.
    if (limitTexts_ && !(exchangeMaxChars(this, m_typeText, kMaxDeviceText)
                         && exchangeMaxChars(this, m_name, kMaxDeviceText)))
        return;
    // takeFields has already shown its message when it returns false; returning keeps the dialog
    // open with the entered values.
    if (!takeFields())
        return;
    // done rather than QDialog::accept, so exec returns kResultOk (1) of the dialogs' own result
    // codes.
    done(kResultOk);
}

void CDevicePropertiesDlg::reject()
{
    // Escape, the close box and Cancel all come here; without this override exec would return
    // QDialog::Rejected (0) instead of kResultCancel (2).
    done(kResultCancel);
}

void CDevicePropertiesDlg::onDelete()
{
    done(kResultDelete);
}

// ---- navigation object ------------------------------------------------------------------

CNavObjectDlg::CNavObjectDlg(QWidget *parent) : CDevicePropertiesDlg(kDlgNavObject, parent)
{
    // The navigation object's type and name are not held to kMaxDeviceText.
    limitTexts_ = false;
    plan_ = addField(kStrContainedPlanLabel, kIdcContainedPlan, 36);
}

void CNavObjectDlg::showFields()
{
    plan_->setText(m_planName);
    // selectAll after setFocus means typing replaces the whole plan name.
    plan_->setFocus();
    plan_->selectAll();
}

bool CNavObjectDlg::takeFields()
{
    m_planName = plan_->text();
    return true;
}

void CNavObjectDlg::onDelete()
{
    // Cancel at the question ends the whole dialog with kResultCancel rather than returning to it.
    done(askOkCancel(this, kStrDeleteNavObject) ? kResultDelete : kResultCancel);
}

// ---- analogue device ------------------------------------------------------------------

CAnalogDeviceDlg::CAnalogDeviceDlg(QWidget *parent) : CAnalogDeviceDlg(kDlgAnalogDevice, kStrAddressLabel, parent) {}

// Shared with CConvDeviceDlg, which passes its own dialog id and address caption; the three fields
// are added in this order, so they take grid rows 2 to 4.
CAnalogDeviceDlg::CAnalogDeviceDlg(int dialogId, int addressLabel, QWidget *parent)
    : CDevicePropertiesDlg(dialogId, parent)
{
    panel_ = addField(kStrPanelLabel, kIdcPanel, 6);
    loop_ = addField(kStrLoopLabel, kIdcLoop, 6);
    address_ = addField(addressLabel, kIdcAddress, 6);
}

void CAnalogDeviceDlg::showFields()
{
    panel_->setText(QString::number(m_panel));
    loop_->setText(QString::number(m_loop));
    address_->setText(QString::number(m_address));
    panel_->setFocus();
}

bool CAnalogDeviceDlg::takeFields()
{
    // Each field is checked against 1 to 255 in turn, and the first refusal returns false. The
    // members are assigned only once all three pass, so a refused OK leaves them as they were.
    const std::optional<int> panel = exchangeInt(panel_, kMinDeviceNumber, kMaxDeviceNumber);
    if (!panel)
        return false;
    const std::optional<int> loop = exchangeInt(loop_, kMinDeviceNumber, kMaxDeviceNumber);
    if (!loop)
        return false;
    const std::optional<int> address = exchangeInt(address_, kMinDeviceNumber, kMaxDeviceNumber);
    if (!address)
        return false;
    m_panel = *panel;
    m_loop = *loop;
    m_address = *address;
    return true;
}

// ---- analogue panel -------------------------------------------------------------------

CAnalogPanelDlg::CAnalogPanelDlg(QWidget *parent) : CDevicePropertiesDlg(kDlgAnalogPanel, parent)
{
    panel_ = addField(kStrPanelAddressLabel, kIdcPanel, 6);
}

void CAnalogPanelDlg::showFields()
{
    panel_->setText(QString::number(m_panel));
    panel_->setFocus();
}

bool CAnalogPanelDlg::takeFields()
{
    const std::optional<int> panel = exchangeInt(panel_, kMinDeviceNumber, kMaxDeviceNumber);
    if (!panel)
        return false;
    m_panel = *panel;
    return true;
}

// ---- conventional device --------------------------------------------------------------

CConvDeviceDlg::CConvDeviceDlg(QWidget *parent) : CAnalogDeviceDlg(kDlgConvDevice, kStrConvAddressLabel, parent)
{
    // The radio buttons are added to no layout and stay hidden and disabled, so they only carry
    // m_puerto through showFields and takeFields.
    enter_ = new QRadioButton(text(kStrEnter), this);
    enter_->setObjectName(QString::number(kIdcEnter));
    exit_ = new QRadioButton(text(kStrExit), this);
    exit_->setObjectName(QString::number(kIdcExit));
    // The group is exclusive, so checking one button clears the other.
    auto *group = new QButtonGroup(this);
    group->addButton(enter_);
    group->addButton(exit_);
    for (QRadioButton *b : {enter_, exit_}) {
        b->setVisible(false);
        b->setEnabled(false);
    }
}

void CConvDeviceDlg::showFields()
{
    // The base fills panel, loop and address first; then any non-zero m_puerto checks Exit, and
    // zero checks Enter.
    CAnalogDeviceDlg::showFields();
    (m_puerto ? exit_ : enter_)->setChecked(true);
}

bool CConvDeviceDlg::takeFields()
{
    // A refused address returns here before Puerto is read, so m_puerto keeps its old value.
    if (!CAnalogDeviceDlg::takeFields())
        return false;
    m_puerto = exit_->isChecked() ? 1 : 0;
    return true;
}

} // namespace ledrix
