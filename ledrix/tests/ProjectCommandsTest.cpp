// The project commands through the plan window: New, Open, Save, Close and Delete Project
// and the document's Close, against temporary program folders.
#include "DialogTestSupport.h"
#include "Files.h"
#include "EditorWindowTest.h"
#include "DrawObj.h"
#include "DrawView.h"
#include "EditorApp.h"
#include "EditorContext.h"
#include "GraphicTestSupport.h"
#include "LedrixTexts.h"
#include "MainFrame.h"
#include "PlanCommands.h"
#include "PlanTool.h"
#include "ProjectCommands.h"
#include "TextInputDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// Drives the project commands through EditorWindowTest's plan window, answering modal dialogs from
// timers that whenModal arms before each command runs. It records the object names of message
// boxes, which are numbers, so a test can check which messages appeared and in what order.
class ProjectCommandsTest : public EditorWindowTest {
protected:
    // Every project lives under this folder inside the temporary program folder `dir`.
    QString projectsDir() const { return dir.path() + QStringLiteral("/Projects"); }
    // Runs New Project typing `name` into the dialog (nullopt: Cancel); answers each question
    // box with `answer` and returns the numbers of the boxes shown.
    QStringList newProject(const std::optional<QString> &name, QMessageBox::StandardButton answer = QMessageBox::Ok,
                           QStringList *texts = nullptr)
    {
        // Object names of every box shown, in order.
        QStringList boxes;
        QPointer<QTimer> boxWatch;
        // Arms a watch for the next message box; its handler re-arms it, so a chain of boxes after
        // the name dialog is each answered.
        std::function<void()> watchBoxes = [&] {
            boxWatch = whenModal<QMessageBox>([&](QMessageBox *box) {
                boxes << box->objectName();
                if (texts)
                    *texts << box->text();
                // The box is answered with `answer` when it has that button, else with OK, so one
                // setting serves boxes with different buttons.
                box->button(box->button(answer) ? answer : QMessageBox::Ok)->click();
                watchBoxes(); // and the next one
            });
        };
        // Checks the name dialog and its edit by their numeric object names and the edit's
        // 50-character limit before typing.
        whenModal<CProjectNameDlg>([&](CProjectNameDlg *dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("121"));
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("124"));
            EXPECT_EQ(edit->maxLength(), 50);
            // A watch armed for a question before the dialog is dropped here and a fresh one
            // armed, so only one watch is live for the rest of the command.
            delete boxWatch.data();
            watchBoxes();
            if (!name) {
                press(dialog, QDialogButtonBox::Cancel);
                return;
            }
            edit->setText(*name);
            press(dialog, QDialogButtonBox::Ok);
        });
        // With a modified project open, a question comes before the name dialog, so it is watched
        // for first.
        if (app->project().projectOpen() && app->document().IsModified())
            watchBoxes();
        view().OnCmdMsg(ID_NEW_PROJECT);
        // The last watch is deleted once the command returns, so it cannot answer a box from a
        // later step.
        delete boxWatch.data();
        return boxes;
    }
    QStringList openProject(const QString &path, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        QStringList boxes;
        // Replaces the file dialog with a hook returning `path`, so Open needs no file chooser.
        commands().askProjectFile = [path](const QString &) { return path; };
        auto watch = whenModal<QMessageBox>([&](QMessageBox *box) {
            boxes << box->objectName();
            box->button(box->button(answer) ? answer : QMessageBox::Ok)->click();
        });
        view().OnCmdMsg(ID_OPEN_PROJECT);
        delete watch.data();
        return boxes;
    }
    void addRectangle()
    {
        // Adds the rectangle straight to the document, past the view and its tools.
        app->document().AddObject(new CDrawRect(PlanRect(10, 10, 50, 50)));
    }

};

