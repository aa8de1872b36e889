-- Symbol library of one interface language, Objects/LibreriaObjetos_<CODE>.bdo. Every language
-- holds the same symbols under the same ids, so a project shows the same symbols in each.
-- The build runs this script once per code, after
--   CREATE TEMP TABLE Target (code TEXT); INSERT INTO Target VALUES ('<CODE>');
-- Each symbol names four icons in Objects: <stem>NO.ico (normal), <stem>AL.ico (alarm),
-- <stem>AV.ico (fault) and <stem>DE.ico (disabled), drawn by the build's icon tool.
PRAGMA page_size = 4096;
BEGIN;

CREATE TABLE Simbolos (
    ID_Simbolo INTEGER NOT NULL DEFAULT 0 CHECK (ID_Simbolo BETWEEN -2147483648 AND 2147483647),
    Denominacion VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(Denominacion) <= 255),
    Tipo SMALLINT NOT NULL DEFAULT 0 CHECK (Tipo BETWEEN -32768 AND 32767),
    BitmapNormal VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(BitmapNormal) <= 255),
    BitmapAlarma VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(BitmapAlarma) <= 255),
    BitmapAveria VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(BitmapAveria) <= 255),
    BitmapDesconexion VARCHAR(255) NOT NULL DEFAULT '' CHECK (length(BitmapDesconexion) <= 255),
    -- New symbols are written without Activo and must be offered: the default is true.
    Activo SMALLINT NOT NULL DEFAULT -1,
    Puerto SMALLINT NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX Simbolos_Id ON Simbolos (ID_Simbolo);

-- The starter set: at least one symbol of each device type (0 navigation object, 1 analogue
-- device, 2 analogue panel, 3 conventional device, 4 information object) and the module of a
-- conventional zone (type 1 with Puerto true).
CREATE TEMP TABLE Starter (
    ID_Simbolo INTEGER PRIMARY KEY,
    Tipo INTEGER NOT NULL,
    Puerto INTEGER NOT NULL,
    Icon TEXT NOT NULL
);
INSERT INTO temp.Starter VALUES
    (1, 0, 0, 'Door'),
    (2, 1, 0, 'Smoke'),
    (3, 1, 0, 'Heat'),
    (4, 1, 0, 'Multi'),
    (5, 1, 0, 'CallPoint'),
    (6, 1, 0, 'Sounder'),
    (7, 1, 0, 'IOModule'),
    (8, 1, -1, 'ZoneModule'),
    (9, 2, 0, 'Panel'),
    (10, 3, 0, 'ConvSmoke'),
    (11, 3, 0, 'ConvHeat'),
    (12, 3, 0, 'ConvCallPoint'),
    (13, 4, 0, 'Info');

