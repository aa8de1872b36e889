/*
 * Builds the settings dialog: a language list, a read-only pair of fields for the client size and
 * an editable pair for the project size. The caller sets the public m_ fields before showing; the
 * first show copies them into the controls. OK copies the controls back only when every number
 * passes its check, so Cancel or a failed check leaves the fields unchanged.
 */
#include "SettingsDlg.h"

#include "DataExchange.h"
#include "Language.h"
#include "LedrixTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <climits>

namespace ledrix {

namespace {

// Makes a numbered edit of up to ten characters, enough for INT_MAX (2147483647), and about eight
// digits wide.
QLineEdit *numberField(int id, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(10);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    return edit;
}

} // namespace

CSettingsDlg::CSettingsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(kDlgSettings));
    setWindowTitle(text(kStrSettingsCaption));

    language_ = new QComboBox(this);
    language_->setObjectName(QString::number(kIdcLanguage));
    for (const varnel::LanguageCode &code : varnel::LanguageCodes)
        language_->addItem(QString::fromUtf8(code.listText));

    clientWidth_ = numberField(kIdcClientWidth, this);
    clientHeight_ = numberField(kIdcClientHeight, this);
    clientWidth_->setReadOnly(true);
    clientHeight_->setReadOnly(true);
    projectWidth_ = numberField(kIdcProjectWidth, this);
    projectHeight_ = numberField(kIdcProjectHeight, this);
    // Digits only, as typed.
    const auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    projectWidth_->setValidator(digits);
    projectHeight_->setValidator(digits);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(text(kStrSettingsLanguage), this), 0, 0);
    grid->addWidget(language_, 0, 1, 1, 4);
    // Both size rows share one layout below the language row: a caption in column 0, then an X
    // label and field in columns 1 and 2, then a Y label and field in columns 3 and 4.
    const struct {
        int label;
        QLineEdit *x;
        QLineEdit *y;
    } rows[] = {{kStrSettingsClient, clientWidth_, clientHeight_}, {kStrSettingsProject, projectWidth_, projectHeight_}};
    int row = 1;
    for (const auto &r : rows) {
        grid->addWidget(new QLabel(text(r.label), this), row, 0);
        auto *x = new QLabel(text(kStrSettingsX), this);
        x->setBuddy(r.x);
        grid->addWidget(x, row, 1, Qt::AlignRight);
        grid->addWidget(r.x, row, 2);
        auto *y = new QLabel(text(kStrSettingsY), this);
        y->setBuddy(r.y);
        grid->addWidget(y, row, 3, Qt::AlignRight);
        grid->addWidget(r.y, row, 4);
        ++row;
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(text(kStrOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(kStrCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSettingsDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CSettingsDlg::showEvent(QShowEvent *event)
{
    if (!loaded_) {
        loaded_ = true;
        // languageListIndex turns the stored code into a list position; loading only on the first
        // show keeps edits when the dialog is shown again.
        language_->setCurrentIndex(varnel::languageListIndex(m_language));
        clientWidth_->setText(QString::number(m_clientWidth));
        clientHeight_->setText(QString::number(m_clientHeight));
        projectWidth_->setText(QString::number(m_projectWidth));
        projectHeight_->setText(QString::number(m_projectHeight));
        // No project: no size to change.
        const bool noProject = m_projectWidth == 0 && m_projectHeight == 0;
        // Only 0 by 0 counts as no project; a 0 in just one of the two values leaves both fields
        // editable.
        projectWidth_->setEnabled(!noProject);
        projectHeight_->setEnabled(!noProject);
    }
    QDialog::showEvent(event);
}

void CSettingsDlg::accept()
{
    const int index = language_->currentIndex();
    // With no item selected, the first entry of LanguageCodes is used.
    const QString code = index < 0 ? QString::fromLatin1(varnel::LanguageCodes[0].code) : varnel::languageCodeAt(index);
    int values[4] = {};
    QLineEdit *const fields[4] = {projectWidth_, projectHeight_, clientWidth_, clientHeight_};
    for (int i = 0; i < 4; ++i) {
        // Each field is asked for a value from 0 to INT_MAX, so the cast to int cannot overflow;
        // on the first failure accept returns with nothing stored and the dialog stays open.
        const std::optional<std::uint32_t> v = exchangeUnsigned(fields[i], 0, INT_MAX);
        if (!v)
            return;
        values[i] = int(*v);
    }
    m_language = code;
    m_projectWidth = values[0];
    m_projectHeight = values[1];
    m_clientWidth = values[2];
    m_clientHeight = values[3];
    QDialog::accept();
}

} // namespace ledrix
