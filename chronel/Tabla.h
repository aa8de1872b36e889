#pragma once
// CTabla: the viewer's read-only snapshot of Eventos in "Event.mdb". Each query reads every row
// at once, in the order of Id, and lets the statement go: nothing stays open in the file
// between refreshes, so the monitor appends and trims freely meanwhile. The viewer never
// writes the file and never creates it.
#include "EventDatabase.h"

#include <QString>

#include <vector>

namespace chronel {

// One row of Eventos, its columns as stored.
struct EventRow {
    qint64 Id = 0;
    QString Fecha;
    QString Hora;
    QString Descripcion;
    QString Detalles;
    qint64 Evento = 0;
};

class CTabla {
public:
    // `path`: the event database; `busyWaitMs`: how long a read waits for a checkpoint.
    explicit CTabla(QString path, int busyWaitMs = varnel::kDefaultEventReaderBusyMs);
    ~CTabla();
    CTabla(const CTabla &) = delete;
    CTabla &operator=(const CTabla &) = delete;

    // Opens the file read-only and reads it. False, with the database's error text in
    // lastError, when it is missing, is not an event database or cannot be read; the recordset
    // is then closed and holds no rows.
    bool Open();
    // Reads the rows again; a closed recordset is opened first. False as for Open.
    bool Requery();
    void Close();
    bool IsOpen() const;

    // The rows of the last query, lowest Id first.
    const std::vector<EventRow> &rows() const { return rows_; }
    bool IsEmpty() const { return rows_.empty(); }
    const QString &path() const { return path_; }
    const QString &lastError() const { return error_; }

private:
    bool fail(const QString &why);

    QString path_;
    QString connection_;
    int busyWaitMs_;
    std::vector<EventRow> rows_;
    QString error_;
};

} // namespace chronel
