#include "MonitorTestSupport.h"

#include "GramonTexts.h"
#include "Database.h"
#include "TabEvent.h"

#include "FileLimit.h"
#include "Files.h"

#include "GramonApp.h"
#include "Language.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace gramon;
using varnel::DatabaseFault;

namespace {

const char *faultName(DatabaseFault fault)
{
    switch (fault) {
    case DatabaseFault::None: return "none";
    case DatabaseFault::Missing: return "missing";
    case DatabaseFault::Damaged: return "damaged";
    case DatabaseFault::InUse: return "in use";
    case DatabaseFault::CannotWrite: return "cannot write";
    case DatabaseFault::CannotRead: return "cannot read";
    case DatabaseFault::InterruptedSave: return "interrupted save";
    case DatabaseFault::WrittenDuringRead: return "written during read";
    case DatabaseFault::Other: return "other";
    }
    return "?";
}

struct RecordingStatus : EventLogStatus {
    const CTabEvent *log = nullptr;
    QStringList calls;
    // Each call with what the log says at that moment.
    void eventLogFailed() override
    {
        calls << QStringLiteral("failed %1 %2").arg(int(log->waitingRows().size())).arg(faultName(log->fault()));
    }
    void eventLogRecovered() override { calls << "recovered"; }
};

class EventLog : public MonitorFolder {
protected:
    void SetUp() override
    {
        MonitorFolder::SetUp();
        ASSERT_TRUE(makeLog()) << log->lastError().toStdString();
    }
    // A new log in place of the fixture's, opened; false when the open fails.
    bool makeLog(int busyWaitMs = varnel::kEventWriterBusyMs)
    {
        log.reset();
        log = std::make_unique<CTabEvent>(folder(), busyWaitMs);
        status.log = log.get();
        log->setStatus(&status);
        log->setClock([this] { return now; });
        return log->Open();
    }
    // A sound header over damaged pages, the log opened on it again: the open passes, a
    // write fails.
    void damageTheFile()
    {
        ASSERT_NO_FATAL_FAILURE(damagePagesOf(eventFile()));
        log.reset();
        ASSERT_TRUE(makeLog()) << log->lastError().toStdString();
    }
    // An empty sound log in place of the file and of what SQLite kept beside it, as an operator
    // puts one back.
    void putBackASoundLog()
    {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(eventFile() + suffix);
        ASSERT_TRUE(copyShippedLog(eventFile()));
    }
    void TearDown() override
    {
        log.reset();
        MonitorFolder::TearDown();
    }
    // Fills the table with n rows in one transaction.
    void fill(int n)
    {
        OtherConnection c(eventFile());
        ASSERT_TRUE(c.exec("BEGIN"));
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(c.exec("INSERT INTO Eventos (Fecha, Hora, Evento, Descripcion, Detalles) VALUES "
                               "('01/01/2024', '00:00:00', 0, ?, '')",
                               {QString("row %1").arg(i)}));
        ASSERT_TRUE(c.exec("COMMIT"));
    }

    // Description, date and time of each row, oldest first.
    QStringList described()
    {
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        QStringList out;
        EXPECT_TRUE(q.exec("SELECT Descripcion, Fecha, Hora FROM Eventos ORDER BY Id"));
        while (q.next())
            out << q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString();
        return out;
    }

    // The last thing the log told its status, "" when none: a failed check goes on to the next.
    QString lastCall() const { return status.calls.value(status.calls.size() - 1); }

    QDateTime now{QDate(2024, 3, 7), QTime(9, 5, 2)};
    RecordingStatus status;
    std::unique_ptr<CTabEvent> log;
};

} // namespace

TEST_F(EventLog, DetailsAreEmptyWithoutAnAddressAndNumberedThreeWideWithOne)
{
    struct Case {
        int panel, loop, address;
        const char *extra;
        const char *details;
    } cases[] = {
        {0, 0, 0, "x", ""},
        {1, 2, 17, "T", "Panel: 001 Loop: 002 Address: 017    T"},
        {5, 0, 0, "", "Panel: 005 Loop: 000 Address: 000    "},
        {0, 0, 1, "", "Panel: 000 Loop: 000 Address: 001    "},
        {255, 99, 1234, "Zone 7", "Panel: 255 Loop: 099 Address: 1234    Zone 7"},
        {-1, 0, 0, "", "Panel: -01 Loop: 000 Address: 000    "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTabEvent::Details(c.extra, c.panel, c.loop, c.address), QString(c.details)) << c.details;
}

TEST_F(EventLog, ARowHoldsTheTimeKindDescriptionAndDetailsVerbatim)
{
    const QString hostile = "'; DROP TABLE Eventos; -- \"x\" ;;'' %1 \\";
    ASSERT_TRUE(log->LogEvent(0, kStrSessionStart, "ignored", 0, 0, 0));
    ASSERT_TRUE(log->LogEvent(2, 186, hostile, 1, 2, 17));
    ASSERT_TRUE(log->LogEvent(1, -1, "", 3, 0, 0));
    OtherConnection c(eventFile());
    QSqlQuery q(c.db);
    ASSERT_TRUE(q.exec("SELECT Id, Fecha, Hora, Evento, Descripcion, Detalles FROM Eventos ORDER BY Id"));
    struct Row {
        int kind;
        const char *description;
        QString details;
    } rows[] = {
        {0, "Session start", ""},
        {2, "ALARM", "Panel: 001 Loop: 002 Address: 017    " + hostile},
        {1, "", "Panel: 003 Loop: 000 Address: 000    "},
    };
    int previousId = 0;
    for (const Row &r : rows) {
        ASSERT_TRUE(q.next());
        EXPECT_GT(q.value(0).toInt(), previousId);
        previousId = q.value(0).toInt();
        EXPECT_EQ(q.value(1).toString(), QString("07/03/2024"));
        EXPECT_EQ(q.value(2).toString(), QString("09:05:02"));
        EXPECT_EQ(q.value(3).toInt(), r.kind);
        EXPECT_EQ(q.value(4).toString(), QString(r.description));
        EXPECT_FALSE(q.value(4).isNull());
        EXPECT_EQ(q.value(5).toString(), r.details);
    }
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(status.calls.isEmpty());
}

TEST_F(EventLog, AFullTableLosesItsLowestIdBeforeTheAppendAndIdsAreNeverReused)
{
    fill(2000);
    OtherConnection c(eventFile());
    // Up to 2000 rows nothing is deleted: the count is tested before the append.
    ASSERT_TRUE(log->LogEvent(0, kStrSessionStart, "", 0, 0, 0));
    EXPECT_EQ(c.one("SELECT count(*) FROM Eventos").toInt(), 2001);
    EXPECT_EQ(c.one("SELECT min(Id) FROM Eventos").toInt(), 1);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
        EXPECT_EQ(c.one("SELECT count(*) FROM Eventos").toInt(), 2001);
        EXPECT_EQ(c.one("SELECT min(Id) FROM Eventos").toInt(), 2 + n);
        EXPECT_EQ(c.one("SELECT max(Id) FROM Eventos").toInt(), 2002 + n);
    }
    // The newest row deleted by hand: its id still goes unused.
    ASSERT_TRUE(c.exec("DELETE FROM Eventos WHERE Id = 2004"));
    ASSERT_TRUE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    EXPECT_EQ(c.one("SELECT max(Id) FROM Eventos").toInt(), 2005);
}

