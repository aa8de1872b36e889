-- Template of a configuration project: every table with every row it will ever hold.
-- Writers only change values; no table, column or row is added or removed later.
PRAGMA page_size = 4096;
BEGIN;

CREATE TABLE Elementos (
    Lazo INTEGER NOT NULL,
    Direccion INTEGER NOT NULL,
    TxtPunto TEXT NOT NULL DEFAULT '                    ',
    Zona INTEGER NOT NULL DEFAULT 1,
    Tipo INTEGER NOT NULL DEFAULT 0,
    TxtTipo TEXT NOT NULL DEFAULT 'No Usado',
    Evento INTEGER NOT NULL DEFAULT 0,
    Pre_alarma INTEGER NOT NULL DEFAULT 0,
    Alarma INTEGER NOT NULL DEFAULT 0,
    Evento2 INTEGER NOT NULL DEFAULT 0,
    Esquema INTEGER NOT NULL DEFAULT 1,
    Accion INTEGER NOT NULL DEFAULT 0,
    Con_Evacuacion INTEGER NOT NULL DEFAULT 0,
    SalidaVirtual INTEGER NOT NULL DEFAULT 0,
    PrealarmRange TEXT NOT NULL DEFAULT '',
    AlarmRange TEXT NOT NULL DEFAULT '',
    ConvertedPrealarm INTEGER NOT NULL DEFAULT 0,
    ConvertedAlarm INTEGER NOT NULL DEFAULT 0,
    ConvertedPrealarmRange TEXT NOT NULL DEFAULT '',
    ConvertedAlarmRange TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (Lazo, Direccion)
);

CREATE TABLE Zonas (
    Zona INTEGER NOT NULL PRIMARY KEY,
    txtzona TEXT NOT NULL DEFAULT '                    '
);

CREATE TABLE Locales (
    id INTEGER NOT NULL PRIMARY KEY,
    Num INTEGER NOT NULL DEFAULT 1,
    Tipo INTEGER NOT NULL DEFAULT 6,
    Esquema INTEGER NOT NULL DEFAULT 1,
    Evento1 INTEGER NOT NULL DEFAULT 0,
    Evento2 INTEGER NOT NULL DEFAULT 0,
    Con_Evacuacion INTEGER NOT NULL DEFAULT 0,
    Modo_Inicial_Normal INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE Maniobras (
    Maniobra INTEGER NOT NULL,
    Zona INTEGER NOT NULL,
    Modo INTEGER NOT NULL DEFAULT 0,
    Tiempo INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Maniobra, Zona)
);

CREATE TABLE Ev_Logicos (
    Ev_logico INTEGER NOT NULL PRIMARY KEY,
    Condicion INTEGER NOT NULL DEFAULT 0,
    TxtCondicion TEXT NOT NULL DEFAULT '----',
    Evento1 INTEGER NOT NULL DEFAULT 0,
    Evento2 INTEGER NOT NULL DEFAULT 0,
    Evento3 INTEGER NOT NULL DEFAULT 0,
    Evento4 INTEGER NOT NULL DEFAULT 0,
    Evento5 INTEGER NOT NULL DEFAULT 0,
    Evento6 INTEGER NOT NULL DEFAULT 0,
    Evento7 INTEGER NOT NULL DEFAULT 0,
    Evento8 INTEGER NOT NULL DEFAULT 0,
    Evento9 INTEGER NOT NULL DEFAULT 0,
    Evento10 INTEGER NOT NULL DEFAULT 0,
    Delay INTEGER NOT NULL DEFAULT 0,
    Nuevo_evento INTEGER NOT NULL DEFAULT 0,
    Evento_cancelacion INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE GeneralEvents (
    EvNum INTEGER NOT NULL PRIMARY KEY,
    Value INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE DB_Properties (
    Name TEXT NOT NULL PRIMARY KEY,
    Value TEXT NOT NULL DEFAULT ''
);

WITH RECURSIVE
    lazos(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM lazos WHERE n < 5),
    direcciones(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM direcciones WHERE n < 255)
INSERT INTO Elementos (Lazo, Direccion) SELECT lazos.n, direcciones.n FROM lazos, direcciones;

WITH RECURSIVE zonas(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM zonas WHERE n < 100)
INSERT INTO Zonas (Zona) SELECT n FROM zonas;

-- Two panel relays and two panel sounders.
INSERT INTO Locales (id, Num, Tipo) VALUES (0, 1, 6), (1, 2, 6), (2, 1, 8), (3, 2, 8);

WITH RECURSIVE cien(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM cien WHERE n < 100)
INSERT INTO Maniobras (Maniobra, Zona) SELECT m.n, z.n FROM cien AS m, cien AS z;

WITH RECURSIVE veinte(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM veinte WHERE n < 20)
INSERT INTO Ev_Logicos (Ev_logico) SELECT n FROM veinte;

INSERT INTO GeneralEvents (EvNum) VALUES (0), (1), (2), (3);

INSERT INTO DB_Properties (Name, Value) VALUES ('DB_VERSION', '1');

COMMIT;
