/*
 * Asks for one line of text of at most kMaxTextInput characters and hands it back in m_text. The
 * field's length limit stops typing past it; accept checks the length again before copying, so
 * m_text only changes on an accepted dialog.
 */
#include "TextInputDlg.h"

#include "DataExchange.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledrix {

CTextInputDlg::CTextInputDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(kDlgTextInput));
    setWindowTitle(text(kStrTextInputCaption));
    auto *label = new QLabel(text(kStrTextInputLabel), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(kIdcText));
    edit_->setMaxLength(kMaxTextInput);
    // About 40 widths of 'x' wide, so the field grows with the font.
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    label->setBuddy(edit_);

    QDialogButtonBox *buttons = dialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edit_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edit_->setFocus();
}

void CTextInputDlg::accept()
{
    // The field takes no more than its limit; a longer text set from outside is refused.
    if (edit_->text().size() > kMaxTextInput) {
        // The message is given the limit as its argument; the dialog stays open, with the focus
        // back in the field.
        showExchangeMessage(this, text(kStrEnterMaxChars).arg(kMaxTextInput));
        edit_->setFocus();
        return;
    }
    m_text = edit_->text();
    QDialog::accept();
}

} // namespace ledrix
