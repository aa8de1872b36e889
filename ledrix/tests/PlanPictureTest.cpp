// The plan picture written by every save, Export Graphic and Import Graphic, through the plan
// window of a program started on a temporary program folder.
#include "DialogTestSupport.h"
#include "Files.h"
#include "Dib.h"
#include "DrawObj.h"
#include "DrawView.h"
#include "EditorApp.h"
#include "EditorContext.h"
#include "GraphicTestSupport.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"
#include "MainFrame.h"
#include "PlanCommands.h"
#include "PlanPicture.h"
#include "PlanTestSupport.h"
#include "ProjectCommands.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// Reads the file as a device-independent bitmap through varnel::CDib and converts it; a file that
// cannot be opened or read gives a null QImage, so a comparison with a real picture fails instead
// of crashing.
QImage pictureOf(const QString &path)
{
    QFile f(path);
    varnel::CDib dib;
    if (!f.open(QIODevice::ReadOnly) || !dib.Read(f))
        return QImage();
    return dib.toImage();
}

// Each test runs a whole editor started on the fixture's program folder, with its main window
// shown; `work` holds files kept outside the project, and `asked` keeps the default name the last
// export offered.
class PlanPictureTest : public GraphicFolder {
protected:
    void SetUp() override
    {
        GraphicFolder::SetUp();
        // Clears the shared editor context before the app is built, so a project size or other
        // state left by an earlier test cannot reach this one.
        EditorContext::reset();
        ASSERT_TRUE(work.isValid());
        app = std::make_unique<CEditorApp>(folder());
        ASSERT_TRUE(app->InitInstance({}));
        app->showMainWindow();
        QApplication::processEvents();
        commands().store().commitBusyWaitMs = 200;
        // At 100 dpi one logical unit is one pixel, so the saved pictures are exactly the area
        // size and pixel positions follow from the plan coordinates.
        view().setDpi(100, 100);
    }
    void TearDown() override
    {
        // The editor goes first, before its context is cleared and the folder is removed.
        app.reset();
        EditorContext::reset();
        GraphicFolder::TearDown();
    }
    CProjectCommands &commands() { return *app->projectCommands(); }
    CPlanGraphicCommands &graphic() { return *app->graphicCommands(); }
    CDrawView &view() { return *app->mainFrame()->view(); }
    CDrawDoc &doc() { return app->document(); }
    // The trailing slash lets file names be appended directly.
    QString projectFolder() const { return dir.path() + QStringLiteral("/Projects/Tower/"); }
    QString planFile() const { return projectFolder() + QStringLiteral("XX0.prt"); }

    // Answers the project-name prompt with "Tower" instead of showing a dialog, then runs New
    // Project through the view; the test stops if any box appeared or no project is open
    // afterwards.
    void newProject()
    {
        commands().askProjectName = [] { return std::optional<QString>(QStringLiteral("Tower")); };
        AnswerBoxes watch;
        view().OnCmdMsg(ID_NEW_PROJECT);
        ASSERT_TRUE(watch.shown.isEmpty()) << watch.shown.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(app->project().projectOpen());
    }
    // Both the context's project size and the view's area are set, so the next saved picture takes
    // this size.
    void setArea(QSize size)
    {
        EditorContext::current().g_projectSize = size;
        view().SetAreaSize(size);
    }
    // Sends the command through the view and returns the ids, as strings, of the boxes shown
    // meanwhile; an empty list means the command went through without a box.
    QStringList run(int command)
    {
        AnswerBoxes watch;
        view().OnCmdMsg(command);
        return watch.shown;
    }
    // Replaces the export prompt: it records the offered default name in `asked` and answers with
    // the given path and filter, both captured by copy.
    QStringList exportAs(const QString &path, int filter)
    {
        graphic().askExportFile = [=, this](const QString &defaultName) {
            asked = defaultName;
            return CPlanGraphicCommands::FileChoice{path, filter};
        };
        return run(ID_FILE_EXPORT_GRAPHIC);
    }
    QStringList importFrom(const QString &path, int filter)
    {
        graphic().askImportFile = [=] { return CPlanGraphicCommands::FileChoice{path, filter}; };
        return run(ID_FILE_IMPORT_GRAPHIC);
    }
    // A plan file of its own with `n` rectangles, made by a document apart from the editor's.
    QString drwWith(int n, const QString &name = QStringLiteral("other.drw"))
    {
        CDrawDoc other;
        other.OnNewDocument();
        // Rectangle i spans x from 20i to 20i+10 with top 100 and bottom 90, so no two overlap.
        for (int i = 0; i < n; ++i)
            other.AddObject(new CDrawRect(PlanRect{i * 20, 100, i * 20 + 10, 90}));
        const QString path = work.filePath(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(other.SaveExport(path));
        return path;
    }
    QStringList leftovers() const
    {
        // Temporary files in the project folder whose names contain XX; the import tests expect
        // none to remain after a failed or successful replace.
        return QDir(projectFolder()).entryList({QStringLiteral("*.tmp")}, QDir::Files).filter(QStringLiteral("XX"));
    }

    QTemporaryDir work;
    QString asked;
    std::unique_ptr<CEditorApp> app;
};

} // namespace

