// The event viewer on a large log: from the start of the viewer to the first paint of its
// list, to the first paint that shows rows, and to the last row in the list, with the peak
// memory, at 10^4, 10^5 and 10^6 rows. Each size runs in a process of its own so that its
// peak memory is its own. The reference is a bare read of the same rows through the same
// driver, measured in the same run: "last/scan" is how much the list adds to it.
// Then pages 1 and 2 are printed to a PDF file through the print command: "print +MiB" is how
// far the resident memory rose above its level before printing at its highest while printing,
// "kept +MiB" how far above it stays once printing is over (goal: at most 20 MiB each).
//   build/bench/viewer_bench [ROWS...]
#include "ChronelApp.h"
#include "ChronelView.h"
#include "MainFrame.h"
#include "PrintDialogs.h"
#include "TiempoHilo.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

using namespace chronel;

namespace {

// A line of /proc/self/status in MiB: "VmHWM" the peak resident memory, "VmRSS" the present.
double statusMiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double peakRssMiB()
{
    return statusMiB("VmHWM");
}

// Starts a new peak: VmHWM is the present resident memory again.
bool resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The print dialog answered with pages 1 to 2 into a PDF file.
struct FirstTwoPages : PrintDialogs {
    QString file;
    bool print(QPrinter &printer, int, QWidget *) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(1, 2);
        return true;
    }
};

// Prints pages 1 and 2 of the list. Gives the rise of the resident memory above its level
// before, at its highest while printing and once printing is over, in MiB.
std::pair<double, double> printFirstTwoPages(CChronelView &view)
{
    QTemporaryDir dir;
    FirstTwoPages dialogs;
    dialogs.file = dir.filePath(QStringLiteral("report.pdf"));
    view.setPrintDialogs(&dialogs);
    const double before = statusMiB("VmRSS");
    if (!resetPeakRss())
        std::fprintf(stderr, "the peak memory cannot be reset: the print peak is the process's\n");
    view.OnFilePrint();
    const double peak = peakRssMiB();
    const double after = statusMiB("VmRSS");
    view.setPrintDialogs(nullptr);
    if (QFileInfo(dialogs.file).size() == 0)
        std::fprintf(stderr, "nothing was printed\n");
    return {peak - before, after - before};
}

// A log as the monitor writes it: the kinds in turn, its usual texts, one event a minute.
bool fillLog(const QString &path, int rows)
{
    const char *descriptions[] = {"Session start", "Communication error", "FIRE ALARM", "Communications Re-established.",
                                  "MUTE (ACK) pushed in the Panel Emulation", "Fault: loop open circuit"};
    const char *places[] = {"Main stairs", "Kitchen", "Boiler room, basement", "Office 214", ""};
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("BEGIN"));
        ok = ok && q.prepare(QStringLiteral("INSERT INTO Eventos (Fecha, Hora, Evento, Descripcion, Detalles) "
                                            "VALUES (?, ?, ?, ?, ?)"));
        QDateTime at(QDate(2020, 1, 1), QTime(0, 0));
        for (int i = 0; ok && i < rows; ++i) {
            at = at.addSecs(60);
            q.addBindValue(at.date().toString(QStringLiteral("dd/MM/yyyy")));
            q.addBindValue(at.time().toString(QStringLiteral("HH:mm:ss")));
            q.addBindValue(i % 3);
            q.addBindValue(QString::fromLatin1(descriptions[i % 6]));
            q.addBindValue(QStringLiteral("Panel: %1 Loop: %2 Address: %3    %4")
                               .arg(i % 8 + 1, 3, 10, QChar('0'))
                               .arg(i % 4, 3, 10, QChar('0'))
                               .arg(i % 250, 3, 10, QChar('0'))
                               .arg(QLatin1String(places[i % 5])));
            ok = q.exec();
        }
        ok = ok && q.exec(QStringLiteral("COMMIT"));
        ok = ok && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

// Seconds to read every row of the log through the SQLite driver and nothing else.
double scanSeconds(const QString &path)
{
    QElapsedTimer t;
    t.start();
    qint64 chars = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scan"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT Id, Evento, Fecha, Hora, Descripcion, Detalles FROM Eventos ORDER BY Id DESC"));
        while (q.next())
            for (int c = 2; c < 6; ++c)
                chars += q.value(c).toString().size();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scan"));
    return chars > 0 ? double(t.nsecsElapsed()) / 1e9 : 0;
}

