/*
 * Builds the additional configuration dialog: a group of three size radios, a language combo box
 * listing every code of the language list, and OK and Cancel beside them. The public fields reach
 * the controls only at the first show, so the opener may set them after construction. accept reads
 * the controls back into the fields and then leaves the closing to the saver, when one is set.
 */
#include "AdditionalConfigDlg.h"

#include "DialogParts.h"
#include "GramonTexts.h"
#include "Language.h"
#include "Resources.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gramon {

namespace {
// Object names of the three radios, in the order of positions 0, 1 and 2.
constexpr int kSizeButtons[3] = {IDC_ICON_16, IDC_ICON_24, IDC_ICON_32};
} // namespace

CAdditionalConfigDlg::CAdditionalConfigDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::number(IDD_ADDITIONAL_CONFIG));
    setWindowTitle(text(kStrAdditionalConfigCaption));
    setModal(true);

    auto *group = new QGroupBox(text(kStrIconSizeGroup), this);
    auto *radios = new QHBoxLayout(group);
    // Button ids are the loop positions 0 to 2, so checkedId() is the position itself, and -1 when
    // no radio is checked.
    sizes_ = new QButtonGroup(this);
    const int labels[3] = {kStrIcon16, kStrIcon24, kStrIcon32};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(text(labels[i]), group);
        radio->setObjectName(QString::number(kSizeButtons[i]));
        sizes_->addButton(radio, i);
        radios->addWidget(radio);
    }

    language_ = new QComboBox(this);
    language_->setObjectName(QString::number(IDC_LANGUAGE_LIST));
    for (const varnel::LanguageCode &code : varnel::LanguageCodes)
        language_->addItem(QString::fromUtf8(code.listText));
    auto *languageLabel = new QLabel(text(kStrLanguageLabel), this);
    languageLabel->setBuddy(language_);
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(language_, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(group);
    left->addSpacing(6);
    left->addLayout(languageRow);
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(16);
    layout->addLayout(left);
    QBoxLayout *buttons = okCancelButtons(this);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CAdditionalConfigDlg::iconSizePosition(int pixels)
{
    // For example 24 and 48 both give 1.
    return pixels == 16 ? 0 : pixels == 32 ? 2 : 1;
}

int CAdditionalConfigDlg::iconSizePixels(int position)
{
    // A position of -1 gives 24 as well.
    return position == 0 ? 16 : position == 2 ? 32 : 24;
}

QString CAdditionalConfigDlg::languageOfPosition(int index)
{
    // -1 is what the combo box reports with no current item.
    return index <= 0 ? QString::fromLatin1(varnel::LanguageCodes[0].code) : varnel::languageCodeAt(index);
}

void CAdditionalConfigDlg::showEvent(QShowEvent *event)
{
    // Later shows keep whatever the controls hold.
    if (!loaded_) {
        loaded_ = true;
        // A position outside 0 to 2, such as -1, finds no button and leaves every radio unchecked.
        if (QAbstractButton *b = sizes_->button(m_iconSize))
            b->setChecked(true);
        language_->setCurrentIndex(varnel::languageListIndex(m_language));
    }
    QDialog::showEvent(event);
}

void CAdditionalConfigDlg::accept()
{
    m_language = languageOfPosition(language_->currentIndex());
    m_iconSize = sizes_->checkedId();
    // The fields already hold the new values when the saver refuses.
    if (saver_ && !saver_(*this))
        return;
    QDialog::accept();
}

} // namespace gramon
