#pragma once
// The event log "Event.mdb" in the monitor's program folder, table Eventos (schema/Event.sql):
// the monitor appends to it and the event viewer reads it at the same time. The file is made
// at build time and installed once; no program creates it.
#include "Database.h"

#include <QSqlDatabase>
#include <QString>

class QDateTime;

#include <array>

namespace varnel {

class ProgramFolder;

inline constexpr char kEventDatabaseFile[] = "Event.mdb";
inline constexpr char kEventTable[] = "Eventos";
// The columns, in the order of the table.
inline constexpr std::array<const char *, 6> kEventColumns = {"Id", "Fecha", "Hora", "Evento", "Descripcion",
                                                               "Detalles"};
inline constexpr char kEventDateFormat[] = "dd/MM/yyyy";  // Fecha, "%d/%m/%Y"
inline constexpr char kEventTimeFormat[] = "HH:mm:ss";    // Hora, "%H:%M:%S"
// A moment as the log writes it, its Fecha and its Hora: "dd/MM/yyyy HH:mm:ss".
QString eventDateTime(const QDateTime &when);

// EventKind: the values of Evento.
enum EventKind : int {
    kEventInformation = 0,
    kEventFault = 1,
    kEventAlarm = 2,
};

// The writer's opening waits at most this long for a lock; past it the file counts as in use.
// The monitor's writes themselves never wait for one (gramon/TabEvent.h).
inline constexpr int kEventWriterBusyMs = 100;
// A reader only waits while a write of a row (milliseconds) or a recovery holds the file.
inline constexpr int kDefaultEventReaderBusyMs = 1000;

// "Event.mdb" in the program folder.
QString eventDatabasePath(const ProgramFolder &folder);

// Opens the log for appending: an existing file, never created, in the rollback journal's
// DELETE mode (nothing beside the file between two writes; a log in WAL mode is completed and
// taken out of it, and is InUse while another connection holds it in that mode) with
// synchronous=EXTRA (a committed row is on disk when the commit returns). Throws
// varnel::DatabaseError with its fault (DatabaseFailure.h); a missing Eventos table or column is
// Damaged under the number TableNotFound.
QSqlDatabase openEventDatabaseForAppend(const QString &path, const QString &connectionName,
                                        int busyWaitMs = kEventWriterBusyMs);
// Opens the log for reading only, as the viewer does: a read holds the writer's commits back
// (their rows wait in the monitor for its retry), never its replies. A log in WAL mode (of an
// earlier version) in a folder this program cannot write (an archive, a read-only share) is
// read immutable when no "-wal" file lies beside it (UnreadablePlace, Database.h);
// `immutableSince` then tells what the read must find unchanged (openReadOnlyDatabase).
// Throws as above, but for writing.
QSqlDatabase openEventDatabaseForReading(const QString &path, const QString &connectionName,
                                         int busyWaitMs = kDefaultEventReaderBusyMs,
                                         std::optional<FileStamp> *immutableSince = nullptr);

} // namespace varnel
