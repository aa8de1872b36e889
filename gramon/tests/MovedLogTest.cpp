// The event log moved while the monitor runs, between two of its writes: renamed to archive it,
// a log put at the path at once, another program writing either file or a viewer reading the log
// through the move. The monitor answers the monitoring panel simulator over a pseudo-terminal.
// At the moment of the move the file alone holds every row written, nothing of the monitor's
// lies beside the path, and both files pass another program's integrity_check; afterwards the
// monitor writes nothing more into the archive, and each event the panel saw answered is, once,
// in the archive, the log at the path or the text file of the ending.
#include "PanelLinkSupport.h"
#include "PanelStorm.h"

#include "EventDatabase.h"

#include <QFile>
#include <QTemporaryDir>

using namespace gramon;
using varnel::DatabaseFault;
using varnel::sim::MonitorExchange;
using varnel::test::integrityCheck;
using varnel::test::otherProgram;
using varnel::test::sideFilesOf;

namespace {

// Events answered before the move, and in each stretch after it.
constexpr int kEventsPerStretch = 30;
// Rows of its own in a log put at the path.
constexpr int kOwnRows = 500;

const char *const kOtherRow =
    "INSERT INTO Eventos (Fecha, Hora, Evento, Descripcion, Detalles) VALUES ('01/01/2024', '00:00:00', 0, "
    "'written by another program', '')";

struct MoveCase {
    const char *what;
    bool viewerReading;       // a viewer's read of the log is under way through the move
    bool ownRows;             // the log put at the path has rows of its own (else it is the shipped one)
    bool writeThePutBackLog;  // another program writes a row into the log at the path at once
    bool writeTheArchive;     // ... into the archive
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.what;
}

} // namespace

class MovedLog : public MonitorOnPanelLink, public ::testing::WithParamInterface<MoveCase> {
protected:
    void SetUp() override
    {
        MonitorOnPanelLink::SetUp();
        // The test fires the retry and runs no clock: nothing of the monitor's runs between the
        // move and what the test does at once.
        timings.logRetry = kNever;
        timings.clock = kNever;
        ASSERT_TRUE(scratch.isValid());
    }

    // Sends `n` events one at a time, each once the previous one is answered: the monitor is idle
    // between them, as in a quiet spell.
    void send(int n)
    {
        for (int i = 0; i < n; ++i) {
            ::sim::PanelEvent e;
            e.loop = 2;
            e.address = 17;
            const std::string zone =
                QStringLiteral("%1").arg(++posted, 7, 10, QLatin1Char('0')).leftJustified(20).toStdString();
            e.zoneText = zone;
            e.pointText = "POINT";
            const MonitorExchange x = panel.exchange(panel.event(PanelMessageOtherEvent, e));
            if (x.ok())
                answered << namedEvent(QString::fromLatin1(x.sent));
        }
    }
    // The rows of the log at `path` as another program counts them.
    static int countedByAnotherProgram(const QString &path)
    {
        QString out;
        EXPECT_TRUE(otherProgram(path, QStringLiteral("SELECT count(*) FROM Eventos"), &out)) << out.toStdString();
        bool ok = false;
        const int n = out.toInt(&ok);
        return ok ? n : -1;
    }
    // A log with kOwnRows rows of its own, ready to be copied to the path.
    QString logWithRowsOfItsOwn()
    {
        const QString path = scratch.filePath(QStringLiteral("own.mdb"));
        EXPECT_TRUE(copyShippedLog(path));
        OtherConnection c(path);
        EXPECT_TRUE(c.exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < kOwnRows; ++i)
            EXPECT_TRUE(c.exec(QStringLiteral("INSERT INTO Eventos (Descripcion, Detalles) VALUES (?, ?)"),
                               {QStringLiteral("its own row"), QString(80, QLatin1Char('o'))}));
        EXPECT_TRUE(c.exec(QStringLiteral("COMMIT")));
        return path;
    }

    QTemporaryDir scratch;
    QStringList answered;  // the events the panel saw answered, in order
    int posted = 0;
};

