/*
 * Plays the X session manager for the program under test through libSM and libICE. It listens on
 * the local ICE transports only and accepts each connection when its socket turns readable; each
 * message is then passed by libSM to the callbacks below. The client that registered last is the
 * one held in client_. saveYourself, saveComplete, shutdownCancelled and die send their message to
 * that client, and do nothing when none is held. The state a test reads (saves done, whether the
 * last one succeeded, whether the client went) changes only in the callbacks and in process, and
 * each change emits changed().
 */
#include "SessionManager.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

namespace varnel::xtest {

// libSM calls these with the manager they were set up with.
struct SessionManagerCallbacks {
    // data is the this passed to SmsInitialize, which newClient hands on to every callback.
    static SessionManager &manager(SmPointer data) { return *static_cast<SessionManager *>(data); }

    // Each bit in the mask has its callback set below, all with the same manager as data.
    // Returning 1 accepts the client.
    static Status newClient(SmsConn, SmPointer data, unsigned long *mask, SmsCallbacks *callbacks, char **)
    {
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
                | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
                | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
                | SmsGetPropertiesProcMask;
        *callbacks = {};
        callbacks->register_client = {&registerClient, data};
        callbacks->interact_request = {&interactRequest, data};
        callbacks->interact_done = {&interactDone, data};
        callbacks->save_yourself_request = {&saveYourselfRequest, data};
        callbacks->save_yourself_phase2_request = {&saveYourselfPhase2Request, data};
        callbacks->save_yourself_done = {&saveYourselfDone, data};
        callbacks->close_connection = {&closeConnection, data};
        callbacks->set_properties = {&setProperties, data};
        callbacks->delete_properties = {&deleteProperties, data};
        callbacks->get_properties = {&getProperties, data};
        return 1;
    }
    // previousId is null for a client new to the session and set for one that resumes. It is freed
    // here either way.
    static Status registerClient(SmsConn sms, SmPointer data, char *previousId)
    {
        const bool fresh = previousId == nullptr;
        std::free(previousId);
        char *id = SmsGenerateClientID(sms);
        // Used when SmsGenerateClientID gives no id. It is a static buffer, so the free below only
        // frees a generated id.
        static char fallback[] = "1test-client";
        SmsRegisterClientReply(sms, id ? id : fallback);
        std::free(id);
        // A later registration replaces the client held before it.
        manager(data).client_ = sms;
        // What every manager asks of a client new to the session: its state, with no interaction.
        if (fresh)
            SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
        emit manager(data).changed();
        return 1;
    }
    // Each interaction request and each phase-2 request is granted at once, so a client's save
    // never waits on the manager.
    static void interactRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }
    static void interactDone(SmsConn, SmPointer, Bool) {}
    static void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
    static void saveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }
    static void saveYourselfDone(SmsConn, SmPointer data, Bool success)
    {
        SessionManager &m = manager(data);
        // A test compares this count before and after asking for a save.
        ++m.savesDone_;
        m.lastSaveSucceeded_ = success;
        emit m.changed();
    }
    static void closeConnection(SmsConn sms, SmPointer data, int count, char **reasons)
    {
        SmFreeReasons(count, reasons);
        SessionManager &m = manager(data);
        // The ICE connection is taken before SmsCleanUp ends sms.
        IceConn ice = SmsGetIceConnection(sms);
        SmsCleanUp(sms);
        // Only the held client's close marks it gone; any other connection closes without changing
        // that state.
        if (m.client_ == sms) {
            m.client_ = nullptr;
            m.gone_ = true;
        }
        // Closes at once, with no shutdown negotiation with the peer.
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
        emit m.changed();
    }
    // Properties are not kept: each one and the array are freed.
    static void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
    {
        for (int i = 0; i < count; ++i)
            SmFreeProperty(properties[i]);
        std::free(properties);
    }
    static void deleteProperties(SmsConn, SmPointer, int count, char **names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }
    // Any request for properties gets an empty list.
    static void getProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

    // Only programs of this machine's local transport, whatever else ICE listens on.
    static Bool localOnly(char *peer)
    {
        // Matches by prefix, so a network id starting with local/ or unix/ passes and a tcp/ one
        // is refused.
        return std::strncmp(peer, "local/", 6) == 0 || std::strncmp(peer, "unix/", 5) == 0;
    }
    // libICE's own handler ends the process at a connection's error; here it only closes.
    static void ioError(IceConn) {}
};