TEST_F(EventLog, AnEmptyTableIsNeverTrimmed)
{
    ASSERT_TRUE(log->LogEvent(0, kStrSessionStart, "", 0, 0, 0));
    OtherConnection c(eventFile());
    EXPECT_EQ(c.one("SELECT count(*) FROM Eventos").toInt(), 1);
    EXPECT_EQ(c.one("SELECT Descripcion FROM Eventos").toString(), QString("Session start"));
}

TEST_F(EventLog, RowsOfALockedFileWaitWithTheirTimesAndGoInFirstInOrder)
{
    {
        OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(holder.exec("INSERT INTO Eventos (Descripcion) VALUES ('held')"));
        EXPECT_FALSE(log->LogEvent(1, kStrCommunicationError, "", 4, 0, 0));
        EXPECT_TRUE(log->failing());
        EXPECT_EQ(log->fault(), DatabaseFault::InUse);
        now = now.addSecs(70);
        EXPECT_FALSE(log->LogEvent(2, 186, "", 1, 2, 3));
        EXPECT_FALSE(log->retry());
        EXPECT_EQ(status.calls, QStringList({"failed 1 in use", "failed 2 in use", "failed 2 in use"}));
        ASSERT_EQ(log->waitingRows().size(), 2u);
        EXPECT_EQ(log->waitingRows().front().when, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)));
        EXPECT_FALSE(log->lastError().isEmpty());
        ASSERT_TRUE(holder.exec("COMMIT"));
    }
    // The next row joins the ones that wait; the retry writes them all, each with the time of
    // its own event.
    now = now.addSecs(3600);
    EXPECT_FALSE(log->LogEvent(1, kStrCommunicationsRestored, "", 4, 0, 0));
    ASSERT_TRUE(log->retry());
    EXPECT_FALSE(log->failing());
    EXPECT_TRUE(log->waitingRows().empty());
    EXPECT_EQ(status.calls, QStringList({"failed 1 in use", "failed 2 in use", "failed 2 in use", "failed 3 in use", "recovered"}));
    ASSERT_TRUE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    EXPECT_EQ(status.calls.size(), 5);  // nothing more to tell
    EXPECT_EQ(described(), QStringList({"held  ", "Communication error 07/03/2024 09:05:02",
                                        "ALARM 07/03/2024 09:06:12",
                                        "Communications Re-established. 07/03/2024 10:06:12",
                                        "Session end 07/03/2024 10:06:12"}));
}

TEST_F(EventLog, WaitingRowsAreTriedWithoutANewRowAndTheTrimKeepsTheLogFull)
{
    fill(1999);
    log->Close();
    for (int n = 0; n < 4; ++n) {
        now = now.addSecs(1);
        EXPECT_FALSE(log->LogText(0, QString("waiting %1").arg(n), "", 0, 0, 0));
    }
    EXPECT_EQ(log->fault(), DatabaseFault::Other);
    // A log closed on purpose is not opened behind its owner's back.
    EXPECT_FALSE(log->retry());
    EXPECT_EQ(log->waitingRows().size(), 4u);
    ASSERT_TRUE(log->Open());
    EXPECT_TRUE(log->retry());
    EXPECT_EQ(lastCall(), QString("recovered"));
    // 1999 + 4 rows, trimmed as if each had been appended on its own.
    OtherConnection c(eventFile());
    EXPECT_EQ(c.one("SELECT count(*) FROM Eventos").toInt(), kEventLogRows);
    EXPECT_EQ(c.one("SELECT min(Id) FROM Eventos").toInt(), 3);
    const QStringList rows = described();
    EXPECT_EQ(rows.mid(rows.size() - 4),
              QStringList({"waiting 0 07/03/2024 09:05:03", "waiting 1 07/03/2024 09:05:04",
                           "waiting 2 07/03/2024 09:05:05", "waiting 3 07/03/2024 09:05:06"}));
}

