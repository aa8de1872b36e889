#pragma once
// Configuration projects for tests: copies of the built template, and older projects
// made from it by taking away what later versions added.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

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
// The build's program folder ($VARNEL_BIN_DIR, set by the test runner).
QString binDir();
// A program folder for the graphic programs: the graphic project template "gramon.bin" and
// the "Objects" folder (symbol libraries and icons) copied from the build, writable.
bool makeGraphicProgramFolder(const QString &folder);
// A graphic project made from the template: <folder>/Projects/<name>/<name>.prj. Returns its
// path, empty on failure.
QString makeGraphicProject(const QString &folder, const QString &name);

// The column names of a table, in their order.
QStringList columnNames(const QSqlDatabase &db, const QString &table);

// Runs statements on a database file, one by one; false on the first failure.
bool execute(const QString &path, const QStringList &statements);

} // namespace varnel::fixtures
