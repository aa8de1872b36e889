#include "MessageBoxes.h"

#include "LedrixTexts.h"

#include <QMessageBox>
#include <QPushButton>

namespace ledrix {

namespace {

QMessageBox::StandardButton ask(QWidget *owner, int textId, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton byDefault)
{
    QMessageBox box(QMessageBox::Warning, text(kStrAppName), text(textId), buttons, owner);
    box.setObjectName(QString::number(textId));
    const struct {
        QMessageBox::StandardButton button;
        int label;
    } labels[] = {{QMessageBox::Ok, kStrOk}, {QMessageBox::Cancel, kStrCancel},
                  {QMessageBox::Yes, kStrYes}, {QMessageBox::No, kStrNo}};
    for (const auto &l : labels) {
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

} // namespace ledrix
