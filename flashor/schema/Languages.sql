-- The firmware catalogue: one row per firmware language. The program reads the image
-- names by position (2: 1-loop panel, 3: 2-loop panel, 4: 230 VAC repeater), relative to
-- the Releases folder. No rows ship: an administrator adds them with the images.
CREATE TABLE FirmwareFiles (
    language TEXT NOT NULL,
    active INTEGER NOT NULL DEFAULT 1,
    OneLoopPanel TEXT,
    TwoLoopPanel TEXT,
    Repeater230 TEXT
);
