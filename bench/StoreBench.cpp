// Storing one received block in a project's working copy: one transaction that updates the
// rows of one loop block, then its commit, as a receive does for every block. Wall time, since
// the cost is the wait for the system and the disk. Set VARNEL_BENCH_DIR to put the files on
// the disk of interest (default: the system's temporary folder).
//
// The connections compared side by side:
//   WorkingCopy           what a receive uses: synchronous=OFF, rollback journal made and
//                         removed at each commit
//   ProjectFile           a project file's connection (synchronous=FULL), for comparison
//   WorkingCopyTruncate   the journal emptied instead of removed at each commit
//   WorkingCopyExclusive  the file lock kept from one commit to the next
// With synchronous=OFF a commit is some 25 system calls (file locks taken and released, the
// journal made, written and removed, the changed pages written) and no disk wait; the two last
// connections show what the choices not taken would save. Neither is used: an emptied journal
// stays beside the working copy as a file of its own, and a kept lock shuts every other
// connection (the host's among them) out of the working copy for a whole receive.
#include "Database.h"
#include "ProjectFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRowsPerBlock = 8;

enum class Connection { WorkingCopy, ProjectFile, WorkingCopyTruncate, WorkingCopyExclusive };

void storeBlocks(benchmark::State &state, Connection connection)
{
    const QString base = qEnvironmentVariable("VARNEL_BENCH_DIR", QDir::tempPath());
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("store_bench-XXXXXX")));
    const bool workingCopy = connection != Connection::ProjectFile;
    const QString path = dir.filePath(workingCopy ? QStringLiteral("Obra.tmp") : QStringLiteral("Obra.vr7"));
    if (!varnel::fixtures::copyTemplate(path)) {
        state.SkipWithError("no template");
        return;
    }
    const QString name = QStringLiteral("store_bench");
    {
        QSqlDatabase db = workingCopy ? varnel::openWorkingCopyDatabase(path, name)
                                      : varnel::openExistingDatabase(path, name);
        if (connection == Connection::WorkingCopyTruncate)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=TRUNCATE"));
        if (connection == Connection::WorkingCopyExclusive)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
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

void BM_StoreBlockWorkingCopy(benchmark::State &state) { storeBlocks(state, Connection::WorkingCopy); }
void BM_StoreBlockProjectFile(benchmark::State &state) { storeBlocks(state, Connection::ProjectFile); }
void BM_StoreBlockWorkingCopyTruncate(benchmark::State &state) { storeBlocks(state, Connection::WorkingCopyTruncate); }
void BM_StoreBlockWorkingCopyExclusive(benchmark::State &state) { storeBlocks(state, Connection::WorkingCopyExclusive); }
BENCHMARK(BM_StoreBlockWorkingCopy)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreBlockProjectFile)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreBlockWorkingCopyTruncate)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreBlockWorkingCopyExclusive)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
