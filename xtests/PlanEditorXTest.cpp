// The plan editor on a real X server: a new project drawn with every tool by the mouse, an
// object selected, moved and resized, a device placed, the project saved and its plan file read
// back; a Russian text typed into the Text tool's box.
#include "Boxes.h"
#include "Desk.h"
#include "Menus.h"
#include "OtherConnection.h"
#include "ProjectFixtures.h"

#include "DeviceButton.h"
#include "DevicePropertiesDlg.h"
#include "Lookups.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "DrawView.h"
#include "EditorApp.h"
#include "EditorContext.h"
#include "LedrixTexts.h"
#include "MainFrame.h"
#include "PlanCommands.h"
#include "ProjectCommands.h"
#include "SymbolLibraryDlg.h"
#include "TextInputDlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>

namespace ledrix {
inline void PrintTo(const PlanRect &r, std::ostream *os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
} // namespace ledrix

using namespace ledrix;
using namespace varnel::xtest;

namespace {

// Equal but for the rounding of screen pixels to the plan's units.
// Symbols of the library that ships.
constexpr int kSmokeSymbol = 2;
constexpr int kPanelSymbol = 9;

bool near(const PlanRect &a, const PlanRect &b)
{
    return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1
           && std::abs(a.bottom - b.bottom) <= 1;
}

class PlanEditorXTest : public RealWindowTest {
protected:
    void TearDown() override
    {
        app.reset();
        EditorContext::reset();
        RealWindowTest::TearDown();
    }

    // Starts the editor as its main does and waits for its window to take the focus.
    QPointer<QWidget> start(Person &person)
    {
        person.post([this] {
            QApplication::setApplicationName(QStringLiteral("ledrix"));
            EditorContext::reset();
            app = std::make_unique<CEditorApp>(programFolder());
            if (!app->InitInstance({})) {
                ADD_FAILURE() << "the editor did not start";
                return;
            }
            app->showMainWindow();
        });
        QPointer<QWidget> frame = person.waitForShownWindow<CMainFrame>().data();
        if (frame)
            person.activate(frame);
        return frame;
    }
    // New Project from the toolbar: `name` typed into its box, Return.
    void newProject(Person &person, const QString &name)
    {
        button(person, ID_NEW_PROJECT);
        person.waitForFocusedWindow<CProjectNameDlg>();
        person.type(name);
        person.key(Qt::Key_Return);
        person.waitFor([&] { return app->project().projectOpen(); }, "the new project to open");
        person.waitForFocusedWindow<CMainFrame>();
    }
    // Clicks the toolbar button of command `id`.
    void button(Person &person, int id)
    {
        const QPointer<QWidget> b = person.gui([&] {
            CMainFrame *frame = app->mainFrame();
            return QPointer<QWidget>(frame->toolBar()->widgetForAction(frame->view()->action(id)));
        });
        ASSERT_TRUE(b) << "no toolbar button for " << id;
        person.clickOn(b);
    }
    // A point of the plan's window (the view's viewport) on the screen.
    QPoint plan(Person &person, QPoint client)
    {
        return person.gui([&] { return app->mainFrame()->view()->viewport()->mapToGlobal(client); });
    }
    // Where a point of the plan's window lies in the plan's own (logical) units.
    QPoint logical(Person &person, QPoint client)
    {
        return person.gui([&] { return app->mainFrame()->view()->ClientToLogical(client); });
    }
    int objectCount(Person &person)
    {
        return person.gui([&] { return int(app->document().objects.size()); });
    }
    void waitForObjects(Person &person, int n, const std::string &what)
    {
        person.waitFor([&] { return app->document().objects.size() == n; }, what);
    }

