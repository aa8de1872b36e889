#pragma once
// What the fire-panel view and the emulation dialog share: the panel-key state they write, the
// event log their command keys write to, `restricted`, and the opening and closing that set and
// clear PanelDialogOpen. Enter ends the dialog as OK and Escape as Cancel, as in every panel
// dialog of the monitor; the keys never take the focus, so neither key reaches them.
//
// Codes still queued when the dialog closes, by any way, are dropped and the number is logged:
// a key pressed while the panel was silent must not reach it at some later opening, perhaps
// another operator's.
#include "PanelKeys.h"

#include <QDialog>

class QLabel;

namespace gramon {

class CTabEvent;

class PanelDialog : public QDialog {
    Q_OBJECT
public:
    ~PanelDialog() override;

    bool restricted() const { return restricted_; }

    void accept() override;
    void reject() override;
    // Every way of closing comes here: the close box, Escape, Enter and the fire-panel view's
    // idle timer.
    void done(int result) override;

protected:
    // `queue`: the queue of `keys` that this dialog's keys fill.
    PanelDialog(PanelKeys &keys, QByteArray &queue, CTabEvent &log, bool restricted, QWidget *parent);

    // The dialog opened: PanelDialogOpen is set; bind the display.
    virtual void opened() = 0;
    // The dialog closes, before PanelDialogOpen is cleared and the display unbound.
    virtual void closing() {}
    // Writes the information row of a key with text `textId`.
    void logKey(int textId);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    PanelKeys &keys_;

private:
    void shut();
    void dropUnsentKeys();

    QByteArray &queue_;
    CTabEvent &log_;
    const bool restricted_;
    bool open_ = false;
};

// A text printed on a panel's front: small bold capitals.
QLabel *panelPrint(const QString &text, QWidget *parent, Qt::Alignment align, qreal scale = 0.85);

} // namespace gramon
