/*
 * Builds the dialog that edits one symbol row of a varnel::Simbolos set: its type, its name, four
 * icon file names with previews, and the zone flag. The constructor fills the controls straight
 * from the row and applies the rules of its type. Type changes go through OnTypeChanged, and
 * Browse buttons go through OnBrowse and askIconFile. accept checks the length of every text
 * before writing all fields back into the row at once.
 */
#include "SymbolEditorDlg.h"

#include "DataExchange.h"
#include "IconCache.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"
#include "SymbolLibrary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ledrix {

namespace {

constexpr int kPictureSize = 32;
// Indexed by SymbolIconRow, in the same order as iconField's cases and kSymbolIconControls.
constexpr int kIconLabels[kSymbolIconRows] = {kStrSymbolNormal, kStrSymbolAlarm, kStrSymbolDisable, kStrSymbolFault};

// Maps an icon row to the matching field of the row; the fault row and any value outside the enum
// fall through to BitmapAveria.
varnel::Field<QString> &iconField(varnel::Simbolos &set, SymbolIconRow row)
{
    switch (row) {
    case IconNormal:
        return set.BitmapNormal;
    case IconAlarm:
        return set.BitmapAlarma;
    case IconDisabled:
        return set.BitmapDesconexion;
    case IconFault:
        break;
    }
    return set.BitmapAveria;
}

// An edit of at most 50 characters as typed; a longer stored text is shown whole, and OK
// refuses it rather than cutting it short.
QLineEdit *textField(int id, const QString &value, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    // The limit must be set before setText, which would otherwise cut a longer stored text to the
    // old maximum.
    edit->setMaxLength(std::max<int>(kSymbolTextMax, int(value.size())));
    edit->setText(value);
    return edit;
}

} // namespace

CSymbolEditorDlg::CSymbolEditorDlg(varnel::Simbolos &set, varnel::IconCache &icons, bool existingSymbol,
                                   QWidget *parent)
    : QDialog(parent), set_(set), icons_(icons), existing_(existingSymbol)
{
    setObjectName(QString::number(kDlgSymbolEditor));
    setWindowTitle(text(kStrSymbolCaption));
    // The default chooser ignores the folder it is passed and opens chooseIconFile's dialog.
    askIconFile = [this](const QString &) { return chooseIconFile(); };

    type_ = new QComboBox(this);
    type_->setObjectName(QString::number(kIdcSymbolType));
    for (int i = 0; i < varnel::kDeviceTypeCount; ++i)
        type_->addItem(text(kStrSymbolTypeList + i));
    name_ = textField(kIdcSymbolName, set_.Denominacion, this);
    name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);

    auto *top = new QGridLayout;
    auto *typeLabel = new QLabel(text(kStrSymbolType), this);
    auto *nameLabel = new QLabel(text(kStrSymbolName), this);
    typeLabel->setBuddy(type_);
    nameLabel->setBuddy(name_);
    top->addWidget(typeLabel, 0, 0);
    top->addWidget(type_, 0, 1, Qt::AlignLeft);
    top->addWidget(nameLabel, 1, 0);
    top->addWidget(name_, 1, 1);
    top->setColumnStretch(1, 1);

    auto *group = new QGroupBox(text(kStrSymbolIcons), this);
    auto *iconGrid = new QGridLayout(group);
    for (int i = 0; i < kSymbolIconRows; ++i) {
        const auto row = SymbolIconRow(i);
        const SymbolIconControls &ids = kSymbolIconControls[i];
        // Each icon edit starts with the row's stored file name, and showIcon then loads its
        // preview through the cache.
        iconEdits_[i] = textField(ids.edit, iconField(set_, row), group);
        iconEdits_[i]->setMinimumWidth(iconEdits_[i]->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
        pictures_[i] = new QLabel(group);
        pictures_[i]->setObjectName(QString::number(ids.picture));
        pictures_[i]->setFixedSize(kPictureSize, kPictureSize);
        pictures_[i]->setAlignment(Qt::AlignCenter);
        pictures_[i]->setFrameShape(QFrame::StyledPanel);
        pictures_[i]->setFrameShadow(QFrame::Sunken);
        auto *browse = new QPushButton(text(kStrSymbolBrowse), group);
        browse->setObjectName(QString::number(ids.browse));
        // Otherwise a focused Browse button could become the default, and Enter would open the
        // file dialog instead of pressing OK.
        browse->setAutoDefault(false);
        connect(browse, &QPushButton::clicked, this, [this, row] { OnBrowse(row); });
        auto *label = new QLabel(text(kIconLabels[i]), group);
        label->setBuddy(iconEdits_[i]);
        iconGrid->addWidget(label, i, 0);
        iconGrid->addWidget(iconEdits_[i], i, 1);
        iconGrid->addWidget(pictures_[i], i, 2);
        iconGrid->addWidget(browse, i, 3);
        showIcon(row);
    }
    iconGrid->setColumnStretch(1, 1);

    zone_ = new QCheckBox(text(kStrSymbolZone), this);
    zone_->setObjectName(QString::number(kIdcSymbolZone));
    // Kept for the resource's sake; they stand for nothing here.
    for (const auto &[id, label] : {std::pair{kIdcSymbolEnter, kStrSymbolEnter}, std::pair{kIdcSymbolExit, kStrSymbolExit}}) {
        auto *radio = new QRadioButton(text(label), this);
        radio->setObjectName(QString::number(id));
        radio->setEnabled(false);
        radio->hide();
    }

    QDialogButtonBox *buttons = dialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addWidget(zone_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opening: the fields from the row, then the rules of the type.
    const int tipo = set_.Tipo;
    // settingType_ makes OnTypeChanged ignore this programmatic change, and the handler is
    // connected only at the end anyway. A stored type outside the list shows no selection (-1),
    // and accept then leaves Tipo as stored.
    settingType_ = true;
    type_->setCurrentIndex(tipo >= 0 && tipo < varnel::kDeviceTypeCount ? tipo : -1);
    settingType_ = false;
    zone_->setChecked(set_.Puerto);
    // For an existing symbol the type is locked. An analogue device keeps its stored zone flag but
    // cannot change it, and any other type has the flag cleared and the box hidden. For a new
    // symbol the flag starts cleared and can be edited only for an analogue device.
    if (existing_) {
        type_->setEnabled(false);
        if (tipo == varnel::kAnalogueDevice) {
            zone_->setEnabled(false);
        } else {
            zone_->setChecked(false);
            zone_->setEnabled(false);
            zone_->hide();
        }
    } else if (tipo == varnel::kAnalogueDevice) {
        zone_->setChecked(false);
        zone_->setEnabled(true);
    } else {
        zone_->setChecked(false);
        zone_->setEnabled(false);
        zone_->hide();
    }
    connect(type_, &QComboBox::currentIndexChanged, this, &CSymbolEditorDlg::OnTypeChanged);
    name_->setFocus();
}

void CSymbolEditorDlg::showIcon(SymbolIconRow row)
{
    const QIcon icon = icons_.icon(iconEdits_[row]->text());
    // An empty or unknown name gives a null icon and clears the picture; otherwise the pixmap is
    // taken at the cache's size, scaled for the widget's pixel ratio.
    pictures_[row]->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(icons_.size(), icons_.size()), devicePixelRatio()));
}

