// Saving a plan of 10,000 objects of every kind in a 1600 x 1200 area at 96 dpi: the painting
// of its picture, the picture's file write, the commit of the project's working copy, the plan
// file alone and the whole save (picture, commit, plan file), each as thread CPU and wall time
// and as a share of the whole save, each measured on its own. Goal: the picture below 200 ms.
#include "Dib.h"
#include "DrawView.h"
#include "EditorContext.h"
#include "GraphicProject.h"
#include "PlanBenchSupport.h"
#include "PlanPicture.h"
#include "ProgramFolder.h"
#include "ProjectFixtures.h"
#include "ProjectStore.h"

#include <QApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace ledrix;
using namespace ledrix::bench;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!varnel::fixtures::makeGraphicProgramFolder(dir.path())) {
        std::fprintf(stderr, "no program folder\n");
        return 1;
    }
    const QString prj = varnel::fixtures::makeGraphicProject(dir.path(), QStringLiteral("Bench"));
    varnel::GraphicProject project(varnel::Binding::PlanEditor, QStringLiteral("bench"));
    CProjectStore store(varnel::ProgramFolder(dir.path()), project);
    if (!store.SetProjectPaths(prj) || !store.OpenProjectDb()) {
        std::fprintf(stderr, "the project does not open\n");
        return 1;
    }
    const QSize area(1600, 1200);
    EditorContext::current().g_projectSize = area;
    const int rounds = 5;

    CDrawDoc doc;
    CDrawView view(&doc);
    view.setProject(&project);
    view.setDpi(96, 96);
    view.resize(area + QSize(2, 2));
    fill(doc, -800, 600, 1620, 1200);
    const QString plan = store.projectFolder() + QStringLiteral("XX0.prt");

    // One painting first, so fonts and glyphs are cached as they are for every later save.
    QImage image = PaintPlanPicture(view);
    const Times paint = measure([&] { image = PaintPlanPicture(view); }, rounds);
    const Times write = measure([&] {
        QSaveFile file(planPicturePath(plan));
        file.open(QIODevice::WriteOnly);
        varnel::dibFromImage(image).Write(file);
        file.commit();
    }, rounds);
    const Times commit = measure([&] { store.commitWorkingCopy(); }, rounds);
    const Times file = measure([&] { doc.SaveExport(plan); }, rounds);
    doc.hooks.writePlanPicture = [&](const QString &path, QString *) { return RenderPlanBitmap(view, path); };
    doc.hooks.commitWorkingCopy = [&] { store.commitWorkingCopy(); };
    const Times save = measure([&] { doc.OnSaveDocument(plan); }, rounds);
    doc.hooks = {};
    store.CloseProject();

    const auto line = [&](const char *what, const Times &t) {
        std::printf("%-22s %8.2f ms CPU %8.2f ms wall; share of the save CPU %5.1f %% wall %5.1f %%\n", what,
                    t.cpu * 1e3, t.wall * 1e3, 100 * t.cpu / save.cpu, 100 * t.wall / save.wall);
    };
    std::printf("plan of %lld objects in %d x %d pixels at 96 dpi\n", qlonglong(doc.objects.size()), area.width(),
                area.height());
    line("picture painting:", paint);
    line("picture file write:", write);
    line("working copy commit:", commit);
    line("plan file:", file);
    line("whole save:", save);
    std::printf("picture (painting and write): %.2f ms CPU (goal below 200 ms)\n", (paint.cpu + write.cpu) * 1e3);
    return 0;
}
