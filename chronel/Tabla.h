#pragma once
// CTabla: the viewer's read-only snapshot of Eventos in "Event.mdb". A query is one read of
// the table, newest row first, on a thread of its own: the window paints and answers while a
// large log is read, and the rows come to the list in slices. The rows are those committed
// when the read began, whatever the monitor appends or trims meanwhile; nothing stays open in
// the file between refreshes. A log read without a lock, where the viewer cannot take one, is
// read again when a writer came during the read, and refused after a few tries. The viewer never
// writes the file and never creates it.
#include "DatabaseFailure.h"
#include "EventDatabase.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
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

// The text columns of a row.
enum class EventField { Fecha, Hora, Descripcion, Detalles };

// Rows read together, their texts in UTF-8 back to back: an old or copied log of a million
// rows must fit in memory beside the list.
class EventBlock {
public:
    void add(const EventRow &row);
    // Fields in the order of EventField.
    void add(qint64 id, qint64 evento, const QByteArray (&fields)[4]);
    qsizetype size() const { return qsizetype(rows_.size()); }
    void squeeze();

    qint64 id(qsizetype i) const { return rows_[size_t(i)].id; }
    qint64 evento(qsizetype i) const { return rows_[size_t(i)].evento; }
    QString text(qsizetype i, EventField field) const;

private:
    struct Row {
        qint64 id;
        qint64 evento;
        quint32 begin;  // of the first field in text_
        quint32 length[4];
    };
    std::vector<Row> rows_;
    QByteArray text_;
};

// The rows of one query, newest first: row 0 is the highest Id. The list, the report and the
// export all read this one sequence.
class EventSnapshot {
public:
    // `rows` lowest Id first, as the table orders them.
    static EventSnapshot ofRows(const std::vector<EventRow> &rows);

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    EventRow row(qsizetype i) const;
    QString text(qsizetype i, EventField field) const;
    qint64 evento(qsizetype i) const;

    void append(std::shared_ptr<const EventBlock> block);
    void clear();

private:
    // The block holding row i and the row's place in it.
    std::pair<const EventBlock *, qsizetype> locate(qsizetype i) const;

    std::vector<std::shared_ptr<const EventBlock>> blocks_;
    std::vector<qsizetype> starts_;  // the snapshot row of each block's first row
    qsizetype size_ = 0;
};

class EventReader;

class CTabla : public QObject {
    Q_OBJECT
public:
    // `path`: the event database; `busyWaitMs`: how long a read waits for the monitor's write.
    explicit CTabla(QString path, int busyWaitMs = varnel::kDefaultEventReaderBusyMs);
    ~CTabla() override;

    // Checks that the file is an event log it can read and starts reading it. False, with what
    // failed in lastFailure, when it is missing, is not an event database or cannot be read;
    // the recordset is then closed and holds no rows.
    bool Open();
    // Reads the rows again; a closed recordset is opened first. False as for Open.
    bool Requery();
    void Close();
    bool IsOpen() const;

    // The rows read so far by the last query, newest first.
    const EventSnapshot &rows() const { return rows_; }
    bool IsEmpty() const { return rows_.isEmpty(); }
    // True from a query's start until its last row is in rows() or it failed.
    bool isReading() const { return reader_ != nullptr; }
    // Keeps the interface alive until the read in progress ends, with every row in rows() or
    // failed. False when the wait was cut short: the application is quitting.
    bool waitUntilRead();

    const QString &path() const { return path_; }
    // Why the last open or read failed; fault None when it did not.
    const varnel::DatabaseFailure &lastFailure() const { return failure_; }

    // Runs on the reading thread after each slice it hands over, from the next query on, so
    // that a test can hold a read halfway.
    void setSliceHook(std::function<void()> hook);

signals:
    // Rows first..last of rows() are about to come, and have come; rows() holds them only
    // between the two signals.
    void rowsAboutToArrive(qsizetype first, qsizetype last);
    void rowsArrived();
    // rows() is about to be emptied, and has been.
    void aboutToClear();
    void cleared();
    // A query began, or began again after rows that could not be trusted were dropped: rows() is
    // empty and fills as the read goes.
    void readStarted();
    // The read ended: every row is in, or it failed (lastFailure says why, rows() is empty and
    // the recordset closed).
    void readFinished(bool ok);

private:
    bool fail(const varnel::DatabaseFailure &why);
    void stopReading();
    void clearRows();
    void take(quint64 generation, const std::shared_ptr<const EventBlock> &block);
    // The read starts again from its first row.
    void restart(quint64 generation);
    void finish(quint64 generation, const varnel::DatabaseFailure &failure);

    QString path_;
    QString connection_;
    int busyWaitMs_;
    EventSnapshot rows_;
    varnel::DatabaseFailure failure_;
    std::unique_ptr<EventReader> reader_;
    bool open_ = false;  // the checks passed, and the recordset was not closed since
    quint64 generation_ = 0;  // tells the slices of an abandoned read from the current one
    std::function<void()> sliceHook_;
};

} // namespace chronel
