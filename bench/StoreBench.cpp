// Storing one received block in a project's working copy: one transaction that updates the
// rows of one loop block, then its commit, as a receive does for every block. Wall time, since
// the cost is the wait for the disk; with the working copy's connection (no sync per commit)
// and, for comparison, with a project file's (synchronous=FULL). Set VARNEL_BENCH_DIR to put the
// files on the disk of interest (default: the system's temporary folder).
#include "Database.h"
#include "ProjectFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRowsPerBlock = 8;

void storeBlocks(benchmark::State &state, bool workingCopy)
{
    const QString base = qEnvironmentVariable("VARNEL_BENCH_DIR", QDir::tempPath());
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("store_bench-XXXXXX")));
    const QString path = dir.filePath(workingCopy ? QStringLiteral("Obra.tmp") : QStringLiteral("Obra.vr7"));
    if (!varnel::fixtures::copyTemplate(path)) {
        state.SkipWithError("no template");
        return;
    }
    const QString name = QStringLiteral("store_bench");
    {
        QSqlDatabase db = workingCopy ? varnel::openWorkingCopyDatabase(path, name)
                                      : varnel::openExistingDatabase(path, name);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Elementos SET Zona=?, TxtPunto=? WHERE Lazo=1 AND Direccion=?"));
        int block = 0;
        for (auto _ : state) {
            db.transaction();
            for (int r = 0; r < kRowsPerBlock; ++r) {
                const int address = 1 + (block * kRowsPerBlock + r) % 255;
                q.addBindValue(1 + (block + r) % 100);
                q.addBindValue(QStringLiteral("Punto %1").arg(address).leftJustified(20));
                q.addBindValue(address);
                q.exec();
            }
            db.commit();
            ++block;
        }
    }
    varnel::closeDatabase(name);
}

void BM_StoreBlockWorkingCopy(benchmark::State &state) { storeBlocks(state, true); }
void BM_StoreBlockProjectFile(benchmark::State &state) { storeBlocks(state, false); }
BENCHMARK(BM_StoreBlockWorkingCopy)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreBlockProjectFile)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