    // A project "Office" whose home plan holds navigation object 101 (at 200, 100) to plan 1,
    // "Floor", whose file holds one rectangle; the path of the project file.
    QString projectWithSubPlan()
    {
        const QString prj = varnel::fixtures::makeGraphicProject(
            QFileInfo(programFolder().file(QStringLiteral("Projects"))).absolutePath(), QStringLiteral("Office"));
        EXPECT_FALSE(prj.isEmpty());
        const QString dir = QFileInfo(prj).absolutePath() + QLatin1Char('/');
        EXPECT_TRUE(varnel::fixtures::execute(
            prj, {QStringLiteral("UPDATE Planos SET Denominacion = 'Office', Nivel = 0 WHERE ID_Plano = 0"),
                  QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (1, 'XX1.prt', 'Floor', 1)"),
                  QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, ID_SubPlano, "
                                 "Denominacion) VALUES (101, 1, 0, 0, 200, 100, 1, 'Door')")}));
        CDrawDoc home;
        EXPECT_TRUE(home.OnSaveDocument(dir + QStringLiteral("XX0.prt")));
        CDrawDoc floor;
        floor.AddObject(new CDrawRect(PlanRect(10, 10, 50, 50)));
        EXPECT_TRUE(floor.OnSaveDocument(dir + QStringLiteral("XX1.prt")));
        return prj;
    }
    // The number of objects a plan file holds, read by the editor's own code; -1 when it
    // cannot be read.
    static qsizetype objectsIn(const QString &planFile)
    {
        CDrawDoc read;
        return read.OnOpenDocument(planFile) ? read.objects.size() : -1;
    }
    // File > Open Project with the mouse; the path typed into the file box, Return.
    void chooseProject(Person &person, const QString &prj)
    {
        const QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(app->mainFrame()->menuBar()); });
        const QPointer<QAction> item = person.gui([&] { return QPointer<QAction>(app->mainFrame()->view()->action(ID_OPEN_PROJECT)); });
        ASSERT_TRUE(chooseWithMouse(person, bar, item));
        ASSERT_TRUE(person.waitForFocusedWindow<QFileDialog>());
        person.type(prj);
        person.key(Qt::Key_Return);
    }
    void openProject(Person &person, const QString &prj)
    {
        chooseProject(person, prj);
        ASSERT_TRUE(person.waitFor([&] { return app->project().projectOpen(); }, "the project to open"));
        person.waitForFocusedWindow<CMainFrame>();
    }
    // The focused message box, as the X server shows it, saved as a picture named `name`; then
    // Return closes it. Its text, read through the program.
    QString grabAndAnswer(Person &person, const QString &name)
    {
        const QPointer<QMessageBox> box = person.waitForFocusedWindow<QMessageBox>();
        if (!box)
            return {};
        person.waitUntilDrawn(box, name.toStdString());
        saveGrab(person, box, name);
        return answerWithReturn(person);
    }
    // The button of device `id` on the plan shown (null when it has none).
    QPointer<QWidget> deviceButton(Person &person, int id)
    {
        return person.gui([&] {
            for (QWidget *w : varnel::deviceButtons(app->mainFrame()->view())) {
                if (auto *b = qobject_cast<CDeviceButton *>(w); b && b->deviceId() == id)
                    return QPointer<QWidget>(b);
            }
            return QPointer<QWidget>();
        });
    }
    // Starts the editor and opens `prj`: the button of its navigation object 101, or null.
    QPointer<QWidget> startOnHomePlan(Person &person, const QString &prj)
    {
        if (!start(person))
            return {};
        openProject(person, prj);
        return deviceButton(person, 101);
    }
    // Clicks the OK button of the focused message box.
    void answerOk(Person &person)
    {
        const QPointer<QMessageBox> box = person.waitForFocusedWindow<QMessageBox>();
        ASSERT_TRUE(box);
        const QPointer<QWidget> ok = person.gui([&] { return QPointer<QWidget>(box->button(QMessageBox::Ok)); });
        ASSERT_TRUE(ok);
        person.clickOn(ok);
    }

    std::unique_ptr<CEditorApp> app;
};

