#pragma once
// Database files in the states a program may find them in (tests only).
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

namespace varnel::test {

// Runs `statements` on `path`, then `whileOpen` while the connection still holds the file; the
// connection then rolls back what it left open and closes. False when a step failed.
inline bool sql(const QString &path, const QStringList &statements, const std::function<bool()> &whileOpen = {})
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "varnel-test-sql");
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &s : statements)
            ok = ok && q.exec(s);
        if (whileOpen) {
            ok = ok && whileOpen();
            q.exec("ROLLBACK"); // fails harmlessly when nothing is open
        }
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("varnel-test-sql");
    return ok;
}

// Copies `path` and the file `side` of it ("-journal", "-wal") to `to` while a connection that
// ran `statements` still holds them: what a power cut, or a copy of a file in use, leaves behind.
inline bool copyWhileWritten(const QString &path, const QStringList &statements, const QString &side,
                             const QString &to)
{
    return sql(path, statements, [&] { return QFile::copy(path, to) && QFile::copy(path + side, to + side); });
}

// How long the sqlite3 shell, as another program, waits for a writer's lock (a commit of the
// monitor's takes milliseconds).
inline const QString kOtherProgramWait = QStringLiteral(".timeout 10000");

// What PRAGMA integrity_check says of `path` in another program (the sqlite3 shell), which sees
// only what is at the path and beside it: "ok" for a sound file.
inline QString integrityCheck(const QString &path)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), QStringLiteral("-cmd"), kOtherProgramWait, path,
                                             QStringLiteral("PRAGMA integrity_check")});
    if (!sqlite.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not finish: ") + sqlite.errorString();
    return QString::fromUtf8(sqlite.readAllStandardOutput() + sqlite.readAllStandardError()).trimmed();
}

// Runs `statement` on `path` in another program (the sqlite3 shell), as a user's own tool does
// it: true when it succeeded; `output`, if given, receives what it printed.
inline bool otherProgram(const QString &path, const QString &statement, QString *output = nullptr)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-cmd"), kOtherProgramWait, path, statement});
    const bool finished = sqlite.waitForFinished(30000);
    if (output)
        *output = QString::fromUtf8(sqlite.readAllStandardOutput() + sqlite.readAllStandardError()).trimmed();
    return finished && sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0;
}

// The side files SQLite keeps beside the database at `path` that lie there now.
inline QStringList sideFilesOf(const QString &path)
{
    QStringList out;
    for (const char *side : {"-journal", "-wal", "-shm"})
        if (QFile::exists(path + QLatin1String(side)))
            out << path + QLatin1String(side);
    return out;
}

} // namespace varnel::test