TEST_F(PlanPictureTest, ANewProjectHasTheHomePlansPicture)
{
    newProject();
    const QString prd = projectFolder() + QStringLiteral("XX0.prd");
    ASSERT_TRUE(QFileInfo::exists(prd));
    // Checks the header fields of the picture made for a new project: the size field at 2 is zero,
    // pixel data starts at 54, width and height match the area, 16 bits per pixel, compression 0.
    const QByteArray bytes = varnel::test::fileBytes(prd);
    const QSize area = EditorContext::current().g_projectSize;
    const varnel::BitmapFields f(bytes);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(f.u32(2), 0u);
    EXPECT_EQ(f.u32(10), 54u);
    EXPECT_EQ(f.i32(18), area.width());
    EXPECT_EQ(f.i32(22), area.height());
    EXPECT_EQ(f.u16(28), 16);
    EXPECT_EQ(f.u32(34), 0u);
    // Each row is two bytes per pixel rounded up to four; for a width of 3, (6 + 3) / 4 * 4 = 8
    // bytes per row.
    EXPECT_EQ(bytes.size(), 54 + qsizetype((area.width() * 2 + 3) / 4 * 4) * area.height());
}

TEST_F(PlanPictureTest, SaveProjectOfAThreeByTwoPlanWritesTheseBytes)
{
    newProject();
    setArea(QSize(3, 2));
    // The expected header is 54 bytes, and each of the two rows is three 2-byte pixels plus 2
    // padding bytes, so 54 + 2 * 8 = 70.
    const QByteArray header = hex("424D 00000000 0000 0000 36000000 28000000 03000000 02000000 0100 1000")
                              + QByteArray(24, '\0');
    struct Case {
        Colorref paper;
        const char *row;
    } cases[] = {{kPaperWhite, "FF7F FF7F FF7F 0000"}, {rgb(255, 0, 0), "007C 007C 007C 0000"}};
    for (const Case &c : cases) {
        // Changing the paper and marking the plan modified makes Save Project rewrite the picture;
        // both rows are the same because the whole plan is paper.
        doc().paperColour = c.paper;
        doc().SetModifiedFlag();
        EXPECT_TRUE(run(ID_SAVE_PROJECT).isEmpty());
        const QByteArray bytes = varnel::test::fileBytes(projectFolder() + QStringLiteral("XX0.prd"));
        EXPECT_EQ(bytes.size(), 70);
        EXPECT_EQ(bytes.toHex(' '), (header + hex(c.row) + hex(c.row)).toHex(' '));
    }
}

