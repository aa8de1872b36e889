// Painting a plan of 10,000 objects of every kind in a 1600 x 1200 area at 96 dpi: the full
// repaint, the repaint after one object moved (only its old and new rectangles), and the
// hit test at 1,000 points. Times are the thread's CPU time and wall time.
#include "DrawView.h"
#include "EditorContext.h"
#include "PlanBenchSupport.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>

using namespace ledrix;
using namespace ledrix::bench;

namespace {

void paint(CDrawView &view, const QRect &client)
{
    QImage image(client.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.translate(-client.topLeft());
    view.OnDraw(painter, client);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QSize area(1600, 1200);
    EditorContext::current().g_projectSize = area;
    const int rounds = 5;

    CDrawDoc doc;
    CDrawView view(&doc);
    view.setDpi(96, 96);
    view.resize(area + QSize(2, 2));
    // The area spans logical x from -800 to 866 and y from 600 down to -650 at 96 dpi.
    fill(doc, -800, 600, 1620, 1200);
    const QRect all(QPoint(0, 0), area);
    const Times full = measure([&] { paint(view, all); }, rounds);

    CDrawObj *moved = doc.objects.at(doc.objects.size() / 2);
    view.OnActivateView(true);
    view.SelectObj(moved);
    int step = 0;
    const Times one = measure([&] {
        const QRect before = view.invalidRect(moved);
        const int dx = (step++ % 2) ? -7 : 7;
        moved->MoveTo(moved->position.offset(dx, dx), &view);
        paint(view, (before | view.invalidRect(moved)) & all);
    }, rounds * 20);

    QList<QPoint> points;
    for (int i = 0; i < 1000; ++i)
        points.append(QPoint(-800 + (i * 7919) % 1660, 600 - (i * 104729) % 1250));
    int hits = 0;
    const Times hit = measure([&] {
        for (const QPoint &p : std::as_const(points))
            hits += doc.ObjectAt(p) != nullptr;
    }, rounds);

    std::printf("plan of %lld objects in %d x %d pixels at 96 dpi\n", qlonglong(doc.objects.size()),
                area.width(), area.height());
    std::printf("full repaint:        %8.2f ms CPU %8.2f ms wall (goal below 200 ms)\n", full.cpu * 1e3,
                full.wall * 1e3);
    std::printf("one object moved:    %8.2f ms CPU %8.2f ms wall; ratio to the full repaint CPU %.3f wall %.3f\n",
                one.cpu * 1e3, one.wall * 1e3, one.cpu / full.cpu, one.wall / full.wall);
    std::printf("ObjectAt x 1000:     %8.2f ms CPU %8.2f ms wall (%d hits)\n", hit.cpu * 1e3, hit.wall * 1e3,
                hits / rounds);
    return 0;
}
