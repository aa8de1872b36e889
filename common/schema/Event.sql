-- The event log (Event.mdb): one row per event the monitor reports or operator action it
-- records; the monitor appends and trims the oldest rows, the event viewer only reads.
-- Id is numbered by the database and never reused, so the viewer's order by Id is the order
-- of writing even across trims. Fecha is "dd/mm/yyyy", Hora "hh:mm:ss"; Evento is the kind
-- (0 information, 1 fault, 2 alarm). Texts are kept whole: a panel text is never cut.
-- The file stays in the rollback journal's DELETE mode: between two of the monitor's writes it
-- alone holds every row, with nothing beside it, so it may be moved, copied or read at any moment.
PRAGMA page_size = 4096;
.output /dev/null
PRAGMA journal_mode = DELETE;
.output stdout
BEGIN;

CREATE TABLE Eventos (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    Fecha VARCHAR(255) NOT NULL DEFAULT '',
    Hora VARCHAR(255) NOT NULL DEFAULT '',
    Evento INTEGER NOT NULL DEFAULT 0 CHECK (Evento BETWEEN -2147483648 AND 2147483647),
    Descripcion VARCHAR(255) NOT NULL DEFAULT '',
    Detalles VARCHAR(255) NOT NULL DEFAULT ''
);

COMMIT;
