#pragma once
// The monitor's event log: one row of Eventos in "Event.mdb" per event it reports and per
// operator action it records. Appending trims the oldest row once the table is full. A row that
// cannot be written waits in memory and goes in first once the file takes writes again; the
// caller never stops for it: the panel still gets its reply, and the window never waits for
// another program's lock. A file that is no longer at the log's path (deleted, renamed,
// replaced) takes no row: its rows wait, like those of any other failure, for a log at the path.
// Between two writes the file alone holds every row written, with nothing of the monitor's
// beside it (EventDatabase.h), so it may be moved, copied or written by others at any moment.
#include "DatabaseFailure.h"
#include "EventDatabase.h"
#include "FileAtPath.h"
#include "ProgramFolder.h"

#include <QDateTime>
#include <QString>

#include <deque>
#include <functional>

namespace gramon {

using varnel::EventKind;
using varnel::kEventAlarm;
using varnel::kEventFault;
using varnel::kEventInformation;

// More rows than this, and the oldest goes before the next append.
inline constexpr int kEventLogLimit = 2000;
// The most rows the log holds, and so the most events the monitor keeps anywhere else.
inline constexpr int kEventLogRows = kEventLogLimit + 1;

// Where the log tells that rows wait to be written (or that it cannot be used), and that
// everything has been written again.
class EventLogStatus {
public:
    virtual ~EventLogStatus() = default;
    // Called at every change while rows wait or the log cannot be used: how many rows wait,
    // and why, are read back from the log.
    virtual void eventLogFailed() = 0;
    virtual void eventLogRecovered() = 0;
};

// What the operator is told of a fault of the log (DatabaseFault): a message when the monitor
// cannot start with it, the band while rows wait for it, and the fault as the ending tells it,
// in the band's words. The start's message takes the system's words for the cause where the
// fault is told with one; `detail` gets SQLite's own text, never part of a message.
QString eventLogStartMessage(const varnel::DatabaseFailure &failure, const QString &file, QString *detail = nullptr);
QString eventLogBandText(varnel::DatabaseFault fault, const QString &file, int waiting);
QString eventLogEndText(varnel::DatabaseFault fault, const QString &file);

// A row as it will be written: its time is the time of its event.
struct EventRow {
    QDateTime when;
    int kind = 0;
    QString description;
    QString details;
};

class CTabEvent {
public:
    // `busyWaitMs`: how long Open() waits for another program's lock. Once open, no write waits
    // for one: a row that finds the file held waits in memory for the next retry().
    explicit CTabEvent(const varnel::ProgramFolder &folder, int busyWaitMs = varnel::kEventWriterBusyMs);
    ~CTabEvent();
    CTabEvent(const CTabEvent &) = delete;
    CTabEvent &operator=(const CTabEvent &) = delete;

    // Opens the existing "Event.mdb"; false when it is missing, is not a database with
    // Eventos, is held by another program, cannot be read or written, or fails otherwise
    // (openFault, openFailure and lastError say which).
    bool Open();
    varnel::DatabaseFault openFault() const { return openFailure_.fault; }
    // Why the last open failed, as it was found: the operator is told it by eventLogStartMessage.
    const varnel::DatabaseFailure &openFailure() const { return openFailure_; }
    // Closes the file.
    void Close();
    bool IsOpen() const;
    const QString &path() const { return path_; }
    // The connection of the open file; a new name at each opening.
    const QString &connectionName() const { return connection_; }

    // Appends one row: the kind, the text of `textId` (or "" when there is none), and the
    // details of panel, loop and address with `extra`, at the time of the call. When the table
    // holds more than kEventLogLimit rows, the row with the lowest Id goes first, in the same
    // transaction.
    //
    // A row that cannot be written waits in memory, with its time. While rows wait, a new row
    // joins them without touching the file: only retry() writes them, oldest first. False when
    // the row waits; the status is told, and the caller goes on.
    bool LogEvent(int kind, int textId, const QString &extra, int panel, int loop, int address);
    // The same with a description of the caller's own.
    bool LogText(int kind, const QString &description, const QString &extra, int panel, int loop, int address);

    // While the log cannot be used: tries to write the rows that wait, opening the file again
    // when it is not open, without waiting for another program's lock. After events were
    // dropped from the waiting rows, one information row after them, in the same transaction,
    // tells how many and when. True when the log takes writes again and none waits.
    bool retry();
    // The log cannot be used from now on (it could not be opened at start-up, say): rows wait,
    // the status is told, and retry() opens the file again. `why` is for the operator's detail.
    void waitForLog(varnel::DatabaseFault fault, const QString &why);
    // While no row waits: when the open file is no longer the one at the log's path (deleted,
    // renamed, replaced), lets go of it and tells the log Missing, so that the operator learns it
    // before the next event. A write checks the same first.
    void watch();

    // The rows not yet written, oldest first; at most kEventLogRows, but alarm rows are never
    // dropped. When a row is added past that bound, the oldest row that is not an alarm goes.
    const std::deque<EventRow> &waitingRows() const { return waiting_; }
    // Rows dropped from the waiting rows since the log last took writes, and the times of the
    // first and the last of them.
    int droppedRows() const { return dropped_; }
    const QDateTime &firstDropped() const { return firstDropped_; }
    const QDateTime &lastDropped() const { return lastDropped_; }
    // Why rows cannot be written; None while the log takes writes.
    varnel::DatabaseFault fault() const { return fault_; }
    // Writes the rows that wait, with their times, to a new text file beside the log and forgets
    // them. `path` is the file's; false when it could not be written (`error` says why), and the
    // rows still wait.
    bool saveWaitingRows(QString &path, QString &error);

    // "" when panel, loop and address are all 0; otherwise
    // "Panel: 001 Loop: 002 Address: 017    <extra>" with the labels of the interface language.
    static QString Details(const QString &extra, int panel, int loop, int address);

    void setStatus(EventLogStatus *status) { status_ = status; }
    // The clock of the rows; the local time unless a test sets another.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Why the last open or append failed.
    const QString &lastError() const { return error_; }
    // Rows wait or the log cannot be used.
    bool failing() const { return fault_ != varnel::DatabaseFault::None || !waiting_.empty(); }

private:
    struct WriteFailure;
    bool openConnection(int busyWaitMs);
    // The open file is no longer the one at the log's path: its rows are all in it, and it takes
    // no more.
    bool movedAway() const { return file_.leftPath(); }
    void closeConnection();
    void enqueue(EventRow row);
    // Writes every waiting row in one transaction; none is written when one fails. A failure
    // that is not another program's lock closes the file, so that the next try opens it afresh.
    bool flush();
    WriteFailure writeWaitingRows();
    bool fail(varnel::DatabaseFault fault, const QString &why);

    QString path_;
    QString connectionBase_;
    int connections_ = 0;
    QString connection_;
    // The file the connection holds, while it is at the log's path.
    varnel::FileAtPath file_;
    int busyWaitMs_;
    EventLogStatus *status_ = nullptr;
    std::function<QDateTime()> clock_;
    QString error_;
    varnel::DatabaseFailure openFailure_;
    std::deque<EventRow> waiting_;
    int dropped_ = 0;
    QDateTime firstDropped_;
    QDateTime lastDropped_;
    varnel::DatabaseFault fault_ = varnel::DatabaseFault::None;
    bool wanted_ = false;  // opened, and not closed on purpose since
};

} // namespace gramon
