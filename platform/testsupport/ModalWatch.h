#pragma once
// Acting on a modal dialog while the code under test waits in it (tests only).
#include <QApplication>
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

} // namespace varnel::test
