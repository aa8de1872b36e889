// The list is read on a thread of its own and comes in slices: the window answers while a
// large log is read, the list holds the rows as they were when the read began, and the report
// and the export take those rows in the list's order.
#include "ViewerTestSupport.h"
#include "ModalWatch.h"
#include "Files.h"
#include "SqliteFiles.h"

#include "ChronelTexts.h"
#include "EventDatabase.h"
#include "EventReport.h"
#include "GramonTexts.h"
#include "Resources.h"
#include "TabEvent.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

using namespace chronel;
using namespace chronel::test;

namespace {

class Reading : public ViewerFolder {
protected:
    void TearDown() override
    {
        gate.release(1 << 20);  // a failed check never leaves the reading thread held
        ViewerFolder::TearDown();
    }
    // From the next query on, the read stops after each slice until the test lets it go on.
    void holdTheRead()
    {
        view().recordset().setSliceHook([this] { gate.tryAcquire(1, 60000); });
    }
    void letTheReadGo() { gate.release(1 << 20); }
    // Refresh as a click does: it returns while the read goes on.
    void clickRefresh() { frame().command(ID_REFRESH)->trigger(); }
    void waitForFirstSlice() { ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() > 0; }, 60000)); }
    QString status() { return frame().findChild<QLabel *>("ready")->text(); }
    // The monitor logs `n` events during a read of the viewer's, trimming the oldest rows of a
    // full log as it does: the read holds its write back, so they wait in the monitor.
    void monitorLogsDuringTheRead(int n)
    {
        monitor = std::make_unique<gramon::CTabEvent>(varnel::ProgramFolder(data.path()));
        monitor->setClock([] { return QDateTime(QDate(2024, 3, 8), QTime(23, 59, 58)); });
        ASSERT_TRUE(monitor->Open()) << monitor->lastError().toStdString();
        for (int i = 0; i < n; ++i)
            EXPECT_FALSE(monitor->LogEvent(1, gramon::kStrCommunicationError, "", 4, 0, 0));
        EXPECT_EQ(monitor->fault(), varnel::DatabaseFault::InUse);
        EXPECT_EQ(monitor->waitingRows().size(), size_t(n));
    }
    // The read is over: the monitor's retry writes what waited.
    void monitorRetries() { ASSERT_TRUE(monitor->retry()) << monitor->lastError().toStdString(); }
    // "row n-1" ... "row 0", as addNumberedRows(n) wrote them.
    static QStringList numbered(int n)
    {
        QStringList out;
        for (int i = n - 1; i >= 0; --i)
            out << QString("row %1").arg(i);
        return out;
    }

    QSemaphore gate;
    std::unique_ptr<gramon::CTabEvent> monitor;
};

} // namespace

TEST_F(Reading, TheWindowShowsBeforeTheRowsAreReadAndTheyComeInSlicesNewestFirst)
{
    addNumberedRows(5000);
    app = std::make_unique<CChronelApp>(varnel::ProgramFolder(program.path()));
    ASSERT_TRUE(app->InitInstance());
    // The rows come through the event loop: none has been read into the list yet.
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(view().recordset().isReading());
    EXPECT_LT(rowCount(), 5000);
    EXPECT_FALSE(frame().grab().isNull());
    QSignalSpy slices(view().model(), &QAbstractItemModel::rowsInserted);
    waitForRead();
    EXPECT_GT(slices.count(), 1);
    EXPECT_EQ(column(kColumnDescription), numbered(5000));
    EXPECT_EQ(status(), QString("Ready"));
}

TEST_F(Reading, TheWindowAnswersWhileAReadIsHeldHalfway)
{
    addNumberedRows(3000);
    start();
    holdTheRead();
    clickRefresh();
    waitForFirstSlice();
    const int shown = rowCount();
    EXPECT_LT(shown, 3000);
    EXPECT_EQ(cell(0, kColumnDescription), QString("row 2999"));
    EXPECT_EQ(status(), QString("Reading the events: %1").arg(shown));

    // A row is chosen with the mouse, and the About box opens and closes, while the read waits.
    const QRect first = view().visualRect(view().model()->index(0, kColumnDescription));
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(view().selectionModel()->selectedRows().value(0).row(), 0);
    bool about = false;
    QPointer<QTimer> watch = varnel::test::whenModal<QDialog>([&](QDialog *box) {
        about = true;
        box->reject();
    });
    frame().command(ID_APP_ABOUT)->trigger();
    delete watch.data();
    EXPECT_TRUE(about);
    EXPECT_EQ(rowCount(), shown);

    letTheReadGo();
    waitForRead();
    EXPECT_EQ(column(kColumnDescription), numbered(3000));
    // Rows that join at the bottom leave the choice where it was.
    EXPECT_EQ(view().selectionModel()->selectedRows().value(0).row(), 0);
    EXPECT_EQ(status(), QString("Ready"));
}

