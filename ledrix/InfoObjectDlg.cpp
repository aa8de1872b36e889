/*
 * Adds the information-file row to the shared device-properties dialog: an editable list of the
 * folder's ".rtf" files, an Edit button and two hint lines. showFields cleans the stored
 * m_fileName before showing it; Edit and OK both validate the typed text and complete it through
 * the folder, which may create an empty file. OK stores the completed name in m_fileName, and Edit
 * refills the list so a file it created appears.
 */
#include "InfoObjectDlg.h"

#include "LedrixTexts.h"
#include "MessageBoxes.h"
#include "RichTextEditor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledrix {

CInfoObjectDlg::CInfoObjectDlg(const QString &informationFolder, QWidget *parent)
    : CDevicePropertiesDlg(kDlgInfoObject, parent), folder_(informationFolder)
{
    // The type and name are shown, never edited here: no length rule of their own.
    limitTexts_ = false;
    file_ = new QComboBox(this);
    file_->setObjectName(QString::number(kIdcInfoFile));
    file_->setEditable(true);
    file_->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for about 36 characters of the width of 'x'.
    file_->setMinimumWidth(file_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    edit_ = new QPushButton(text(kStrInfoEdit), this);
    edit_->setObjectName(QString::number(kIdcInfoEdit));
    // Kept from becoming the default button when it takes focus.
    edit_->setAutoDefault(false);
    // Enabled only while the field has text, as tracked by editTextChanged below.
    edit_->setEnabled(false);
    auto *label = new QLabel(text(kStrInfoFile), this);
    label->setBuddy(file_);

    auto *hint = new QLabel(text(kStrInfoHint), this);
    auto *rtfOnly = new QLabel(text(kStrInfoRtfOnly), this);
    for (QLabel *l : {hint, rtfOnly}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
    }

    // The new rows go below those the base dialog has already placed in grid_.
    const int row = grid_->rowCount();
    grid_->addWidget(label, row, 0);
    grid_->addWidget(file_, row, 1);
    grid_->addWidget(edit_, row, 2);
    grid_->addWidget(hint, row + 1, 0, 1, 3);
    grid_->addWidget(rtfOnly, row + 2, 0, 1, 3);

    connect(file_, &QComboBox::editTextChanged, this,
            [this](const QString &typed) { edit_->setEnabled(!typed.isEmpty()); });
    connect(edit_, &QPushButton::clicked, this, &CInfoObjectDlg::OnEdit);
}

void CInfoObjectDlg::showFields()
{
    fillList();
    // A name that cannot stand in a path, or whose file is gone, is no file of this device.
    QString name = usableStoredFileName(m_fileName);
    if (!folder_.hasFile(name))
        name.clear();
    // In placement mode a device without a usable file of its own is offered the default file when
    // the folder has it.
    if (name.isEmpty() && m_placement && folder_.hasFile(QLatin1String(kDefaultInformationFile)))
        name = QLatin1String(kDefaultInformationFile);
    // m_fileName holds the cleaned name from here on, whether the dialog then ends with OK or
    // Cancel.
    m_fileName = name;
    showName(name);
    file_->setFocus();
}

void CInfoObjectDlg::fillList()
{
    // Blocking signals keeps the refill from firing editTextChanged; callers set the text
    // afterwards through showName.
    file_->blockSignals(true);
    file_->clear();
    file_->addItems(folder_.rtfFiles());
    file_->blockSignals(false);
}

void CInfoObjectDlg::showName(const QString &name)
{
    file_->setEditText(name);
    edit_->setEnabled(!name.isEmpty());
}

std::optional<QString> CInfoObjectDlg::validName()
{
    const QString name = file_->currentText();
    // The empty name passes here and goes on to completion.
    if (isValidInformationName(name))
        return name;
    showMessage(this, kStrBadFileName);
    file_->setFocus();
    return std::nullopt;
}

QString CInfoObjectDlg::completed(const QString &name) const
{
    // An existing file keeps its name as typed; otherwise completeName may append ".rtf" and
    // create the file empty.
    return folder_.hasFile(name) ? name : folder_.completeName(name);
}

void CInfoObjectDlg::OnEdit()
{
    const std::optional<QString> typed = validName();
    if (!typed)
        return;
    const QString name = completed(*typed);
    // hasFile also fails when completion produced a name that cannot stand in a path.
    if (!folder_.hasFile(name)) {
        // The empty file could not be made: there is nothing to edit.
        showMessage(this, kStrDiskWriteError);
    } else {
        // Owner read and write are added first so the editor can save the file.
        folder_.makeEditable(name);
        if (!startRichTextEditor(folder_.filePath(name), folder_.path()))
            showMessage(this, kStrNoRichTextEditor);
    }
    // Refilled so a file just created shows in the list, and the completed name replaces the typed
    // one.
    fillList();
    showName(name);
}

bool CInfoObjectDlg::takeFields()
{
    const std::optional<QString> typed = validName();
    if (!typed)
        return false;
    // Completing on OK can create the empty file; m_fileName gets the completed name whether or
    // not the file could be made.
    m_fileName = completed(*typed);
    return true;
}

} // namespace ledrix