TEST_P(PlanEditorXTest, EveryToolDrawsWithTheMouseAndTheSavedPlanHoldsTheDrawing)
{
    const QString projects = programFolder().file(QStringLiteral("Projects"));
    PlanRect rectangleAtEnd;
    runScenario([&](Person &person) {
        QPointer<QWidget> frame = start(person);
        ASSERT_TRUE(frame);

        newProject(person, QStringLiteral("Tower"));

        // The shapes: a drag each.
        struct Shape {
            int command;
            QPoint from, to;
            ShapeKind kind;
        };
        const Shape shapes[] = {
            {ID_DRAW_LINE, {60, 60}, {160, 100}, ShapeKind::line},
            {ID_DRAW_RECT, {200, 60}, {300, 140}, ShapeKind::rectangle},
            {ID_DRAW_ROUNDRECT, {340, 60}, {420, 120}, ShapeKind::roundRectangle},
            {ID_DRAW_ELLIPSE, {60, 180}, {160, 260}, ShapeKind::ellipse},
        };
        int n = 0;
        for (const Shape &s : shapes) {
            button(person, s.command);
            person.drag(plan(person, s.from), plan(person, s.to));
            waitForObjects(person, ++n, "the shape of command " + std::to_string(s.command));
            const auto [kind, position] = person.gui([&] {
                auto *r = dynamic_cast<CDrawRect *>(app->document().objects.last());
                return std::pair{r ? r->shape() : ShapeKind::text, r ? r->position : PlanRect{}};
            });
            EXPECT_EQ(kind, s.kind) << s.command;
            const QPoint from = logical(person, s.from);
            const QPoint to = logical(person, s.to);
            EXPECT_EQ(position, (PlanRect{to.x(), to.y(), from.x(), from.y()})) << s.command;
        }

        // A polygon: a click at each corner, a double click at the last.
        button(person, ID_DRAW_POLYGON);
        person.click(plan(person, {200, 180}));
        person.click(plan(person, {300, 190}));
        person.doubleClick(plan(person, {260, 260}));
        waitForObjects(person, ++n, "the polygon");
        person.waitFor([&] { return EditorContext::current().s_currentTool == ToolSelect; }, "the polygon to end");
        EXPECT_EQ(person.gui([&] {
                      auto *poly = dynamic_cast<CDrawPoly *>(app->document().objects.last());
                      return poly ? poly->pointCount : 0;
                  }),
                  3);

        // A text: its box asks for the words, a click places them.
        button(person, ID_DRAW_TEXT);
        ASSERT_TRUE(person.waitForFocusedWindow<CTextInputDlg>());
        person.type(QStringLiteral("Stairs"));
        person.key(Qt::Key_Return);
        person.waitForFocusedWindow<CMainFrame>();
        person.click(plan(person, {360, 200}));
        waitForObjects(person, ++n, "the text");
        EXPECT_EQ(person.gui([&] {
                      auto *r = dynamic_cast<CDrawRect *>(app->document().objects.last());
                      return r ? r->shape() : ShapeKind::line;
                  }),
                  ShapeKind::text);

        // Select the rectangle, move it, then resize it by its bottom-right handle.
        button(person, ID_DRAW_SELECT);
        person.click(plan(person, {250, 100}));
        ASSERT_TRUE(person.waitFor(
            [&] {
                CDrawView *view = app->mainFrame()->view();
                return view->m_selectedObjs.size() == 1 && view->m_selectedObjs.first() == app->document().objects[1];
            },
            "the rectangle to be selected"));
        // The corner where the drag that drew it ended (300,140) goes with the mouse, 20 across
        // and 30 down; then its handle there is dragged to (360,200).
        person.drag(plan(person, {250, 100}), plan(person, {270, 130}));
        const QPoint corner = logical(person, {320, 170});
        const QPoint other = logical(person, {220, 90});
        const PlanRect movedTo{corner.x(), corner.y(), other.x(), other.y()};
        ASSERT_TRUE(person.waitFor([&] { return near(app->document().objects[1]->position, movedTo); },
                                   "the rectangle to move"));
        person.drag(plan(person, {320, 170}), plan(person, {360, 200}));
        const QPoint grown = logical(person, {360, 200});
        ASSERT_TRUE(person.waitFor(
            [&] {
                return near(app->document().objects[1]->position, PlanRect{grown.x(), grown.y(), other.x(), other.y()});
            },
            "the rectangle to grow"));
        rectangleAtEnd = person.gui([&] { return app->document().objects[1]->position; });

        // Devices: a panel, then a smoke detector on it. Each: its symbol chosen from the
        // library, a click on the plan, its properties as offered.
        const std::pair<int, QPoint> devices[] = {{kPanelSymbol, {120, 400}}, {kSmokeSymbol, {200, 400}}};
        int placed = 0;
        for (const auto &[symbol, where] : devices) {
            button(person, ID_DRAW_OBJECTS);
            QPointer<CSymbolLibraryDlg> library = person.waitForFocusedWindow<CSymbolLibraryDlg>();
            ASSERT_TRUE(library);
            const QPoint item = person.gui([&, symbol = symbol] {
                auto *list = library->findChild<QTreeWidget *>();
                for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
                    QTreeWidgetItem *it = list->topLevelItem(i);
                    if (it->data(0, Qt::UserRole).toInt() == symbol)
                        return list->viewport()->mapToGlobal(list->visualItemRect(it).center());
                }
                return QPoint();
            });
            ASSERT_FALSE(item.isNull()) << "the library shows no symbol " << symbol;
            person.click(item);
            person.key(Qt::Key_Return);
            person.waitForFocusedWindow<CMainFrame>();
            person.click(plan(person, where));
            ASSERT_TRUE(person.waitForFocusedWindow<QDialog>());
            person.key(Qt::Key_Return);
            ++placed;
            ASSERT_TRUE(person.waitFor(
                [&] { return varnel::deviceButtons(app->mainFrame()->view()).size() == placed; },
                "the device's button on the plan"));
        }

        // Save Project from the toolbar.
        button(person, ID_SAVE_PROJECT);
        ASSERT_TRUE(person.waitFor([&] { return !app->document().IsModified(); }, "the project to be saved"));
        saveGrab(person, frame, QStringLiteral("ledrix"));
    });

    // The plan file, read by the editor's own code, holds what was drawn.
    CDrawDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(projects + QStringLiteral("/Tower/XX0.prt")));
    ASSERT_EQ(saved.objects.size(), 6);
    const ShapeKind kinds[] = {ShapeKind::line, ShapeKind::rectangle, ShapeKind::roundRectangle, ShapeKind::ellipse};
    for (int i = 0; i < 4; ++i) {
        auto *r = dynamic_cast<CDrawRect *>(saved.objects[i]);
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->shape(), kinds[i]) << i;
    }
    EXPECT_EQ(saved.objects[1]->position, rectangleAtEnd);
    auto *poly = dynamic_cast<CDrawPoly *>(saved.objects[4]);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->pointCount, 3);
    auto *text = dynamic_cast<CDrawRect *>(saved.objects[5]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->shape(), ShapeKind::text);
    OtherConnection prj(projects + QStringLiteral("/Tower/Tower.prj"));
    EXPECT_EQ(prj.one(QStringLiteral("SELECT COUNT(*) FROM Dispositivos WHERE ID_Plano = 0")).toInt(), 2);
}