TEST_F(ProjectCommandsTest, NewProjectMakesTheProjectAndShowsItsHomePlan)
{
    // The viewport size before the command; the new project takes it as its area.
    const QSize client = view().viewport()->size();
    EXPECT_TRUE(newProject(QStringLiteral("Tower")).isEmpty());
    const QString folder = projectsDir() + QStringLiteral("/Tower/");
    // The project folder is named after the project and holds the project file, a .tmp file and
    // the home plan XX0.prt.
    for (const char *file : {"Tower.prj", "Tower.tmp", "XX0.prt"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(file))) << file;
    EXPECT_TRUE(app->project().projectOpen());
    EXPECT_EQ(app->mainFrame()->planPane()->text(), QStringLiteral("Plan: Tower"));
    EXPECT_EQ(app->mainFrame()->levelPane()->text(), QStringLiteral("Level: 0"));
    EXPECT_EQ(app->document().title(), QStringLiteral("Tower"));
    EXPECT_EQ(app->document().pathName(), folder + QStringLiteral("XX0.prt"));
    EXPECT_EQ(EditorContext::current().g_projectSize, client);
    // Reads the project file through a separate connection, so the plan name is checked as written
    // to the file.
    OtherConnection prj(folder + QStringLiteral("Tower.prj"));
    EXPECT_EQ(prj.one(QStringLiteral("SELECT Denominacion FROM Planos WHERE ID_Plano = 0")).toString(),
              QStringLiteral("Tower"));
}

TEST_F(ProjectCommandsTest, ANewProjectStartsAsANewDocument)
{
    // `made` is this fake clock one hour on, counted as 3600 × 10'000'000 ticks, and the new
    // document must record it as its creation time.
    std::uint64_t now = 130'000'000'000'000'000ULL;
    setFileTimeClock([&now] { return now; });
    EXPECT_TRUE(openProject(project(QStringLiteral("Office"))).isEmpty());
    CDrawDoc &doc = app->document();
    // Changes each summary and document field that a new project must not inherit.
    doc.paperColour = 0x00FF00;
    doc.summary->setTitle(QStringLiteral("Office plan"));
    doc.summary->setKeywords(QStringLiteral("fire"));
    doc.summary->setEditTimeTicks(90 * 60 * 10'000'000ULL);
    for (int i = 0; i < 5; ++i)
        doc.summary->IncrementRevision();
    doc.SetModifiedFlag();
    const std::uint64_t made = now += 3600 * 10'000'000ULL;

    // The modified Office document raises box 61456 first, answered OK; the new home plan is then
    // read back into a separate document.
    EXPECT_EQ(newProject(QStringLiteral("Tower")), QStringList{QStringLiteral("61456")});
    CDrawDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(projectsDir() + QStringLiteral("/Tower/XX0.prt")));
    // Both the document in memory and the one read from XX0.prt carry fresh values: white paper,
    // no title or keywords, revision 1, creation at `made`, no edit time.
    for (const CDrawDoc *d : {&doc, &saved}) {
        EXPECT_EQ(d->paperColour, kPaperWhite);
        EXPECT_EQ(d->summary->title(), QString());
        EXPECT_EQ(d->summary->keywords(), QString());
        EXPECT_EQ(d->summary->revisionNumber(), QStringLiteral("1"));
        EXPECT_EQ(d->summary->fileTime(PID_CREATE_DTM), made);
        EXPECT_EQ(d->summary->editTimeTicks(), 0u);
    }
    // Restores the default clock so later tests do not run on the fake one.
    setFileTimeClock({});
}

