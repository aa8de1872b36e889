// Saving and reopening a plan of every kind of object (polygons of 20 points, texts of 30
// characters): the document to and from its plan file, without the picture and the commit.
// Deleting a document read is timed apart: it is not reading the file.
// Times are the thread's CPU time and wall time. At 10,000 objects the ratios against one
// plain write and one plain read of as many bytes say what the plan format costs over the
// disc; the ratios of 100,000 objects to 10,000 say whether the cost grows with the plan
// (10 for a linear cost). Each figure is the least of several runs, the sizes taking turns.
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

void keepLeast(Times &least, const Times &t)
{
    least.cpu = std::min(least.cpu, t.cpu);
    least.wall = std::min(least.wall, t.wall);
}

// One plan, saved and read back by turns with the other sizes.
struct Plan {
    Plan(QString file, int roundsEach, int objects) : path(std::move(file)), rounds(roundsEach)
    {
        fill(doc, 0, 500, 800, 400, objects);
    }

    QString path;
    int rounds;
    CDrawDoc doc;
    PlanTimes t{{1e9, 1e9}, {1e9, 1e9}, {1e9, 1e9}, 0};

    void measureOnce()
    {
        keepLeast(t.save, measure([&] { doc.OnSaveDocument(path); }, rounds));
        t.bytes = QFileInfo(path).size();
        // Each round reads into a new document; the documents are deleted after the reads,
        // timed on their own.
        std::vector<std::unique_ptr<CDrawDoc>> read;
        for (int r = 0; r < rounds; ++r)
            read.push_back(std::make_unique<CDrawDoc>());
        std::size_t next = 0;
        keepLeast(t.open, measure([&] { read[next++]->OnOpenDocument(path); }, rounds));
        next = 0;
        keepLeast(t.close, measure([&] { read[next++].reset(); }, rounds));
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    EditorContext::current().g_projectSize = QSize(865, 525);

    // The sizes are measured by turns, so that both see the machine as it is at the time; the
    // least of the tries counts, since other loads only ever add time.
    Plan smallPlan(dir.filePath(QStringLiteral("small.prt")), 5, 10000);
    Plan largePlan(dir.filePath(QStringLiteral("large.prt")), 1, 100000);
    for (int i = 0; i < 9; ++i) {
        smallPlan.measureOnce();
        largePlan.measureOnce();
    }
    const PlanTimes small = smallPlan.t;
    const PlanTimes large = largePlan.t;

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
