// Loads a 512 KiB firmware image into the boot-loader simulator over an in-memory line with
// no delay, and sets the upgrader's CPU time against the time the same bytes need on a
// 38400 baud 8N1 line. The simulator runs on the same thread, so the ratio is an upper
// bound of the upgrader's own share.
#include "BootLoaderSimulator.h"
#include "Flash_H8.h"
#include "MemoryLink.h"

#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "TiempoHilo.h"

namespace {

using bench::kBitsPerByte;
using bench::threadCpuSeconds;
constexpr double kBaud = 38400.0;

class QuietView : public flashor::FlashView {
public:
    int messages = 0;
    void mostrarMensaje(int, const QString &) override { ++messages; }
    void barra(flashor::Barra, int, int, int) override {}
};

void BM_ProgramImage(benchmark::State &state)
{
    QTemporaryDir dir;
    const qint64 imageSize = 512 * 1024;
    {
        QFile kernel(dir.filePath(QLatin1String(flashor::kArchivoKernel)));
        QFile image(dir.filePath(QStringLiteral("fw.cde")));
        if (!kernel.open(QIODevice::WriteOnly) || !image.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the files");
            return;
        }
        QByteArray k("\x00\x00\x00\x04", 4);
        for (int i = 0; i < 0x1234; ++i)
            k += char(i * 7);
        kernel.write(k);
        QByteArray bytes(imageSize, Qt::Uninitialized);
        for (qint64 i = 0; i < imageSize; ++i)
            bytes[i] = char((i * 131) >> 3);
        image.write(bytes);
    }
    varnel::MemoryPipe pipe;
    varnel::MemoryPorts::publish(QStringLiteral("flashbench"), pipe.b());
    varnel::sim::BootLoaderSimulator loader;
    loader.attach(pipe.a());
    varnel::MemoryPortLink port(QStringLiteral("flashbench"));
    QuietView view;
    flashor::Flash_H8 flash(port, view, dir.path());
    flash.setBootSector(true); // the whole image, from address 0
    flashor::Flash_H8::abrirPuerto(port);

    double cpu = 0;
    double wire = 0;
    for (auto _ : state) {
        pipe.a()->clearWritten();
        pipe.b()->clearWritten();
        loader.clearLog();
        const double start = threadCpuSeconds();
        const bool ok = flash.TransferFirmware(dir.filePath(QStringLiteral("fw.cde")));
        cpu += threadCpuSeconds() - start;
        if (!ok) {
            state.SkipWithError("the transfer failed");
            break;
        }
        const double bytes = double(pipe.a()->written().size() + pipe.b()->written().size());
        wire += bytes * kBitsPerByte / kBaud;
        state.counters["bytes"] = bytes;
    }
    flashor::Flash_H8::cerrarPuerto(port);
    varnel::MemoryPorts::withdraw(QStringLiteral("flashbench"));
    if (wire > 0) {
        state.counters["wire_s"] = wire / double(state.iterations());
        state.counters["cpu_ratio_pct"] = 100.0 * cpu / wire;
    }
}
BENCHMARK(BM_ProgramImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
