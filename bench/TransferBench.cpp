// Sends and then receives all five loops of a full project against the panel simulator
// over an in-memory line with no delay, and sets the time that took against the time the
// same bytes need on a 9600 baud 8N1 line. The measured time includes the simulator's side
// of each exchange, so the ratio is an upper bound of the control's own share.
#include "MemoryLink.h"
#include "PanelSimulator.h"
#include "ProjectFixtures.h"
#include "VrConf.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr double kBitsPerByte = 10.0; // start, 8 data, stop
constexpr double kBaud = 9600.0;

// Every row of every loop gets distinct values, so that each record takes real work.
bool fillProject(const QString &path)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery q(db);
        ok = ok && q.prepare(QStringLiteral(
                       "UPDATE Elementos SET TxtPunto=?, Zona=?, Tipo=?, Evento=?, Pre_alarma=?, Alarma=?, "
                       "Evento2=?, Esquema=?, Accion=?, Con_Evacuacion=?, SalidaVirtual=? "
                       "WHERE Lazo=? AND Direccion=?"));
        for (int lazo = 1; ok && lazo <= 5; ++lazo) {
            for (int a = 1; ok && a <= 255; ++a) {
                const bool detector = a < 128;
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

void BM_LoopsSendAndReceive(benchmark::State &state)
{
    const bool modelo701 = state.range(0) == 701;
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    {
        QSettings ports(dir.filePath(QStringLiteral("Varnel/Ports.ini")), QSettings::IniFormat);
        ports.setValue(QStringLiteral("COM3"), QStringLiteral("mem:bench"));
    }
    const QString database = dir.filePath(QStringLiteral("project.tmp"));
    if (!varnel::fixtures::copyTemplate(database) || !fillProject(database)) {
        state.SkipWithError("cannot make the project");
        return;
    }

    varnel::MemoryPipe pipe;
    varnel::MemoryPorts::publish(QStringLiteral("bench"), pipe.b());
    varnel::sim::PanelSimulator panel;
    panel.attach(pipe.a());
    panel.setModelText(modelo701 ? "Norix-701 2.16" : "Norix-700 2.16");
    linkor::VrConf conf;
    conf.setConfPort(3);
    conf.setDirCentral(1);
    conf.setDataBase(database);
    conf.setConfOpen(true);
    QString cadena;
    QVariant vers, tipo;
    if (!conf.GetVersionStringEx(cadena, vers, tipo)) {
        state.SkipWithError("no model read");
        return;
    }

    double elapsed = 0;
    double wire = 0;
    for (auto _ : state) {
        pipe.a()->clearWritten();
        pipe.b()->clearWritten();
        panel.clearLog();
        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        for (short lazo = 0; lazo < 5; ++lazo)
            ok = conf.CargarLazos(lazo) && ok;
        for (short lazo = 0; lazo < 5; ++lazo)
            ok = conf.DescargaLazos(lazo) && ok;
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("a block exchange failed");
            break;
        }
        const double bytes = double(pipe.a()->written().size() + pipe.b()->written().size());
        wire += bytes * kBitsPerByte / kBaud;
        state.counters["bytes"] = bytes;
    }
    conf.setConfOpen(false);
    varnel::MemoryPorts::withdraw(QStringLiteral("bench"));
    if (wire > 0) {
        state.counters["wire_s"] = wire / double(state.iterations());
        state.counters["ratio_pct"] = 100.0 * elapsed / wire;
    }
}
BENCHMARK(BM_LoopsSendAndReceive)->Arg(700)->Arg(701)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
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