TEST_F(PlanPictureTest, ThePictureHasNoGridNorHandlesAndOnlyAPlanSwitchSaveHasTheEdge)
{
    newProject();
    setArea(QSize(200, 120));
    const QString prd = projectFolder() + QStringLiteral("XX0.prd");
    // At 100 dpi with the origin at (100, 60) and y up, this rectangle covers pixels x 50..150 and
    // y 20..100, so pixels (199, 60) and (100, 119) lie outside it.
    auto *rect = new CDrawRect(PlanRect{-50, 40, 50, -40});
    doc().AddObject(rect);
    EXPECT_TRUE(run(ID_SAVE_PROJECT).isEmpty());
    const QImage plain = pictureOf(prd);
    ASSERT_EQ(plain.size(), QSize(200, 120));
    // No edge from Save Project: the right and bottom columns are paper.
    EXPECT_EQ(plain.pixel(199, 60), qRgb(255, 255, 255));
    EXPECT_EQ(plain.pixel(100, 119), qRgb(255, 255, 255));

    // With the grid shown and the rectangle selected in the active view: the same picture.
    view().OnActivateView(true);
    view().m_showGrid = true;
    view().SelectObj(rect);
    doc().SetModifiedFlag();
    EXPECT_TRUE(run(ID_SAVE_PROJECT).isEmpty());
    EXPECT_EQ(pictureOf(prd), plain);
    EXPECT_TRUE(view().m_showGrid);
    EXPECT_TRUE(view().m_selectedObjs.isEmpty());

    // Leaving the modified plan saves it with the edge.
    doc().SetModifiedFlag();
    // Changing plans while the plan is modified saves it, and that save draws the edge: the border
    // pixels change while the centre, inside the rectangle, keeps its colour.
    ASSERT_TRUE(commands().ChangePlan(0));
    const QImage edged = pictureOf(prd);
    EXPECT_NE(edged.pixel(199, 60), qRgb(255, 255, 255));
    EXPECT_NE(edged.pixel(100, 119), qRgb(255, 255, 255));
    EXPECT_EQ(edged.pixel(100, 60), plain.pixel(100, 60));
}

