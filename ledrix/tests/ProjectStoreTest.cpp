// The plan editor's project store against temporary program folders: making, opening,
// committing and deleting projects, and the working copy beside the project file.
#include "GraphicTestSupport.h"
#include "Files.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "ProjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace ledrix;

namespace {

// Fixture over GraphicFolder that builds a new CProjectStore for each test, tied to the temporary
// program folder and to graphicProject. Every message id the store shows through showMessage is
// collected in messages.
class ProjectStoreTest : public GraphicFolder {
protected:
    void SetUp() override
    {
        GraphicFolder::SetUp();
        store = std::make_unique<CProjectStore>(folder(), graphicProject);
        // Only ids are recorded, so tests compare whole lists of ids. The tests that also need the
        // shown wording replace showText with their own recorder.
        store->showMessage = [this](int id) { messages << id; };
        // Kept small for the test in which another connection holds the project file's write lock
        // and the commit is expected to give up and fail.
        store->commitBusyWaitMs = 200;
    }
    void TearDown() override
    {
        // Torn down in reverse of SetUp: the store first, then the project's connections, and both
        // before the base fixture's own tear-down runs.
        store.reset();
        graphicProject.close();
        GraphicFolder::TearDown();
    }
    QString projectsDir() const { return dir.path() + QStringLiteral("/Projects"); }
    // A project with two devices whose Estado and ValorPunto are live values.
    QString projectWithDevices(const QString &name = QStringLiteral("Office"))
    {
        // project(name) creates the project file. Both rows lie on plan 0 with non-zero Estado (1
        // and 2) and ValorPunto (7 and 9), so an open can be seen to clear Estado in the working
        // copy while the project file keeps it.
        const QString prj = project(name);
        EXPECT_TRUE(varnel::fixtures::execute(
            prj, {QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Plano, Tipo, X, Y, Estado, ValorPunto) "
                                 "VALUES (1, 0, 1, 100, 100, 1, 7)"),
                  QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Plano, Tipo, X, Y, Estado, ValorPunto) "
                                 "VALUES (2, 0, 1, 200, 200, 2, 9)")}));
        return prj;
    }
    bool openProject(const QString &prj)
    {
        // The paths must be set before OpenProjectDb, which works on them. The result is passed
        // through unchanged.
        store->SetProjectPaths(prj);
        return store->OpenProjectDb();
    }
    void moveDevice(qint32 id, qint16 x)
    {
        // FindDevice positions the Dispositivos recordset on the row, and edit/update write X back
        // through it. An ASSERT failing here only returns from this helper, so the calling test
        // carries on.
        auto *d = graphicProject.dispositivos();
        ASSERT_TRUE(d && varnel::FindDevice(*d, id));
        d->edit();
        d->X = x;
        ASSERT_TRUE(d->update());
    }

    varnel::GraphicProject graphicProject{varnel::Binding::PlanEditor, QStringLiteral("store_test")};
    std::unique_ptr<CProjectStore> store;
    QList<int> messages;
};