TEST_F(EventLog, AFullWaitingListDropsItsOldestRowThatIsNoAlarmAndNeverAnAlarm)
{
    log->Close();
    const auto add = [&](int kind, const QString &what) { log->LogText(kind, what, "", 0, 0, 0); };
    add(kEventAlarm, "first alarm");
    add(kEventInformation, "first information");
    add(kEventAlarm, "second alarm");
    for (int n = 0; n < kEventLogRows - 3; ++n)
        add(kEventFault, QString("fault %1").arg(n));
    ASSERT_EQ(int(log->waitingRows().size()), kEventLogRows);
    EXPECT_EQ(log->droppedRows(), 0);
    add(kEventFault, "one too many");
    add(kEventFault, "two too many");
    ASSERT_EQ(int(log->waitingRows().size()), kEventLogRows);
    EXPECT_EQ(log->droppedRows(), 2);
    const std::deque<EventRow> &rows = log->waitingRows();
    EXPECT_EQ(rows[0].description, QString("first alarm"));
    EXPECT_EQ(rows[1].description, QString("second alarm"));
    EXPECT_EQ(rows[2].description, QString("fault 1"));
    EXPECT_EQ(rows.back().description, QString("two too many"));

    // A list of alarms only grows: no alarm is dropped, not even for another alarm.
    log.reset();
    CTabEvent alarms(folder());
    alarms.Close();
    for (int n = 0; n < kEventLogRows + 5; ++n)
        alarms.LogText(kEventAlarm, QString("alarm %1").arg(n), "", 0, 0, 0);
    alarms.LogText(kEventInformation, "information", "", 0, 0, 0);
    ASSERT_EQ(int(alarms.waitingRows().size()), kEventLogRows + 5);
    EXPECT_EQ(alarms.waitingRows().back().description, QString("alarm 2005"));
    EXPECT_EQ(alarms.droppedRows(), 1);
}

TEST_F(EventLog, ADamagedFileKeepsItsRowsWaitingAndTheySaveToATextFileBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(damageTheFile());
    EXPECT_FALSE(log->LogText(kEventAlarm, "ALARM\tin\nthe kitchen", "", 1, 2, 3));
    EXPECT_EQ(log->fault(), DatabaseFault::Damaged);
    now = now.addSecs(1);
    EXPECT_FALSE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    ASSERT_EQ(log->waitingRows().size(), 2u);
    QString path;
    QString error;
    ASSERT_TRUE(log->saveWaitingRows(path, error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).dir(), QDir(dir.path()));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Event-unwritten-20240307-")) << path.toStdString();
    EXPECT_TRUE(log->waitingRows().empty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Events that could not be written to the event log ")) << lines[0].toStdString();
    // One line a row: a tab or a line end of a text becomes a space.
    EXPECT_EQ(lines[1], QString("07/03/2024\t09:05:02\t2\tALARM in the kitchen\tPanel: 001 Loop: 002 Address: 003    "));
    EXPECT_EQ(lines[2], QString("07/03/2024\t09:05:03\t0\tSession end\t"));
    EXPECT_EQ(lines[3], QString());
    // A second file of the same second does not replace the first.
    log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0);
    QString second;
    ASSERT_TRUE(log->saveWaitingRows(second, error));
    EXPECT_NE(second, path);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(EventLog, AClosedLogFailsItsRowsAndOpensAgain)
{
    log->Close();
    EXPECT_FALSE(log->IsOpen());
    EXPECT_FALSE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    ASSERT_TRUE(log->Open());
    EXPECT_FALSE(log->LogEvent(0, kStrSessionStart, "", 0, 0, 0));  // joins the row that waits
    EXPECT_TRUE(log->retry());
    EXPECT_EQ(lastCall(), QString("recovered"));
    EXPECT_EQ(described(), QStringList({"Session end 07/03/2024 09:05:02", "Session start 07/03/2024 09:05:02"}));
}

// A reader sees each committed row. A read under way holds the write back, never the caller: the
// row waits as for any lock, and the retry after the read writes it.
TEST_F(EventLog, AReaderSeesEachCommittedRowAndARowWaitsForTheRetryWhileAReadIsUnderWay)
{
    OtherConnection reader(eventFile(), "QSQLITE_OPEN_READONLY");
    EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), 0);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(log->LogEvent(0, kStrSessionStart, "", 0, 0, 0));
        EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), n);
    }
    ASSERT_TRUE(reader.exec("BEGIN"));
    EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), 3);
    EXPECT_FALSE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    EXPECT_EQ(log->fault(), DatabaseFault::InUse);
    EXPECT_EQ(lastCall(), QString("failed 1 in use"));
    EXPECT_TRUE(log->IsOpen());
    // The write that did not go left nothing beside the file.
    EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
    EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), 3);
    ASSERT_TRUE(reader.exec("COMMIT"));
    EXPECT_TRUE(log->retry());
    EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), 4);

    // The viewer's own opening.
    {
        const QSqlDatabase viewer = varnel::openEventDatabaseForReading(eventFile(), "viewer");
        EXPECT_FALSE(QSqlQuery(viewer).exec("INSERT INTO Eventos (Descripcion) VALUES ('x')"));
        QSqlQuery q(viewer);
        ASSERT_TRUE(q.exec("SELECT count(*) FROM Eventos") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 4);
    }
    varnel::closeDatabase("viewer");
}