// Save Project writes the plan file, then its picture, then commits the rows. When the file
// fails, the monitor keeps the picture of what the file still holds; when the picture fails,
// the rows stay in the working copy. The box names the file and the cause.
TEST_F(PlanPictureTest, ASaveStopsAtTheFirstFileThatFailsAndCommitsNothing)
{
    newProject();
    const QString picturePath = projectFolder() + QStringLiteral("XX0.prd");
    const QString prj = projectFolder() + QStringLiteral("Tower.prj");
    enum Failing { PlanFile, Picture, PictureTooLarge };
    const struct {
        const char *name;
        Failing failing;
    } cases[] = {
        {"a folder where the plan file belongs", PlanFile},
        {"a folder where the picture belongs", Picture},
        {"a picture too large to be made", PictureTooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a successful save at 40 x 30, so the captured plan and picture
        // are what a good save leaves on disk.
        setArea(QSize(40, 30));
        ASSERT_TRUE(run(ID_SAVE_PROJECT).isEmpty());
        const QByteArray plan = varnel::test::fileBytes(planFile());
        const QByteArray picture = varnel::test::fileBytes(picturePath);
        // A change of the rows and of the drawing.
        varnel::PlanoActivo &planos = *app->project().planos();
        ASSERT_TRUE(planos.edit());
        planos.Denominacion = QStringLiteral("Changed");
        ASSERT_TRUE(planos.update());
        doc().AddObject(new CDrawRect(PlanRect{0, 10, 10, 0}));
        const qsizetype objects = doc().objects.size();

        const QString blocked = c.failing == PlanFile ? planFile() : picturePath;
        if (c.failing == PictureTooLarge) {
            // A 200000 x 200000 area makes a picture too large to be made, with nothing blocked on
            // disk.
            setArea(QSize(200000, 200000));
        } else {
            // Moves the file aside and puts a folder in its place, so writing to that path fails.
            ASSERT_TRUE(QFile::rename(blocked, blocked + QStringLiteral(".away")));
            ASSERT_TRUE(QDir().mkdir(blocked));
        }
        AnswerBoxes watch;
        view().OnCmdMsg(ID_SAVE_PROJECT);
        // The failure is read before the blocking folder is removed, while it still describes this
        // save.
        const CDrawDoc::SaveFailure failure = doc().saveFailure();
        if (c.failing != PictureTooLarge) {
            // Puts the original file back, so the checks below and the next case see it.
            ASSERT_TRUE(QDir().rmdir(blocked));
            ASSERT_TRUE(QFile::rename(blocked + QStringLiteral(".away"), blocked));
        }

        EXPECT_EQ(watch.shown, QStringList{QString::number(kStrPlanNotSaved)});
        EXPECT_EQ(failure.file, c.failing == PlanFile ? planFile() : picturePath);
        EXPECT_FALSE(failure.reason.isEmpty());
        // The box shows the failing file in native separators and the cause, in that order.
        EXPECT_EQ(watch.texts, QStringList{text(kStrPlanNotSaved).arg(QDir::toNativeSeparators(failure.file), failure.reason)});
        EXPECT_TRUE(doc().IsModified());
        // The picture is the one of the last save whatever failed; the file has the drawing
        // only when it was written.
        EXPECT_EQ(varnel::test::fileBytes(picturePath), picture);
        if (c.failing == PlanFile) {
            EXPECT_EQ(varnel::test::fileBytes(planFile()), plan);
        } else {
            // The plan file was written before the picture failed, so it already holds the added
            // rectangle.
            CDrawDoc written;
            ASSERT_TRUE(written.OnOpenDocument(planFile()));
            EXPECT_EQ(written.objects.size(), objects);
        }
        {
            // A separate connection to the project file sees only committed rows, so "Tower" means
            // the failed save committed nothing.
            OtherConnection file(prj);
            EXPECT_EQ(file.one(QStringLiteral("SELECT Denominacion FROM Planos WHERE ID_Plano = 0")).toString(),
                      QStringLiteral("Tower"));
        }
        // Once the cause is gone the next save commits.
        setArea(QSize(40, 30));
        EXPECT_TRUE(run(ID_SAVE_PROJECT).isEmpty());
        OtherConnection file(prj);
        EXPECT_EQ(file.one(QStringLiteral("SELECT Denominacion FROM Planos WHERE ID_Plano = 0")).toString(),
                  QStringLiteral("Changed"));
        // The name is set back so that the next case's first save commits "Tower" again, as its
        // check expects.
        ASSERT_TRUE(planos.edit());
        planos.Denominacion = QStringLiteral("Tower");
        ASSERT_TRUE(planos.update());
    }
}

TEST_F(PlanPictureTest, ExportWritesABitmapOrACopyOfThePlanAndLaterSavesGoToThePlan)
{
    newProject();
    setArea(QSize(30, 20));
    doc().AddObject(new CDrawRect(PlanRect{-5, 5, 5, -5}));
    EXPECT_TRUE(exportAs(work.filePath(QStringLiteral("plan")), FilterBitmap).isEmpty());
    // The default name is the project name with .bmp, and the chosen path "plan" gets .bmp
    // appended, as the file read below shows.
    EXPECT_EQ(asked, QStringLiteral("Tower.bmp"));
    // A plan opened as a file offers its name without the plan's extension.
    for (const char *title : {"hall.prt", "hall.PRT", "hall.drw"}) {
        doc().SetTitle(QString::fromLatin1(title));
        // An empty path is answered; only the offered default name is checked here.
        exportAs(QString(), FilterBitmap);
        EXPECT_EQ(asked, QStringLiteral("hall.bmp")) << title;
    }
    doc().SetTitle(QStringLiteral("Tower"));
    const QImage bitmap = pictureOf(work.filePath(QStringLiteral("plan.bmp")));
    EXPECT_EQ(bitmap.size(), QSize(30, 20));

    // The plan filter appends .drw, and the copy opens as a plan holding the one rectangle.
    EXPECT_TRUE(exportAs(work.filePath(QStringLiteral("plan")), FilterDrw).isEmpty());
    const QString drw = work.filePath(QStringLiteral("plan.drw"));
    CDrawDoc copy;
    ASSERT_TRUE(copy.OnOpenDocument(drw));
    EXPECT_EQ(copy.objects.size(), 1);
    const QString python = QStringLiteral("/usr/bin/python3");
    // Runs only when python3 can import olefile; it opens the .drw as an OLE compound file and
    // expects a non-empty Contents stream.
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import olefile")}) == 0) {
        QProcess olefile;
        olefile.start(python, {QStringLiteral("-c"),
                               QStringLiteral("import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                              "print(len(o.openstream('Contents').read()))"),
                               drw});
        ASSERT_TRUE(olefile.waitForFinished(30000));
        EXPECT_EQ(olefile.exitCode(), 0) << olefile.readAllStandardError().toStdString();
        EXPECT_GT(olefile.readAllStandardOutput().trimmed().toInt(), 0);
    }

    // The plan keeps its own file.
    const QByteArray exported = varnel::test::fileBytes(drw);
    doc().AddObject(new CDrawRect(PlanRect{0, 5, 5, 0}));
    EXPECT_TRUE(run(ID_SAVE_PROJECT).isEmpty());
    EXPECT_EQ(varnel::test::fileBytes(drw), exported);
    CDrawDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(planFile()));
    EXPECT_EQ(saved.objects.size(), 2);
}

