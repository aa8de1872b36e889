#include "ProjectStore.h"

#include "Database.h"
#include "DatabaseFailure.h"
#include "HostError.h"
#include "LedrixTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <sqlite3.h>
#include <utility>

namespace ledrix {

using namespace varnel;

namespace {

// The connection a commit writes the project file through; opened and closed per commit.
constexpr char kCommitConnection[] = "ledrix_commit";

QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QStringList columnsOf(const QSqlDatabase &db, const QString &schema, const QString &table)
{
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoted(table))))
        return names;
    while (q.next())
        names << q.value(1).toString();
    return names;
}

// Replaces every table's rows of `main` by those of `work`, keeping main's live device
// columns. Runs inside the caller's transaction. `failure` gets what failed.
bool replaceTables(QSqlDatabase &db, DatabaseFailure *failure)
{
    const auto failed = [&](const QSqlQuery &query) {
        *failure = databaseFailure(db, query.lastError(), true);
        return false;
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM work.sqlite_master WHERE type = 'table' "
                               "AND name NOT LIKE 'sqlite_%'")))
        return failed(q);
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    q.finish();

    for (const QString &table : tables) {
        QStringList mainColumns = columnsOf(db, QStringLiteral("main"), table);
        if (mainColumns.isEmpty()) {
            // A table the project file lacks: its schema differs, keep it whole.
            failure->fault = DatabaseFault::Damaged;
            failure->detail = table;
            return false;
        }
        // Columns a schema upgrade added to the working copy reach the project file too.
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("PRAGMA work.table_info(%1)").arg(quoted(table))))
            return failed(info);
        QStringList shared;
        while (info.next()) {
            const QString column = info.value(1).toString();
            if (!mainColumns.contains(column)) {
                QSqlQuery add(db);
                if (!add.exec(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2 %3")
                                  .arg(quoted(table), quoted(column), info.value(2).toString())))
                    return failed(add);
                mainColumns << column;
            }
            shared << quoted(column);
        }
        info.finish();
        const QString list = shared.join(QLatin1String(", "));
        const bool devices = table == QLatin1String("Dispositivos") &&
                             mainColumns.contains(QLatin1String("Estado")) &&
                             mainColumns.contains(QLatin1String("ValorPunto"));
        // Indexed, so that each device row finds its live values without reading all of them:
        // the commit holds the project file's write lock, which the monitor waits for.
        if (devices && (!q.exec(QStringLiteral("CREATE TEMP TABLE ledrix_live AS SELECT ID_Dispositivo, "
                                               "Estado, ValorPunto FROM main.Dispositivos")) ||
                        !q.exec(QStringLiteral("CREATE INDEX temp.ledrix_live_id ON ledrix_live (ID_Dispositivo)"))))
            return failed(q);
        if (!q.exec(QStringLiteral("DELETE FROM main.%1").arg(quoted(table))) ||
            !q.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM work.%1").arg(quoted(table), list)))
            return failed(q);
        if (devices && (!q.exec(QStringLiteral("UPDATE main.Dispositivos SET "
                                               "Estado = (SELECT l.Estado FROM temp.ledrix_live l WHERE "
                                               "l.ID_Dispositivo = Dispositivos.ID_Dispositivo), "
                                               "ValorPunto = (SELECT l.ValorPunto FROM temp.ledrix_live l WHERE "
                                               "l.ID_Dispositivo = Dispositivos.ID_Dispositivo) "
                                               "WHERE ID_Dispositivo IN (SELECT ID_Dispositivo FROM temp.ledrix_live)"))
                        || !q.exec(QStringLiteral("DROP TABLE temp.ledrix_live"))))
            return failed(q);
    }
    return true;
}

bool discFull(int systemError)
{
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
}