// The rollback journal lies beside the file only while a row is written: with the log open
// between two writes, the file alone holds every row.
TEST_F(EventLog, TheFileRunsInDeleteModeWithFullSyncAndNothingLiesBesideItBetweenWrites)
{
    ASSERT_TRUE(log->LogText(kEventInformation, "one", "", 0, 0, 0));
    ASSERT_TRUE(log->LogText(kEventAlarm, "two", "", 1, 2, 3));
    EXPECT_TRUE(log->IsOpen());
    EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
    const QString alone = dir.filePath("alone.mdb");
    ASSERT_TRUE(QFile::copy(eventFile(), alone));
    EXPECT_EQ(descriptionsOf(alone), QStringList({"one", "two"}));
    QSqlQuery q(QSqlDatabase::database(log->connectionName(), false));
    ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
    EXPECT_EQ(q.value(0).toString(), QString("delete"));
    ASSERT_TRUE(q.exec("PRAGMA synchronous") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);  // EXTRA: the journal's deletion, the commit, reaches the disk too
    ASSERT_TRUE(q.exec("PRAGMA busy_timeout") && q.next());
    EXPECT_LE(q.value(0).toInt(), 100);
}

TEST_F(EventLog, OpeningRefusesMissingForeignAndIncompleteFilesAndCreatesNone)
{
    log.reset();
    struct Case {
        const char *what;
        std::function<void()> make;
    } cases[] = {
        {"missing", [&] { QFile::remove(eventFile()); }},
        {"not a database", [&] {
             QFile f(eventFile());
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(QByteArray(4096, 'e'));
         }},
        {"no Eventos", [&] {
             QFile::remove(eventFile());
             QFile::copy(dir.filePath("gramon.bin"), eventFile());
         }},
        {"a column missing", [&] {
             QFile::remove(eventFile());
             OtherConnection c(eventFile());  // makes the file
             c.exec("CREATE TABLE Eventos (Id INTEGER PRIMARY KEY, Fecha TEXT, Hora TEXT, Evento INTEGER, Descripcion TEXT)");
         }},
    };
    for (const Case &c : cases) {
        c.make();
        const bool existed = QFileInfo::exists(eventFile());
        CTabEvent other(folder());
        EXPECT_FALSE(other.Open()) << c.what;
        EXPECT_FALSE(other.IsOpen()) << c.what;
        EXPECT_FALSE(other.lastError().isEmpty()) << c.what;
        EXPECT_EQ(QFileInfo::exists(eventFile()), existed) << c.what;
        EXPECT_FALSE(other.LogEvent(0, kStrSessionStart, "", 0, 0, 0)) << c.what;
    }
}

// Whatever makes rows wait, a new row joins them without touching the file, even once the file
// would take it: only the retry writes, the rows in order with their own times.
TEST_F(EventLog, ANewRowWhileRowsWaitJoinsThemAndOnlyTheRetryWritesTheFile)
{
    std::unique_ptr<OtherConnection> holder;
    const struct {
        const char *what;
        DatabaseFault fault;
        std::function<void()> make;  // the first row then waits
        std::function<void()> cure;
    } causes[] = {
        {"held by another program", DatabaseFault::InUse,
         [&] {
             holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
             ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
         },
         [&] {
             holder->exec("ROLLBACK");
             holder.reset();
         }},
        {"not opened at the start", DatabaseFault::CannotWrite,
         [&] {
             log->Close();
             log->waitForLog(DatabaseFault::CannotWrite, "refused at the start");
         },
         [] {}},
        {"damaged", DatabaseFault::Damaged, [&] { damageTheFile(); }, [&] { putBackASoundLog(); }},
    };
    for (const auto &cause : causes) {
        SCOPED_TRACE(cause.what);
        log.reset();
        ASSERT_NO_FATAL_FAILURE(putBackASoundLog());
        ASSERT_TRUE(makeLog()) << log->lastError().toStdString();
        ASSERT_NO_FATAL_FAILURE(cause.make());
        EXPECT_FALSE(log->LogText(kEventFault, "first", "", 0, 0, 0));
        EXPECT_EQ(log->fault(), cause.fault);
        cause.cure();
        now = now.addSecs(1);
        EXPECT_FALSE(log->LogText(kEventAlarm, "second", "", 0, 0, 0));
        EXPECT_EQ(log->waitingRows().size(), 2u);
        EXPECT_EQ(log->fault(), cause.fault);
        EXPECT_EQ(described(), QStringList());
        now = now.addSecs(1);
        EXPECT_TRUE(log->retry()) << log->lastError().toStdString();
        EXPECT_EQ(described(), QStringList({"first 07/03/2024 09:05:02", "second 07/03/2024 09:05:03"}));
        now = now.addSecs(-2);
    }
}

// However long the log may wait at its opening, neither a row nor the retry waits for another
// program's lock: the holder lets go only after a bound that a wait alone reaches, and then a
// row that waited for the lock would have gone in.
TEST_F(EventLog, NeitherANewRowNorTheRetryWaitsForAnotherProgramsLock)
{
    ASSERT_TRUE(makeLog(600000)) << log->lastError().toStdString();
    std::mutex m;
    std::condition_variable changed;
    bool holding = false, told = false, release = false;
    std::thread holder([&] {
        OtherConnection c(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
        const bool ok = c.exec("BEGIN EXCLUSIVE");
        std::unique_lock lock(m);
        holding = ok;
        told = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        c.exec("ROLLBACK");
    });
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return told; });
    }
    EXPECT_TRUE(holding);
    EXPECT_FALSE(log->LogText(kEventAlarm, "first", "", 0, 0, 0));
    EXPECT_EQ(log->fault(), DatabaseFault::InUse);
    EXPECT_FALSE(log->LogText(kEventAlarm, "second", "", 0, 0, 0));
    EXPECT_FALSE(log->retry());
    EXPECT_EQ(log->fault(), DatabaseFault::InUse);
    EXPECT_EQ(log->waitingRows().size(), 2u);
    {
        std::lock_guard lock(m);
        release = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_TRUE(log->retry());
    EXPECT_EQ(described(), QStringList({"first 07/03/2024 09:05:02", "second 07/03/2024 09:05:02"}));
}

