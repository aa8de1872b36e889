/*
 * Builds a simpler form of the "Device properties" layout: the type and name labels head a grid
 * that subclasses fill through fields(), and Delete sits at the left end of the OK and Cancel row.
 * The controls are filled from the members once, on the first show, through the virtual
 * OnInitDialog. Delete ends the dialog with kResultDelete and Cancel with kResultCancel.
 */
#include "DevicePropsDlg.h"

#include "LedrixTexts.h"
#include "MessageBoxes.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledrix {

CDevicePropsDlg::CDevicePropsDlg(int dialogId, QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(dialogId));
    setWindowTitle(text(kStrDevicePropsCaption));

    type_ = new QLabel(this);
    type_->setObjectName(QString::number(kIdcDeviceType));
    name_ = new QLabel(this);
    name_->setObjectName(QString::number(kIdcDeviceName));
    name_->setTextFormat(Qt::PlainText);
    type_->setTextFormat(Qt::PlainText);

    fields_ = new QGridLayout;
    fields_->addWidget(new QLabel(text(kStrDevicePropsType), this), 0, 0);
    // A column span of -1 reaches the grid's last column, so the label stays full width however
    // many columns the fields use.
    fields_->addWidget(type_, 0, 1, 1, -1);
    fields_->addWidget(new QLabel(text(kStrDevicePropsDevice), this), 1, 0);
    fields_->addWidget(name_, 1, 1, 1, -1);
    fields_->setColumnStretch(1, 1);

    QDialogButtonBox *buttons = dialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Apart from OK and Cancel, so that it is not pressed for one of them.
    delete_ = new QPushButton(text(kStrDevicePropsDelete), this);
    delete_->setObjectName(QString::number(kIdcDeviceDelete));
    delete_->setAutoDefault(false);
    // The lambda calls done directly, with no virtual hook that could ask first.
    connect(delete_, &QPushButton::clicked, this, [this] { done(kResultDelete); });
    auto *row = new QHBoxLayout;
    row->addWidget(delete_);
    // The stretch pushes Delete to the left edge, away from OK and Cancel on the right.
    row->addStretch(1);
    row->addWidget(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields_);
    layout->addSpacing(6);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDevicePropsDlg::reject()
{
    // Gives kResultCancel (2) instead of QDialog::Rejected (0) for Escape, the close box and
    // Cancel.
    done(kResultCancel);
}

void CDevicePropsDlg::OnInitDialog()
{
    type_->setText(m_typeText);
    name_->setText(m_deviceName);
    delete_->setVisible(!m_placement);
    delete_->setEnabled(!m_placement);
}

void CDevicePropsDlg::showEvent(QShowEvent *event)
{
    // After the first show, later shows of the same object leave the controls alone, so members
    // changed after that are not shown.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

} // namespace ledrix