TEST_F(ProjectCommandsTest, ANewProjectWhoseHomePlanCannotBeSavedLeavesNothingBehind)
{
    const QString office = project(QStringLiteral("Office"));
    EXPECT_TRUE(openProject(office).isEmpty());
    const QByteArray officeFile = varnel::test::fileBytes(office);
    const QStringList officeFolder = QDir(projectsDir() + QStringLiteral("/Office")).entryList(QDir::Files);
    // Files may grow to a little more than the template: the project file is copied, and
    // the home plan's picture of the whole client area is not.
    ASSERT_GT(view().viewport()->width() * view().viewport()->height() * 2, 64 * 1024);
    rlimit normal{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &normal), 0);
    rlimit small = normal;
    // Until restored, files may not grow past 64 KiB in this process; with SIGXFSZ ignored, an
    // over-long write fails with EFBIG instead of the signal ending the process.
    small.rlim_cur = 64 * 1024;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QStringList texts;
    const QStringList boxes = newProject(QStringLiteral("Tower"), QMessageBox::Ok, &texts);
    // Limit and handler are restored before any check, so a failing check cannot leave them in
    // place.
    setrlimit(RLIMIT_FSIZE, &normal);
    std::signal(SIGXFSZ, previousHandler);

    // One message, which names the project, the file and the cause.
    EXPECT_EQ(boxes, QStringList{QString::number(kStrNewProjectNotSaved)});
    const QString message = texts.value(0);
    EXPECT_TRUE(message.contains(QStringLiteral("\"Tower\""))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("XX0.prd"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << message.toStdString();
    // The half-made Tower folder is gone, while the Projects folder and the Office project that
    // was open stay byte for byte.
    EXPECT_FALSE(QFileInfo::exists(projectsDir() + QStringLiteral("/Tower")));
    EXPECT_TRUE(QFileInfo::exists(projectsDir()));
    EXPECT_EQ(varnel::test::fileBytes(office), officeFile);
    EXPECT_EQ(QDir(projectsDir() + QStringLiteral("/Office")).entryList(QDir::Files), officeFolder);
    // The failure also leaves no project open: Office is closed and the window shows the unnamed
    // state.
    EXPECT_FALSE(app->project().projectOpen());
    EXPECT_EQ(app->mainFrame()->planPane()->text(), QStringLiteral("Plan: [ Without name]"));
    EXPECT_EQ(app->document().title(), QStringLiteral("Unnamed"));
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(0, 0));
    EXPECT_TRUE(commands().store().projectFolder().isEmpty());

    // Nothing of it stands in the way of the next try.
    EXPECT_TRUE(newProject(QStringLiteral("Tower")).isEmpty());
    EXPECT_TRUE(app->project().projectOpen());
    EXPECT_TRUE(QFileInfo::exists(projectsDir() + QStringLiteral("/Tower/XX0.prt")));
}

TEST_F(ProjectCommandsTest, NewProjectCancelledEmptyOrRefusedChangesNothing)
{
    // Starts with no project area, so the checks below show that no refused attempt set one.
    EditorContext::current().g_projectSize = QSize(0, 0);
    // Cancel and an empty name both end without any message box.
    EXPECT_TRUE(newProject(std::nullopt).isEmpty());
    EXPECT_TRUE(newProject(QString()).isEmpty());
    // A name leading out of the Projects folder is refused with box 61454 and creates nothing,
    // inside or outside it.
    EXPECT_EQ(newProject(QStringLiteral("../Outside")), QStringList{QStringLiteral("61454")});
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/Outside")));
    EXPECT_TRUE(!QFileInfo::exists(projectsDir()) || QDir(projectsDir()).isEmpty());
    EXPECT_FALSE(app->project().projectOpen());
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(0, 0));

    const QString prj = project(QStringLiteral("Office"));
    const QByteArray before = varnel::test::fileBytes(prj);
    // A name already in use is refused with box 115, leaving that project's file untouched.
    EXPECT_EQ(newProject(QStringLiteral("Office")), QStringList{QStringLiteral("115")});
    EXPECT_EQ(varnel::test::fileBytes(prj), before);
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(0, 0));
}

TEST_F(ProjectCommandsTest, OpenRefusesFilesOutsideTheirOwnFolderAndKeepsTheOpenProject)
{
    const QString office = project(QStringLiteral("Office"));
    EXPECT_TRUE(openProject(office).isEmpty());
    ASSERT_TRUE(app->project().projectOpen());
    // Three refused paths: a copy whose name differs in case from its folder, a copy lying
    // directly in Projects, and a path in the temporary folder itself; each gives box 134 while
    // Office stays open.
    const QString lower = projectsDir() + QStringLiteral("/Office/office.prj");
    ASSERT_TRUE(QFile::copy(office, lower));
    const QString direct = projectsDir() + QStringLiteral("/Direct.prj");
    ASSERT_TRUE(QFile::copy(office, direct));
    for (const QString &path : {lower, direct, dir.path() + QStringLiteral("/Office.prj")}) {
        EXPECT_EQ(openProject(path), QStringList{QStringLiteral("134")}) << path.toStdString();
        EXPECT_TRUE(app->project().projectOpen());
        EXPECT_EQ(commands().store().projectName(), QStringLiteral("Office"));
    }
}

