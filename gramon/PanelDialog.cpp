#include "PanelDialog.h"

#include "GramonTexts.h"
#include "LabelInk.h"
#include "Resources.h"
#include "TabEvent.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace gramon {

PanelDialog::PanelDialog(PanelKeys &keys, QByteArray &queue, CTabEvent &log, bool restricted, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      keys_(keys), queue_(queue), log_(log), restricted_(restricted)
{
    setModal(true);
}

PanelDialog::~PanelDialog()
{
    shut();
}

void PanelDialog::shut()
{
    if (!open_)
        return;
    open_ = false;
    dropUnsentKeys();
    keys_.PanelDialogOpen = false;
    keys_.unbind();
}

void PanelDialog::dropUnsentKeys()
{
    if (queue_.isEmpty())
        return;
    const QByteArray dropped = queue_;
    queue_.clear();
    // The silence key turned the lamp when it was pressed; with its code dropped, the lamp
    // goes back to what it showed before, unless the panel has told otherwise since.
    if (&queue_ == &keys_.EmulationKeyQueue) {
        const auto silence = [](char c) { return quint8(c) == kSilenceCode || quint8(c) == kReactivateCode; };
        const auto first = std::find_if(dropped.begin(), dropped.end(), silence);
        const auto last = std::find_if(dropped.rbegin(), dropped.rend(), silence);
        if (first != dropped.end() && keys_.SilenceLampOn == (quint8(*last) == kSilenceCode))
            keys_.setSilenceLamp(quint8(*first) == kReactivateCode);
    }
    log_.LogText(kEventInformation, text(kStrKeysNotSent).arg(dropped.size()), QString(), 0, 0, 0);
}

void PanelDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (open_)
        return;
    open_ = true;
    keys_.PanelDialogOpen = true;
    opened();
}

void PanelDialog::logKey(int textId)
{
    // A row that cannot be written is told by the log itself; the key still works.
    log_.LogEvent(kEventInformation, textId, QString(), 0, 0, 0);
}

void PanelDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PanelDialog::accept()
{
    done(IDOK);
}

void PanelDialog::reject()
{
    done(IDCANCEL);
}

void PanelDialog::done(int result)
{
    closing();
    shut();
    QDialog::done(result);
}

QLabel *panelPrint(const QString &text, QWidget *parent, Qt::Alignment align, qreal scale)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x24, 0x24, 0x24));
    l->setPalette(p);
    l->setAlignment(align);
    varnel::holdInk(l);  // the accents of capitals rise above the line at this size
    return l;
}

} // namespace gramon
