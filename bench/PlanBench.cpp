// Saving and reopening a plan of 10,000 objects of every kind (polygons of 20 points, texts of
// 30 characters), against one plain write and one plain read of as many bytes. Times are the
// thread's CPU time and wall time; the ratios say what the plan format costs over the disc.
#include "AnsiCodePage.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "EditorContext.h"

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

namespace {

struct Times {
    double cpu;
    double wall;
};

Times measure(const std::function<void()> &work, int rounds)
{
    timespec c0{}, c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    const auto w0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        work();
    const auto w1 = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    const double cpu = double(c1.tv_sec - c0.tv_sec) + double(c1.tv_nsec - c0.tv_nsec) / 1e9;
    return {cpu / rounds, std::chrono::duration<double>(w1 - w0).count() / rounds};
}

void fill(CDrawDoc &doc)
{
    const QString text = QStringLiteral("Fire zone 12, ground floor, A1");   // 30 characters
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (int i = 0; i < 10000; ++i) {
        const PlanRect r{i % 800, 500 - i % 400, i % 800 + 40, 460 - i % 400};
        switch (i % 7) {
        case 5: {
            auto *poly = new CDrawPoly(r);
            for (int p = 0; p < 20; ++p)
                poly->AddPoint(QPoint(r.left + p * 3, r.top - (p * 7) % 40), nullptr);
            poly->text = text;
            doc.AddObject(poly);
            break;
        }
        case 6:
            if (i % 70 == 6) {
                auto *ole = new CDrawOleObj(r);
                ole->item = std::make_unique<CDrawItem>(&doc, ole);
                doc.AddObject(ole);
                ole->item->setPicture(image);
                break;
            }
            [[fallthrough]];
        default: {
            auto *rect = new CDrawRect(r);
            rect->kind = i % 5;
            rect->text = text;
            doc.AddObject(rect);
        }
        }
    }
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
