/*
 * Writes the event rows as a text file through QSaveFile, one line per row, each line built by
 * exportLine.
 */
#include "EventExport.h"

#include "EventReport.h"

#include <QSaveFile>

namespace chronel {

QString exportLine(const EventRow &row)
{
    // Time comes before date, and the kind is shown as its text, or as its number outside 0 to 2.
    return QStringList{row.Hora, row.Fecha, kindText(row.Evento), row.Descripcion, row.Detalles}.join(
               QLatin1String("; ")) +
           QLatin1String("\r\n");
}

bool writeEventExport(const QString &path, const EventSnapshot &rows, QString *why)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // Line by line: a large log is never held twice in memory.
    for (qsizetype i = 0; ok && i < rows.size(); ++i) {
        const QByteArray line = exportLine(rows.row(i)).toUtf8();
        // A short write stops the loop and skips the commit; QSaveFile then discards its temporary
        // file and leaves the target untouched.
        ok = file.write(line) == line.size();
    }
    // Only commit puts the written file in place of the target.
    ok = ok && file.commit();
    if (!ok && why)
        *why = file.errorString();
    return ok;
}

} // namespace chronel
