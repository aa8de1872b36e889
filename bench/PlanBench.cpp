// Saving and reopening a plan of 10,000 objects of every kind (polygons of 20 points, texts of
// 30 characters), against one plain write and one plain read of as many bytes. Times are the
// thread's CPU time and wall time; the ratios say what the plan format costs over the disc.
#include "EditorContext.h"
#include "PlanBenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace ledrix;
using namespace ledrix::bench;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("bench.prt"));
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    EditorContext::current().g_projectSize = QSize(865, 525);
    const int rounds = 5;

    CDrawDoc doc;
    fill(doc);
    const Times save = measure([&] { doc.OnSaveDocument(plan); }, rounds);
    const qint64 size = QFileInfo(plan).size();
    const Times open = measure([&] {
        CDrawDoc read;
        read.OnOpenDocument(plan);
    }, rounds);

    const QByteArray bytes(size, 'x');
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

    std::printf("plan of %lld objects, %lld bytes\n", qlonglong(doc.objects.size()), qlonglong(size));
    std::printf("save: %8.2f ms CPU %8.2f ms wall; plain write %6.2f ms CPU %6.2f ms wall; ratio CPU %.1f wall %.1f\n",
                save.cpu * 1e3, save.wall * 1e3, write.cpu * 1e3, write.wall * 1e3, save.cpu / write.cpu,
                save.wall / write.wall);
    std::printf("open: %8.2f ms CPU %8.2f ms wall; plain read  %6.2f ms CPU %6.2f ms wall; ratio CPU %.1f wall %.1f\n",
                open.cpu * 1e3, open.wall * 1e3, read.cpu * 1e3, read.wall * 1e3, open.cpu / read.cpu,
                open.wall / read.wall);
    return 0;
}
