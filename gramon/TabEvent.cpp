#include "TabEvent.h"

#include "Database.h"
#include "GramonTexts.h"
#include "HostError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

namespace gramon {

namespace {
Q_LOGGING_CATEGORY(lcEvents, "varnel.monitor.events", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on
QAtomicInt g_logCount;

QString number03(int n)
{
    return QString::asprintf("%03d", n);
}
} // namespace

CTabEvent::CTabEvent(const varnel::ProgramFolder &folder, int busyWaitMs)
    : path_(varnel::eventDatabasePath(folder)),
      connection_(QStringLiteral("monitor-events-%1").arg(g_logCount.fetchAndAddRelaxed(1))), busyWaitMs_(busyWaitMs),
      clock_([] { return QDateTime::currentDateTime(); })
{
}

CTabEvent::~CTabEvent()
{
    Close();
}

bool CTabEvent::Open()
{
    Close();
    try {
        varnel::openEventDatabaseForAppend(path_, connection_, busyWaitMs_);
    } catch (const varnel::HostError &e) {
        error_ = e.description();
        qCWarning(lcEvents) << "event log not opened:" << error_;
        switch (e.number()) {
        case varnel::HostError::DatabaseInUse:
            openFailure_ = OpenFailure::InUse;
            break;
        case varnel::HostError::NotADatabase:
        case varnel::HostError::TableNotFound:
            openFailure_ = OpenFailure::Damaged;
            break;
        default:
            openFailure_ = QFileInfo::exists(path_) ? OpenFailure::ReadOnly : OpenFailure::Missing;
            break;
        }
        return false;
    }
    error_.clear();
    openFailure_ = OpenFailure::None;
    return true;
}

void CTabEvent::Close()
{
    varnel::closeDatabase(connection_);
}

bool CTabEvent::IsOpen() const
{
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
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
    return append(kind, text(textId), Details(extra, panel, loop, address));
}

bool CTabEvent::append(int kind, const QString &description, const QString &details)
{
    if (!IsOpen())
        return fail(QStringLiteral("the event log is not open"));
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // IMMEDIATE takes the write lock at once: a read that later wants to write could find the
    // file changed under it and fail without waiting.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(q.lastError().text());
    auto rollback = [&](const QString &why) {
        q.finish();
        q.exec(QStringLiteral("ROLLBACK"));
        return fail(why);
    };
    if (!q.exec(QStringLiteral("SELECT count(*) FROM [Eventos]")) || !q.next())
        return rollback(q.lastError().text());
    const qint64 rows = q.value(0).toLongLong();
    q.finish();
    if (rows > kEventLogLimit &&
        !q.exec(QStringLiteral("DELETE FROM [Eventos] WHERE [Id] = (SELECT min([Id]) FROM [Eventos])")))
        return rollback(q.lastError().text());
    const QDateTime now = clock_();
    q.prepare(QStringLiteral("INSERT INTO [Eventos] ([Fecha], [Hora], [Evento], [Descripcion], [Detalles]) "
                             "VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(now.toString(QLatin1String(varnel::kEventDateFormat)));
    q.addBindValue(now.toString(QLatin1String(varnel::kEventTimeFormat)));
    q.addBindValue(kind);
    q.addBindValue(description.isNull() ? QString(QLatin1String("")) : description);
    q.addBindValue(details.isNull() ? QString(QLatin1String("")) : details);
    if (!q.exec())
        return rollback(q.lastError().text());
    q.finish();
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollback(q.lastError().text());
    if (failing_) {
        failing_ = false;
        error_.clear();
        if (status_)
            status_->eventLogRecovered();
    }
    return true;
}

bool CTabEvent::fail(const QString &why)
{
    error_ = why;
    failing_ = true;
    qCWarning(lcEvents) << "event not logged:" << why;
    if (status_)
        status_->eventLogFailed(text(kStrEventNotLogged).arg(why));
    return false;
}

} // namespace gramon
