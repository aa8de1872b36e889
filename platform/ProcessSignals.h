#pragma once
// Signals of the system that end a process (SIGTERM at a shutdown or a service stop, SIGHUP at a
// logout, SIGINT), told as a Qt signal on the thread that made the object, from its event loop:
// a program can then end in order, also while a modal box runs its own loop. The handler only
// writes the signal's number to a socket pair, the one thing a handler may safely do. A signal
// the process inherited as ignored stays ignored: that is how `nohup` keeps a program through the
// terminal's hangup, and how a shell keeps a background job out of a ^C aimed at itself.
#include <QList>
#include <QObject>

#include <csignal>
#include <utility>

class QSocketNotifier;

namespace varnel {

class ProcessSignals : public QObject {
    Q_OBJECT
public:
    // Handles `numbers` until destroyed, which gives them back the handling they had; those
    // ignored when the object is made are left alone. One object at a time in a process. When
    // the socket pair cannot be made the signals keep their handling, and active() is false.
    explicit ProcessSignals(const QList<int> &numbers, QObject *parent = nullptr);
    ~ProcessSignals() override;
    ProcessSignals(const ProcessSignals &) = delete;
    ProcessSignals &operator=(const ProcessSignals &) = delete;

    bool active() const { return notifier_ != nullptr; }

signals:
    // Once per signal delivered; signals that come close together may be told as one.
    void received(int number);

private:
    void readPending();

    int fds_[2] = {-1, -1};  // [0] read here, [1] written by the handler
    QSocketNotifier *notifier_ = nullptr;
    QList<std::pair<int, struct sigaction>> previous_;
};

} // namespace varnel