TEST_F(ProjectCommandsTest, RevertRestoresTheLastSaveAndCloseAsksOnlyWhenModified)
{
    // Saved with one rectangle, then a second is added and left unsaved.
    newProject(QStringLiteral("Tower"));
    addRectangle();
    ASSERT_TRUE(commands().OnSaveProject());
    addRectangle();
    ASSERT_EQ(app->document().objects.size(), 2);

    QStringList boxes;
    // The document's Close asks with box 116, Cancel as default; OK reverts to the last save, so
    // one rectangle remains and the project stays open.
    auto watch = whenModal<QMessageBox>([&](QMessageBox *box) {
        boxes << box->objectName();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Ok)->click();
    });
    app->document().OnCmdMsg(ID_FILE_CLOSE);
    delete watch.data();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("116")});
    EXPECT_TRUE(app->project().projectOpen());
    EXPECT_EQ(app->document().objects.size(), 1);

    // Unmodified: Close asks nothing.
    app->document().SetModifiedFlag(false);
    boxes.clear();
    watch = whenModal<QMessageBox>([&](QMessageBox *box) {
        boxes << box->objectName();
        box->button(QMessageBox::Ok)->click();
    });
    // Close Project then closes without a question and resets the panes, title and area.
    view().OnCmdMsg(ID_CLOSE_PROJECT);
    delete watch.data();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(app->project().projectOpen());
    EXPECT_EQ(app->mainFrame()->planPane()->text(), QStringLiteral("Plan: [ Without name]"));
    EXPECT_EQ(app->document().title(), QStringLiteral("Unnamed"));
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(0, 0));

    // Without a project the document's Close does nothing.
    app->document().OnCmdMsg(ID_FILE_CLOSE);
    EXPECT_FALSE(app->project().projectOpen());
}

