#include "TabEvent.h"

#include "Database.h"
#include "GramonTexts.h"
#include "DatabaseFailure.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <iterator>

namespace gramon {

namespace {
Q_LOGGING_CATEGORY(lcEvents, "varnel.monitor.events", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on
QAtomicInt g_logCount;

QString number03(int n)
{
    return QString::asprintf("%03d", n);
}

using varnel::DatabaseFault;

// The one place where a fault of the log becomes what the operator reads. Each sentence is the
// monitor's own, in its language: SQLite's words are never part of one.
struct FaultTexts {
    DatabaseFault fault;
    int atStart;          // the message when the monitor cannot start with the log: %1 the file
    int atStartWithCause; // the same with the system's words for the cause as %2; 0: never told
    int band;             // the band while rows wait: %1 the file, %2 the rows waiting
    int atEnd;            // the fault at the ending, in the band's words: %1 the file
};

constexpr FaultTexts kFaultTexts[] = {
    {DatabaseFault::Missing, kStrEventFileMissing, 0, kStrEventLogMissing, kStrEndLogMissing},
    {DatabaseFault::Damaged, kStrEventFileDamaged, 0, kStrEventLogDamaged, kStrEndLogDamaged},
    {DatabaseFault::InUse, kStrEventFileInUse, 0, kStrEventLogInUse, kStrEndLogInUse},
    {DatabaseFault::CannotWrite, kStrEventFileReadOnly, 0, kStrEventLogUnwritable, kStrEndLogUnwritable},
    {DatabaseFault::CannotRead, kStrEventFileUnreadable, 0, kStrEventLogUnreadable, kStrEndLogUnreadable},
    // The monitor would undo an interrupted save itself if it could write the file.
    {DatabaseFault::InterruptedSave, kStrEventFileReadOnly, 0, kStrEventLogUnwritable, kStrEndLogUnwritable},
    // Anything else (an I/O error, a full disc, no memory) is told with the system's cause when
    // it gave one; what SQLite said goes to the details.
    {DatabaseFault::Other, kStrEventFileUnusableSeeDetails, kStrEventFileUnusable, kStrEventLogUnwritable,
     kStrEndLogUnwritable},
};

const FaultTexts &textsOf(DatabaseFault fault)
{
    for (const FaultTexts &t : kFaultTexts)
        if (t.fault == fault)
            return t;
    return kFaultTexts[std::size(kFaultTexts) - 1];
}

QString movedAwayText(const QString &path)
{
    return text(kStrEventLogMovedAway).arg(QDir::toNativeSeparators(path));
}

} // namespace

QString eventLogStartMessage(const varnel::DatabaseFailure &failure, const QString &file, QString *detail)
{
    const FaultTexts &t = textsOf(failure.fault);
    if (detail)
        *detail = varnel::withSystemError(failure.detail, failure.systemError);
    const QString cause = varnel::withSystemError(QString(), failure.systemError);
    return t.atStartWithCause != 0 && !cause.isEmpty() ? text(t.atStartWithCause).arg(file, cause)
                                                       : text(t.atStart).arg(file);
}

QString eventLogEndText(DatabaseFault fault, const QString &file)
{
    return text(textsOf(fault).atEnd).arg(file);
}

QString eventLogBandText(DatabaseFault fault, const QString &file, int waiting)
{
    return text(textsOf(fault).band).arg(file, QString::number(waiting));
}

CTabEvent::CTabEvent(const varnel::ProgramFolder &folder, int busyWaitMs)
    : path_(varnel::eventDatabasePath(folder)),
      connectionBase_(QStringLiteral("monitor-events-%1").arg(g_logCount.fetchAndAddRelaxed(1))),
      busyWaitMs_(busyWaitMs), clock_([] { return QDateTime::currentDateTime(); })
{
}

CTabEvent::~CTabEvent()
{
    Close();
}

bool CTabEvent::Open()
{
    Close();
    if (!openConnection(busyWaitMs_))
        return false;
    wanted_ = true;
    return true;
}

bool CTabEvent::openConnection(int busyWaitMs)
{
    closeConnection();
    // A name of its own at each opening.
    connection_ = QStringLiteral("%1-%2").arg(connectionBase_).arg(++connections_);
    try {
        const QSqlDatabase db = varnel::openEventDatabaseForAppend(path_, connection_, busyWaitMs);
        // From now on a held file makes the row wait for the retry: the window never waits.
        if (busyWaitMs != 0)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout=0"));
        file_ = varnel::FileAtPath::openBy(db, path_);
    } catch (const varnel::DatabaseError &e) {
        connection_.clear();
        error_ = e.description();
        openFailure_ = e.failure();
        if (openFailure_.fault == DatabaseFault::None)
            openFailure_.fault = DatabaseFault::Other;
        qCWarning(lcEvents) << "event log not opened:" << error_;
        return false;
    }
    if (!file_.known()) {
        // Another file came to the path during the opening: the next try opens that one.
        closeConnection();
        error_ = movedAwayText(path_);
        openFailure_ = {DatabaseFault::Missing, 0, 0, error_};
        return false;
    }
    error_.clear();
    openFailure_ = {};
    return true;
}

void CTabEvent::Close()
{
    wanted_ = false;
    closeConnection();
}

bool CTabEvent::IsOpen() const
{
    return !connection_.isEmpty() && QSqlDatabase::contains(connection_) &&
           QSqlDatabase::database(connection_, false).isOpen();
}

void CTabEvent::closeConnection()
{
    if (connection_.isEmpty())
        return;
    // Nothing to complete, wherever the file is now: every row it took is in it.
    varnel::closeDatabase(connection_);
    connection_.clear();
    file_ = {};
}

QString CTabEvent::Details(const QString &extra, int panel, int loop, int address)
{
    if (panel == 0 && loop == 0 && address == 0)
        return QString();
    return QStringLiteral("%1 %2 %3 %4 %5 %6    %7")
        .arg(text(kStrDetailPanel), number03(panel), text(kStrDetailLoop), number03(loop), text(kStrDetailAddress),
             number03(address), extra);
}

bool CTabEvent::LogEvent(int kind, int textId, const QString &extra, int panel, int loop, int address)
{
    return LogText(kind, text(textId), extra, panel, loop, address);
}

bool CTabEvent::LogText(int kind, const QString &description, const QString &extra, int panel, int loop,
                        int address)
{
    const bool rowsWait = failing();
    enqueue(EventRow{clock_(), kind, description.isNull() ? QString(QLatin1String("")) : description,
                     Details(extra, panel, loop, address)});
    if (!rowsWait)
        return flush();
    // The file is left to the retry: trying it at every row would hold up every panel message.
    return fail(fault_, error_);
}

bool CTabEvent::retry()
{
    return !failing() || flush();
}

void CTabEvent::waitForLog(DatabaseFault fault, const QString &why)
{
    wanted_ = true;
    fail(fault, why);
}

void CTabEvent::watch()
{
    // While rows wait, the retry looks after the file.
    if (failing() || !IsOpen() || !movedAway())
        return;
    closeConnection();
    fail(DatabaseFault::Missing, movedAwayText(path_));
}

void CTabEvent::enqueue(EventRow row)
{
    waiting_.push_back(std::move(row));
    // Past the bound the oldest row that is not an alarm goes; alarms are never dropped.
    while (int(waiting_.size()) > kEventLogRows) {
        const auto victim = std::find_if(waiting_.begin(), waiting_.end(),
                                         [](const EventRow &r) { return r.kind != kEventAlarm; });
        if (victim == waiting_.end())
            break;
        if (dropped_ == 0)
            firstDropped_ = victim->when;
        lastDropped_ = victim->when;
        waiting_.erase(victim);
        ++dropped_;
    }
}

struct CTabEvent::WriteFailure {
    varnel::DatabaseFault fault = varnel::DatabaseFault::None;
    QString why;
};

bool CTabEvent::flush()
{
    if (!IsOpen()) {
        if (!wanted_)
            return fail(DatabaseFault::Other, text(kStrEventLogNotOpen));
        // Told as the open finds the file now, whatever the cause was before.
        if (!openConnection(0))
            return fail(openFailure_.fault, error_);
    } else if (movedAway()) {
        // Rows committed now would go where nobody looks for them, or into a file that others
        // may be copying or writing. (SQLite refuses that write as well, as one to a read-only
        // file; this tells the move for what it is.)
        closeConnection();
        return fail(DatabaseFault::Missing, movedAwayText(path_));
    }
    if (!waiting_.empty()) {
        const WriteFailure failure = writeWaitingRows();
        if (failure.fault != DatabaseFault::None) {
            // Only a lock passes by itself; anything else may be cured outside (rights, a file
            // put back), and a connection kept would never see it.
            if (failure.fault != DatabaseFault::InUse)
                closeConnection();
            return fail(failure.fault, failure.why);
        }
        waiting_.clear();
    }
    if (fault_ != DatabaseFault::None || dropped_ != 0) {
        fault_ = DatabaseFault::None;
        dropped_ = 0;
        firstDropped_ = lastDropped_ = QDateTime();
        error_.clear();
        if (status_)
            status_->eventLogRecovered();
    }
    return true;
}

CTabEvent::WriteFailure CTabEvent::writeWaitingRows()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const auto failed = [&db](const QSqlQuery &q) {
        const QSqlError error = q.lastError();
        const varnel::DatabaseFault fault = varnel::databaseFailure(db, error, true).fault;
        return WriteFailure{fault == varnel::DatabaseFault::None ? varnel::DatabaseFault::Other : fault, error.text()};
    };
    QSqlQuery begin(db);
    // IMMEDIATE takes the write lock at once: a read that later wants to write could find the
    // file changed under it and fail without waiting.
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failed(begin);
    // All waiting rows go in one transaction, so that none is ever written twice nor out of
    // order: either all are in, or all still wait.
    const auto rollback = [&](const QSqlQuery &q) {
        const WriteFailure failure = failed(q);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return failure;
    };
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT count(*) FROM [Eventos]")) || !count.next())
        return rollback(count);
    qint64 rows = count.value(0).toLongLong();
    count.finish();
    QSqlQuery trim(db);
    QSqlQuery insert(db);
    if (!trim.prepare(QStringLiteral("DELETE FROM [Eventos] WHERE [Id] = (SELECT min([Id]) FROM [Eventos])")))
        return rollback(trim);
    if (!insert.prepare(QStringLiteral("INSERT INTO [Eventos] ([Fecha], [Hora], [Evento], [Descripcion], [Detalles]) "
                                       "VALUES (?, ?, ?, ?, ?)")))
        return rollback(insert);
    // Returns the failed query, or nullptr.
    const auto append = [&](const EventRow &row) -> const QSqlQuery * {
        // The count is tested before the append, so the table keeps kEventLogRows rows.
        if (rows > kEventLogLimit) {
            if (!trim.exec())
                return &trim;
        } else {
            ++rows;
        }
        insert.bindValue(0, row.when.toString(QLatin1String(varnel::kEventDateFormat)));
        insert.bindValue(1, row.when.toString(QLatin1String(varnel::kEventTimeFormat)));
        insert.bindValue(2, row.kind);
        insert.bindValue(3, row.description);
        insert.bindValue(4, row.details.isNull() ? QString(QLatin1String("")) : row.details);
        return insert.exec() ? nullptr : &insert;
    };
    for (const EventRow &row : waiting_) {
        if (const QSqlQuery *bad = append(row))
            return rollback(*bad);
    }
    // The gap the dropped rows leave is told in the log itself, after the rows that were kept.
    if (dropped_ > 0) {
        const EventRow gap{clock_(), kEventInformation,
                           text(kStrEventLogGap).arg(QString::number(dropped_), varnel::eventDateTime(firstDropped_), varnel::eventDateTime(lastDropped_)),
                           QString()};
        if (const QSqlQuery *bad = append(gap))
            return rollback(*bad);
    }
    trim.finish();
    insert.finish();
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT")))
        return rollback(commit);
    return {};
}

bool CTabEvent::fail(DatabaseFault fault, const QString &why)
{
    error_ = why;
    fault_ = fault;
    qCWarning(lcEvents) << "event log not written:" << why << "rows waiting:" << waiting_.size();
    if (status_)
        status_->eventLogFailed();
    return false;
}

bool CTabEvent::saveWaitingRows(QString &path, QString &error)
{
    const QFileInfo log(path_);
    const QString stamp = clock_().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        path = log.dir().filePath(QStringLiteral("%1-unwritten-%2%3.txt")
                                      .arg(log.completeBaseName(), stamp,
                                           n == 1 ? QString() : QStringLiteral("-%1").arg(n)));
        if (!QFileInfo::exists(path))
            break;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        out << text(kStrUnwrittenFileHeader).arg(QDir::toNativeSeparators(path_)) << '\n';
        if (dropped_ > 0)
            out << text(kStrEventLogDropped).arg(dropped_) << '\n';
        // One line a row, its fields apart by tabs.
        const auto field = [](QString s) {
            for (QChar &c : s)
                if (c == u'\t' || c == u'\n' || c == u'\r')
                    c = u' ';
            return s;
        };
        for (const EventRow &row : waiting_)
            out << row.when.toString(QLatin1String(varnel::kEventDateFormat)) << '\t'
                << row.when.toString(QLatin1String(varnel::kEventTimeFormat)) << '\t' << row.kind << '\t'
                << field(row.description) << '\t' << field(row.details) << '\n';
        out.flush();
        if (file.commit()) {
            waiting_.clear();
            dropped_ = 0;
            firstDropped_ = lastDropped_ = QDateTime();
            return true;
        }
    }
    error = file.errorString();
    // The last place left for them is the program's error output.
    for (const EventRow &row : waiting_)
        qCCritical(lcEvents).noquote() << row.when.toString(Qt::ISODate) << row.kind << row.description << row.details;
    return false;
}

} // namespace gramon