// A write that fails for anything but a lock closes the file: the retry opens it afresh, finds
// a sound log put back in its place, and the warning tells what that opening found.
TEST_F(EventLog, AWriteThatFailsForAnythingButALockClosesTheFileAndTheRetryOpensItAfresh)
{
    ASSERT_NO_FATAL_FAILURE(damageTheFile());
    EXPECT_FALSE(log->LogText(kEventAlarm, "ALARM", "", 1, 2, 3));
    EXPECT_EQ(log->fault(), DatabaseFault::Damaged);
    ASSERT_NO_FATAL_FAILURE(putBackASoundLog());
    {
        OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        EXPECT_FALSE(log->retry());
        EXPECT_EQ(log->fault(), DatabaseFault::InUse);
        EXPECT_EQ(lastCall(), QString("failed 1 in use"));
        holder.exec("ROLLBACK");
    }
    EXPECT_TRUE(log->retry()) << log->lastError().toStdString();
    EXPECT_EQ(described(), QStringList({"ALARM 07/03/2024 09:05:02"}));
}

// Each opening at a retry is told as it finds the file, not as the one before did; once its
// rights are given back, the file takes the rows.
TEST_F(EventLog, EachRetryTellsWhatItsOpeningFoundAndAFileWhoseRightsComeBackTakesTheRows)
{
    log.reset();
    auto holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
    ASSERT_FALSE(makeLog());
    ASSERT_EQ(log->openFault(), DatabaseFault::InUse);
    log->waitForLog(DatabaseFault::InUse, log->lastError());
    EXPECT_FALSE(log->LogText(kEventAlarm, "ALARM", "", 1, 2, 3));
    holder->exec("ROLLBACK");
    holder.reset();
    {
        varnel::test::ImmutableFile readOnly(eventFile());
        if (!readOnly.ok())
            GTEST_SKIP() << "the immutable attribute cannot be set on " << eventFile().toStdString();
        EXPECT_FALSE(log->retry());
        EXPECT_EQ(log->fault(), DatabaseFault::CannotWrite) << log->lastError().toStdString();
    }
    holder = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(log->retry());
    EXPECT_EQ(log->fault(), DatabaseFault::InUse) << log->lastError().toStdString();
    holder->exec("ROLLBACK");
    holder.reset();
    EXPECT_TRUE(log->retry()) << log->lastError().toStdString();
    EXPECT_EQ(described(), QStringList({"ALARM 07/03/2024 09:05:02"}));
    EXPECT_EQ(lastCall(), QString("recovered"));
}

// Rows dropped from a full waiting list leave a trace: after the rows that were kept, in the
// same write, one information row without details, at the time of the write, tells how many
// and when the first and the last were.
TEST_F(EventLog, EventsDroppedWhileRowsWaitedAreToldByOneRowAfterThemInTheLog)
{
    log->Close();
    log->LogText(kEventAlarm, "kept alarm", "", 0, 0, 0);
    for (int n = 0; n <= kEventLogRows; ++n) {
        now = now.addSecs(1);
        log->LogText(kEventFault, QString("fault %1").arg(n), "", 0, 0, 0);
    }
    ASSERT_EQ(log->droppedRows(), 2);
    EXPECT_EQ(log->firstDropped(), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    EXPECT_EQ(log->lastDropped(), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)));
    ASSERT_TRUE(log->Open());
    now = QDateTime(QDate(2024, 3, 8), QTime(7, 0, 0));
    ASSERT_TRUE(log->retry());
    EXPECT_EQ(log->droppedRows(), 0);
    OtherConnection c(eventFile());
    EXPECT_EQ(c.one("SELECT count(*) FROM Eventos").toInt(), kEventLogRows);
    QSqlQuery q(c.db);
    ASSERT_TRUE(q.exec("SELECT Evento, Descripcion, Detalles, Fecha, Hora FROM Eventos ORDER BY Id DESC LIMIT 2"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), kEventInformation);
    EXPECT_EQ(q.value(1).toString(), QString("Events without an alarm dropped while the event log could not be "
                                             "written: 2 (the first at 07/03/2024 09:05:03, the last at 07/03/2024 "
                                             "09:05:04)."));
    EXPECT_EQ(q.value(2).toString(), QString(""));
    EXPECT_FALSE(q.value(2).isNull());
    EXPECT_EQ(q.value(3).toString() + " " + q.value(4).toString(), QString("08/03/2024 07:00:00"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QString("fault %1").arg(kEventLogRows));
    q.finish();
    // Told once: the next row is only itself.
    ASSERT_TRUE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    EXPECT_EQ(c.one("SELECT Descripcion FROM Eventos ORDER BY Id DESC LIMIT 1").toString(), QString("Session end"));
    EXPECT_EQ(c.one("SELECT count(*) FROM Eventos WHERE Descripcion LIKE 'Events without%'").toInt(), 1);
}