SessionManager::SessionManager()
{
    // Set before any connection exists, so no connection error reaches libICE's default handler.
    IceSetIOErrorHandler(&SessionManagerCallbacks::ioError);
    char why[256] = {};
    // localOnly also decides, by host, which clients the session protocol accepts. why receives
    // libSM's error text, bounded by its size.
    if (!SmsInitialize("Varnel tests", "1", &SessionManagerCallbacks::newClient, this,
                       &SessionManagerCallbacks::localOnly, sizeof why, why)) {
        error_ = QStringLiteral("SmsInitialize: ") + QString::fromLocal8Bit(why);
        return;
    }
    if (!IceListenForConnections(&listenCount_, &listeners_, sizeof why, why)) {
        error_ = QStringLiteral("IceListenForConnections: ") + QString::fromLocal8Bit(why);
        return;
    }
    // ICE opens every transport it has. Only the local ones get a notifier and go into the
    // address, so a listener on any other transport is never accepted from.
    QList<QByteArray> local;
    for (int i = 0; i < listenCount_; ++i) {
        IceListenObj listener = listeners_[i];
        IceSetHostBasedAuthProc(listener, &SessionManagerCallbacks::localOnly);
        char *id = IceGetListenConnectionString(listener);
        const QByteArray address(id);
        std::free(id);
        if (!address.startsWith("local/") && !address.startsWith("unix/"))
            continue;
        local << address;
        // The listening socket turns readable when a client connects, and accept takes the
        // connection from there.
        auto *notifier = new QSocketNotifier(IceGetListenConnectionNumber(listener), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, listener] { accept(listener); });
        listenNotifiers_ << notifier;
    }
    // Comma-separated: two local listeners give their two connection strings joined by one comma.
    address_ = local.join(',');
    if (address_.isEmpty())
        error_ = QStringLiteral("ICE listens on no local transport");
}

SessionManager::~SessionManager()
{
    // The notifiers go first, so none is left watching a socket that is closed below.
    qDeleteAll(listenNotifiers_);
    for (const Connection &c : connections_)
        delete c.notifier;
    // The session protocol is cleaned up before the ICE connection under it is closed.
    if (client_)
        SmsCleanUp(client_);
    for (const Connection &c : connections_) {
        IceSetShutdownNegotiation(c.ice, False);
        IceCloseConnection(c.ice);
    }
    if (listeners_)
        IceFreeListenObjs(listenCount_, listeners_);
}

void SessionManager::accept(_IceListenObj *listener)
{
    IceAcceptStatus status;
    // A failed accept gives null, and nothing is kept for it.
    IceConn ice = IceAcceptConnection(listener, &status);
    if (!ice)
        return;
    auto *notifier = new QSocketNotifier(IceConnectionNumber(ice), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, ice] { process(ice); });
    connections_.append({ice, notifier});
}

void SessionManager::process(_IceConn *ice)
{
    // Handles the messages waiting on the socket. With no reply to wait for, it does not block for
    // one.
    switch (IceProcessMessages(ice, nullptr, nullptr)) {
    case IceProcessMessagesSuccess:
        return;
    case IceProcessMessagesIOError:
        // The client went without closing: its end as the manager sees it.
        if (client_ && SmsGetIceConnection(client_) == ice) {
            SmsCleanUp(client_);
            client_ = nullptr;
            gone_ = true;
        }
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
        drop(ice);
        emit changed();
        return;
    case IceProcessMessagesConnectionClosed:
        drop(ice);  // closed and freed by libICE
        return;
    }
}

void SessionManager::drop(_IceConn *ice)
{
    // Looks the connection up by its IceConn; an unknown one changes nothing.
    for (qsizetype i = 0; i < connections_.size(); ++i) {
        if (connections_[i].ice != ice)
            continue;
        // From inside its own signal: it goes once that returns.
        connections_[i].notifier->setEnabled(false);
        connections_[i].notifier->deleteLater();
        connections_.removeAt(i);
        return;
    }
}

void SessionManager::saveYourself(bool shutdown)
{
    // Asks for a save of both kinds, with interaction of any style allowed. shutdown says whether
    // the session ends after the save.
    if (client_)
        SmsSaveYourself(client_, SmSaveBoth, shutdown ? True : False, SmInteractStyleAny, False);
}

void SessionManager::saveComplete()
{
    // Like the calls after it, sends its one message only when a client is held.
    if (client_)
        SmsSaveComplete(client_);
}

void SessionManager::shutdownCancelled()
{
    if (client_)
        SmsShutdownCancelled(client_);
}

void SessionManager::die()
{
    if (client_)
        SmsDie(client_);
}

} // namespace varnel::xtest