// An export that cannot be written names its file and the cause, as a bitmap and as a plan.
TEST_F(PlanPictureTest, AnExportThatCannotBeWrittenNamesItsFileAndCause)
{
    newProject();
    setArea(QSize(30, 20));
    for (const int filter : {int(FilterBitmap), int(FilterDrw)}) {
        SCOPED_TRACE(filter);
        // The target is in a folder that does not exist, so writing fails for both formats.
        const QString target = work.filePath(QStringLiteral("missing/plan")) +
                               (filter == FilterDrw ? QStringLiteral(".drw") : QStringLiteral(".bmp"));
        graphic().askExportFile = [&](const QString &) { return CPlanGraphicCommands::FileChoice{target, filter}; };
        AnswerBoxes watch;
        view().OnCmdMsg(ID_FILE_EXPORT_GRAPHIC);
        ASSERT_EQ(watch.shown, QStringList{QString::number(kStrPlanNotExported)});
        // The expected text with an empty cause; only its part before the opening bracket is
        // compared, since the system's cause fills the brackets.
        const QString start = text(kStrPlanNotExported).arg(QDir::toNativeSeparators(target), QString());
        const QString shown = watch.texts.value(0);
        // The reason is the system's: it fills the brackets.
        EXPECT_TRUE(shown.startsWith(start.left(start.indexOf(QLatin1Char('('))))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("()"))) << shown.toStdString();
        // A failed export leaves the plan unmodified.
        EXPECT_FALSE(doc().IsModified());
    }
}

