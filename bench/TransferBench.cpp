// A whole project (every section, five loops) sent and then received against the panel
// simulator over loopback TCP, on each panel model. The simulator runs on a thread of its own,
// so that only the control's work counts: the control thread's CPU time, set against the time
// the same bytes need on a 9600 baud 8N1 line ("cpu_ratio_pct"; the goal is 0.3 % or less).
#include "PanelSimulator.h"
#include "ProjectFixtures.h"
#include "TcpLink.h"
#include "VrConf.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <functional>

namespace {

// At 10 bits a byte and 9600 baud the line carries 960 bytes a second, so 96 000 counted bytes
// stand for 100 s of line time.
constexpr double kBitsPerByte = 10.0; // start, 8 data, stop
constexpr double kBaud = 9600.0;

// Every row of every loop gets distinct values, so that each record takes real work.
bool fillProject(const QString &path)
{
    // A fresh connection name for each call, so removeDatabase at the end drops only this
    // connection.
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        // The connection and the query live in this inner block so that both are destroyed before
        // removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // All 1275 updates (5 loops × 255 addresses) run in one transaction, committed at the end
        // only if every step succeeded.
        ok = db.open() && db.transaction();
        QSqlQuery q(db);
        // Rows are updated, not inserted: an address the template lacks matches nothing and still
        // counts as a success.
        ok = ok && q.prepare(QStringLiteral(
                       "UPDATE Elementos SET TxtPunto=?, Zona=?, Tipo=?, Evento=?, Pre_alarma=?, Alarma=?, "
                       "Evento2=?, Esquema=?, Accion=?, Con_Evacuacion=?, SalidaVirtual=? "
                       "WHERE Lazo=? AND Direccion=?"));
        // ok in both loop conditions stops the filling at the first failed step.
        for (int lazo = 1; ok && lazo <= 5; ++lazo) {
            for (int a = 1; ok && a <= 255; ++a) {
                // Addresses 1 to 127 get the detector values (thresholds, no Evento2); 128 to 255
                // get zero thresholds. For loop 2, address 5: Zona 8, Tipo 30, Evento 37,
                // Pre_alarma 45, Alarma 65.
                const bool detector = a < 128;
                // Values are bound by position, so their order must follow the placeholders; the
                // text is padded to 20 characters.
                q.addBindValue(QStringLiteral("Lazo %1 punto %2").arg(lazo).arg(a).leftJustified(20, QLatin1Char(' ')));
                q.addBindValue(1 + (a + lazo) % 100);
                q.addBindValue(detector ? 10 * (1 + a % 3) : 40 + 10 * (a % 9));
                q.addBindValue((a * 7 + lazo) % 1000);
                q.addBindValue(detector ? 40 + a % 100 : 0);
                q.addBindValue(detector ? 60 + a % 100 : 0);
                q.addBindValue(detector ? 0 : (a * 11) % 1000);
                q.addBindValue(detector ? 1 : 1 + a % 100);
                q.addBindValue(a % 256);
                q.addBindValue(!detector && a % 2);
                q.addBindValue(!detector && a % 3 == 0);
                q.addBindValue(lazo);
                q.addBindValue(a);
                ok = q.exec();
            }
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The panel's side of the connection, counting the bytes both ways.
class CountingLink : public varnel::Link {
public:
    // The wrapper re-emits the TCP link's signals as its own, so the simulator attached to it
    // hears incoming data as usual.
    explicit CountingLink(varnel::TcpLink *inner) : inner_(inner)
    {
        connect(inner_, &Link::readyRead, this, &Link::readyRead);
        connect(inner_, &Link::stateChanged, this, &Link::stateChanged);
    }
    // Nothing to open: the wrapped socket comes already connected from the server.
    void open() override {}
    bool isOpen() const override { return inner_->isOpen(); }
    qint64 bytesAvailable() const override { return inner_->bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray b = inner_->read(maxBytes);
        // Both directions add to one counter; it is atomic because the simulator thread writes it
        // while the benchmark thread reads it.
        bytes += b.size();
        return b;
    }
    void write(const QByteArray &b) override
    {
        bytes += b.size();
        inner_->write(b);
    }
    void close() override { inner_->close(); }

    std::atomic<qint64> bytes{0};

private:
    varnel::TcpLink *inner_;
};

// The simulator and its server, living on a thread of their own.
class SimulatorThread {
public:
    // The thread is started first so that run can block until the setup has finished there; port_
    // is set when the constructor returns.
    explicit SimulatorThread(const QByteArray &modelText)
    {
        thread_.start();
        run([this, modelText] {
            panel_ = new varnel::sim::PanelSimulator;
            panel_->setModelText(modelText);
            server_ = new QTcpServer;
            // Listening on port 0 of loopback takes any free port, which is read back for the
            // control to dial.
            server_->listen(QHostAddress::LocalHost);
            port_ = server_->serverPort();
            // Each new connection makes a fresh link and attaches it to the panel; link_ keeps the
            // latest, and the server owns them all.
            QObject::connect(server_, &QTcpServer::newConnection, [this] {
                auto *tcp = new varnel::TcpLink(server_->nextPendingConnection(), server_);
                link_ = new CountingLink(tcp);
                link_->setParent(server_);
                panel_->attach(link_);
            });
        });
    }
    // The server and the panel are deleted on the thread they were made on, before that thread is
    // stopped.
    ~SimulatorThread()
    {
        run([this] {
            delete server_;
            delete panel_;
        });
        thread_.quit();
        thread_.wait();
    }
    quint16 port() const { return port_; }
    // Before any connection has come in there is nothing to count, so this gives 0.
    qint64 bytes() const { return link_ ? link_->bytes.load() : 0; }

private:
    // A throwaway context object living on thread_ makes f run there; the blocking connection
    // makes the caller wait until f returns, so run must not be called from thread_ itself.
    void run(const std::function<void()> &f)
    {
        QObject context;
        context.moveToThread(&thread_);
        QMetaObject::invokeMethod(&context, f, Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    varnel::sim::PanelSimulator *panel_ = nullptr;
    QTcpServer *server_ = nullptr;
    CountingLink *link_ = nullptr;
    quint16 port_ = 0;
};

// The order is zones, general events, premises, loops 0 to 4, then maneuvers and logic events; the
// chain of && stops at the first failure.
bool sendProject(linkor::VrConf &c)
{
    bool ok = c.CargarZonas() && c.SetGeneralEvents() && c.CargarLocales();
    for (short lazo = 0; ok && lazo < 5; ++lazo)
        ok = c.CargarLazos(lazo);
    return ok && c.CargarManiobras() && c.CargarEvLogicos();
}

// The receive goes through the same sections in the same order as the send.
bool receiveProject(linkor::VrConf &c)
{
    bool ok = c.DescargaZonas() && c.GetGeneralEvents() && c.DescargaLocales();
    for (short lazo = 0; ok && lazo < 5; ++lazo)
        ok = c.DescargaLazos(lazo);
    return ok && c.DescargaManiobras() && c.DescargaEvLogicos();
}

// range(0): the panel model; range(1): 1 to send, 0 to receive (after a send filled the panel).
void BM_WholeProject(benchmark::State &state)
{
    // Any model argument other than 701 runs as the 700.
    const bool modelo701 = state.range(0) == 701;
    const bool send = state.range(1) == 1;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("project.tmp"));
    if (!varnel::fixtures::copyTemplate(database) || !fillProject(database)) {
        state.SkipWithError("cannot make the project");
        return;
    }
    SimulatorThread sim(modelo701 ? "Norix-701 2.16" : "Norix-700 2.16");
    linkor::VrConf conf;
    conf.setTcpIp(true);
    conf.setIp(QStringLiteral("127.0.0.1"));
    conf.setPort(sim.port());
    conf.setDirCentral(1);
    conf.setDataBase(database);
    conf.setConfOpen(true);
    QString cadena;
    QVariant vers, tipo;
    // The version is read before timing starts; a receive run first sends the project once,
    // untimed, so the panel has data to give back.
    if (!conf.GetVersionStringEx(cadena, vers, tipo) || (!send && !sendProject(conf))) {
        state.SkipWithError("no model read or no first send");
        return;
    }

    double cpu = 0;
    double wire = 0;
    for (auto _ : state) {
        // Bytes are taken as a difference per iteration; the "bytes" counter ends up holding the
        // last iteration's count.
        const qint64 before = sim.bytes();
        const double start = threadCpuSeconds();
        const bool ok = send ? sendProject(conf) : receiveProject(conf);
        // Only this thread's CPU time is counted, so the simulator's work stays out of it.
        cpu += threadCpuSeconds() - start;
        if (!ok) {
            state.SkipWithError("a block exchange failed");
            break;
        }
        const double bytes = double(sim.bytes() - before);
        wire += bytes * kBitsPerByte / kBaud;
        state.counters["bytes"] = bytes;
    }
    conf.setConfOpen(false);
    // With no bytes on the line (no iteration ran, or an error broke the loop first) no counters
    // are set, which also avoids dividing by zero.
    if (wire > 0) {
        state.counters["wire_s"] = wire / double(state.iterations());
        state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
        // The ratio is taken over the totals, which equals the ratio of the per-iteration means.
        state.counters["cpu_ratio_pct"] = 100.0 * cpu / wire;
    }
}
// UseRealTime reports wall-clock time per iteration, which includes waits for the simulator's
// replies.
BENCHMARK(BM_WholeProject)
    ->ArgNames({"model", "send"})
    ->Args({700, 1})
    ->Args({700, 0})
    ->Args({701, 1})
    ->Args({701, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The build directory is the default place for the program files unless the environment
    // already names one.
    if (qEnvironmentVariableIsEmpty("VARNEL_BIN_DIR"))
        qputenv("VARNEL_BIN_DIR", VARNEL_BENCH_BIN_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