TEST_F(Reading, RowsLoggedDuringTheReadWaitForItAndAppearOnlyAfterRefresh)
{
    addNumberedRows(3000);
    start();
    holdTheRead();
    clickRefresh();
    waitForFirstSlice();
    // Meanwhile the monitor logs five events; once the read is over it appends them and trims
    // the five oldest rows.
    monitorLogsDuringTheRead(5);
    letTheReadGo();
    waitForRead();
    monitorRetries();
    EXPECT_EQ(column(kColumnDescription), numbered(3000));

    view().recordset().setSliceHook(nullptr);
    trigger(ID_REFRESH);
    const QStringList after = column(kColumnDescription);
    ASSERT_EQ(after.size(), 3000);
    EXPECT_EQ(after.mid(0, 5), QStringList(5, "Communication error"));
    EXPECT_EQ(after.mid(5), numbered(3000).mid(0, 2995));
}

TEST_F(Reading, ExportAndPrintTakeTheListsRowsInItsOrderOnceTheReadEnds)
{
    QList<Row> rows;
    for (int i = 0; i < 3000; ++i)
        rows << Row{QString("10:%1:%2").arg(i / 60 % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
                    QString("%1/03/2024").arg(i % 28 + 1, 2, 10, QChar('0')), i % 3, QString("row %1").arg(i),
                    QString("Panel: %1 Loop: 002 Address: 017    place %2").arg(i % 8, 3, 10, QChar('0')).arg(i)};
    addRows(rows);
    start();
    holdTheRead();
    clickRefresh();
    waitForFirstSlice();
    monitorLogsDuringTheRead(1);  // after the read began: in neither the list nor the export

    // The file is chosen while the read is held; the export waits for the rest.
    const QString target = out.filePath("report.txt");
    QPointer<QTimer> watch = varnel::test::whenModal<QFileDialog>([&](QFileDialog *dialog) {
        varnel::test::typeFileName(dialog, target);
        static_cast<QDialog *>(dialog)->accept();
        QTimer::singleShot(0, [this] { letTheReadGo(); });
    });
    EXPECT_EQ(messageDuring([&] { frame().command(ID_PRINT_TO_FILE)->trigger(); }), QString());
    delete watch.data();
    ASSERT_FALSE(view().recordset().isReading());
    ASSERT_EQ(rowCount(), 3000);

    QStringList listed;
    for (int i = 0; i < rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < kColumnCount; ++c)
            cells << cell(i, c);
        listed << cells.join("; ");
    }
    const QStringList exported =
        QString::fromUtf8(varnel::test::fileBytes(target)).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(exported, listed);
    EXPECT_FALSE(exported.join("\n").contains("Communication error"));
    monitorRetries();

    // The report: the page count of the whole list, its first and last events where the list
    // has them.
    PdfPrintDialogs printing;
    printing.file = out.filePath("report.pdf");
    printing.from = printing.to = reportPageCount(3000);
    view().setPrintDialogs(&printing);
    trigger(ID_FILE_PRINT);
    EXPECT_EQ(printing.maxPages, QList<int>({reportPageCount(3000)}));
    const QString last = pdfText(printing.file);
    EXPECT_TRUE(last.contains("10:00:00 01/03/2024 INFO row 0 Panel: 000 Loop: 002 Address: 017 pl"))
        << last.toStdString();
    EXPECT_EQ(last.count("row "), 3000 - (reportPageCount(3000) - 1) * EVENTS_PER_PAGE);
    view().setPrintDialogs(nullptr);
}