TEST_P(PlanEditorXTest, ANavigationObjectDeletedAndNotSavedKeepsItsSubPlansDrawing)
{
    const QString prj = projectWithSubPlan();
    const QString floorFile = QFileInfo(prj).absolutePath() + QStringLiteral("/XX1.prt");
    runScenario([&](Person &person) {
        const QPointer<QWidget> door = startOnHomePlan(person, prj);
        ASSERT_TRUE(door) << "no button for the navigation object";

        // The navigation object's properties by a double click on it; Delete, confirmed.
        person.doubleClick(person.at(door));
        const QPointer<QDialog> properties = person.waitForFocusedWindow<QDialog>();
        ASSERT_TRUE(properties);
        const QPointer<QWidget> remove = person.gui(
            [&] { return QPointer<QWidget>(properties->findChild<QWidget *>(QString::number(kIdcDelete))); });
        ASSERT_TRUE(remove);
        person.clickOn(remove);
        answerOk(person);
        ASSERT_TRUE(person.waitFor([&] { return varnel::deviceButtons(app->mainFrame()->view()).isEmpty(); },
                                   "the navigation object to go"));

        // File > Close; OK to losing the changes.
        const QPointer<QMenuBar> bar = person.gui([&] { return QPointer<QMenuBar>(app->mainFrame()->menuBar()); });
        const QPointer<QAction> close = person.gui([&] { return QPointer<QAction>(app->mainFrame()->view()->action(ID_CLOSE_PROJECT)); });
        ASSERT_TRUE(chooseWithMouse(person, bar, close));
        answerOk(person);
        ASSERT_TRUE(person.waitFor([&] { return !app->project().projectOpen(); }, "the project to close"));
        person.waitForFocusedWindow<CMainFrame>();

        // Opened again, the navigation object leads to the plan it led to.
        openProject(person, prj);
        ASSERT_TRUE(person.waitFor([&] { return varnel::deviceButtons(app->mainFrame()->view()).size() == 1; },
                                   "the navigation object back on the home plan"));
    });
    EXPECT_EQ(objectsIn(floorFile), 1);
    OtherConnection file(prj);
    EXPECT_EQ(file.one(QStringLiteral("SELECT COUNT(*) FROM Planos WHERE ID_Plano = 1")).toInt(), 1);
}