// Why a step on a file (not through SQLite) failed, from its system error, in the user's words.
QString fileCause(int systemError)
{
    if (discFull(systemError))
        return text(kStrCauseDiscFull);
    switch (systemError) {
    case EACCES:
    case EPERM:
    case EROFS:
        return text(kStrCauseNoWriteRight);
    default:
        return QString::fromLocal8Bit(std::strerror(systemError));
    }
}

// Why a database step failed, in the user's words: the causes users can act on by name, the
// rest with SQLite's or the system's own text.
QString databaseCause(const DatabaseFailure &f)
{
    const int primary = f.sqliteCode & 0xFF;
    // The system's error number tells of the last failed I/O call only.
    const bool systemTold = f.systemError != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN);
    if (primary == SQLITE_FULL || (systemTold && discFull(f.systemError)))
        return text(kStrCauseDiscFull);
    switch (f.fault) {
    case DatabaseFault::Damaged:
        return text(kStrCauseDamaged);
    case DatabaseFault::InUse:
        return text(kStrCauseInUse);
    case DatabaseFault::CannotWrite:
        return text(kStrCauseNoWriteRight);
    case DatabaseFault::Missing:
        return text(kStrCauseMissing);
    case DatabaseFault::CannotRead:
        return text(kStrCauseCannotRead);
    case DatabaseFault::InterruptedSave:
        // Told where the undo was tried; here the file took no writes for it.
        return text(kStrCauseInterruptedSave).arg(text(kStrCauseNoWriteRight));
    default:
        break;
    }
    if (systemTold)
        return QString::fromLocal8Bit(std::strerror(f.systemError));
    if (!f.detail.isEmpty())
        return f.detail;
    return QString::fromUtf8(sqlite3_errstr(f.sqliteCode));
}

// What SQLite keeps beside a database file.
void removeCompanionFiles(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void removeDatabaseFiles(const QString &path)
{
    QFile::remove(path);
    removeCompanionFiles(path);
}

} // namespace

CProjectStore::CProjectStore(ProgramFolder folder, GraphicProject &project)
    : folder_(std::move(folder)), project_(project)
{
}

void CProjectStore::message(int textId)
{
    if (showMessage)
        showMessage(textId);
}

void CProjectStore::message(int textId, const QString &shown)
{
    if (showText)
        showText(textId, shown);
    else
        message(textId);
}

QString CProjectStore::ProjectsFolder() const
{
    return graphic::projectsFolder(folder_) + QLatin1Char('/');
}

QString CProjectStore::ObjectsFolder() const
{
    return graphic::objectsFolder(folder_) + QLatin1Char('/');
}

bool CProjectStore::SetProjectPaths(const QString &prjPath)
{
    const QFileInfo info(prjPath);
    projectFolder_ = info.absolutePath() + QLatin1Char('/');
    databasePath_ = info.absoluteFilePath();
    projectName_ = info.completeBaseName();
    editingProjectFile_ = false;
    return true;
}

