/*
 * Builds test projects from the files in the build's program folder. The SQLite template is
 * copied, and for the older-project fixtures it is then altered by statements. The graphic program
 * folder and projects are copies of gramon.bin and the Objects files. Each builder reports failure
 * as false or an empty path.
 */
#include "ProjectFixtures.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

namespace varnel::fixtures {

QString binDir()
{
    // The environment variable wins; otherwise the folder fixed at build time.
    return qEnvironmentVariable("VARNEL_BIN_DIR", QStringLiteral(VARNEL_BUILD_BIN_DIR));
}

QString templatePath()
{
    return QDir(binDir()).filePath(QStringLiteral("Norix700.BIN"));
}

namespace {
bool copyWritable(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so the old one goes first; the permissions
    // then make the copy writable whatever the source allowed.
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}
} // namespace

bool makeGraphicProgramFolder(const QString &folder)
{
    const QDir objects(binDir() + QStringLiteral("/Objects"));
    if (!QDir().mkpath(folder + QStringLiteral("/Objects")) ||
        !copyWritable(binDir() + QStringLiteral("/gramon.bin"), folder + QStringLiteral("/gramon.bin")))
        return false;
    const QStringList files = objects.entryList(QDir::Files);
    // An empty or missing Objects folder is a failure, not an empty copy.
    if (files.isEmpty())
        return false;
    for (const QString &f : files) {
        if (!copyWritable(objects.filePath(f), folder + QStringLiteral("/Objects/") + f))
            return false;
    }
    return true;
}

QString makeGraphicProject(const QString &folder, const QString &name)
{
    const QString projectFolder = folder + QStringLiteral("/Projects/") + name;
    const QString path = projectFolder + QLatin1Char('/') + name + QStringLiteral(".prj");
    if (!QDir().mkpath(projectFolder) || !copyWritable(binDir() + QStringLiteral("/gramon.bin"), path))
        return QString();
    return path;
}

bool copyTemplate(const QString &path)
{
    QFile::remove(path);
    return QFile::copy(templatePath(), path) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

QStringList columnNames(const QSqlDatabase &db, const QString &table)
{
    QStringList out;
    const QSqlRecord r = db.record(table);
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

bool execute(const QString &path, const QStringList &statements)
{
    // A unique connection name, so calls never clash with connections the test holds.
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        // A test's own setting up need not wait for the disk at every statement.
        if (ok)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        for (const QString &s : statements) {
            // After the first failure the remaining statements are skipped; a failed open runs
            // none.
            if (!ok)
                break;
            ok = QSqlQuery(db).exec(s);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool makeProjectWithoutGeneralEvents(const QString &path)
{
    return copyTemplate(path) && execute(path, {QStringLiteral("DROP TABLE GeneralEvents")});
}

bool makeProjectWithoutVersion(const QString &path)
{
    QStringList drop{QStringLiteral("DROP TABLE DB_Properties")};
    // Six columns go, so Elementos drops from the template's 20 to 14.
    for (const char *column : {"PrealarmRange", "AlarmRange", "ConvertedPrealarm", "ConvertedAlarm",
                               "ConvertedPrealarmRange", "ConvertedAlarmRange"})
        drop << QStringLiteral("ALTER TABLE Elementos DROP COLUMN %1").arg(QLatin1String(column));
    return copyTemplate(path) && execute(path, drop);
}

} // namespace varnel::fixtures