TEST_P(PlanEditorXTest, APlanThatCannotBeSavedKeepsItsDrawingWhenThePersonGoesHome)
{
    const QString prj = projectWithSubPlan();
    const QString floorFile = QFileInfo(prj).absolutePath() + QStringLiteral("/XX1.prt");
    runScenario([&](Person &person) {
        const QPointer<QWidget> door = startOnHomePlan(person, prj);
        ASSERT_TRUE(door) << "no button for the navigation object";

        // Into "Floor" by a right click on its navigation object.
        person.click(person.at(door), Qt::RightButton);
        ASSERT_TRUE(person.waitFor([&] { return app->projectCommands()->shownPlanId() == 1; }, "plan Floor shown"));
        waitForObjects(person, 1, "Floor's rectangle");

        // A folder now stands where the plan's file was: no save can replace it.
        ASSERT_TRUE(QFile::remove(floorFile));
        ASSERT_TRUE(QDir().mkpath(floorFile));

        button(person, ID_DRAW_RECT);
        person.drag(plan(person, {200, 60}), plan(person, {300, 140}));
        waitForObjects(person, 2, "the new rectangle");

        // Home from the toolbar: the save fails, the box names the file and the cause, and
        // Return closes it.
        button(person, ID_GO_HOME);
        EXPECT_EQ(answerWithReturn(person), person.gui([&] {
            return text(kStrPlanNotSaved).arg(QDir::toNativeSeparators(floorFile), app->document().saveFailure().reason);
        }));
        person.waitForFocusedWindow<CMainFrame>();
        const auto [shown, objects, modified] = person.gui([&] {
            return std::tuple{app->projectCommands()->shownPlanId(), int(app->document().objects.size()),
                              app->document().IsModified()};
        });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(objects, 2);
        EXPECT_TRUE(modified);
    });
}

// Save Project writes the plan file, then its picture, then the rows. A picture that cannot be
// written stops the save there: the box on the screen names the picture and the cause, the
// file holds the drawing and the project file keeps its rows.
TEST_P(PlanEditorXTest, ASaveWhosePictureCannotBeWrittenCommitsNothing)
{
    const QString prj = projectWithSubPlan();
    const QString home = QFileInfo(prj).absolutePath() + QStringLiteral("/XX0.prt");
    const QString picture = QFileInfo(prj).absolutePath() + QStringLiteral("/XX0.prd");
    runScenario([&](Person &person) {
        const QPointer<QWidget> door = startOnHomePlan(person, prj);
        ASSERT_TRUE(door) << "no button for the navigation object";
        // A folder where the picture belongs: no save can replace it.
        QFile::remove(picture);
        ASSERT_TRUE(QDir().mkpath(picture));

        // The door dragged 60 pixels to the right (a row), a rectangle drawn (the file).
        const QPoint from = person.at(door);
        person.drag(from, from + QPoint(60, 0));
        ASSERT_TRUE(person.waitFor([&] { return app->document().IsModified(); }, "the door to move"));
        button(person, ID_DRAW_RECT);
        person.drag(plan(person, {300, 200}), plan(person, {380, 260}));
        waitForObjects(person, 1, "the rectangle");

        button(person, ID_SAVE_PROJECT);
        const QString shown = grabAndAnswer(person, QStringLiteral("ledrix_picture_not_saved"));
        EXPECT_EQ(shown, person.gui([&] {
            return text(kStrPlanNotSaved).arg(QDir::toNativeSeparators(picture), app->document().saveFailure().reason);
        }));
        person.waitForFocusedWindow<CMainFrame>();
        EXPECT_TRUE(person.gui([&] { return app->document().IsModified(); }));
    });
    EXPECT_EQ(objectsIn(home), 1);
    OtherConnection file(prj);
    EXPECT_EQ(file.one(QStringLiteral("SELECT X FROM Dispositivos WHERE ID_Dispositivo = 101")).toInt(), 200);
}