// A log taken away while the monitor runs takes no row: SQLite would go on committing into the
// old file without an error. The rows wait as for any failure; nothing of the old file's is
// beside the path; a log renamed away keeps every row written before; and a log at the path
// again holds its own rows and the waiting ones, and is sound.
TEST_F(EventLog, ALogTakenAwayTakesNoRowAndALogAtThePathAgainHoldsItsOwnRowsAndTheWaitingOnes)
{
    const QString archive = dir.filePath("Archive.mdb");
    const QString replacement = dir.filePath("Replacement.mdb");
    const auto putBackTheShippedLog = [&] { ASSERT_TRUE(copyShippedLog(eventFile())); };
    const struct {
        const char *what;
        int history;  // rows in the log before the session's own
        std::function<void()> takeAway;
        std::function<void()> putBack;
        QStringList ownRows;  // of the log at the path again
        bool archived;        // the old log is now `archive`
    } cases[] = {
        {"deleted, the shipped log put back over a log with a history", 2000,
         [&] { ASSERT_TRUE(QFile::remove(eventFile())); }, putBackTheShippedLog, {}, false},
        {"deleted, the shipped log put back over a log without history", 0,
         [&] { ASSERT_TRUE(QFile::remove(eventFile())); }, putBackTheShippedLog, {}, false},
        {"deleted with what SQLite kept beside it", 2000,
         [&] {
             for (const char *side : {"", "-wal", "-shm"})
                 QFile::remove(eventFile() + side);
         },
         putBackTheShippedLog, {}, false},
        {"renamed to archive it", 2000, [&] { ASSERT_TRUE(QFile::rename(eventFile(), archive)); }, putBackTheShippedLog,
         {}, true},
        {"replaced by a log with rows of its own", 2000,
         [&] { ASSERT_TRUE(renameOver(replacement, eventFile())); }, [] {}, {"its own row"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        log.reset();
        for (const QString &file : {archive, replacement})
            for (const char *side : {"", "-wal", "-shm"})
                QFile::remove(file + side);
        ASSERT_NO_FATAL_FAILURE(putBackASoundLog());
        ASSERT_TRUE(copyShippedLog(replacement));
        {
            OtherConnection other(replacement);
            ASSERT_TRUE(other.exec("INSERT INTO Eventos (Descripcion) VALUES ('its own row')"));
        }
        ASSERT_TRUE(makeLog()) << log->lastError().toStdString();
        if (c.history > 0)
            fill(c.history);
        ASSERT_TRUE(log->LogText(kEventInformation, "before 1", "", 0, 0, 0));
        ASSERT_TRUE(log->LogText(kEventAlarm, "before 2", "", 1, 2, 3));
        const int rowsBefore = OtherConnection(eventFile()).one("SELECT count(*) FROM Eventos").toInt();
        status.calls.clear();

        ASSERT_NO_FATAL_FAILURE(c.takeAway());
        EXPECT_FALSE(log->LogText(kEventAlarm, "after 1", "", 1, 2, 4));
        EXPECT_EQ(log->fault(), DatabaseFault::Missing);
        EXPECT_EQ(status.calls, QStringList{"failed 1 missing"});
        EXPECT_FALSE(log->IsOpen());
        EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
        if (c.archived) {
            EXPECT_EQ(varnel::test::integrityCheck(archive), QString("ok"));
            const QStringList rows = descriptionsOf(archive);
            EXPECT_EQ(rows.size(), rowsBefore);
            EXPECT_EQ(rows.mid(rows.size() - 2), QStringList({"before 1", "before 2"}));
        }
        // Nothing at the path yet, or not this log's: the rows go on waiting.
        EXPECT_EQ(log->retry(), !c.ownRows.isEmpty());

        ASSERT_NO_FATAL_FAILURE(c.putBack());
        log->LogText(kEventFault, "after 2", "", 0, 0, 0);
        EXPECT_TRUE(log->retry()) << log->lastError().toStdString();
        EXPECT_EQ(lastCall(), QString("recovered"));
        EXPECT_EQ(varnel::test::integrityCheck(eventFile()), QString("ok"));
        EXPECT_EQ(descriptionsOf(eventFile()), c.ownRows + QStringList({"after 1", "after 2"}));
        log.reset();
        EXPECT_EQ(varnel::test::integrityCheck(eventFile()), QString("ok"));
        EXPECT_EQ(descriptionsOf(eventFile()), c.ownRows + QStringList({"after 1", "after 2"}));
    }
}

// With no event to write, the monitor still finds out that its log left the path: it lets go of
// it, tells it missing, and opens the log put there.
TEST_F(EventLog, ALogTakenAwayWhileNoEventComesIsLetGoOfAndToldMissing)
{
    const QString archive = dir.filePath("Archive.mdb");
    ASSERT_TRUE(log->LogText(kEventInformation, "before", "", 0, 0, 0));
    log->watch();
    EXPECT_TRUE(status.calls.isEmpty());
    ASSERT_TRUE(QFile::rename(eventFile(), archive));
    log->watch();
    EXPECT_EQ(log->fault(), DatabaseFault::Missing);
    EXPECT_EQ(status.calls, QStringList{"failed 0 missing"});
    EXPECT_FALSE(log->IsOpen());
    EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
    EXPECT_EQ(descriptionsOf(archive), QStringList{"before"});
    EXPECT_FALSE(log->retry());
    EXPECT_EQ(log->fault(), DatabaseFault::Missing);
    ASSERT_TRUE(copyShippedLog(eventFile()));
    EXPECT_TRUE(log->retry()) << log->lastError().toStdString();
    EXPECT_EQ(lastCall(), QString("recovered"));
    EXPECT_TRUE(log->IsOpen());
    EXPECT_TRUE(log->LogText(kEventInformation, "after", "", 0, 0, 0));
    EXPECT_EQ(descriptionsOf(eventFile()), QStringList{"after"});
}

// A read under way through the move holds nothing back: the file renamed away already holds
// every row written, and the rows after the move go to the log put at the path.
TEST_F(EventLog, AReadUnderWayThroughAMoveHoldsNoRowBack)
{
    const QString archive = dir.filePath("Archive.mdb");
    ASSERT_TRUE(log->LogText(kEventInformation, "before 1", "", 0, 0, 0));
    ASSERT_TRUE(log->LogText(kEventAlarm, "before 2", "", 1, 2, 3));
    auto reader = std::make_unique<OtherConnection>(eventFile(), "QSQLITE_OPEN_READONLY");
    ASSERT_TRUE(reader->exec("BEGIN"));
    EXPECT_EQ(reader->one("SELECT count(*) FROM Eventos").toInt(), 2);
    ASSERT_TRUE(QFile::rename(eventFile(), archive));
    EXPECT_EQ(descriptionsOf(archive), QStringList({"before 1", "before 2"}));
    EXPECT_FALSE(log->LogText(kEventAlarm, "after", "", 1, 2, 3));
    EXPECT_EQ(log->fault(), DatabaseFault::Missing);
    EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
    EXPECT_FALSE(log->retry());
    ASSERT_TRUE(copyShippedLog(eventFile()));
    EXPECT_TRUE(log->retry()) << log->lastError().toStdString();
    ASSERT_TRUE(reader->exec("COMMIT"));
    reader.reset();
    log.reset();
    for (const QString &file : {archive, eventFile()}) {
        EXPECT_EQ(varnel::test::integrityCheck(file), QString("ok"));
        EXPECT_EQ(varnel::test::sideFilesOf(file), QStringList());
    }
    EXPECT_EQ(descriptionsOf(eventFile()), QStringList{"after"});
    EXPECT_EQ(descriptionsOf(archive), QStringList({"before 1", "before 2"}));
}

// A log that an earlier version left in WAL mode opens: its rows, those still in its "-wal"
// after a crash too, go into the file, and it leaves that mode with nothing beside it. While
// another connection holds it in WAL mode it is in use, and the retry takes it once it is free.
TEST_F(EventLog, ALogInWalModeOfAnEarlierVersionOpensWholeAndLeavesThatMode)
{
    const auto walLog = [&](bool rowInTheWal) {
        log.reset();
        for (const char *side : {"", "-journal", "-wal", "-shm"})
            QFile::remove(eventFile() + side);
        const QString earlier = dir.filePath("earlier.mdb");
        QFile::remove(earlier);
        ASSERT_TRUE(copyShippedLog(earlier));
        ASSERT_TRUE(varnel::test::sql(earlier, {"PRAGMA journal_mode=WAL",
                                                "INSERT INTO Eventos (Descripcion) VALUES ('in the file')"}));
        if (rowInTheWal) {
            // What a crash leaves: the last row only in the "-wal".
            ASSERT_TRUE(varnel::test::copyWhileWritten(
                earlier, {"PRAGMA wal_autocheckpoint=0", "INSERT INTO Eventos (Descripcion) VALUES ('in the wal')"},
                "-wal", eventFile()));
            ASSERT_TRUE(QFile::exists(eventFile() + "-wal"));
        } else {
            ASSERT_TRUE(QFile::copy(earlier, eventFile()));
        }
        QFile::remove(earlier);
    };
    const auto expectDeleteMode = [&] {
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        EXPECT_EQ(c.one("PRAGMA journal_mode").toString(), QString("delete"));
    };
    for (const bool rowInTheWal : {false, true}) {
        SCOPED_TRACE(rowInTheWal ? "a row in its -wal" : "all in the file");
        ASSERT_NO_FATAL_FAILURE(walLog(rowInTheWal));
        ASSERT_TRUE(makeLog()) << log->lastError().toStdString();
        EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
        ASSERT_TRUE(log->LogText(kEventInformation, "now", "", 0, 0, 0));
        EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
        const QStringList before = rowInTheWal ? QStringList{"in the file", "in the wal"} : QStringList{"in the file"};
        const QString alone = dir.filePath("alone.mdb");
        QFile::remove(alone);
        ASSERT_TRUE(QFile::copy(eventFile(), alone));
        EXPECT_EQ(descriptionsOf(alone), before + QStringList{"now"});
        expectDeleteMode();
    }

    // Held in WAL mode by another connection: in use, and the rows wait for the retry.
    ASSERT_NO_FATAL_FAILURE(walLog(false));
    auto other = std::make_unique<OtherConnection>(eventFile());
    ASSERT_EQ(other->one("SELECT count(*) FROM Eventos").toInt(), 1);
    EXPECT_FALSE(makeLog());
    EXPECT_EQ(log->openFault(), DatabaseFault::InUse) << log->lastError().toStdString();
    log->waitForLog(log->openFault(), log->lastError());
    EXPECT_FALSE(log->LogText(kEventInformation, "waited", "", 0, 0, 0));
    EXPECT_FALSE(log->retry());
    EXPECT_EQ(log->fault(), DatabaseFault::InUse);
    other.reset();
    EXPECT_TRUE(log->retry()) << log->lastError().toStdString();
    EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
    EXPECT_EQ(described().size(), 2);
    expectDeleteMode();
}

// Every fault of the log is told by what it is: when the monitor cannot start with it, and in
// the band while rows wait for it.
TEST_F(EventLog, EachFaultOfTheLogIsToldAsItIs)
{
    const QString file = "/p/Event.mdb";
    const char *unwritable = "The event file /p/Event.mdb cannot be written.";
    const char *unwritableBand = "The event log /p/Event.mdb cannot be written. Events waiting to be written: 3. "
                                 "Writing resumes as soon as the file takes writes again.";
    const char *unwritableEnd = "The event log /p/Event.mdb cannot be written.";
    const struct {
        DatabaseFault fault;
        const char *atStart;
        const char *band;
        const char *atEnd;  // the band's first sentence
    } cases[] = {
        {DatabaseFault::Missing, "Cannot find the event file /p/Event.mdb.",
         "The event log /p/Event.mdb is missing: it was deleted, renamed or replaced. Events waiting to be written: "
         "3. Writing resumes as soon as an event log is there again.",
         "The event log /p/Event.mdb is missing: it was deleted, renamed or replaced."},
        {DatabaseFault::Damaged, "The event file /p/Event.mdb is damaged: it is not an event log.",
         "The event log /p/Event.mdb is damaged. Events waiting to be written: 3. Writing resumes as soon as a "
         "sound event log is there again.",
         "The event log /p/Event.mdb is damaged."},
        {DatabaseFault::InUse,
         "The event file /p/Event.mdb is in use by another program. Events are kept until it can be written.",
         "The event log /p/Event.mdb is in use by another program. Events waiting to be written: 3. Writing "
         "resumes as soon as the file is free.",
         "The event log /p/Event.mdb is in use by another program."},
        {DatabaseFault::CannotWrite, unwritable, unwritableBand, unwritableEnd},
        {DatabaseFault::CannotRead, "The event file /p/Event.mdb cannot be read.",
         "The event log /p/Event.mdb cannot be read. Events waiting to be written: 3. Writing resumes as soon as "
         "the file can be read and written again.",
         "The event log /p/Event.mdb cannot be read."},
        {DatabaseFault::InterruptedSave, unwritable, unwritableBand, unwritableEnd},
        // SQLite's words are for the details only, and the system gave no cause.
        {DatabaseFault::Other, "The event file /p/Event.mdb cannot be used. The details give the cause.",
         unwritableBand, unwritableEnd},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(faultName(c.fault));
        QString detail;
        EXPECT_EQ(eventLogStartMessage({c.fault, SQLITE_IOERR, 0, "disk I/O error"}, file, &detail), QString(c.atStart));
        EXPECT_EQ(detail, QString("disk I/O error"));
        EXPECT_EQ(eventLogBandText(c.fault, file, 3), QString(c.band));
        EXPECT_EQ(eventLogEndText(c.fault, file), QString(c.atEnd));
        EXPECT_TRUE(QString(c.band).startsWith(QString(c.atEnd) + ' ')) << "one fault, one name";
    }
    // One name in every language: the ending's sentence is the band's first.
    for (const varnel::LanguageCode &language : varnel::LanguageCodes) {
        SCOPED_TRACE(language.code);
        const varnel::LanguageLibrary library(texts().english(), varnel::ProgramFolder(varnel::fixtures::binDir()),
                                              QLatin1String(kLanguageFileStem), QLatin1String(language.code));
        texts().setLanguage(&library);
        for (const auto &c : cases) {
            SCOPED_TRACE(faultName(c.fault));
            EXPECT_TRUE(eventLogBandText(c.fault, file, 3).startsWith(eventLogEndText(c.fault, file) + ' '))
                << eventLogBandText(c.fault, file, 3).toStdString() << " | "
                << eventLogEndText(c.fault, file).toStdString();
        }
    }
    texts().setLanguage(nullptr);
    // A cause the system gave follows the sentence, in its own words; SQLite's stay behind.
    QString detail;
    EXPECT_EQ(eventLogStartMessage({DatabaseFault::Other, SQLITE_IOERR_WRITE, ENOSPC, "disk I/O error"}, file, &detail),
              QString("The event file /p/Event.mdb cannot be used: %1.").arg(qt_error_string(ENOSPC)));
    EXPECT_EQ(detail, QString("disk I/O error (%1)").arg(qt_error_string(ENOSPC)));
}

// A log the monitor cannot open because the process has too many files open: the message is the
// monitor's own sentence in the interface language, followed by the system's words for the
// cause, in that language too; what SQLite said ("unable to open database file") is only the
// box's detail.
TEST_F(EventLog, TooManyOpenFilesIsToldInTheLanguageWithSQLitesWordsOnlyInTheDetail)
{
    log.reset();
    auto refused = std::make_unique<CTabEvent>(folder());
    {
        bool opened = true;
        {
            const varnel::test::NoMoreFiles limit;
            ASSERT_TRUE(limit.set());
            opened = refused->Open();
        }
        ASSERT_FALSE(opened);
    }
    const varnel::DatabaseFailure failure = refused->openFailure();
    ASSERT_EQ(failure.fault, DatabaseFault::Other);
    ASSERT_EQ(failure.systemError, EMFILE);
    ASSERT_FALSE(failure.detail.isEmpty());
    const QString file = QDir::toNativeSeparators(eventFile());
    for (const varnel::LanguageCode &language : varnel::LanguageCodes) {
        SCOPED_TRACE(language.code);
        const varnel::LanguageLibrary library(texts().english(), varnel::ProgramFolder(varnel::fixtures::binDir()),
                                              QLatin1String(kLanguageFileStem), QLatin1String(language.code));
        texts().setLanguage(&library);
        varnel::applyInterfaceLanguage(QLatin1String(language.code));
        QString detail;
        const QString told = eventLogStartMessage(failure, file, &detail);
        EXPECT_EQ(told, text(kStrEventFileUnusable).arg(file, qt_error_string(EMFILE)));
        EXPECT_FALSE(told.contains(failure.detail)) << told.toStdString();
        EXPECT_TRUE(detail.contains(failure.detail)) << detail.toStdString();
        if (QLatin1String(language.code) == QLatin1String("RUS")) {
            QString words = told;
            words.remove(file);
            EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8("Слишком много открытых файлов"))) << told.toStdString();
        }
    }
    texts().setLanguage(nullptr);
    varnel::applyInterfaceLanguage(QString());
}
