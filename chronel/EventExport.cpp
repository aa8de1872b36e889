#include "EventExport.h"

#include "EventReport.h"

#include <QSaveFile>

namespace chronel {

QString exportLine(const EventRow &row)
{
    return QStringList{row.Hora, row.Fecha, kindText(row.Evento), row.Descripcion, row.Detalles}.join(
               QLatin1String("; ")) +
           QLatin1String("\r\n");
}

QByteArray exportText(const std::vector<EventRow> &rows)
{
    QByteArray out;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        out += exportLine(*it).toUtf8();
    return out;
}

bool writeEventExport(const QString &path, const std::vector<EventRow> &rows, QString *why)
{
    QSaveFile file(path);
    const QByteArray data = exportText(rows);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!ok && why)
        *why = file.errorString();
    return ok;
}

} // namespace chronel