void CSymbolEditorDlg::OnTypeChanged(int index)
{
    if (settingType_ || index < 0)
        return;
    // A navigation object cannot be chosen here. After the message the list goes back to analogue
    // device, settingType_ stops a second call, and the analogue rules apply.
    if (index == varnel::kNavigationObject) {
        showMessage(this, kStrNavSymbolNotAlone);
        settingType_ = true;
        type_->setCurrentIndex(varnel::kAnalogueDevice);
        settingType_ = false;
        applyType(varnel::kAnalogueDevice);
        return;
    }
    if (index == varnel::kInformationObject)
        showMessage(this, kStrInfoEditedWhenAdded);
    applyType(index);
}

void CSymbolEditorDlg::applyType(int type)
{
    // What was typed stays; only the zone flag goes.
    zone_->setChecked(false);
    zone_->setEnabled(type == varnel::kAnalogueDevice);
}

QString CSymbolEditorDlg::chooseIconFile()
{
    // The dialog opens in the objects folder and filters files by text(kStrIconFilter); cancelling
    // or selecting nothing gives an empty string.
    QFileDialog dialog(this, QString(), icons_.objectsFolder(), text(kStrIconFilter));
    dialog.setObjectName(QStringLiteral("iconFile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("ico"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void CSymbolEditorDlg::OnBrowse(SymbolIconRow row)
{
    const QString chosen = askIconFile ? askIconFile(icons_.objectsFolder()) : QString();
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    // The suffix check is case-sensitive, so "bell.ICO" is refused as not an icon.
    if (file.suffix() != QLatin1String("ico")) {
        showMessage(this, kStrNotIcon);
        return;
    }
    // Icons are named by file name alone and loaded from the objects folder.
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(QDir(icons_.objectsFolder()).absolutePath())) {
        showMessage(this, kStrIconsInObjects);
        return;
    }
    // The limit is raised before setText so that a file name longer than kSymbolTextMax is shown
    // whole; accept then refuses it with the length message.
    iconEdits_[row]->setMaxLength(std::max<int>(kSymbolTextMax, int(file.fileName().size())));
    iconEdits_[row]->setText(file.fileName());
    showIcon(row);
}

void CSymbolEditorDlg::accept()
{
    QLineEdit *fields[] = {name_, iconEdits_[0], iconEdits_[1], iconEdits_[2], iconEdits_[3]};
    for (QLineEdit *field : fields) {
        // Lengths are checked before anything is stored, so a refusal leaves the row untouched and
        // puts focus on the first field that is too long.
        if (field->text().size() > kSymbolTextMax) {
            showExchangeMessage(this, text(kStrEnterMaxChars).arg(kSymbolTextMax));
            field->setFocus();
            return;
        }
    }
    // Tipo is written only when a type is selected, so a stored type outside the list is kept as
    // it was.
    if (type_->currentIndex() >= 0)
        set_.Tipo = qint16(type_->currentIndex());
    set_.Denominacion = name_->text();
    for (int i = 0; i < kSymbolIconRows; ++i)
        iconField(set_, SymbolIconRow(i)) = iconEdits_[i]->text();
    set_.Puerto = zone_->isChecked();
    QDialog::accept();
}

} // namespace ledrix
