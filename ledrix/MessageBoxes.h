#pragma once
// The plan editor's message boxes: a numbered text, the application's name as title, and
// buttons labelled from the editor's texts. The box's object name is the text's number.
#include <QDialogButtonBox>
#include <QStringList>

class QDialog;
class QFileDialog;
class QWidget;

namespace ledrix {

// The wait cursor for as long as it lives.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A message with OK, exclamation icon.
void showMessage(QWidget *owner, int textId);
// The same for a text whose %1, %2, ... are `args`, in order.
void showMessage(QWidget *owner, int textId, const QStringList &args);
// The same with text `textId` already filled in as `shown`. (Not an overload of showMessage:
// a one-name argument list {name} would choose it over the list of arguments.)
void showText(QWidget *owner, int textId, const QString &shown);
// OK and Cancel, Cancel the default; true for OK.
bool askOkCancel(QWidget *owner, int textId);
// Yes and No with the exclamation icon, No the default; true for Yes.
bool askYesNo(QWidget *owner, int textId);

// A dialog's button box "buttons", labelled from the editor's texts, wired to its accept and
// reject.
QDialogButtonBox *dialogButtons(QDialog *dialog, QDialogButtonBox::StandardButtons buttons);

// A file dialog of saving (`save`) or opening, owned by `owner`, its caption, labels and buttons
// from the editor's texts.
QFileDialog *fileDialog(QWidget *owner, bool save);

} // namespace ledrix
