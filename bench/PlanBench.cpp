// Saving and reopening a plan of every kind of object (polygons of 20 points, texts of 30
// characters): the document to and from its plan file, without the picture and the commit.
// Deleting a document read is timed apart: it is not reading the file.
// Times are the thread's CPU time and wall time. At 10,000 objects the ratios against one
// plain write and one plain read of as many bytes say what the plan format costs over the
// disc; the ratios of 100,000 objects to 10,000 say whether the cost grows with the plan
// (10 for a linear cost). Each figure is the least of several runs.
#include "EditorContext.h"
#include "PlanBenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ledrix;
using namespace ledrix::bench;

namespace {

struct PlanTimes {
    Times save;
    Times open;
    Times close;   // deleting the document read, which is not part of reading the file
    qint64 bytes;
};

// The least of `tries` measurements: on a shared machine the other loads only ever add time.
Times best(const std::function<void()> &work, int rounds, int tries)
{
    Times least = measure(work, rounds);
    for (int i = 1; i < tries; ++i) {
        const Times t = measure(work, rounds);
        least.cpu = std::min(least.cpu, t.cpu);
        least.wall = std::min(least.wall, t.wall);
    }
    return least;
}

PlanTimes measurePlan(const QString &plan, int objects, int rounds, int tries)
{
    CDrawDoc doc;
    fill(doc, 0, 500, 800, 400, objects);
    PlanTimes t{};
    t.save = best([&] { doc.OnSaveDocument(plan); }, rounds, tries);
    t.bytes = QFileInfo(plan).size();
    // Each round reads into a new document; the documents are deleted after the reads, timed
    // on their own.
    t.open = t.close = {1e9, 1e9};
    for (int i = 0; i < tries; ++i) {
        std::vector<std::unique_ptr<CDrawDoc>> read;
        for (int r = 0; r < rounds; ++r)
            read.push_back(std::make_unique<CDrawDoc>());
        int next = 0;
        const Times open = measure([&] { read[std::size_t(next++)]->OnOpenDocument(plan); }, rounds);
        next = 0;
        const Times close = measure([&] { read[std::size_t(next++)].reset(); }, rounds);
        t.open = {std::min(t.open.cpu, open.cpu), std::min(t.open.wall, open.wall)};
        t.close = {std::min(t.close.cpu, close.cpu), std::min(t.close.wall, close.wall)};
    }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("bench.prt"));
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    EditorContext::current().g_projectSize = QSize(865, 525);

    const PlanTimes small = measurePlan(plan, 10000, 5, 7);
    const PlanTimes large = measurePlan(plan, 100000, 1, 7);

    const QByteArray bytes(small.bytes, 'x');
    const int rounds = 5;
    const Times write = measure([&] {
        QSaveFile file(plain);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.commit();
    }, rounds);
    const Times read = measure([&] {
        QFile file(plain);
        file.open(QIODevice::ReadOnly);
        const QByteArray all = file.readAll();
        (void)all;
    }, rounds);

    for (const auto &[count, t] : {std::pair{10000, small}, std::pair{100000, large}}) {
        std::printf("plan of %6d objects, %9lld bytes: save %9.2f ms CPU %9.2f ms wall; open %9.2f ms CPU %9.2f ms wall;"
                    " deleting the document %6.2f ms CPU\n",
                    count, qlonglong(t.bytes), t.save.cpu * 1e3, t.save.wall * 1e3, t.open.cpu * 1e3,
                    t.open.wall * 1e3, t.close.cpu * 1e3);
    }
    std::printf("10,000 objects against plain I/O of as many bytes: save/write CPU %.1f wall %.1f; "
                "open/read CPU %.1f wall %.1f\n",
                small.save.cpu / write.cpu, small.save.wall / write.wall, small.open.cpu / read.cpu,
                small.open.wall / read.wall);
    std::printf("100,000 / 10,000 objects (linear: 10, goal: under 12): save CPU %.1f; open CPU %.1f\n",
                large.save.cpu / small.save.cpu, large.open.cpu / small.open.cpu);
    std::printf("10,000 objects save CPU %.1f ms (goal: under 100 ms)\n", small.save.cpu * 1e3);
    return 0;
}