TEST_P(MovedLog, TheFileThatLeftHoldsEveryRowAndEachAnsweredEventIsKeptOnce)
{
    const MoveCase c = GetParam();
    const QString archive = dir.filePath(QStringLiteral("Event-archive.mdb"));
    const QString putBack = c.ownRows ? logWithRowsOfItsOwn() : QString();
    ASSERT_TRUE(start());
    send(kEventsPerStretch);
    ASSERT_EQ(answered.size(), kEventsPerStretch);
    ASSERT_TRUE(frame().eventLog().waitingRows().empty());
    const int written = countedByAnotherProgram(eventFile());  // the session's start and the events
    ASSERT_EQ(written, kEventsPerStretch + 1);

    std::unique_ptr<OtherConnection> viewer;
    if (c.viewerReading) {
        viewer = std::make_unique<OtherConnection>(eventFile(), QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(viewer->exec(QStringLiteral("BEGIN")));
        ASSERT_EQ(viewer->one(QStringLiteral("SELECT count(*) FROM Eventos")).toInt(), written);
    }

    // The move and what comes at once, between two of the monitor's writes.
    ASSERT_TRUE(QFile::rename(eventFile(), archive));
    EXPECT_EQ(sideFilesOf(eventFile()), QStringList());
    // The file by itself holds every row: a copy of it alone has them all.
    const QString alone = scratch.filePath(QStringLiteral("alone.mdb"));
    ASSERT_TRUE(QFile::copy(archive, alone));
    EXPECT_EQ(countedByAnotherProgram(alone), written);
    ASSERT_TRUE(c.ownRows ? QFile::copy(putBack, eventFile()) : copyShippedLog(eventFile()));
    QString out;
    if (c.writeThePutBackLog) {
        EXPECT_TRUE(otherProgram(eventFile(), QLatin1String(kOtherRow), &out)) << out.toStdString();
    }
    if (c.writeTheArchive) {
        EXPECT_TRUE(otherProgram(archive, QLatin1String(kOtherRow), &out)) << out.toStdString();
    }
    const int putBackRows = (c.ownRows ? kOwnRows : 0) + (c.writeThePutBackLog ? 1 : 0);
    const int archiveRows = written + (c.writeTheArchive ? 1 : 0);
    for (const QString &file : {archive, eventFile()})
        EXPECT_EQ(integrityCheck(file), QString("ok")) << file.toStdString();
    EXPECT_EQ(countedByAnotherProgram(eventFile()), putBackRows);
    EXPECT_EQ(countedByAnotherProgram(archive), archiveRows);

    // The next event finds the file gone: its row and those after it wait for the retry, which
    // writes them into the log at the path.
    send(kEventsPerStretch);
    EXPECT_EQ(frame().eventLog().fault(), DatabaseFault::Missing);
    EXPECT_EQ(frame().eventLog().waitingRows().size(), size_t(kEventsPerStretch));
    if (viewer) {
        ASSERT_TRUE(viewer->exec(QStringLiteral("COMMIT")));
        viewer.reset();
    }
    fire(frame().logRetryTimer());
    EXPECT_TRUE(frame().eventLog().waitingRows().empty()) << frame().eventLog().lastError().toStdString();
    send(kEventsPerStretch);
    EXPECT_TRUE(frame().eventLog().waitingRows().empty());
    frame().endSession(CMainFrame::Ending::System);
    app.reset();

    EXPECT_EQ(sideFilesOf(eventFile()), QStringList());
    EXPECT_EQ(sideFilesOf(archive), QStringList());
    for (const QString &file : {archive, eventFile()})
        EXPECT_EQ(integrityCheck(file), QString("ok")) << file.toStdString();
    // Nothing more went into the archive; the log at the path kept its own rows.
    EXPECT_EQ(countedByAnotherProgram(archive), archiveRows);
    OtherConnection atPath(eventFile(), QStringLiteral("QSQLITE_OPEN_READONLY"));
    EXPECT_EQ(atPath.one(QStringLiteral("SELECT count(*) FROM Eventos WHERE Descripcion IN (?, ?)"),
                         {QStringLiteral("its own row"), QStringLiteral("written by another program")})
                  .toInt(),
              putBackRows);
    EXPECT_EQ(answered.size(), 3 * kEventsPerStretch);
    expectEveryAnsweredEventKept(answered,
                                 {{"the archive", eventsInLog(archive)},
                                  {"the log put back", eventsInLog(eventFile())},
                                  {"the text file", eventsInTextFiles(eventFile())}},
                                 c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MovedLog,
    ::testing::Values(MoveCase{"renamed_in_a_quiet_spell", false, false, false, false},
                      MoveCase{"a_log_with_rows_of_its_own_put_at_the_path_and_written_at_once", false, true, true, false},
                      MoveCase{"the_archive_written_at_once", false, false, false, true},
                      MoveCase{"a_viewer_reading_through_the_move", true, false, true, false}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.what); });
