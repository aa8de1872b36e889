/*
 * Builds the editor's message boxes, button boxes and file dialogs, taking every caption and
 * button label from the numbered texts. Every message function goes through ask, which shows a
 * modal warning box titled with the application's name and returns the button pressed. The number
 * of the text also becomes the box's object name. WaitCursor sets the application's override
 * cursor when it is made and restores it when it is destroyed.
 */
#include "MessageBoxes.h"

#include "LedrixTexts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>

namespace ledrix {

namespace {

struct ButtonLabel {
    QMessageBox::StandardButton button;
    int label;
};
// Each standard button is paired with the text that relabels it; a button absent from a given box
// is skipped.
constexpr ButtonLabel kLabels[] = {{QMessageBox::Ok, kStrOk}, {QMessageBox::Cancel, kStrCancel},
                                   {QMessageBox::Yes, kStrYes}, {QMessageBox::No, kStrNo}};

// A null `shown` means the text of textId is used; otherwise `shown` is displayed while textId
// still names the box.
QMessageBox::StandardButton ask(QWidget *owner, int textId, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton byDefault, const QString &shown = QString())
{
    QMessageBox box(QMessageBox::Warning, text(kStrAppName), shown.isNull() ? text(textId) : shown, buttons, owner);
    box.setObjectName(QString::number(textId));
    for (const ButtonLabel &l : kLabels) {
        if (QAbstractButton *b = box.button(l.button))
            b->setText(text(l.label));
    }
    box.setDefaultButton(byDefault);
    // Escape gives the same answer as the default button, which is Cancel, No or OK depending on
    // the box.
    box.setEscapeButton(byDefault == QMessageBox::Ok ? QMessageBox::Ok : byDefault);
    // exec returns the standard button that was pressed, which callers compare against Ok or Yes.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void showMessage(QWidget *owner, int textId)
{
    ask(owner, textId, QMessageBox::Ok, QMessageBox::Ok);
}

void showMessage(QWidget *owner, int textId, const QStringList &args)
{
    QString message = text(textId);
    // Each argument fills the lowest-numbered remaining %n, so the arguments land in order: "%1 of
    // %2" with {a, b} becomes "a of b".
    for (const QString &arg : args)
        message = message.arg(arg);
    ask(owner, textId, QMessageBox::Ok, QMessageBox::Ok, message);
}

void showText(QWidget *owner, int textId, const QString &shown)
{
    ask(owner, textId, QMessageBox::Ok, QMessageBox::Ok, shown);
}

bool askOkCancel(QWidget *owner, int textId)
{
    return ask(owner, textId, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

bool askYesNo(QWidget *owner, int textId)
{
    return ask(owner, textId, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QDialogButtonBox *dialogButtons(QDialog *dialog, QDialogButtonBox::StandardButtons buttons)
{
    auto *box = new QDialogButtonBox(buttons, dialog);
    box->setObjectName(QStringLiteral("buttons"));
    for (const ButtonLabel &l : kLabels) {
        // QMessageBox and QDialogButtonBox share the same values for their standard buttons, so
        // one table labels both kinds of box.
        if (QPushButton *b = box->button(QDialogButtonBox::StandardButton(int(l.button))))
            b->setText(text(l.label));
    }
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

QFileDialog *fileDialog(QWidget *owner, bool save)
{
    auto *dialog = new QFileDialog(owner, text(save ? kStrFileSaveAs : kStrFileOpen));
    // This is Qt's own dialog rather than the platform's, so the labels set below are shown and
    // the tree view found below exists.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::LookIn, text(kStrFileLookIn));
    dialog->setLabelText(QFileDialog::FileName, text(kStrFileName));
    dialog->setLabelText(QFileDialog::FileType, text(kStrFileType));
    dialog->setLabelText(QFileDialog::Accept, text(save ? kStrFileSave : kStrFileOpenButton));
    dialog->setLabelText(QFileDialog::Reject, text(kStrCancel));
    // The size is about 110 average characters wide by 26 lines tall in the dialog's font.
    dialog->resize(dialog->fontMetrics().averageCharWidth() * 110, dialog->fontMetrics().height() * 26);
    // The size, type and date columns whole; the name takes the rest.
    if (auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = tree->header();
        header->setStretchLastSection(false);
        // Column 0 is the name; every column after it is sized to its contents.
        for (int i = 1; i < header->count(); ++i)
            header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return dialog;
}

} // namespace ledrix