-- Names as the symbol editor takes them: at most 50 characters.
CREATE TEMP TABLE Names (
    ID_Simbolo INTEGER NOT NULL,
    Lang TEXT NOT NULL,
    Name TEXT NOT NULL CHECK (length(Name) BETWEEN 1 AND 50),
    PRIMARY KEY (ID_Simbolo, Lang)
);
INSERT INTO temp.Names VALUES
    (1, 'ESP', 'Acceso a plano'),
    (2, 'ESP', 'Detector óptico de humos'),
    (3, 'ESP', 'Detector térmico'),
    (4, 'ESP', 'Detector multisensor'),
    (5, 'ESP', 'Pulsador de alarma'),
    (6, 'ESP', 'Sirena'),
    (7, 'ESP', 'Módulo de entradas/salidas'),
    (8, 'ESP', 'Módulo de zona convencional'),
    (9, 'ESP', 'Central de incendios'),
    (10, 'ESP', 'Detector de humos convencional'),
    (11, 'ESP', 'Detector térmico convencional'),
    (12, 'ESP', 'Pulsador de alarma convencional'),
    (13, 'ESP', 'Información'),

    (1, 'ENG', 'Access to plan'),
    (2, 'ENG', 'Optical smoke detector'),
    (3, 'ENG', 'Heat detector'),
    (4, 'ENG', 'Multisensor detector'),
    (5, 'ENG', 'Manual call point'),
    (6, 'ENG', 'Sounder'),
    (7, 'ENG', 'Input/output module'),
    (8, 'ENG', 'Conventional zone module'),
    (9, 'ENG', 'Fire alarm panel'),
    (10, 'ENG', 'Conventional smoke detector'),
    (11, 'ENG', 'Conventional heat detector'),
    (12, 'ENG', 'Conventional manual call point'),
    (13, 'ENG', 'Information'),

    (1, 'ITA', 'Accesso alla planimetria'),
    (2, 'ITA', 'Rivelatore ottico di fumo'),
    (3, 'ITA', 'Rivelatore di calore'),
    (4, 'ITA', 'Rivelatore multisensore'),
    (5, 'ITA', 'Pulsante di allarme'),
    (6, 'ITA', 'Sirena'),
    (7, 'ITA', 'Modulo ingressi/uscite'),
    (8, 'ITA', 'Modulo di zona convenzionale'),
    (9, 'ITA', 'Centrale antincendio'),
    (10, 'ITA', 'Rivelatore di fumo convenzionale'),
    (11, 'ITA', 'Rivelatore di calore convenzionale'),
    (12, 'ITA', 'Pulsante di allarme convenzionale'),
    (13, 'ITA', 'Informazioni'),

    (1, 'RUS', 'Переход на план'),
    (2, 'RUS', 'Дымовой оптический извещатель'),
    (3, 'RUS', 'Тепловой извещатель'),
    (4, 'RUS', 'Комбинированный извещатель'),
    (5, 'RUS', 'Ручной пожарный извещатель'),
    (6, 'RUS', 'Звуковой оповещатель'),
    (7, 'RUS', 'Модуль ввода-вывода'),
    (8, 'RUS', 'Модуль неадресного шлейфа'),
    (9, 'RUS', 'Приёмно-контрольный прибор'),
    (10, 'RUS', 'Неадресный дымовой извещатель'),
    (11, 'RUS', 'Неадресный тепловой извещатель'),
    (12, 'RUS', 'Неадресный ручной извещатель'),
    (13, 'RUS', 'Информация'),

    (1, 'PL', 'Przejście do planu'),
    (2, 'PL', 'Optyczna czujka dymu'),
    (3, 'PL', 'Czujka ciepła'),
    (4, 'PL', 'Czujka wielosensorowa'),
    (5, 'PL', 'Ręczny ostrzegacz pożarowy'),
    (6, 'PL', 'Sygnalizator akustyczny'),
    (7, 'PL', 'Moduł wejść/wyjść'),
    (8, 'PL', 'Moduł linii konwencjonalnej'),
    (9, 'PL', 'Centrala sygnalizacji pożarowej'),
    (10, 'PL', 'Konwencjonalna czujka dymu'),
    (11, 'PL', 'Konwencjonalna czujka ciepła'),
    (12, 'PL', 'Konwencjonalny ręczny ostrzegacz pożarowy'),
    (13, 'PL', 'Informacja'),

    (1, 'DK', 'Adgang til plan'),
    (2, 'DK', 'Optisk røgdetektor'),
    (3, 'DK', 'Varmedetektor'),
    (4, 'DK', 'Multisensordetektor'),
    (5, 'DK', 'Brandtryk'),
    (6, 'DK', 'Sirene'),
    (7, 'DK', 'Ind-/udgangsmodul'),
    (8, 'DK', 'Modul til konventionel zone'),
    (9, 'DK', 'Brandcentral'),
    (10, 'DK', 'Konventionel røgdetektor'),
    (11, 'DK', 'Konventionel varmedetektor'),
    (12, 'DK', 'Konventionelt brandtryk'),
    (13, 'DK', 'Information');

-- A symbol without a name in the target language leaves Denominacion NULL and stops the build.
INSERT INTO Simbolos (ID_Simbolo, Denominacion, Tipo, BitmapNormal, BitmapAlarma, BitmapAveria,
                      BitmapDesconexion, Puerto)
SELECT s.ID_Simbolo, n.Name, s.Tipo, s.Icon || 'NO.ico', s.Icon || 'AL.ico', s.Icon || 'AV.ico',
       s.Icon || 'DE.ico', s.Puerto
FROM temp.Starter s
LEFT JOIN temp.Names n ON n.ID_Simbolo = s.ID_Simbolo AND n.Lang = (SELECT code FROM temp.Target);

DROP TABLE temp.Starter;
DROP TABLE temp.Names;
DROP TABLE temp.Target;
COMMIT;
