#pragma once
// A session manager of the test's own, on the server side of the X session-management protocol
// (libSM over libICE), on this thread's event loop: a program started with address() in
// SESSION_MANAGER registers with it, and the test sends what a desktop's manager sends at a
// checkpoint, a logout (cancelled or not) and the session's end. It listens on the local
// transport only: another user's program is refused.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;
// libSM's and libICE's handles; their headers define Bool, Status, True and False as macros, and
// stay out of the test's sources.
struct _SmsConn;
struct _IceConn;
struct _IceListenObj;

namespace varnel::xtest {

class SessionManager : public QObject {
    Q_OBJECT
public:
    SessionManager();
    ~SessionManager() override;
    SessionManager(const SessionManager &) = delete;
    SessionManager &operator=(const SessionManager &) = delete;

    // Why it does not listen, or "".
    QString error() const { return error_; }
    // The value of SESSION_MANAGER for a client.
    QByteArray address() const { return address_; }

    // The client registered, and has answered the save every manager asks of a new client.
    bool ready() const { return client_ && savesDone_ >= 1; }
    // Its connection is closed (it left, or died).
    bool clientGone() const { return gone_; }
    // Saves the client finished ("save yourself done"), and whether the last one succeeded.
    int savesDone() const { return savesDone_; }
    bool lastSaveSucceeded() const { return lastSaveSucceeded_; }

    // A save of both the program's data and its state, with interaction allowed, as a desktop's
    // "save session" (no shutdown: a checkpoint) or a logout (shutdown) asks for it.
    void saveYourself(bool shutdown);
    // After a checkpoint's save: the session saved.
    void saveComplete();
    // After a logout's save: the logout was cancelled, the session goes on.
    void shutdownCancelled();
    // The session's end.
    void die();

signals:
    // Something of the above changed.
    void changed();

private:
    struct Connection {
        _IceConn *ice;
        QSocketNotifier *notifier;
    };
    void accept(_IceListenObj *listener);
    void process(_IceConn *ice);
    void drop(_IceConn *ice);

    friend struct SessionManagerCallbacks;

    QString error_;
    QByteArray address_;
    int listenCount_ = 0;
    _IceListenObj **listeners_ = nullptr;
    QList<QSocketNotifier *> listenNotifiers_;
    QList<Connection> connections_;
    _SmsConn *client_ = nullptr;  // the registered client
    int savesDone_ = 0;
    bool lastSaveSucceeded_ = false;
    bool gone_ = false;
};

} // namespace varnel::xtest
