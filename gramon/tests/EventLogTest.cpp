#include "MonitorTestSupport.h"

#include "GramonTexts.h"
#include "Database.h"
#include "TabEvent.h"

#include <QFileInfo>

#include <functional>

using namespace gramon;

namespace {

struct RecordingStatus : EventLogStatus {
    QStringList calls;
    void eventLogFailed(const QString &text) override { calls << "failed: " + text; }
    void eventLogRecovered() override { calls << "recovered"; }
};

class EventLog : public MonitorFolder {
protected:
    void SetUp() override
    {
        MonitorFolder::SetUp();
        log = std::make_unique<CTabEvent>(folder());
        log->setStatus(&status);
        log->setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)); });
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

TEST_F(EventLog, ALockedFileFailsTheRowWithoutStoppingAndALaterRowIsWritten)
{
    {
        OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(holder.exec("INSERT INTO Eventos (Descripcion) VALUES ('held')"));
        EXPECT_FALSE(log->LogEvent(1, kStrCommunicationError, "", 4, 0, 0));
        EXPECT_TRUE(log->failing());
        ASSERT_EQ(status.calls.size(), 1);
        EXPECT_TRUE(status.calls[0].startsWith("failed: The event could not be written to the event file: "))
            << status.calls[0].toStdString();
        EXPECT_FALSE(log->LogEvent(1, kStrCommunicationError, "", 4, 0, 0));
        ASSERT_TRUE(holder.exec("COMMIT"));
    }
    ASSERT_TRUE(log->LogEvent(1, kStrCommunicationsRestored, "", 4, 0, 0));
    EXPECT_FALSE(log->failing());
    EXPECT_EQ(status.calls.size(), 3);
    EXPECT_EQ(status.calls.last(), QString("recovered"));
    ASSERT_TRUE(log->LogEvent(0, kStrSessionEnd, "", 0, 0, 0));
    EXPECT_EQ(status.calls.size(), 3);  // nothing more to tell
    OtherConnection c(eventFile());
    EXPECT_EQ(c.one("SELECT group_concat(Descripcion, ',') FROM (SELECT Descripcion FROM Eventos ORDER BY Id)")
                  .toString(),
              QString("held,Communications Re-established.,Session end"));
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
