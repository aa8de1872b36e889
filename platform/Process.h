#pragma once
// Starting another program of the suite. Programs are started by their absolute path in the
// program folder, never through the search path, so a same-named program elsewhere cannot
// stand in for ours.
#include <QString>
#include <QStringList>

namespace varnel {

// Starts `absolutePath` as a separate process and does not wait for it. False when the path
// is not absolute, is no executable file, or the process cannot be started.
bool startProgram(const QString &absolutePath, const QStringList &arguments = {},
                  const QString &workingDirectory = {});

} // namespace varnel
