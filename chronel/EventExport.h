#pragma once
// The text export of the event list: one line per event, newest first,
// "time; date; kind; description; details" with the whole details, each line ended by CR LF,
// in UTF-8. The file is written beside its target and renamed over it, so a failure never
// leaves half a report nor harms the file that was there.
#include "Tabla.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace chronel {

// One line of the export, with its CR LF.
QString exportLine(const EventRow &row);
// Writes the export to `path`. False when it cannot be written; `why` says why.
bool writeEventExport(const QString &path, const EventSnapshot &rows, QString *why = nullptr);

} // namespace chronel