TEST_F(ProjectCommandsTest, AFailedCommitIsToldOnceWithTheProjectFileAndItsCauseAndSaveReportsIt)
{
    newProject(QStringLiteral("Tower"));
    addRectangle();
    const QString prj = projectsDir() + QStringLiteral("/Tower/Tower.prj");
    // BEGIN IMMEDIATE on a second connection takes SQLite's write lock on the project file, so the
    // save's commit cannot get it.
    OtherConnection monitor(prj);
    ASSERT_TRUE(monitor.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QStringList boxes;
    QStringList texts;
    auto watch = whenModal<QMessageBox>([&](QMessageBox *box) {
        boxes << box->objectName();
        texts << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // Save returns false after exactly one box, whose text holds the project file's native path
    // and the cause text for a file in use.
    EXPECT_FALSE(commands().OnSaveProject());
    delete watch.data();
    // Releases the lock once the save has failed.
    monitor.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(boxes, QStringList{QString::number(kStrCommitFailed)});
    EXPECT_EQ(texts, QStringList{text(kStrCommitFailed).arg(QDir::toNativeSeparators(prj), text(kStrCauseInUse))});
}

TEST_F(ProjectCommandsTest, DeleteProjectRemovesItsFolderAndResetsTheDocument)
{
    newProject(QStringLiteral("Tower"));
    addRectangle();
    QStringList boxes;
    auto watch = whenModal<QMessageBox>([&](QMessageBox *box) {
        boxes << box->objectName();
        // The question has No as its default; Yes confirms it.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::Yes)->click();
    });
    view().OnCmdMsg(ID_DELETE_PROJECT);
    delete watch.data();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("61448")});
    // Deleting removes the Tower folder but keeps Projects, closes the project and empties the
    // document.
    EXPECT_FALSE(QFileInfo::exists(projectsDir() + QStringLiteral("/Tower")));
    EXPECT_TRUE(QFileInfo::exists(projectsDir()));
    EXPECT_FALSE(app->project().projectOpen());
    EXPECT_TRUE(app->document().objects.isEmpty());
}

TEST_F(ProjectCommandsTest, UpAndHomeSwitchPlansAndAMissingOrForeignPlanFileIsNeverUsed)
{
    const QString prj = project(QStringLiteral("Office"));
    // Plan 1 under plan 0, plan 2 under plan 1 without a file, plan 3 whose Fondo leaves the folder.
    ASSERT_TRUE(varnel::fixtures::execute(
        prj, {QStringLiteral("UPDATE Planos SET Denominacion = 'Office', Nivel = 0 WHERE ID_Plano = 0"),
              QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (1, 'XX1.prt', 'Floor', 1)"),
              QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (2, 'XX2.prt', 'Room', 2)"),
              QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (3, '../../keep.prt', 'Bad', 1)"),
              QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Plano, Tipo, ID_SubPlano) VALUES (1, 0, 0, 1)"),
              QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Plano, Tipo, ID_SubPlano) VALUES (2, 1, 0, 2)"),
              QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Plano, Tipo, ID_SubPlano) VALUES (3, 0, 0, 3)")}));
    openProject(prj);
    ASSERT_TRUE(app->project().projectOpen());
    // Every message box of this test is answered with OK and noted.
    QStringList boxes;
    // Unlike whenModal, this timer runs through the whole test, every 5 ms, answering any visible
    // modal message box, so the list covers every step.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
            boxes << box->objectName();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();
    const QString folder = projectsDir() + QStringLiteral("/Office/");
    // The home plan and plan 1 get their files from a save of each.
    ASSERT_TRUE(commands().SaveProject());
    // ChangePlan reports false since plan 1 has no file yet, but the save after it writes XX1.prt,
    // so the window is on plan 1 by then.
    EXPECT_FALSE(commands().ChangePlan(1)); // no file yet
    addRectangle();
    ASSERT_TRUE(commands().SaveProject());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("XX1.prt")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("XX0.prt")));

    // Plan 2 has no file either, yet after this false result the panes show plan 2's name and
    // level.
    EXPECT_FALSE(commands().ChangePlan(2));
    EXPECT_EQ(app->mainFrame()->planPane()->text(), QStringLiteral("Plan: Room"));
    EXPECT_EQ(app->mainFrame()->levelPane()->text(), QStringLiteral("Level: 2"));
    // Up goes from plan 2 to plan 1 with the one rectangle saved in XX1.prt; Home then loads the
    // empty home plan.
    view().OnCmdMsg(ID_GO_UP);
    EXPECT_EQ(app->mainFrame()->planPane()->text(), QStringLiteral("Plan: Floor"));
    EXPECT_EQ(app->document().objects.size(), 1);
    view().OnCmdMsg(ID_GO_HOME);
    EXPECT_EQ(app->mainFrame()->planPane()->text(), QStringLiteral("Plan: Office"));
    EXPECT_TRUE(app->document().objects.isEmpty());

    // A plan whose Fondo leads outside: nothing is read or written there.
    const QByteArray home = varnel::test::fileBytes(folder + QStringLiteral("XX0.prt"));
    // ChangePlan(3) and the save after it both fail; keep.prt is never written and the home plan's
    // file stays the same.
    EXPECT_FALSE(commands().ChangePlan(3));
    addRectangle();
    EXPECT_FALSE(commands().SaveProject());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/keep.prt")));
    EXPECT_EQ(varnel::test::fileBytes(folder + QStringLiteral("XX0.prt")), home);
    // This is the only box of the whole test, so the earlier failed plan changes showed none.
    EXPECT_EQ(boxes, QStringList{QString::number(kStrPlanNotSaved)}); // the document has no file to go to
}

} // namespace

