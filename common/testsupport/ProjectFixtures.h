#pragma once
// Configuration projects for tests: copies of the built template, and older projects
// made from it by taking away what later versions added.
#include <QString>

namespace varnel::fixtures {

// The template in the build's program folder ($VARNEL_BIN_DIR, set by the test runner).
QString templatePath();
// Copies the template to path; false when it cannot.
bool copyTemplate(const QString &path);
// A project from before the general events: no GeneralEvents table.
bool makeProjectWithoutGeneralEvents(const QString &path);
// A project from before schema version 1: no DB_Properties table and none of the
// range and converted-threshold columns of Elementos.
bool makeProjectWithoutVersion(const QString &path);
// Runs statements on a database file, one by one; false on the first failure.
bool execute(const QString &path, const QStringList &statements);

} // namespace varnel::fixtures