struct Watch : QObject {
    std::function<void(QObject *, QEvent::Type)> on;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint || e->type() == QEvent::Show)
            on(o, e->type());
        return false;
    }
};

// One viewer start in this process, on "Event.mdb" of the current directory. Prints
// "firstPaint firstRows lastRow guiCpu peakMiB rows printRiseMiB printKeptMiB".
int runViewer(const QString &programFolder)
{
    QElapsedTimer clock;
    clock.start();
    const double cpuAtStart = bench::threadCpuSeconds();
    CChronelApp viewer{varnel::ProgramFolder(programFolder)};
    std::optional<double> firstPaint, firstRows, lastRow;
    double guiCpu = 0;
    CChronelView *view = nullptr;
    QEventLoop done;
    auto now = [&] { return double(clock.nsecsElapsed()) / 1e9; };

    Watch watch;
    watch.on = [&](QObject *o, QEvent::Type type) {
        if (type == QEvent::Show && !view) {
            // The frame is made inside InitInstance: its list is watched from its first show.
            auto *frame = qobject_cast<CMainFrame *>(o);
            if (!frame)
                return;
            view = frame->view();
            QObject::connect(&view->recordset(), &CTabla::readFinished, &done, [&](bool) {
                // The last slice laid out and painted.
                QTimer::singleShot(0, [&] {
                    view->viewport()->repaint();
                    lastRow = now();
                    guiCpu = bench::threadCpuSeconds() - cpuAtStart;
                    done.quit();
                });
            });
            return;
        }
        if (type != QEvent::Paint || !view || o != view->viewport())
            return;
        // The time is taken once the paint is done: at the next turn of the event loop.
        const bool withRows = view->model()->rowCount() > 0;
        QTimer::singleShot(0, [&, withRows] {
            if (!firstPaint)
                firstPaint = now();
            if (withRows && !firstRows)
                firstRows = now();
        });
    };
    qApp->installEventFilter(&watch);
    if (!viewer.InitInstance() || !view)
        return 1;
    if (view->recordset().isReading())
        done.exec();
    while (!firstRows && view->model()->rowCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    qApp->removeEventFilter(&watch);
    const double peak = peakRssMiB();
    const auto [printRise, printKept] = printFirstTwoPages(*view);
    std::printf("%.3f %.3f %.3f %.3f %.1f %d %.1f %.1f\n", firstPaint.value_or(-1), firstRows.value_or(-1),
                lastRow.value_or(-1), guiCpu, peak, view->model()->rowCount(), printRise, printKept);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--viewer"))
        return runViewer(args.value(1));

    if (args.isEmpty())
        args = {QStringLiteral("10000"), QStringLiteral("100000"), QStringLiteral("1000000")};
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());  // English, no settings
    std::printf("%9s %12s %12s %10s %10s %9s %9s %9s %11s %10s\n", "rows", "first paint", "first rows", "last row",
                "scan", "last/scan", "gui cpu", "peak MiB", "print +MiB", "kept +MiB");
    for (const QString &arg : args) {
        const int rows = arg.toInt();
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("Event.mdb"));
        if (!QFile::copy(QStringLiteral(VARNEL_BENCH_BIN_DIR "/Event.mdb"), log) ||
            !QFile::setPermissions(log, QFile::permissions(log) | QFile::WriteOwner) || !fillLog(log, rows)) {
            std::fprintf(stderr, "cannot make a log of %d rows\n", rows);
            return 1;
        }
        const double scan = scanSeconds(log);
        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--viewer"), home.path()});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "the viewer failed at %d rows\n", rows);
            return 1;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        const double last = f.value(2).toDouble();
        std::printf("%9d %11.3fs %11.3fs %9.3fs %9.3fs %9.2f %8.3fs %9.1f %11.1f %10.1f%s\n", rows,
                    f.value(0).toDouble(), f.value(1).toDouble(), last, scan, scan > 0 ? last / scan : 0,
                    f.value(3).toDouble(), f.value(4).toDouble(), f.value(6).toDouble(), f.value(7).toDouble(),
                    f.value(5).toInt() == rows ? "" : "  (rows missing!)");
        std::fflush(stdout);
    }
    return 0;
}