TEST_F(PlanPictureTest, ImportedBitmapsMustBeNamedBmpAndReadable)
{
    newProject();
    QImage image = picture(48, 24, Qt::blue);
    const QString upper = work.filePath(QStringLiteral("photo.BMP"));
    const QString lower = work.filePath(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(image.save(upper, "BMP"));
    ASSERT_TRUE(image.save(lower, "BMP"));
    // The upper-case .BMP name is refused with box 131 and nothing is added.
    EXPECT_EQ(importFrom(upper, FilterBitmap), QStringList{QStringLiteral("131")});
    EXPECT_TRUE(doc().objects.isEmpty());

    QByteArray damaged = varnel::test::fileBytes(lower);
    // Cut to 60 bytes, the file no longer reads as a bitmap, and box 130 comes with no object or
    // item added.
    damaged.truncate(60);
    const QString broken = work.filePath(QStringLiteral("broken.bmp"));
    ASSERT_TRUE(varnel::test::writeFileBytes(broken, damaged));
    EXPECT_EQ(importFrom(broken, FilterBitmap), QStringList{QStringLiteral("130")});
    EXPECT_TRUE(doc().objects.isEmpty());
    EXPECT_TRUE(doc().items.isEmpty());

    // Scrolled fully right first, to check that the import scrolls back to 0 and places the
    // picture at the view's insert position.
    view().horizontalScrollBar()->setValue(view().horizontalScrollBar()->maximum());
    EXPECT_TRUE(importFrom(lower, FilterBitmap).isEmpty());
    ASSERT_EQ(doc().objects.size(), 1);
    auto *ole = dynamic_cast<CDrawOleObj *>(doc().objects.first());
    ASSERT_TRUE(ole && ole->item && ole->item->isPicture());
    EXPECT_EQ(view().horizontalScrollBar()->value(), 0);
    const PlanRect insert = view().InsertPosition();
    EXPECT_EQ(ole->position.left, insert.left);
    EXPECT_EQ(ole->position.top, insert.top);
    // Natural size: 48 x 24 pixels at 96 dpi are 50 x 25 units, right and down.
    EXPECT_EQ(ole->position.right - ole->position.left, 50);
    EXPECT_EQ(ole->position.top - ole->position.bottom, 25);
    EXPECT_EQ(ole->item->picture().size(), QSize(48, 24));
    EXPECT_TRUE(doc().IsModified());
}

TEST_F(PlanPictureTest, ImportingAPlanFileReplacesThePlanOnlyWhenItReads)
{
    newProject();
    doc().AddObject(new CDrawRect(PlanRect{0, 10, 10, 0}));
    EXPECT_TRUE(run(ID_SAVE_PROJECT).isEmpty());
    const QByteArray before = varnel::test::fileBytes(planFile());
    const QByteArray pictureBefore = varnel::test::fileBytes(projectFolder() + QStringLiteral("XX0.prd"));

    // Damaged: a file that is no plan, and a plan cut short.
    const QString garbage = work.filePath(QStringLiteral("garbage.drw"));
    // 3000 bytes of 'x' are no plan, and the cut file is the first half of a valid three-rectangle
    // plan.
    ASSERT_TRUE(varnel::test::writeFileBytes(garbage, QByteArray(3000, 'x')));
    QByteArray cut = varnel::test::fileBytes(drwWith(3));
    const QString truncated = work.filePath(QStringLiteral("cut.drw"));
    ASSERT_TRUE(varnel::test::writeFileBytes(truncated, cut.left(cut.size() / 2)));
    // A missing file joins the two damaged ones; each gives box 117 and leaves the plan file, the
    // temporary files and the one object as they were.
    for (const QString &bad : {garbage, truncated, work.filePath(QStringLiteral("missing.drw"))}) {
        EXPECT_EQ(importFrom(bad, FilterDrw), QStringList{QStringLiteral("117")}) << bad.toStdString();
        EXPECT_EQ(varnel::test::fileBytes(planFile()), before);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(doc().objects.size(), 1);
    }

    // A good plan replaces the drawing and is saved at once into the plan file, so the document is
    // unmodified, keeps its path and has a new picture.
    EXPECT_TRUE(importFrom(drwWith(3), FilterDrw).isEmpty());
    EXPECT_EQ(doc().objects.size(), 3);
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(doc().pathName(), planFile());
    EXPECT_TRUE(leftovers().isEmpty());
    CDrawDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(planFile()));
    EXPECT_EQ(saved.objects.size(), 3);
    EXPECT_NE(varnel::test::fileBytes(projectFolder() + QStringLiteral("XX0.prd")), pictureBefore);
}

TEST_F(PlanPictureTest, WithoutAProjectAPlanFileIsOnlyShown)
{
    // No project is open here, so the import only shows the file: the file stays byte for byte,
    // and no picture is written beside it.
    const QString drw = drwWith(2);
    const QByteArray bytes = varnel::test::fileBytes(drw);
    EXPECT_TRUE(importFrom(drw, FilterDrw).isEmpty());
    EXPECT_EQ(doc().objects.size(), 2);
    EXPECT_EQ(varnel::test::fileBytes(drw), bytes);
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("other.prd"))));
    EXPECT_EQ(importFrom(work.filePath(QStringLiteral("missing.drw")), FilterDrw), QStringList{QStringLiteral("117")});
}

