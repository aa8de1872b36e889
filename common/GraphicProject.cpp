#include "GraphicProject.h"

#include "Database.h"
#include "HostError.h"
#include "Language.h"
#include "ProgramFolder.h"
#include "SideFiles.h"
#include "SqliteWal.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>

#include <sqlite3.h>

namespace varnel {

namespace graphic {

namespace {
QString plain(const QString &name, const char *what)
{
    if (!isPlainName(name))
        throw HostError::runtime(HostError::PathNotFound,
                                 QStringLiteral("Not a plain %1 name: %2").arg(QLatin1String(what), name));
    return name;
}

QString inFolder(const ProgramFolder &folder, const char *sub, const QString &name, const char *what)
{
    return folder.file(QLatin1String(sub) + QLatin1Char('/') + plain(name, what));
}
} // namespace

QString projectTemplate(const ProgramFolder &folder)
{
    return folder.file(QLatin1String(kProjectTemplate));
}

QString projectsFolder(const ProgramFolder &folder)
{
    return folder.file(QLatin1String(kProjectsFolder));
}

QString projectFolder(const ProgramFolder &folder, const QString &name)
{
    return inFolder(folder, kProjectsFolder, name, "project");
}

QString projectFile(const ProgramFolder &folder, const QString &name)
{
    return projectFolder(folder, name) + QLatin1Char('/') + name + QLatin1Char('.') + QLatin1String(kProjectExtension);
}

QString workingCopy(const ProgramFolder &folder, const QString &name)
{
    return projectFolder(folder, name) + QLatin1Char('/') + name + QLatin1Char('.') +
           QLatin1String(kWorkingCopyExtension);
}

QString planDocumentName(qint32 planId)
{
    return QStringLiteral("XX%1.prt").arg(planId);
}

QString planPictureName(qint32 planId)
{
    return QStringLiteral("XX%1.prd").arg(planId);
}

QString objectsFolder(const ProgramFolder &folder)
{
    return folder.file(QLatin1String(kObjectsFolder));
}

QString symbolLibrary(const ProgramFolder &folder, const QString &languageValue)
{
    const QString code = isUsableLanguageCode(languageValue) ? languageValue : QLatin1String(kEnglishCode);
    return inFolder(folder, kObjectsFolder, QLatin1String(kLibraryStem) + QLatin1Char('_') + code + QStringLiteral(".bdo"),
                    "library");
}

QString symbolLibrary(const ProgramFolder &folder)
{
    return symbolLibrary(folder, Language());
}

QString objectFile(const ProgramFolder &folder, const QString &iconFileName)
{
    return inFolder(folder, kObjectsFolder, iconFileName, "icon file");
}

QString informationFile(const ProgramFolder &folder, const QString &fileName)
{
    return inFolder(folder, kInformationFolder, fileName, "information file");
}

} // namespace graphic

SchemaUpgrade upgradeProjectSchema(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return SchemaUpgrade::Failed;
    const QSqlRecord columns = db.record(QStringLiteral("Dispositivos"));
    if (columns.isEmpty())
        return SchemaUpgrade::Failed; // no table: the recordset's open reports it
    if (columns.contains(QStringLiteral("FileName")))
        return SchemaUpgrade::AlreadyThere;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("ALTER TABLE [Dispositivos] ADD COLUMN [FileName] VARCHAR(255)")))
        return SchemaUpgrade::Failed;
    return SchemaUpgrade::Added;
}

namespace {
QAtomicInt g_projectCount;

// Makes the reads the recordsets will make, FileName apart, so that a project they would refuse
// is refused before the upgrade writes anything into it.
bool projectReadable(const QString &connectionName, Binding binding)
{
    return PlanoActivo(connectionName).readableWithout("FileName") &&
           DispositivosActivos(connectionName, binding).readableWithout("FileName");
}
// The reads of checkProjectFile on an open read-only connection.
ProjectFileCheck examineProject(const QSqlDatabase &db, const QString &connectionName, Binding binding,
                                const QString &path)
{
    ProjectFileCheck check;
    const auto damaged = [&](const QString &detail) {
        check.failure.fault = DatabaseFault::Damaged;
        check.failure.detail = detail;
        return check;
    };
    QSqlQuery q(db);
    // One read transaction: a writer in WAL mode can then neither checkpoint the log into the
    // file nor start it afresh between the page count and the reads of the log and the file.
    if (!q.exec(QStringLiteral("BEGIN"))) {
        check.failure = databaseFailure(db, q.lastError(), false);
        return check;
    }
    const auto endRead = qScopeGuard([&db] { QSqlQuery(db).exec(QStringLiteral("ROLLBACK")); });
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        check.failure = databaseFailure(db, q.lastError(), false);
        return check;
    }
    const QString verdict = q.next() ? q.value(0).toString() : QString();
    if (verdict != QLatin1String("ok"))
        return damaged(verdict);
    // A file cut short by less than a page still checks: SQLite reads what it lacks as zeros.
    // Pages a write-ahead log holds are read from the log, and the file grows to them only when
    // they are checkpointed: the file lacks a page only when the log lacks it too.
    qint64 pageCount = 0;
    qint64 pageSize = 0;
    if (q.exec(QStringLiteral("PRAGMA page_count")) && q.next())
        pageCount = q.value(0).toLongLong();
    if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
        pageSize = q.value(0).toLongLong();
    q.finish();
    if (const qint64 fileSize = QFileInfo(path).size(); pageSize > 0 && pageCount * pageSize > fileSize) {
        const WalContents wal = readWalOf(path, pageSize);
        // SQLite never writes the page that holds the lock bytes at 1 GiB.
        const qint64 lockPage = 0x40000000 / pageSize + 1;
        for (qint64 page = fileSize / pageSize + 1; page <= pageCount; ++page) {
            if (page != lockPage && !wal.pages.contains(quint32(page)))
                return damaged(QStringLiteral("page %1 of %2 bytes is neither in a file of %3 bytes nor in its log")
                                   .arg(page).arg(pageSize).arg(fileSize));
        }
    }
    const PlanoActivo planos(connectionName);
    const DispositivosActivos devices(connectionName, binding);
    for (const Recordset *set : {static_cast<const Recordset *>(&planos), static_cast<const Recordset *>(&devices)}) {
        QSqlError error;
        if (set->readableWithout("FileName", &error))
            continue;
        check.failure = databaseFailure(db, error, false);
        // A table or column the recordsets name is not there: SQLite's plain error.
        if (check.failure.fault == DatabaseFault::Other && (check.failure.sqliteCode & 0xFF) == SQLITE_ERROR) {
            check.failure = {};
            check.notAProject = true;
            check.failure.detail = error.text();
        }
        return check;
    }
    return check;
}
} // namespace

