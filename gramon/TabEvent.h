#pragma once
// The monitor's event log: one row of Eventos in "Event.mdb" per event it reports and per
// operator action it records. Appending trims the oldest row once the table is full. A row that
// cannot be written is reported without stopping the caller: the panel still gets its reply.
#include "EventDatabase.h"
#include "ProgramFolder.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace gramon {

using varnel::EventKind;
using varnel::kEventAlarm;
using varnel::kEventFault;
using varnel::kEventInformation;

// More rows than this, and the oldest goes before the next append.
inline constexpr int kEventLogLimit = 2000;

// Where the log tells that rows are not being written, and that they are again.
class EventLogStatus {
public:
    virtual ~EventLogStatus() = default;
    // `text` stays shown until eventLogRecovered.
    virtual void eventLogFailed(const QString &text) = 0;
    virtual void eventLogRecovered() = 0;
};

class CTabEvent {
public:
    explicit CTabEvent(const varnel::ProgramFolder &folder, int busyWaitMs = varnel::kEventWriterBusyMs);
    ~CTabEvent();
    CTabEvent(const CTabEvent &) = delete;
    CTabEvent &operator=(const CTabEvent &) = delete;

    // Why an open failed, as the operator is told it.
    enum class OpenFailure { None, Missing, Damaged, InUse, ReadOnly };

    // Opens the existing "Event.mdb"; false when it is missing, is not a database with
    // Eventos, is held by another program, or cannot be written (openFailure and lastError
    // say which).
    bool Open();
    OpenFailure openFailure() const { return openFailure_; }
    void Close();
    bool IsOpen() const;
    const QString &path() const { return path_; }
    const QString &connectionName() const { return connection_; }

    // Appends one row: the kind, the text of `textId` (or "" when there is none), and the
    // details of panel, loop and address with `extra`. When the table holds more than
    // kEventLogLimit rows, the row with the lowest Id goes first, in the same transaction.
    // False when the row could not be written; the status is told, and the caller goes on.
    bool LogEvent(int kind, int textId, const QString &extra, int panel, int loop, int address);

    // "" when panel, loop and address are all 0; otherwise
    // "Panel: 001 Loop: 002 Address: 017    <extra>" with the labels of the interface language.
    static QString Details(const QString &extra, int panel, int loop, int address);

    void setStatus(EventLogStatus *status) { status_ = status; }
    // The clock of the rows; the local time unless a test sets another.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Why the last open or append failed.
    const QString &lastError() const { return error_; }
    bool failing() const { return failing_; }

private:
    bool append(int kind, const QString &description, const QString &details);
    bool fail(const QString &why);

    QString path_;
    QString connection_;
    int busyWaitMs_;
    EventLogStatus *status_ = nullptr;
    std::function<QDateTime()> clock_;
    QString error_;
    bool failing_ = false;
    OpenFailure openFailure_ = OpenFailure::None;
};

} // namespace gramon