bool CProjectStore::isAcceptableProjectName(const QString &name)
{
    if (!isPlainName(name))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool CProjectStore::isProjectFileInItsFolder(const QString &path) const
{
    const QFileInfo info(path);
    const QString title = info.completeBaseName();
    if (info.suffix() != QLatin1String(graphic::kProjectExtension) || title.isEmpty())
        return false;
    const QString expected = QDir::cleanPath(QFileInfo(ProjectsFolder() + title + QLatin1Char('/') +
                                                       info.fileName()).absoluteFilePath());
    return QDir::cleanPath(info.absoluteFilePath()) == expected;
}

QString CProjectStore::prjPathOf(const QString &path) const
{
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
           QLatin1String(graphic::kProjectExtension);
}

QString CProjectStore::planDocumentPath(qint32 planId) const
{
    return projectFolder_ + graphic::planDocumentName(planId);
}

QString CProjectStore::planFilePath(const QString &fondo) const
{
    if (projectFolder_.isEmpty() || !isPlainName(fondo) || QFileInfo(fondo).suffix().compare(QLatin1String("prt"), Qt::CaseInsensitive) != 0)
        return QString();
    return projectFolder_ + fondo;
}

CProjectStore::NewResult CProjectStore::NewProject(const QString &name)
{
    if (!isAcceptableProjectName(name)) {
        message(kStrBadProjectName);
        return NewResult::Refused;
    }
    const QString folder = graphic::projectFolder(folder_, name);
    if (QFileInfo::exists(folder)) {
        message(kStrProjectExists);
        return NewResult::Exists;
    }
    if (!QDir().mkpath(folder)) {
        message(kStrDiskWriteError);
        return NewResult::Refused;
    }
    const QString prj = graphic::projectFile(folder_, name);
    QFile::copy(graphic::projectTemplate(folder_), prj); // never replaces an existing file
    // Until the new project is open nothing may be committed, least of all the previous
    // project's working copy when the empty home plan is saved.
    project_.close();
    projectFolder_ = folder + QLatin1Char('/');
    projectName_ = name;
    databasePath_ = prj;
    editingProjectFile_ = false;
    return NewResult::Created;
}

bool CProjectStore::InitNewProjectDb()
{
    if (!OpenProjectDb())
        return false;
    PlanoActivo *planos = project_.planos();
    if (!planos || planos->recordCount() == 0)
        return false;
    planos->moveFirst();
    planos->edit();
    planos->Nivel = 0;
    planos->Denominacion = projectName_;
    if (!planos->update())
        return false;
    return commitWorkingCopy();
}

void CProjectStore::discardNewProject(const QStringList &files)
{
    CloseProject();
    QFile::remove(projectFolder_ + projectName_ + QLatin1Char('.') + QLatin1String(graphic::kProjectExtension));
    for (const QString &file : files)
        QFile::remove(file);
    QDir().rmdir(projectFolder_);
    projectFolder_.clear();
    databasePath_.clear();
    projectName_.clear();
    editingProjectFile_ = false;
}

bool CProjectStore::CopyDbToWork(const QString &prjPath)
{
    const QString work = QFileInfo(prjPath).absolutePath() + QLatin1Char('/') +
                         QFileInfo(prjPath).completeBaseName() + QLatin1Char('.') +
                         QLatin1String(graphic::kWorkingCopyExtension);
    QString cause;
    const bool ok = (!workingCopyHook || workingCopyHook()) && makeWorkingCopy(prjPath, work, &cause);
    if (!ok) {
        message(kStrWorkingCopyFailed, text(kStrWorkingCopyFailed).arg(QDir::toNativeSeparators(work), cause));
        databasePath_ = prjPath;
        editingProjectFile_ = true;
        return false;
    }
    databasePath_ = work;
    editingProjectFile_ = false;
    return true;
}

bool CProjectStore::makeWorkingCopy(const QString &prjPath, const QString &work, QString *cause)
{
    // A new file beside the old working copy, renamed over it once it is whole: whatever the
    // old one is (stale, damaged, not a database at all) is replaced, and a journal it left
    // can never be played into the new copy.
    const QString fresh = work + QStringLiteral(".new");
    removeDatabaseFiles(fresh);
    // Made here rather than by SQLite, which tries again read-only when the creation fails and
    // keeps only that second call's error (a full disc would read "No such file or directory").
    const int made = ::open(QFile::encodeName(fresh).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (made < 0) {
        *cause = fileCause(errno);
        return false;
    }
    ::close(made);
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    bool ok = false;
    if (const int rc = sqlite3_open_v2(QFile::encodeName(prjPath).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
        rc != SQLITE_OK) {
        *cause = databaseCause(sqliteFailure(source, rc, false));
    } else if (const int rc = sqlite3_open_v2(QFile::encodeName(fresh).constData(), &target, SQLITE_OPEN_READWRITE, nullptr);
               rc != SQLITE_OK) {
        *cause = databaseCause(sqliteFailure(target, rc, true));
    } else {
        sqlite3_extended_result_codes(source, 1);
        sqlite3_extended_result_codes(target, 1);
        // The copy is made again at every open: it need not wait for the disc, nor keep a
        // journal, whose creation would fail on a full disc with the same wrong error.
        sqlite3_exec(target, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        // The online backup reads a consistent picture of the project file even while the
        // monitor writes to it; the busy wait bounds how long the monitor may hold it.
        sqlite3_busy_timeout(source, commitBusyWaitMs);
        if (sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main")) {
            int rc;
            do {
                rc = sqlite3_backup_step(backup, -1);
            } while (rc == SQLITE_OK);
            const int finished = sqlite3_backup_finish(backup);
            ok = rc == SQLITE_DONE && finished == SQLITE_OK;
            // The backup leaves its error on the target's connection, whichever file failed.
            if (!ok)
                *cause = databaseCause(sqliteFailure(target, rc == SQLITE_DONE ? finished : rc, true));
        } else {
            *cause = databaseCause(sqliteFailure(target, sqlite3_errcode(target), true));
        }
    }
    ok = sqlite3_close(target) == SQLITE_OK && ok;
    sqlite3_close(source);
    if (ok) {
        removeCompanionFiles(work);
        if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(work).constData()) != 0) {
            *cause = fileCause(errno);
            ok = false;
        }
    }
    if (!ok)
        removeDatabaseFiles(fresh);
    return ok;
}

bool CProjectStore::CopyWorkToDb(const QString &prjPath, QString *cause)
{
    if (editingProjectFile_ || databasePath_.isEmpty() || !isWorkingCopyPath(databasePath_))
        return true; // nothing apart from the project file itself to commit
    bool ok = false;
    DatabaseFailure failure;
    {
        QSqlDatabase db;
        try {
            db = openExistingDatabase(prjPath, QLatin1String(kCommitConnection), commitBusyWaitMs);
        } catch (const DatabaseError &e) {
            closeDatabase(QLatin1String(kCommitConnection));
            if (cause)
                *cause = databaseCause(e.failure());
            return false;
        }
        QSqlQuery attach(db);
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS work"));
        attach.addBindValue(databasePath_);
        if (attach.exec()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                ok = replaceTables(db, &failure);
                if (ok && !q.exec(QStringLiteral("COMMIT"))) {
                    ok = false;
                    failure = databaseFailure(db, q.lastError(), true);
                }
                if (!ok)
                    q.exec(QStringLiteral("ROLLBACK"));
            } else {
                failure = databaseFailure(db, q.lastError(), true);
            }
            q.finish();
            q.exec(QStringLiteral("DETACH DATABASE work"));
        } else {
            failure = databaseFailure(db, attach.lastError(), true);
        }
    }
    closeDatabase(QLatin1String(kCommitConnection));
    if (!ok && cause)
        *cause = databaseCause(failure);
    return ok;
}

bool CProjectStore::commitWorkingCopy()
{
    if (!project_.projectOpen() && !project_.projectDatabaseOpen())
        return true;
    step(QStringLiteral("commit"));
    const QString prj = prjPathOf(databasePath_);
    QString cause;
    if (!CopyWorkToDb(prj, &cause)) {
        message(kStrCommitFailed, text(kStrCommitFailed).arg(QDir::toNativeSeparators(prj), cause));
        return false;
    }
    step(QStringLiteral("committed"));
    // A stop before these removals leaves files no row names, never a row without its file.
    for (const QString &path : std::exchange(removeAfterCommit_, {})) {
        if (QFile::remove(path))
            step(QStringLiteral("removed ") + path);
    }
    return true;
}

void CProjectStore::removeAfterCommit(const QStringList &paths)
{
    removeAfterCommit_ << paths;
}

void CProjectStore::step(const QString &name)
{
    if (stepHook)
        stepHook(name);
}

bool CProjectStore::OpenProjectDb()
{
    CloseProject();
    const QString prj = prjPathOf(databasePath_);
    // The project file is read as it is before anything is made beside it or written into it.
    ProjectFileCheck check = checkProjectFile(prj, project_.binding(), commitBusyWaitMs);
    if (check.failure.fault == DatabaseFault::InterruptedSave) {
        // A commit cut off: a writer's open plays it back, as SQLite always does.
        const DatabaseFailure undo = undoInterruptedSave(prj, commitBusyWaitMs);
        if (undo.fault != DatabaseFault::None) {
            refuseProject(prj, text(kStrCauseInterruptedSave).arg(undo.fault == DatabaseFault::InterruptedSave
                                                                      ? text(kStrCauseNoWriteRight)
                                                                      : databaseCause(undo)));
            return false;
        }
        check = checkProjectFile(prj, project_.binding(), commitBusyWaitMs);
    }
    if (!check.ok()) {
        refuseProject(prj, check.notAProject ? text(kStrCauseNotAProject) : databaseCause(check.failure));
        return false;
    }
    const bool copied = CopyDbToWork(prj);
    const QString library = graphic::symbolLibrary(folder_);
    bool libraryStep = false;
    try {
        const SchemaUpgrade upgrade = project_.openProjectDatabase(databasePath_);
        libraryStep = true;
        project_.openSymbolLibrary(library);
        project_.openRecordsets();
        libraryStep = false;
        // The states are the monitor's: only a working copy starts from normal.
        if (!editingProjectFile_ && !project_.resetDeviceStates())
            throw HostError::runtime(HostError::CannotOpenDatabase, text(kStrDiskWriteError));
        // The project file gets the upgrade once the project has opened whole.
        if (upgrade == SchemaUpgrade::Added && !editingProjectFile_)
            CopyWorkToDb(prj);
    } catch (const HostError &e) {
        project_.close();
        // A working copy made for a project that does not open is of no use to anyone.
        if (copied)
            removeDatabaseFiles(databasePath_);
        const auto *database = dynamic_cast<const DatabaseError *>(&e);
        const QString why = database ? databaseCause(database->failure()) : e.description();
        refuseProject(prj, libraryStep ? text(kStrCauseLibrary).arg(QDir::toNativeSeparators(library), why) : why);
        return false;
    }
    project_.setProjectOpen(true);
    return true;
}

void CProjectStore::refuseProject(const QString &prjPath, const QString &cause)
{
    message(kStrProjectRefused, text(kStrProjectRefused).arg(QDir::toNativeSeparators(prjPath), cause));
}

void CProjectStore::CloseProject()
{
    removeAfterCommit_.clear();
    project_.close();
}

void CProjectStore::DeleteFolderFiles(const QString &folder)
{
    const QDir dir(folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // A link goes itself, whatever it points to; folders stay.
        if (entry.isSymLink() || entry.isFile())
            QFile::remove(entry.absoluteFilePath());
    }
}

void CProjectStore::DeleteProject()
{
    const QString folder = projectFolder_;
    CloseProject();
    if (folder.isEmpty())
        return;
    DeleteFolderFiles(folder);
    QDir().rmdir(folder); // stays while sub-folders remain
    projectFolder_.clear();
    databasePath_.clear();
    projectName_.clear();
    editingProjectFile_ = false;
}

QString CProjectStore::planPaneText() const
{
    QString name = text(kStrWithoutName);
    if (project_.projectOpen() && project_.planos() && project_.planos()->recordCount() > 0)
        name = project_.planos()->Denominacion;
    return text(kStrPlanLabel) + QLatin1Char(' ') + name;
}

QString CProjectStore::levelPaneText() const
{
    qint32 level = 0;
    if (project_.projectOpen() && project_.planos() && project_.planos()->recordCount() > 0)
        level = project_.planos()->Nivel;
    return text(kStrLevelLabel) + QLatin1Char(' ') + QString::number(level);
}

} // namespace ledrix
