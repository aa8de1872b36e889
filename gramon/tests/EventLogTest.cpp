#include "MonitorTestSupport.h"

#include "GramonTexts.h"
#include "Database.h"
#include "TabEvent.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

using namespace gramon;

namespace {

struct RecordingStatus : EventLogStatus {
    const CTabEvent *log = nullptr;
    QStringList calls;
    // Each call with what the log says at that moment.
    void eventLogFailed() override
    {
        calls << QStringLiteral("failed %1 %2").arg(int(log->waitingRows().size())).arg(int(log->trouble()));
    }
    void eventLogRecovered() override { calls << "recovered"; }
};

class EventLog : public MonitorFolder {
protected:
    void SetUp() override
    {
        MonitorFolder::SetUp();
        log = std::make_unique<CTabEvent>(folder());
        status.log = log.get();
        log->setStatus(&status);
        log->setClock([this] { return now; });
        ASSERT_TRUE(log->Open()) << log->lastError().toStdString();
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
        EXPECT_EQ(log->trouble(), EventLogTrouble::InUse);
        now = now.addSecs(70);
        EXPECT_FALSE(log->LogEvent(2, 186, "", 1, 2, 3));
        EXPECT_FALSE(log->retry());
        EXPECT_EQ(status.calls, QStringList({"failed 1 1", "failed 2 1", "failed 2 1"}));
        ASSERT_EQ(log->waitingRows().size(), 2u);
        EXPECT_EQ(log->waitingRows().front().when, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)));
        EXPECT_FALSE(log->lastError().isEmpty());
        ASSERT_TRUE(holder.exec("COMMIT"));
    }
    // The next row goes after the ones that waited, each with the time of its own event.
    now = now.addSecs(3600);
    ASSERT_TRUE(log->LogEvent(1, kStrCommunicationsRestored, "", 4, 0, 0));
    EXPECT_FALSE(log->failing());
    EXPECT_TRUE(log->waitingRows().empty());
    EXPECT_EQ(status.calls.size(), 4);
    EXPECT_EQ(status.calls.last(), QString("recovered"));
    ASSERT_TRUE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    EXPECT_EQ(status.calls.size(), 4);  // nothing more to tell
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
    EXPECT_EQ(log->trouble(), EventLogTrouble::Unwritable);
    // A log closed on purpose is not opened behind its owner's back.
    EXPECT_FALSE(log->retry());
    EXPECT_EQ(log->waitingRows().size(), 4u);
    ASSERT_TRUE(log->Open());
    EXPECT_TRUE(log->retry());
    EXPECT_EQ(status.calls.last(), QString("recovered"));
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
    EXPECT_EQ(int(alarms.waitingRows().size()), kEventLogRows + 5);
    EXPECT_EQ(alarms.waitingRows().back().description, QString("alarm 2005"));
    EXPECT_EQ(alarms.droppedRows(), 1);
}

TEST_F(EventLog, ADamagedFileKeepsItsRowsWaitingAndTheySaveToATextFileBesideIt)
{
    {
        OtherConnection c(eventFile());
        ASSERT_TRUE(c.exec("BEGIN"));
        for (int i = 0; i < 300; ++i)  // several pages of rows
            ASSERT_TRUE(c.exec("INSERT INTO Eventos (Descripcion, Detalles) VALUES (?, ?)",
                               {QString("row %1").arg(i), QString(100, 'x')}));
        ASSERT_TRUE(c.exec("COMMIT"));
        ASSERT_TRUE(c.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    log.reset();
    // A sound header over damaged pages.
    {
        QFile f(eventFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 3 * 4096);
        f.seek(f.size() / 2);
        f.write(QByteArray(int(f.size() / 2), char(0xA5)));
    }
    log = std::make_unique<CTabEvent>(folder());
    status.log = log.get();
    log->setStatus(&status);
    log->setClock([this] { return now; });
    ASSERT_TRUE(log->Open()) << log->lastError().toStdString();
    EXPECT_FALSE(log->LogText(kEventAlarm, "ALARM\tin\nthe kitchen", "", 1, 2, 3));
    EXPECT_EQ(log->trouble(), EventLogTrouble::Unwritable);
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
    EXPECT_TRUE(log->LogEvent(0, kStrSessionStart, "", 0, 0, 0));
    EXPECT_EQ(status.calls.last(), QString("recovered"));
}

TEST_F(EventLog, AReaderSeesEachCommittedRowAndNeverBlocksTheWriter)
{
    OtherConnection reader(eventFile(), "QSQLITE_OPEN_READONLY");
    EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), 0);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(log->LogEvent(0, kStrSessionStart, "", 0, 0, 0));
        EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), n);
    }
    // A reader in the middle of a read: the writer commits all the same.
    ASSERT_TRUE(reader.exec("BEGIN"));
    EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), 3);
    EXPECT_TRUE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    EXPECT_EQ(reader.one("SELECT count(*) FROM Eventos").toInt(), 3);
    ASSERT_TRUE(reader.exec("COMMIT"));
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

TEST_F(EventLog, TheFileRunsInWalModeWithFullSync)
{
    QSqlQuery q(QSqlDatabase::database(log->connectionName(), false));
    ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
    EXPECT_EQ(q.value(0).toString(), QString("wal"));
    ASSERT_TRUE(q.exec("PRAGMA synchronous") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);  // FULL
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