// A file that is no project is refused with its cause in a box on the screen; nothing is made
// beside it and nothing opens.
TEST_P(PlanEditorXTest, AProjectCutShortIsRefusedWithItsCause)
{
    const QString prj = projectWithSubPlan();
    const QString folder = QFileInfo(prj).absolutePath();
    QByteArray bytes;
    {
        QFile file(prj);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        bytes = file.readAll();
        ASSERT_GT(bytes.size(), 3 * 4096);
        bytes.truncate(3 * 4096);
        ASSERT_TRUE(file.resize(bytes.size()));
    }
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    runScenario([&](Person &person) {
        ASSERT_TRUE(start(person));
        chooseProject(person, prj);
        const QString shown = grabAndAnswer(person, QStringLiteral("ledrix_project_refused"));
        EXPECT_EQ(shown, person.gui([&] {
            return text(kStrProjectRefused).arg(QDir::toNativeSeparators(prj), text(kStrCauseDamaged));
        }));
        person.waitForFocusedWindow<CMainFrame>();
        EXPECT_FALSE(person.gui([&] { return app->project().projectOpen(); }));
    });
    QFile file(prj);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
}

// Text of another alphabet, typed key by key into the Text tool's box, arrives whole: in the
// box, in the text object placed on the plan and in the plan file saved.
TEST_P(PlanEditorXTest, RussianTextTypedIntoTheTextToolArrivesWhole)
{
    const QString typed = QStringLiteral("Лестница Б — этаж 2, ёЁ");
    const QString projects = programFolder().file(QStringLiteral("Projects"));
    QString inTheBox;
    QString placed;
    runScenario([&](Person &person) {
        ASSERT_TRUE(start(person));
        newProject(person, QStringLiteral("Tower"));

        button(person, ID_DRAW_TEXT);
        const QPointer<CTextInputDlg> box = person.waitForFocusedWindow<CTextInputDlg>();
        person.type(typed);
        person.waitFor(
            [&] {
                auto *field = box ? box->findChild<QLineEdit *>(QString::number(kIdcText)) : nullptr;
                return field && field->text().size() >= typed.size();
            },
            "every typed character in the box");
        inTheBox = person.gui([&] { return box->findChild<QLineEdit *>(QString::number(kIdcText))->text(); });
        person.key(Qt::Key_Return);
        person.waitForFocusedWindow<CMainFrame>();
        person.click(plan(person, {200, 200}));
        waitForObjects(person, 1, "the text");
        placed = person.gui([&] { return app->document().objects.last()->text; });

        button(person, ID_SAVE_PROJECT);
        person.waitFor([&] { return !app->document().IsModified(); }, "the project to be saved");
    });
    EXPECT_EQ(inTheBox.toStdString(), typed.toStdString());
    EXPECT_EQ(placed.toStdString(), typed.toStdString());
    CDrawDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(projects + QStringLiteral("/Tower/XX0.prt")));
    ASSERT_EQ(saved.objects.size(), 1);
    EXPECT_EQ(saved.objects[0]->text.toStdString(), typed.toStdString());
}

VARNEL_IN_EVERY_LANGUAGE(PlanEditorXTest);

} // namespace