namespace {

// The mouse of a person over the plan: events enter through the window, as the window system
// delivers them, and Qt routes them to the view; `at` is a client point of the plan.
class PlanMouse {
public:
    // Holds the view by reference, so the view must outlive it.
    explicit PlanMouse(CDrawView &view) : view_(view) {}
    // Each action goes to the top-level QWindow at the window point of a viewport point, so Qt's
    // own routing, mouse grab and double-click handling decide what the view receives.
    void press(QPoint at) { QTest::mousePress(window(), Qt::LeftButton, {}, toWindow(at)); }
    void move(QPoint at) { QTest::mouseMove(window(), toWindow(at)); }
    void release(QPoint at) { QTest::mouseRelease(window(), Qt::LeftButton, {}, toWindow(at)); }
    void click(QPoint at) { QTest::mouseClick(window(), Qt::LeftButton, {}, toWindow(at)); }
    void doubleClick(QPoint at) { QTest::mouseDClick(window(), Qt::LeftButton, {}, toWindow(at)); }
    // A press, two steps of the way and a release.
    void drag(QPoint from, QPoint to)
    {
        press(from);
        // The halfway point uses integer division: from (40, 40) to (90, 90) it passes (65, 65).
        move(from + (to - from) / 2);
        move(to);
        release(to);
    }

private:
    QWindow *window() const { return view_.window()->windowHandle(); }
    QPoint toWindow(QPoint client) const
    {
        // Client to global through the viewport, then global to window coordinates.
        return window()->mapFromGlobal(view_.viewport()->mapToGlobal(client));
    }
    CDrawView &view_;
};

} // namespace

