// A whole send and a whole receive of a full project (every box ticked, model 700) through the
// options form and the transfer window, against the panel simulator behind a pseudo-terminal.
// The simulator runs on a thread of its own, so the CPU time of the main thread is what the
// window and the control take themselves: framing, checks, database work, recomputation,
// fillings and progress. It is set against the time the same bytes need on a 9600 baud 8N1
// line (a pseudo-terminal has no baud timing).
#include "Ajustes.h"
#include "Inicio.h"
#include "PanelSimulator.h"
#include "ProjectFixtures.h"
#include "PtyLink.h"
#include "Seleccion.h"
#include "StringTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "TiempoHilo.h"

namespace {

using bench::kBitsPerByte;
constexpr double kBaud = 9600.0;

struct Silencio : setvane::ProjectPrompts {
    bool confirmarPerdida() override { return true; }
    bool confirmarBorrado() override { return false; }
    QString pedirNombre() override { return {}; }
    QString pedirArchivo(const QString &) override { return {}; }
    void mostrarMensaje(int) override {}
};

// Every row different, with thresholds to recompute and short texts to fill.
const QStringList kDatos = {
    QStringLiteral("UPDATE Elementos SET TxtPunto = printf('L%d-%d', Lazo, Direccion), Zona = Direccion % 100 + 1, "
                   "Evento = Direccion + Lazo"),
    QStringLiteral("UPDATE Elementos SET Tipo = 10 + 10 * (Direccion % 3), Pre_alarma = 20 + Direccion % 50, "
                   "Alarma = 40 + Direccion % 60 WHERE Direccion < 128"),
    QStringLiteral("UPDATE Elementos SET Tipo = 40 + 10 * (Direccion % 9), Evento2 = Direccion, Esquema = Direccion % 100 + 1 "
                   "WHERE Direccion >= 128"),
    QStringLiteral("UPDATE Zonas SET txtzona = 'Z' || Zona"),
};

// Bytes on the line for what the simulator saw: each frame, and its reply.
qint64 bytesEnLinea(const varnel::sim::PanelSimulator &panel)
{
    qint64 n = 0;
    for (const auto &f : panel.received()) {
        n += f.header.size() + f.data.size() + 10;
        const int command = quint8(f.header.at(6));
        if ((command == 151 || command == 161) && f.data.size() >= 4) {
            const varnel::sim::BlockKey key{quint8(f.data[0]), quint8(f.data[1]), quint8(f.data[2]), quint8(f.data[3])};
            n += (key.type == 255 ? 40 : panel.block(key).size()) + 2;
        }
    }
    return n;
}

void BM_TransferWindowSendAndReceive(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString programa = dir.filePath(QStringLiteral("programa"));
    const QString config = programa + QStringLiteral("/Config");
    QDir().mkpath(config);
    const QString bin = varnel::fixtures::binDir();
    if (!QFile::copy(bin + QStringLiteral("/control.fvr"), programa + QStringLiteral("/control.fvr")) ||
        !QFile::copy(bin + QStringLiteral("/Norix700.BIN"), programa + QStringLiteral("/Norix700.BIN"))) {
        state.SkipWithError("no program files");
        return;
    }
    const setvane::ArchivosProyecto archivos{config + QStringLiteral("/Obra.vr7"), config + QStringLiteral("/Obra.tmp")};

    // The simulator on its own thread.
    QThread hilo;
    hilo.start();
    QObject contexto;
    contexto.moveToThread(&hilo);
    varnel::PtyLink *pty = nullptr;
    varnel::sim::PanelSimulator *panel = nullptr;
    QMetaObject::invokeMethod(&contexto, [&] {
        pty = new varnel::PtyLink;
        panel = new varnel::sim::PanelSimulator;
        panel->attach(pty);
    }, Qt::BlockingQueuedConnection);
    {
        QSettings ports(dir.filePath(QStringLiteral("config/Varnel/Ports.ini")), QSettings::IniFormat);
        ports.setValue(QStringLiteral("COM3"), pty->slavePath());
    }

    Silencio prompts;
    setvane::ServiciosInicio servicios;
    servicios.prompts = &prompts;
    setvane::Inicio inicio(varnel::ProgramFolder(programa), servicios);
    setvane::ajustes().Puerto = 3;

    double cpu = 0, linea = 0;
    for (auto _ : state) {
        if (!varnel::fixtures::copyTemplate(archivos.proyecto) || !varnel::fixtures::execute(archivos.proyecto, kDatos)) {
            state.SkipWithError("cannot make the project");
            break;
        }
        inicio.store().ReabrirProyecto(archivos, true);
        for (const bool recibir : {false, true}) {
            if (recibir && !varnel::fixtures::copyTemplate(archivos.copia)) {
                state.SkipWithError("cannot make the copy");
                break;
            }
            QMetaObject::invokeMethod(&contexto, [&] { panel->clearLog(); }, Qt::BlockingQueuedConnection);
            setvane::Seleccion form(inicio.store(), &inicio);
            form.ModoDescarga(recibir);
            const double antes = bench::threadCpuSeconds();
            form.findChild<QPushButton *>(QStringLiteral("Iniciar"))->click();
            cpu += bench::threadCpuSeconds() - antes;
            qint64 bytes = 0;
            int pedidas = 0;
            QMetaObject::invokeMethod(&contexto, [&] {
                bytes = bytesEnLinea(*panel);
                pedidas = panel->requestCount();
            }, Qt::BlockingQueuedConnection);
            linea += double(bytes) * kBitsPerByte / kBaud;
            state.counters[recibir ? "receive_frames" : "send_frames"] = pedidas;
        }
    }
    QMetaObject::invokeMethod(&contexto, [&] {
        delete panel;
        delete pty;
    }, Qt::BlockingQueuedConnection);
    hilo.quit();
    hilo.wait();
    if (linea > 0) {
        state.counters["wire_s"] = linea / double(state.iterations());
        state.counters["cpu_s"] = cpu / double(state.iterations());
        state.counters["ratio_pct"] = 100.0 * cpu / linea;
    }
}
BENCHMARK(BM_TransferWindowSendAndReceive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("VARNEL_BIN_DIR"))
        qputenv("VARNEL_BIN_DIR", VARNEL_BENCH_BIN_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
