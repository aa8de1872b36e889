#include "PanelDialog.h"

#include "Resources.h"
#include "TabEvent.h"

#include <QKeyEvent>
#include <QLabel>

namespace gramon {

PanelDialog::PanelDialog(PanelKeys &keys, CTabEvent &log, bool restricted, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      keys_(keys), log_(log), restricted_(restricted)
{
    setModal(true);
}

PanelDialog::~PanelDialog()
{
    if (open_) {
        keys_.PanelDialogOpen = false;
        keys_.unbind();
    }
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
    if (open_) {
        open_ = false;
        keys_.PanelDialogOpen = false;
        keys_.unbind();
    }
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
    return l;
}

} // namespace gramon