TEST_F(ProjectStoreTest, NewProjectMakesItsFolderAndNamesTheHomePlan)
{
    // NewProject only creates the folder and files. InitNewProjectDb then opens the working copy,
    // so databasePath is the .tmp beside Tower.prj.
    ASSERT_EQ(store->NewProject(QStringLiteral("Tower")), CProjectStore::NewResult::Created);
    ASSERT_TRUE(store->InitNewProjectDb());
    const QString folder = projectsDir() + QStringLiteral("/Tower/");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Tower.prj")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Tower.tmp")));
    EXPECT_EQ(store->databasePath(), folder + QStringLiteral("Tower.tmp"));
    EXPECT_TRUE(store->projectOpen());
    // The commit at the end of the set-up puts the name into the project file itself.
    OtherConnection prj(folder + QStringLiteral("Tower.prj"));
    EXPECT_EQ(prj.one(QStringLiteral("SELECT Denominacion FROM Planos WHERE ID_Plano = 0")).toString(),
              QStringLiteral("Tower"));
    EXPECT_EQ(prj.one(QStringLiteral("SELECT Nivel FROM Planos WHERE ID_Plano = 0")).toInt(), 0);
    EXPECT_EQ(store->planPaneText(), QStringLiteral("Plan: Tower"));
    EXPECT_EQ(store->levelPaneText(), QStringLiteral("Level: 0"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProjectStoreTest, NewProjectRefusesNamesThatAreNotOneFileName)
{
    // Empty, slash, backslash, ".", "..", tab and newline. Each must be refused with exactly one
    // kStrBadProjectName message, cleared before each name.
    const QString names[] = {QString(), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("."),
                             QStringLiteral(".."), QStringLiteral("a\tb"), QStringLiteral("a\nb")};
    for (const QString &name : names) {
        messages.clear();
        EXPECT_EQ(store->NewProject(name), CProjectStore::NewResult::Refused) << name.toStdString();
        EXPECT_EQ(messages, QList<int>{kStrBadProjectName}) << name.toStdString();
    }
    // Either no Projects folder exists or it is empty: no refused name created anything.
    EXPECT_FALSE(QFileInfo::exists(projectsDir()) && !QDir(projectsDir()).isEmpty());
    // Spaces and digits inside a name are accepted.
    EXPECT_TRUE(CProjectStore::isAcceptableProjectName(QStringLiteral("Edificio Norte 2")));
}

TEST_F(ProjectStoreTest, NewProjectOverAnExistingFolderChangesNothing)
{
    const QString prj = projectWithDevices();
    // Office already exists. Its bytes are taken so the test can show that the refused NewProject
    // neither wrote to it nor left an Office.tmp beside it.
    const QByteArray before = varnel::test::fileBytes(prj);
    EXPECT_EQ(store->NewProject(QStringLiteral("Office")), CProjectStore::NewResult::Exists);
    EXPECT_EQ(messages, QList<int>{kStrProjectExists});
    EXPECT_EQ(varnel::test::fileBytes(prj), before);
    EXPECT_EQ(QDir(QFileInfo(prj).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("Office.prj")});
}

TEST_F(ProjectStoreTest, NewProjectAfterUnsavedEditsLeavesThePreviousProjectAlone)
{
    const QString prj = projectWithDevices();
    ASSERT_TRUE(openProject(prj));
    // A pending edit in Office's working copy, never committed.
    moveDevice(1, 321);
    const QByteArray before = varnel::test::fileBytes(prj);
    ASSERT_EQ(store->NewProject(QStringLiteral("Second")), CProjectStore::NewResult::Created);
    // The empty home plan's save commits; it must not reach the previous project.
    EXPECT_TRUE(store->commitWorkingCopy());
    ASSERT_TRUE(store->InitNewProjectDb());
    EXPECT_EQ(varnel::test::fileBytes(prj), before);
}

TEST_F(ProjectStoreTest, OnlyAProjectFileInItsOwnFolderUnderProjectsIsAccepted)
{
    const QString projects = projectsDir();
    // Accepted are the exact Projects/Office/Office.prj path and the same path reached through
    // "..". Rejected are a differing letter case in file or folder, a file directly under
    // Projects, a folder named differently from the file, a folder outside Projects, and the .tmp
    // extension.
    const struct {
        QString path;
        bool accepted;
    } cases[] = {
        {projects + QStringLiteral("/Office/Office.prj"), true},
        {projects + QStringLiteral("/Office/../Office/Office.prj"), true},
        {projects + QStringLiteral("/Office/office.prj"), false},
        {projects + QStringLiteral("/office/Office.prj"), false},
        {projects + QStringLiteral("/Office.prj"), false},
        {projects + QStringLiteral("/Other/Office.prj"), false},
        {dir.path() + QStringLiteral("/Office/Office.prj"), false},
        {projects + QStringLiteral("/Office/Office.tmp"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(store->isProjectFileInItsFolder(c.path), c.accepted) << c.path.toStdString();
}

TEST_F(ProjectStoreTest, OpenResetsStatesInTheWorkingCopyOnly)
{
    const QString prj = projectWithDevices();
    const QByteArray before = varnel::test::fileBytes(prj);
    ASSERT_TRUE(openProject(prj));
    // Opening makes Office.tmp beside the project file and works on it from then on.
    EXPECT_EQ(store->databasePath(), QFileInfo(prj).absolutePath() + QStringLiteral("/Office.tmp"));
    // One above the highest ID in the file: devices 1 and 2 give 3.
    EXPECT_EQ(graphicProject.nextDeviceId(), 3);
    {
        OtherConnection work(store->databasePath());
        // Every Estado is zero in the working copy while both rows are still there.
        EXPECT_EQ(work.one(QStringLiteral("SELECT COUNT(*) FROM Dispositivos WHERE Estado <> 0")).toInt(), 0);
        EXPECT_EQ(work.one(QStringLiteral("SELECT COUNT(*) FROM Dispositivos")).toInt(), 2);
    }
    EXPECT_EQ(varnel::test::fileBytes(prj), before);
}

TEST_F(ProjectStoreTest, OpenAddsTheFileNameColumnToBothFilesAtOnce)
{
    const QString prj = projectWithDevices();
    // The project file lacks FileName before the open. After it, both the project file and the
    // working copy must have the column and still hold both rows.
    ASSERT_TRUE(varnel::fixtures::execute(prj, {QStringLiteral("ALTER TABLE Dispositivos DROP COLUMN FileName")}));
    ASSERT_TRUE(openProject(prj));
    for (const QString &path : {prj, store->databasePath()}) {
        OtherConnection c(path);
        EXPECT_TRUE(varnel::fixtures::columnNames(c.db, QStringLiteral("Dispositivos"))
                        .contains(QStringLiteral("FileName")))
            << path.toStdString();
        EXPECT_EQ(c.one(QStringLiteral("SELECT COUNT(*) FROM Dispositivos")).toInt(), 2);
    }
}

TEST_F(ProjectStoreTest, CommitWritesTheWorkingCopyAndKeepsTheMonitorsLiveValues)
{
    const QString prj = projectWithDevices();
    ASSERT_TRUE(openProject(prj));
    // Local edits go into the working copy: device 1 moves to X 150 and device 2 is deleted.
    moveDevice(1, 150);
    auto *d = graphicProject.dispositivos();
    ASSERT_TRUE(varnel::FindDevice(*d, 2));
    ASSERT_TRUE(d->deleteRow());
    {
        // The monitor raises an alarm on device 1 meanwhile.
        OtherConnection monitor(prj);
        // Written straight into the project file after the open, as the monitor would do it.
        EXPECT_TRUE(monitor.exec(QStringLiteral("UPDATE Dispositivos SET Estado = 1, ValorPunto = 44 WHERE ID_Dispositivo = 1")));
    }
    // The result mixes both sources: X and the deletion come from the working copy, while Estado 1
    // and ValorPunto 44 are the monitor's values. One row remains.
    ASSERT_TRUE(store->commitWorkingCopy());
    OtherConnection c(prj);
    EXPECT_EQ(c.one(QStringLiteral("SELECT X FROM Dispositivos WHERE ID_Dispositivo = 1")).toInt(), 150);
    EXPECT_EQ(c.one(QStringLiteral("SELECT Estado FROM Dispositivos WHERE ID_Dispositivo = 1")).toInt(), 1);
    EXPECT_EQ(c.one(QStringLiteral("SELECT ValorPunto FROM Dispositivos WHERE ID_Dispositivo = 1")).toInt(), 44);
    EXPECT_EQ(c.one(QStringLiteral("SELECT COUNT(*) FROM Dispositivos")).toInt(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

// The SQLite instructions run by every connection opened while it lives: the work of a step,
// counted the same on any machine whatever its speed or load.
class SqliteWork {
public:
    // steps_ is reset because it is static and shared by every instance. sqlite3_auto_extension
    // makes SQLite run install on each connection opened from now on. Connections already open are
    // not counted.
    SqliteWork()
    {
        steps_ = 0;
        // sqlite3_auto_extension takes a void(*)(void) and calls it with the extension entry
        // signature, hence the cast.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
    }
    // Cancelling stops only new connections from getting the handler. Connections opened meanwhile
    // keep ticking.
    ~SqliteWork() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install)); }
    SqliteWork(const SqliteWork &) = delete;
    SqliteWork &operator=(const SqliteWork &) = delete;
    // Each tick stands for kEvery instructions, so 37 ticks read as 3700. The count is exact only
    // to the nearest hundred.
    qint64 steps() const { return steps_ * kEvery; }

private:
    static constexpr int kEvery = 100;
    static int install(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        // The handler runs once per kEvery virtual machine instructions on that connection.
        sqlite3_progress_handler(db, kEvery, &tick, nullptr);
        return SQLITE_OK;
    }
    static int tick(void *)
    {
        ++steps_;
        // A non-zero return would interrupt the running statement, so every tick returns 0.
        return 0;
    }
    // Static because the C callbacks get no object to count into. The inline definition needs no
    // separate one outside the class.
    static inline qint64 steps_ = 0;
};

// A commit's work grows in proportion to the devices (ten times the devices, at most twelve times
// the work), also while the monitor changes live values: each device row finds its live values
// without going through those of every other device.
TEST_F(ProjectStoreTest, ACommitsWorkGrowsInProportionToTheDevices)
{
    qint64 work[2] = {};
    // Tenfold more devices between the two runs.
    const int sizes[2] = {500, 5000};
    for (int i = 0; i < 2; ++i) {
        const int devices = sizes[i];
        SCOPED_TRACE(devices);
        const QString prj = project(QStringLiteral("Site%1").arg(devices));
        // The recursive CTE yields 1 to N. Central, Lazo and Direccion follow from i: for i = 251
        // they are 1, 2 and 2. Each row starts with Estado 1 and ValorPunto 5.
        ASSERT_TRUE(varnel::fixtures::execute(
            prj, {QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Plano, Tipo, Central, Lazo, Direccion, "
                                 "X, Y, Estado, ValorPunto) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                 "FROM n WHERE i < %1) SELECT i, 0, 1, 1 + i / 1250, 1 + i / 250 % 5, 1 + i % 250, "
                                 "i % 800, i % 480, 1, 5 FROM n")
                      .arg(devices)}));
        ASSERT_TRUE(openProject(prj));
        moveDevice(1, 150);
        {
            // The monitor raises alarms on every seventh device meanwhile.
            OtherConnection monitor(prj);
            // Every ID divisible by 7 gets Estado 3 and ValorPunto ID % 100, so 14 gets 14 and 700
            // gets 0. That is 71 rows of 500 and 714 of 5000.
            EXPECT_TRUE(monitor.exec(QStringLiteral("UPDATE Dispositivos SET Estado = 3, ValorPunto = ID_Dispositivo % 100 "
                                                    "WHERE ID_Dispositivo % 7 = 0")));
        }
        {
            // Alive only around the commit, so only connections the commit itself opens are
            // counted, not the open or the checks afterwards.
            const SqliteWork counted;
            ASSERT_TRUE(store->commitWorkingCopy());
            work[i] = counted.steps();
        }
        // Closed before the project file is read through another connection.
        store->CloseProject();
        OtherConnection c(prj);
        EXPECT_EQ(c.one(QStringLiteral("SELECT X FROM Dispositivos WHERE ID_Dispositivo = 1")).toInt(), 150);
        EXPECT_EQ(c.one(QStringLiteral("SELECT COUNT(*) FROM Dispositivos WHERE ID_Dispositivo % 7 = 0 AND "
                                       "Estado = 3 AND ValorPunto = ID_Dispositivo % 100"))
                      .toInt(),
                  devices / 7);
        EXPECT_EQ(c.one(QStringLiteral("SELECT COUNT(*) FROM Dispositivos WHERE ID_Dispositivo % 7 <> 0 AND "
                                       "Estado = 1 AND ValorPunto = 5"))
                      .toInt(),
                  devices - devices / 7);
    }
    ASSERT_GT(work[0], 0);
    // For ten times the devices the work may be at most twelve times greater. A cost growing with
    // the square of the devices would give about a hundred.
    EXPECT_LE(double(work[1]) / double(work[0]), 12.0) << work[0] << " and " << work[1] << " instructions";
}

TEST_F(ProjectStoreTest, ACommitThatCannotGetTheProjectFileFailsWithItsCauseAndLeavesIt)
{
    const QString prj = projectWithDevices();
    ASSERT_TRUE(openProject(prj));
    moveDevice(1, 150);
    OtherConnection monitor(prj);
    // BEGIN IMMEDIATE takes the project file's write lock and holds it until the ROLLBACK below.
    ASSERT_TRUE(monitor.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QStringList texts;
    // The failure is reported through showText. Both its id and its filled-in text are recorded.
    store->showText = [&](int id, const QString &shown) {
        messages << id;
        texts << shown;
    };
    EXPECT_FALSE(store->commitWorkingCopy());
    EXPECT_EQ(messages, QList<int>{kStrCommitFailed});
    // The commit-failed text gets the native project path and the in-use cause text as its two
    // arguments.
    EXPECT_EQ(texts, QStringList{text(kStrCommitFailed).arg(QDir::toNativeSeparators(prj), text(kStrCauseInUse))});
    ASSERT_TRUE(monitor.exec(QStringLiteral("ROLLBACK")));
    // The project file still holds the old X 100. Since the next commit writes 150, the failed
    // commit left the edit waiting in the working copy.
    EXPECT_EQ(monitor.one(QStringLiteral("SELECT X FROM Dispositivos WHERE ID_Dispositivo = 1")).toInt(), 100);
    messages.clear();
    EXPECT_TRUE(store->commitWorkingCopy());
    EXPECT_EQ(monitor.one(QStringLiteral("SELECT X FROM Dispositivos WHERE ID_Dispositivo = 1")).toInt(), 150);
}

TEST_F(ProjectStoreTest, AFailedWorkingCopyEditsTheProjectFileAndNeverCopiesAStaleOneOverIt)
{
    const QString prj = projectWithDevices();
    const QString stale = QFileInfo(prj).absolutePath() + QStringLiteral("/Office.tmp");
    // A stale Office.tmp, copied from the template, already sits beside the project.
    ASSERT_TRUE(QFile::copy(varnel::fixtures::templatePath(), stale));
    // Making the working copy fails, so the store falls back to editing Office.prj directly and
    // shows kStrWorkingCopyFailed.
    store->workingCopyHook = [] { return false; };
    ASSERT_TRUE(openProject(prj));
    EXPECT_EQ(messages, QList<int>{kStrWorkingCopyFailed});
    EXPECT_TRUE(store->editingProjectFile());
    EXPECT_EQ(store->databasePath(), prj);
    moveDevice(1, 77);
    messages.clear();
    EXPECT_TRUE(store->commitWorkingCopy());
    EXPECT_TRUE(messages.isEmpty());
    OtherConnection c(prj);
    EXPECT_EQ(c.one(QStringLiteral("SELECT X FROM Dispositivos WHERE ID_Dispositivo = 1")).toInt(), 77);
    // Both devices and the new X are in the project file. The template's rows in the stale .tmp
    // never replaced it.
    EXPECT_EQ(c.one(QStringLiteral("SELECT COUNT(*) FROM Dispositivos")).toInt(), 2);
}

TEST_F(ProjectStoreTest, AFailureInTheMiddleOfOpenClosesWhatItOpened)
{
    const QString prj = projectWithDevices();
    // Without the Objects folder the symbol library is missing, which makes the open fail after
    // the working copy was already made.
    QDir(dir.path() + QStringLiteral("/Objects")).removeRecursively();
    QStringList texts;
    store->showText = [&](int id, const QString &shown) {
        messages << id;
        texts << shown;
    };
    EXPECT_FALSE(openProject(prj));
    EXPECT_FALSE(store->projectOpen());
    EXPECT_FALSE(graphicProject.projectDatabaseOpen());
    EXPECT_FALSE(graphicProject.libraryOpen());
    // The plan pane goes back to the no-name text.
    EXPECT_EQ(store->planPaneText(), QStringLiteral("Plan: [ Without name]"));
    // Said, with the library that is missing; the working copy made for it is gone again.
    const QString library = QDir::toNativeSeparators(varnel::graphic::symbolLibrary(folder()));
    EXPECT_EQ(messages, QList<int>{kStrProjectRefused});
    // Nested texts: the cause names the library path and the missing-file cause, and that cause
    // fills the refused-project text with the project path.
    EXPECT_EQ(texts, QStringList{text(kStrProjectRefused)
                                     .arg(QDir::toNativeSeparators(prj),
                                          text(kStrCauseLibrary).arg(library, text(kStrCauseMissing)))});
    // Only Office.prj is left, so the working copy made during the failed open was removed.
    EXPECT_EQ(QDir(QFileInfo(prj).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("Office.prj")});
}

TEST_F(ProjectStoreTest, DeleteProjectRemovesFilesAndLinksButNotWhatLinksPointTo)
{
    const QString prj = projectWithDevices();
    ASSERT_TRUE(openProject(prj));
    const QString folder = QFileInfo(prj).absolutePath();
    const QString outside = dir.path() + QStringLiteral("/keep.txt");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // One link points to a file outside the project and one to the Objects folder. Deleting must
    // remove the links without following them.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link.txt")));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/Objects"), folder + QStringLiteral("/objects-link")));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));

    // Deleting closes the open project.
    store->DeleteProject();
    EXPECT_FALSE(store->projectOpen());
    EXPECT_EQ(varnel::test::fileBytes(outside), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/Objects")));
    // The sub-folder keeps the folder; everything else went.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sub")});

    ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("sub")));
    // Without the sub-folder, deleting removes the project's own folder but leaves Projects in
    // place.
    const QString second = projectWithDevices(QStringLiteral("Second"));
    ASSERT_TRUE(openProject(second));
    store->DeleteProject();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(second).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(projectsDir()));
}

} // namespace