// A person activates the window (here as a window manager does, by another window first and
// then this one), picks each tool from its command and draws with the mouse; nothing calls the
// view's activation in their place.
TEST_F(ProjectCommandsTest, EveryToolDrawsWithTheMouseOnceTheWindowIsActivated)
{
    ASSERT_TRUE(newProject(QStringLiteral("Tower")).isEmpty());
    view().setDpi(100, 100);  // a logical unit is a pixel: the shapes land where the mouse went
    QWidget *window = view().window();
    // Another window is made active first, so activating the plan window below is a change the
    // window system reports.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // Waits up to 20 seconds for `other` to become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 20000));
    // What a window manager does when a person clicks the window, or when a dialog over it closes.
    const auto activate = [window] {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window, 20000);
    };
    ASSERT_TRUE(activate());

    CDrawDoc &doc = app->document();
    PlanMouse mouse(view());
    // Refreshes command states and requires the command enabled before triggering it; an ASSERT in
    // this lambda returns only from the lambda, so the test goes on after it.
    const auto tool = [&](int id) {
        QAction *a = view().action(id);
        ASSERT_NE(a, nullptr) << id;
        view().updateCommandUI();
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    };
    // The client rectangle of an object.
    const auto onScreen = [&](CDrawObj *o) {
        // Maps the object's logical rectangle to client coordinates and builds a QRect from its
        // corners.
        const PlanRect r = view().LogicalToClient(o->position);
        return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    };

    struct Shape {
        int command;
        int tool;
        ShapeKind kind;
    };
    // Each shape has its own command, the tool that must stay current afterwards and the kind the
    // new object must have.
    const Shape shapes[] = {{ID_DRAW_LINE, ToolLine, ShapeKind::line},
                            {ID_DRAW_RECT, ToolRectangle, ShapeKind::rectangle},
                            {ID_DRAW_ROUNDRECT, ToolRoundRect, ShapeKind::roundRectangle},
                            {ID_DRAW_ELLIPSE, ToolEllipse, ShapeKind::ellipse},
                            {ID_DRAW_TEXT, ToolText, ShapeKind::text}};
    int row = 0;
    for (const Shape &s : shapes) {
        SCOPED_TRACE(s.command);
        // The text tool opens an input dialog during the drag; the watch types "Exit" and
        // confirms.
        if (s.kind == ShapeKind::text) {
            whenModal<CTextInputDlg>([](CTextInputDlg *dialog) {
                auto *edit = dialog->findChild<QLineEdit *>();
                ASSERT_NE(edit, nullptr);
                QTest::keyClicks(edit, QStringLiteral("Exit"));
                press(dialog, QDialogButtonBox::Ok);
            });
        }
        tool(s.command);
        // Each drag begins with the plan window made active again.
        ASSERT_TRUE(activate());
        const qsizetype before = doc.objects.size();
        // Each shape gets a 50-pixel square drag, 60 pixels right of the last: row 0 from (40, 40)
        // to (90, 90), row 1 from (100, 40) to (150, 90).
        const QPoint from(40 + 60 * row, 40), to(90 + 60 * row, 90);
        mouse.drag(from, to);
        ASSERT_EQ(doc.objects.size(), before + 1);
        // Every kind here, line and text included, is a CDrawRect, and the new object is last in
        // the document.
        auto *drawn = dynamic_cast<CDrawRect *>(doc.objects.last());
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->shape(), s.kind);
        // A text takes the size of its letters from where the drag began.
        if (s.kind == ShapeKind::text) {
            EXPECT_EQ(onScreen(drawn).normalized().topLeft(), from);
        } else {
            // With a logical unit equal to a pixel, the shape's client rectangle matches the drag,
            // whatever its direction.
            EXPECT_EQ(onScreen(drawn).normalized(), QRect(from, to).normalized());
        }
        // The tool stays for the next shape.
        EXPECT_EQ(EditorContext::current().s_currentTool, s.tool);
        if (s.kind == ShapeKind::text) {
            EXPECT_EQ(drawn->text, QStringLiteral("Exit"));
        }
        ++row;
    }

    // A polygon of three clicks, ended by a double click.
    tool(ID_DRAW_POLYGON);
    // The double-click lands on the last click's point; at least three points are kept, and the
    // tool then returns to Select.
    mouse.click({40, 150});
    mouse.click({140, 150});
    mouse.click({140, 220});
    mouse.doubleClick({140, 220});
    auto *polygon = dynamic_cast<CDrawPoly *>(doc.objects.last());
    ASSERT_NE(polygon, nullptr);
    EXPECT_GE(polygon->pointCount, 3);
    EXPECT_EQ(EditorContext::current().s_currentTool, ToolSelect);

    // Select, move and resize the rectangle with the Select tool.
    tool(ID_DRAW_SELECT);
    // Index 1 is the rectangle, drawn after the line; its client rectangle is (100, 40) to (150,
    // 90).
    CDrawObj *rectangle = doc.objects.at(1);
    const QRect drawn = onScreen(rectangle);
    mouse.click(drawn.center());
    EXPECT_TRUE(view().IsSelected(rectangle));
    EXPECT_EQ(view().m_selectedObjs.size(), 1);
    // Dragging from the centre of the selected rectangle moves it by (30, 50), to (130, 90)
    // through (180, 140).
    mouse.drag(drawn.center(), drawn.center() + QPoint(30, 50));
    EXPECT_EQ(onScreen(rectangle), drawn.translated(30, 50));
    const QRect moved = onScreen(rectangle);
    // Dragging the bottom-right corner by (25, 15) makes it end at (205, 155) while its top-left
    // stays.
    mouse.drag(moved.bottomRight(), moved.bottomRight() + QPoint(25, 15));
    EXPECT_EQ(onScreen(rectangle), QRect(moved.topLeft(), moved.bottomRight() + QPoint(25, 15)));
    // A rubber band round the ellipse selects it alone.
    const QRect ellipse = onScreen(doc.objects.at(3));
    // The band runs 5 pixels beyond the ellipse, from (215, 35) to (275, 95); the rectangle now
    // ends at x 205 and lies outside it.
    mouse.drag(ellipse.topLeft() - QPoint(5, 5), ellipse.bottomRight() + QPoint(5, 5));
    EXPECT_TRUE(view().IsSelected(doc.objects.at(3)));
    EXPECT_FALSE(view().IsSelected(rectangle));
}