TEST_F(Reading, AReadThatFailsHalfwayIsToldAndLeavesNoRows)
{
    QList<Row> rows;
    for (int i = 0; i < 4000; ++i)
        rows << Row{"10:00:00", "07/03/2024", i % 3, QString("row %1").arg(i), QString(200, QChar('a' + i % 26))};
    addRows(rows);
    {
        OtherConnection c(eventFile());
        c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    // Pages in the middle of the table overwritten: the file opens, its rows cannot all be read.
    {
        QFile f(eventFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        ASSERT_GT(pages, 100);
        for (qint64 p = pages / 2; p < pages / 2 + 8; ++p) {
            f.seek(p * 4096);
            f.write(QByteArray(4096, char(0x5a)));
        }
    }
    const QString shown = messageDuring([&] { start(); });
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_FALSE(view().recordset().IsOpen());
    EXPECT_EQ(status(), QString("Ready"));
}

// The viewer holds nothing of the log between its reads: a log that an earlier version of the
// monitor left in WAL mode, on show in the viewer, is taken out of that mode at the monitor's
// opening, and the viewer reads it on.
TEST_F(Reading, TheViewerHoldsNothingBetweenReadsSoTheMonitorOpensALogOfAnEarlierVersion)
{
    {
        OtherConnection c(eventFile());
        ASSERT_TRUE(c.exec("PRAGMA journal_mode=WAL"));
    }
    addNumberedRows(30);
    start();
    ASSERT_EQ(column(kColumnDescription), numbered(30));
    ASSERT_TRUE(view().recordset().IsOpen());
    gramon::CTabEvent monitor{varnel::ProgramFolder(data.path())};
    ASSERT_TRUE(monitor.Open()) << monitor.lastError().toStdString();
    ASSERT_TRUE(monitor.LogText(0, "written by the monitor", "", 0, 0, 0));
    EXPECT_EQ(varnel::test::sideFilesOf(eventFile()), QStringList());
    EXPECT_EQ(messageDuring([&] { trigger(ID_REFRESH); }), QString());
    EXPECT_EQ(column(kColumnDescription), QStringList{"written by the monitor"} + numbered(30));
}

// A log as the monitor writes it, in a folder the viewer may not write, is read as it lies: it
// needs nothing made beside it, so the read is an ordinary one, under the locks of any reader.
TEST_F(Reading, ALogInAFolderThatRefusesWritesIsReadAsItLies)
{
    addNumberedRows(30);
    varnel::test::ImmutableFile frozen(data.path());
    if (!frozen.ok())
        GTEST_SKIP() << "the immutable attribute cannot be set on " << data.path().toStdString();
    {
        std::optional<varnel::FileStamp> since;
        const QSqlDatabase db = varnel::openEventDatabaseForReading(eventFile(), "as-it-lies", 1000, &since);
        EXPECT_FALSE(since.has_value()) << "read without a lock";
    }
    varnel::closeDatabase("as-it-lies");
    start();
    EXPECT_EQ(column(kColumnDescription), numbered(30));
}

// A log of an earlier version, in WAL mode, in a folder the viewer may not write is read without
// a lock, and a writer that comes during such a read changes pages under it: the list is read
// again from the start, and a log that is written during every try is told as such, with no rows.
TEST_F(Reading, ALogWrittenDuringAReadWithoutALockIsReadAgainOrTold)
{
    {
        OtherConnection c(eventFile());
        ASSERT_TRUE(c.exec("PRAGMA journal_mode=WAL"));
    }
    addNumberedRows(3000);
    ASSERT_FALSE(QFile::exists(eventFile() + "-wal"));
    // The monitor, who may write where the viewer may not: it runs on the window's thread, which
    // the test stops for while the read waits.
    std::unique_ptr<varnel::test::ImmutableFile> frozen;
    std::unique_ptr<OtherConnection> monitor;
    auto freeze = [&] { frozen = std::make_unique<varnel::test::ImmutableFile>(data.path()); };
    auto monitorWrites = [&](bool staysOpen) {
        QMetaObject::invokeMethod(
            qApp,
            [&, staysOpen] {
                frozen.reset();
                monitor = std::make_unique<OtherConnection>(eventFile());
                EXPECT_TRUE(monitor->exec("INSERT INTO Eventos (Fecha, Hora, Evento, Descripcion, Detalles) "
                                          "VALUES ('08/03/2024', '11:00:00', 2, 'written meanwhile', '')"));
                if (!staysOpen)
                    monitor.reset();
                freeze();
            },
            Qt::BlockingQueuedConnection);
    };
    freeze();
    if (!frozen->ok())
        GTEST_SKIP() << "the immutable attribute cannot be set on " << data.path().toStdString();
    ASSERT_FALSE(QFile(data.filePath("probe")).open(QIODevice::WriteOnly));
    start();
    ASSERT_EQ(column(kColumnDescription), numbered(3000));

    struct Case {
        const char *name;
        int writes;      // how many slices a write follows, from the first
        bool staysOpen;  // the monitor keeps the log open after its write
        bool shown;      // the rows show; else the log is told as written during the read
    };
    const Case cases[] = {
        {"a write during the first try", 1, false, true},
        {"a write during every try", 1 << 20, false, false},
        // The next try finds the writer's working files and reads under its locks.
        {"a writer that came during the read and stays", 1, true, true},
    };
    int written = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> writesLeft = c.writes;
        view().recordset().setSliceHook([&] {
            if (writesLeft.fetch_sub(1) > 0)
                monitorWrites(c.staysOpen);
        });
        QSignalSpy starts(&view().recordset(), &CTabla::readStarted);
        const QString shown = messageDuring([&] { trigger(ID_REFRESH); });
        view().recordset().setSliceHook(nullptr);
        written += std::min(c.writes, int(c.writes - writesLeft.load()));
        EXPECT_GT(starts.count(), 1);
        if (c.shown) {
            EXPECT_EQ(shown, QString());
            QStringList expected = QStringList(written, "written meanwhile") + numbered(3000);
            EXPECT_EQ(column(kColumnDescription), expected);
        } else {
            EXPECT_EQ(shown, text(kStrLogWrittenDuringRead).arg(QDir::toNativeSeparators(eventFile())));
            EXPECT_EQ(rowCount(), 0);
            EXPECT_FALSE(view().recordset().IsOpen());
        }
        // The writer goes, and the log is read whole.
        frozen.reset();
        monitor.reset();
        freeze();
        ASSERT_FALSE(QFile::exists(eventFile() + "-wal"));
        EXPECT_EQ(messageDuring([&] { trigger(ID_REFRESH); }), QString());
        EXPECT_EQ(column(kColumnDescription), QStringList(written, "written meanwhile") + numbered(3000));
    }
    frozen.reset();
}