TEST(PlanPicturePath, IsThePlanFilesFolderAndStem)
{
    // Only the last component's last suffix is replaced; dots in folder names stay, and a name
    // with no suffix just gets .prd.
    EXPECT_EQ(planPicturePath(QStringLiteral("/p/Tower/XX3.prt")), QStringLiteral("/p/Tower/XX3.prd"));
    EXPECT_EQ(planPicturePath(QStringLiteral("/p/a.b/plan.v2.drw")), QStringLiteral("/p/a.b/plan.v2.prd"));
    EXPECT_EQ(planPicturePath(QStringLiteral("/p/plan")), QStringLiteral("/p/plan.prd"));
}

// Pictures of the export and import dialogs, in English and Russian:
// VARNEL_GRAB_DIR=/tmp/grabs ledrix_tests --gtest_filter='*Grab*'
TEST(PlanPictureGrab, GrabGraphicDialogs)
{
    // Runs only when a folder for the pictures is given, and skips otherwise.
    const QString out = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(out);
    // Text ids mapped to Russian strings for the second pass.
    const QHash<int, QString> russian{
        {kStrFilterBitmap, QStringLiteral("Точечный рисунок (*.bmp)")},
        {kStrFilterDrw, QStringLiteral("Формат Lumora-Editor (*.drw)")},
        {kStrNotBitmap, QStringLiteral("Этот файл не является точечным рисунком (BMP)!")},
        {kStrAppName, QStringLiteral("Редактор планов")},
        {kStrOk, QStringLiteral("ОК")},
        {kStrCancel, QStringLiteral("Отмена")},
        {kStrFileSaveAs, QStringLiteral("Сохранить как")},
        {kStrFileOpen, QStringLiteral("Открыть")},
        {kStrFileLookIn, QStringLiteral("Папка:")},
        {kStrFileName, QStringLiteral("Имя файла:")},
        {kStrFileType, QStringLiteral("Тип файла:")},
        {kStrFileSave, QStringLiteral("&Сохранить")},
        {kStrFileOpenButton, QStringLiteral("&Открыть")},
        {kStrFilterPictures, QStringLiteral("Рисунки (*.png *.bmp *.jpg *.jpeg *.gif)")},
    };
    for (const char *language : {"en", "ru"}) {
        // From the Russian pass on, the lookup answers ids from the table and returns nothing for
        // the others.
        if (QByteArray(language) == "ru")
            texts().setLookup([&](int id) -> std::optional<QString> {
                const auto it = russian.constFind(id);
                return it == russian.constEnd() ? std::nullopt : std::optional<QString>(*it);
            });
        // A few small files give the dialogs something to list.
        QTemporaryDir files;
        for (const char *name : {"Tower.bmp", "Hall.bmp", "logo.png"})
            picture(8, 8).save(files.filePath(QLatin1String(name)));
        for (const char *kind : {"export", "import", "insert"}) {
            const bool save = QByteArray(kind) == "export";
            // The insert dialog is the plain file dialog with the pictures filter; export and
            // import use the graphic dialog, in save mode only for export.
            std::unique_ptr<QFileDialog> dialog(QByteArray(kind) == "insert" ? fileDialog(nullptr, false)
                                                                             : makeGraphicFileDialog(nullptr, save));
            if (QByteArray(kind) == "insert")
                dialog->setNameFilter(text(kStrFilterPictures));
            dialog->setDirectory(files.path());
            if (save)
                dialog->selectFile(QStringLiteral("Tower.bmp"));
            dialog->show();
            QApplication::processEvents();
            // Each dialog is saved as ledrix_<kind>_<language>.png in the given folder.
            EXPECT_TRUE(dialog->grab().save(QStringLiteral("%1/ledrix_%2_%3.png").arg(out, kind, language)));
        }
        // The warning box is built with the same texts, and its OK button's label comes from the
        // lookup.
        QMessageBox box(QMessageBox::Warning, text(kStrAppName), text(kStrNotBitmap), QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(text(kStrOk));
        box.show();
        QApplication::processEvents();
        EXPECT_TRUE(box.grab().save(QStringLiteral("%1/ledrix_notbitmap_%2.png").arg(out, language)));
    }
    // Clears the lookup so later tests get the default texts.
    texts().setLookup({});
}