ProjectFileCheck checkProjectFile(const QString &path, Binding binding, int busyWaitMs)
{
    const QString connection = QStringLiteral("graphic-project-check-%1").arg(g_projectCount.fetchAndAddRelaxed(1));
    ProjectFileCheck check;
    // A reader of a file in WAL mode makes "-wal" and "-shm" beside it where it may, and cannot
    // take them away at its close.
    const SideFiles before(path);
    try {
        const QSqlDatabase db = openReadOnlyDatabase(path, connection, busyWaitMs);
        check = examineProject(db, connection, binding, path);
    } catch (const DatabaseError &e) {
        check.failure = e.failure();
    }
    closeDatabase(connection);
    before.removeMadeSince();
    return check;
}

GraphicProject::GraphicProject(Binding binding, const QString &tag) : binding_(binding)
{
    const int n = g_projectCount.fetchAndAddRelaxed(1);
    projectConnection_ = QStringLiteral("graphic-project-%1-%2").arg(tag).arg(n);
    libraryConnection_ = QStringLiteral("graphic-library-%1-%2").arg(tag).arg(n);
}

GraphicProject::~GraphicProject()
{
    close();
}

SchemaUpgrade GraphicProject::openProjectDatabase(const QString &path)
{
    closeRecordsets();
    closeDatabase(projectConnection_);
    openWorkingCopyDatabase(path, projectConnection_);
    if (!projectReadable(projectConnection_, binding_))
        return SchemaUpgrade::Failed; // the recordsets' open reports it; the file stays as it was
    return upgradeProjectSchema(projectConnection_);
}

void GraphicProject::openSymbolLibrary(const QString &path)
{
    closeRecordsets();
    closeDatabase(libraryConnection_);
    openExistingDatabase(path, libraryConnection_);
}

bool GraphicProject::projectDatabaseOpen() const
{
    return QSqlDatabase::contains(projectConnection_) && QSqlDatabase::database(projectConnection_, false).isOpen();
}

bool GraphicProject::libraryOpen() const
{
    return QSqlDatabase::contains(libraryConnection_) && QSqlDatabase::database(libraryConnection_, false).isOpen();
}

void GraphicProject::openRecordsets()
{
    closeRecordsets();
    try {
        simbolos_ = std::make_unique<Simbolos>(libraryConnection_, binding_);
        simbolos_->open();
        planos_ = std::make_unique<PlanoActivo>(projectConnection_);
        planos_->open();
        dispositivos_ = std::make_unique<DispositivosActivos>(projectConnection_, binding_);
        dispositivos_->open();
    } catch (...) {
        closeRecordsets();
        throw;
    }
    planos_->moveLast();
    nextPlanId_ = planos_->hasCurrent() ? planos_->ID_Plano + 1 : 0;
    planos_->moveFirst();
    dispositivos_->moveLast();
    nextDeviceId_ = dispositivos_->hasCurrent() ? dispositivos_->ID_Dispositivo + 1 : 0;
    dispositivos_->moveFirst();
    simbolos_->moveFirst();
}

bool GraphicProject::resetDeviceStates()
{
    QSqlDatabase db = QSqlDatabase::database(projectConnection_, false);
    if (!db.isOpen() || !db.transaction())
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("UPDATE [Dispositivos] SET [Estado] = 0 WHERE [Estado] IS NOT 0"))) {
        q.finish();
        db.rollback();
        return false;
    }
    q.finish();
    if (!db.commit()) {
        db.rollback();
        return false;
    }
    return !dispositivos_ || dispositivos_->requery();
}

void GraphicProject::closeRecordsets()
{
    dispositivos_.reset();
    planos_.reset();
    simbolos_.reset();
}

void GraphicProject::close()
{
    closeRecordsets();
    closeDatabase(projectConnection_);
    closeDatabase(libraryConnection_);
    projectOpen_ = false;
}

void GraphicProject::SetCurrentDocView(QObject *document, QWidget *view)
{
    currentDoc_ = document;
    currentView_ = view;
}

} // namespace varnel
