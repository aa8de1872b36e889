-- Template of a graphic project (gramon.bin): the plans of a building and the device symbols
-- placed on them. The programs never create or drop tables; they add Dispositivos.FileName to
-- projects made before it existed.
-- Long columns hold 32-bit and Integer columns 16-bit signed values; Yes/No columns hold -1
-- (true) or 0 and are read as non-zero; Text columns hold at most 255 characters.
PRAGMA page_size = 4096;
BEGIN;

CREATE TABLE Dispositivos (
    ID_Dispositivo INTEGER NOT NULL DEFAULT 0 CHECK (ID_Dispositivo BETWEEN -2147483648 AND 2147483647),
    ID_Simbolo INTEGER NOT NULL DEFAULT 0 CHECK (ID_Simbolo BETWEEN -2147483648 AND 2147483647),
    ID_Plano INTEGER NOT NULL DEFAULT 0 CHECK (ID_Plano BETWEEN -2147483648 AND 2147483647),
    Tipo SMALLINT NOT NULL DEFAULT 0 CHECK (Tipo BETWEEN -32768 AND 32767),
    Central SMALLINT NOT NULL DEFAULT 0 CHECK (Central BETWEEN -32768 AND 32767),
    Lazo SMALLINT NOT NULL DEFAULT 0 CHECK (Lazo BETWEEN -32768 AND 32767),
    Direccion SMALLINT NOT NULL DEFAULT 0 CHECK (Direccion BETWEEN -32768 AND 32767),
    Puerto SMALLINT NOT NULL DEFAULT 0,
    X SMALLINT NOT NULL DEFAULT 0 CHECK (X BETWEEN -32768 AND 32767),
    Y SMALLINT NOT NULL DEFAULT 0 CHECK (Y BETWEEN -32768 AND 32767),
    Denominacion VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(Denominacion) <= 255),
    DenominacionZona VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(DenominacionZona) <= 255),
    ID_SubPlano INTEGER NOT NULL DEFAULT 0 CHECK (ID_SubPlano BETWEEN -2147483648 AND 2147483647),
    Estado INTEGER NOT NULL DEFAULT 0 CHECK (Estado BETWEEN -2147483648 AND 2147483647),
    DenominacionPunto VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(DenominacionPunto) <= 255),
    ValorAlarma SMALLINT NOT NULL DEFAULT 0 CHECK (ValorAlarma BETWEEN -32768 AND 32767),
    ValorPreAlarma SMALLINT NOT NULL DEFAULT 0 CHECK (ValorPreAlarma BETWEEN -32768 AND 32767),
    ValorPunto SMALLINT NOT NULL DEFAULT 0 CHECK (ValorPunto BETWEEN -32768 AND 32767),
    FileName VARCHAR(255) DEFAULT '' CHECK (length(FileName) <= 255)
);
-- Rows are written and deleted by their id; the finds go by panel, loop and address, by plan
-- and by the plan a navigation object contains.
CREATE UNIQUE INDEX Dispositivos_Id ON Dispositivos (ID_Dispositivo);
CREATE INDEX Dispositivos_Direccion ON Dispositivos (Central, Lazo, Direccion);
CREATE INDEX Dispositivos_Plano ON Dispositivos (ID_Plano);
CREATE INDEX Dispositivos_SubPlano ON Dispositivos (ID_SubPlano);

CREATE TABLE Planos (
    ID_Plano INTEGER NOT NULL DEFAULT 0 CHECK (ID_Plano BETWEEN -2147483648 AND 2147483647),
    Fondo VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(Fondo) <= 255),
    Denominacion VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(Denominacion) <= 255),
    Nivel INTEGER NOT NULL DEFAULT 0 CHECK (Nivel BETWEEN -2147483648 AND 2147483647)
);
CREATE UNIQUE INDEX Planos_Id ON Planos (ID_Plano);

-- The home plan; the plan editor names it after the project when it creates one.
INSERT INTO Planos (ID_Plano, Fondo) VALUES (0, 'XX0.prt');

COMMIT;
