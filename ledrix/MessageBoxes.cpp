#include "MessageBoxes.h"

#include <QApplication>

#include "LedrixTexts.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ledrix {

namespace {

struct ButtonLabel {
    QMessageBox::StandardButton button;
    int label;
};
constexpr ButtonLabel kLabels[] = {{QMessageBox::Ok, kStrOk}, {QMessageBox::Cancel, kStrCancel},
                                   {QMessageBox::Yes, kStrYes}, {QMessageBox::No, kStrNo}};

QMessageBox::StandardButton ask(QWidget *owner, int textId, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton byDefault)
{
    QMessageBox box(QMessageBox::Warning, text(kStrAppName), text(textId), buttons, owner);
    box.setObjectName(QString::number(textId));
    for (const ButtonLabel &l : kLabels) {
        if (QAbstractButton *b = box.button(l.button))
            b->setText(text(l.label));
    }
    box.setDefaultButton(byDefault);
    box.setEscapeButton(byDefault == QMessageBox::Ok ? QMessageBox::Ok : byDefault);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void showMessage(QWidget *owner, int textId)
{
    ask(owner, textId, QMessageBox::Ok, QMessageBox::Ok);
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
        if (QPushButton *b = box->button(QDialogButtonBox::StandardButton(int(l.button))))
            b->setText(text(l.label));
    }
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace ledrix
