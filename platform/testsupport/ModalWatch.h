#pragma once
// Acting on a modal dialog while the code under test waits in it (tests only).
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace varnel::test {

// Runs `act` on the modal dialog of type T as soon as it shows. Deleting the returned watcher
// gives up waiting.
template <typename T>
QPointer<QTimer> whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
    return timer;
}

// Names `path` in an open file dialog as a person types it into the name field.
// QFileDialog::selectFile leaves that field alone once it has the keyboard focus, which the
// dialog gets whenever its window becomes active: a name given that way is lost when the
// activation comes first, and the dialog then refuses its OK for ever.
inline void typeFileName(QFileDialog *dialog, const QString &path)
{
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
    else
        dialog->selectFile(path);
}

} // namespace varnel::test
