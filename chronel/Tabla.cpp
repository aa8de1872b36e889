#include "Tabla.h"

#include "Database.h"
#include "HostError.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace chronel {

namespace {
Q_LOGGING_CATEGORY(lcViewer, "varnel.viewer", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on
QAtomicInt g_tablaCount;
} // namespace

CTabla::CTabla(QString path, int busyWaitMs)
    : path_(std::move(path)), connection_(QStringLiteral("viewer-events-%1").arg(g_tablaCount.fetchAndAddRelaxed(1))),
      busyWaitMs_(busyWaitMs)
{
}

CTabla::~CTabla()
{
    Close();
}

bool CTabla::Open()
{
    Close();
    try {
        varnel::openEventDatabaseForReading(path_, connection_, busyWaitMs_);
    } catch (const varnel::HostError &e) {
        return fail(e.description());
    }
    return Requery();
}

bool CTabla::Requery()
{
    if (!IsOpen())
        return Open();
    std::vector<EventRow> rows;
    std::optional<QString> error;
    {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.setForwardOnly(true);
        // One statement is one read transaction: the rows are those committed when it began.
        if (q.exec(QStringLiteral("SELECT [Id], [Fecha], [Hora], [Descripcion], [Detalles], [Evento] "
                                  "FROM [Eventos] ORDER BY [Id]"))) {
            while (q.next()) {
                EventRow r;
                r.Id = q.value(0).toLongLong();
                r.Fecha = q.value(1).toString();
                r.Hora = q.value(2).toString();
                r.Descripcion = q.value(3).toString();
                r.Detalles = q.value(4).toString();
                r.Evento = q.value(5).toLongLong();
                rows.push_back(std::move(r));
            }
        }
        if (q.lastError().isValid())
            error = q.lastError().text();
        q.finish();
    }
    if (error)
        return fail(*error);
    rows_ = std::move(rows);
    error_.clear();
    qCDebug(lcViewer) << "read" << rows_.size() << "events from" << path_;
    return true;
}

void CTabla::Close()
{
    varnel::closeDatabase(connection_);
}

bool CTabla::IsOpen() const
{
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
}

bool CTabla::fail(const QString &why)
{
    // A failed read leaves nothing half shown: no rows, and the next query opens afresh.
    Close();
    rows_.clear();
    error_ = why;
    qCWarning(lcViewer) << "event file not read:" << why;
    return false;
}

} // namespace chronel
