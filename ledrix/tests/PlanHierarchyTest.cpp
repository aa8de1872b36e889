// The plan hierarchy through the plan window: sub-plans, the deletion of devices with their
// branches, the plan tree, the device buttons and the size change across every plan, against
// temporary program folders.
#include "DeviceButton.h"
#include "DialogTestSupport.h"
#include "Files.h"
#include "EditorWindowTest.h"
#include "DrawObj.h"
#include "DrawView.h"
#include "EditorApp.h"
#include "EditorContext.h"
#include "GraphicTestSupport.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "PlanCommands.h"
#include "PlanIcons.h"
#include "PlanTreeDlg.h"
#include "ProjectCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

using namespace ledrix;
using namespace ledrix::test;

namespace {

constexpr QSize kArea{865, 525};

// One row of Planos and the navigation object that leads to it.
struct Plan {
    int id;
    const char *name;
    int level;
};

class PlanHierarchyTest : public EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        prj = project(QStringLiteral("Office"));
        projectDir = QFileInfo(prj).absolutePath() + QLatin1Char('/');
        // Every message box is answered with `answer` and noted.
        QObject::connect(&boxWatch, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                boxes << box->objectName();
                boxTexts << box->text();
                box->button(box->button(answer) ? answer : QMessageBox::Ok)->click();
            }
        });
        boxWatch.start(5);
    }
    void TearDown() override
    {
        boxWatch.stop();
        EditorWindowTest::TearDown();
    }
    varnel::GraphicProject &graphic() { return app->project(); }

    void sql(const QStringList &statements) { ASSERT_TRUE(varnel::fixtures::execute(prj, statements)); }
    // Plans below the home plan "Office", each with its navigation object (id 100 + plan id)
    // on `parent` at X 200, Y 100.
    void addPlan(int id, const char *name, int level, int parent)
    {
        sql({QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (%1, 'XX%1.prt', '%2', %3)")
                 .arg(id).arg(QLatin1String(name)).arg(level),
             QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y, ID_SubPlano, "
                            "Denominacion) VALUES (%1, 1, %2, 0, 200, 100, %3, 'Door')")
                 .arg(100 + id).arg(parent).arg(id)});
    }
    void addDevice(int id, int plan, int x = 100, int y = 100, int symbol = 2)
    {
        sql({QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, Central, Lazo, "
                            "Direccion, X, Y, Denominacion) VALUES (%1, %4, %2, 1, 1, 1, %1, %3, %5, 'Smoke')")
                 .arg(id).arg(plan).arg(x).arg(symbol).arg(y)});
    }
    void nameHome() { sql({QStringLiteral("UPDATE Planos SET Denominacion = 'Office', Nivel = 0 WHERE ID_Plano = 0")}); }
    void openProject()
    {
        commands().askProjectFile = [this](const QString &) { return prj; };
        view().OnCmdMsg(ID_OPEN_PROJECT);
        ASSERT_TRUE(graphic().projectOpen());
        if (EditorContext::current().g_projectSize == QSize(0, 0)) {
            EditorContext::current().g_projectSize = kArea;
            view().SetAreaSize(kArea);
        }
    }
    // The rows of a table of the working copy, by id.
    QList<int> ids(const char *table)
    {
        OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
        QSqlQuery q(work.db);
        const QString column = QLatin1String(table) == QLatin1String("Planos") ? QStringLiteral("ID_Plano")
                                                                                : QStringLiteral("ID_Dispositivo");
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(column, QLatin1String(table))));
        QList<int> out;
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    QString planPane() const { return app->mainFrame()->planPane()->text(); }
    QPoint stored(int deviceId)
    {
        OtherConnection work(projectDir + QStringLiteral("Office.tmp"));
        return QPoint(work.one(QStringLiteral("SELECT X FROM Dispositivos WHERE ID_Dispositivo = ?"), {deviceId}).toInt(),
                      work.one(QStringLiteral("SELECT Y FROM Dispositivos WHERE ID_Dispositivo = ?"), {deviceId}).toInt());
    }
    void touch(const QString &name)
    {
        QFile f(projectDir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    void addRectangle(PlanRect r = PlanRect(10, 10, 50, 50)) { app->document().AddObject(new CDrawRect(r)); }

    QString prj;
    QString projectDir;
    QStringList boxes;
    QStringList boxTexts;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QTimer boxWatch;
    QString treeSelection;
};

// ---- sub-plans and deletion ------------------------------------------------------------

TEST_F(PlanHierarchyTest, ASubPlanOfALevel2PlanIsLevel3AndItsModifiedParentIsSavedFirst)
{
    nameHome();
    addPlan(1, "Floor", 1, 0);
    addPlan(2, "Wing", 2, 1);
    sql({QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, X, Y) "
                        "VALUES (7, 1, 2, 0, 300, 200)")});
    openProject();
    commands().ChangePlan(2);
    addRectangle();
    ASSERT_TRUE(app->document().IsModified());

    const qint32 id = commands().CreateSubPlan(7, QStringLiteral("Room"), 2);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(commands().shownPlanId(), 3);
    EXPECT_EQ(planPane(), QStringLiteral("Plan: Room"));
    EXPECT_EQ(app->mainFrame()->levelPane()->text(), QStringLiteral("Level: 3"));
    EXPECT_EQ(app->document().pathName(), projectDir + QStringLiteral("XX3.prt"));
    EXPECT_TRUE(app->document().objects.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(projectDir + QStringLiteral("XX3.prt")));
    // The parent's drawing reached its file before the new plan was made.
    CDrawDoc parent;
    ASSERT_TRUE(parent.OnOpenDocument(projectDir + QStringLiteral("XX2.prt")));
    EXPECT_EQ(parent.objects.size(), 1);
    // The project file holds the finished plan and the navigation object's link at once.
    OtherConnection file(prj);
    EXPECT_EQ(file.one(QStringLiteral("SELECT Fondo || '|' || Denominacion || '|' || Nivel FROM Planos WHERE ID_Plano = 3"))
                  .toString(),
              QStringLiteral("XX3.prt|Room|3"));
    EXPECT_EQ(file.one(QStringLiteral("SELECT ID_SubPlano FROM Dispositivos WHERE ID_Dispositivo = 7")).toInt(), 3);
    // The next plan takes the next id; a device without a row makes none.
    EXPECT_EQ(commands().CreateSubPlan(999, QStringLiteral("None"), 3), -1);
    EXPECT_EQ(ids("Planos"), (QList<int>{0, 1, 2, 3}));
}

TEST_F(PlanHierarchyTest, DeletingANavigationObjectRemovesItsWholeBranchAndNothingElse)
{
    nameHome();
    addPlan(1, "Floor", 1, 0);    // navigation object 101 on the home plan
    addPlan(2, "Wing", 2, 1);     // 102 on plan 1
    addPlan(3, "Stairs", 2, 1);   // 103 on plan 1
    addPlan(4, "Annex", 1, 0);    // 104 on the home plan: another branch
    addDevice(1, 0);
    addDevice(11, 1);
    addDevice(21, 2);
    addDevice(31, 3);
    addDevice(41, 4);
    for (int plan = 0; plan <= 4; ++plan) {
        touch(QStringLiteral("XX%1.prt").arg(plan));
        touch(QStringLiteral("XX%1.prd").arg(plan));
    }
    QFile::remove(projectDir + QStringLiteral("XX0.prt")); // the home plan's file comes from a save
    openProject();
    ASSERT_TRUE(commands().SaveProject());
    EXPECT_EQ(buttons().size(), 3);

    const auto expectFiles = [this](const std::function<bool(int plan)> &kept) {
        for (int plan = 1; plan <= 4; ++plan) {
            for (const char *ext : {"prt", "prd"}) {
                const QString name = QStringLiteral("XX%1.%2").arg(plan).arg(QLatin1String(ext));
                EXPECT_EQ(QFileInfo::exists(projectDir + name), kept(plan)) << name.toStdString();
            }
        }
    };
    commands().DeleteDevice(101);
    EXPECT_EQ(ids("Planos"), (QList<int>{0, 4}));
    EXPECT_EQ(ids("Dispositivos"), (QList<int>{1, 41, 104}));
    // The project file lists the branch until the deletion is committed: its files stay.
    expectFiles([](int) { return true; });
    EXPECT_EQ(commands().shownPlanId(), 0);
    EXPECT_EQ(graphic().planos()->ID_Plano, 0);
    EXPECT_EQ(planPane(), QStringLiteral("Plan: Office"));
    EXPECT_TRUE(app->document().IsModified());
    QList<int> left;
    for (CDeviceButton *b : buttons())
        left << b->deviceId();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (QList<int>{1, 104}));

    // A device without a row deletes nothing, whatever row the set stands on.
    varnel::FindDevice(*graphic().dispositivos(), 41);
    commands().DeleteDevice(5000);
    EXPECT_EQ(ids("Dispositivos"), (QList<int>{1, 41, 104}));

    ASSERT_TRUE(commands().SaveProject());
    expectFiles([](int plan) { return plan == 4; });
    OtherConnection file(prj);
    EXPECT_EQ(file.one(QStringLiteral("SELECT group_concat(ID_Plano) FROM Planos")).toString(), QStringLiteral("0,4"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PlanHierarchyTest, DeletingTheBranchThatHoldsTheShownPlanShowsItsNearestParentLeft)
{
    nameHome();
    addPlan(1, "Floor", 1, 0);
    addPlan(2, "Wing", 2, 1);
    addPlan(3, "Room", 3, 2);
    openProject();
    commands().ChangePlan(3);
    addRectangle();
    commands().DeleteDevice(102); // plan 2 and plan 3 go; the unsaved drawing of plan 3 too
    EXPECT_EQ(commands().shownPlanId(), 1);
    EXPECT_EQ(planPane(), QStringLiteral("Plan: Floor"));
    EXPECT_TRUE(app->document().objects.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(projectDir + QStringLiteral("XX3.prt")));
    EXPECT_EQ(ids("Planos"), (QList<int>{0, 1}));
}

TEST_F(PlanHierarchyTest, ACycleOfSubPlansNeitherHangsNorReachesAboveTheDevice)
{
    nameHome();
    addPlan(1, "Floor", 1, 0);
    addPlan(2, "Wing", 2, 1);
    // Damage: plan 2 leads back to plan 1 and to the home plan, and plan 1 to itself.
    sql({QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, ID_SubPlano) VALUES (50, 1, 2, 0, 1)"),
         QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, ID_SubPlano) VALUES (51, 1, 2, 0, 0)"),
         QStringLiteral("INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, ID_SubPlano) VALUES (52, 1, 1, 0, 1)")});
    addDevice(1, 0);
    openProject();

    // The tree lists each plan once.
    QStringList listed;
    whenModal<CPlanTreeDlg>([&](CPlanTreeDlg *dialog) {
        for (QTreeWidgetItemIterator it(dialog->tree()); *it; ++it)
            listed << (*it)->text(0);
        dialog->close();
    });
    view().OnCmdMsg(ID_VIEW_TREE);
    EXPECT_EQ(listed, (QStringList{"Office", "Floor", "Wing"}));

    commands().DeleteDevice(101);
    EXPECT_EQ(ids("Planos"), (QList<int>{0}));
    EXPECT_EQ(ids("Dispositivos"), (QList<int>{1}));
    EXPECT_EQ(commands().shownPlanId(), 0);
}

// ---- a save that fails before a switch ----------------------------------------------------

// Puts a folder where a plan file is: its save fails, whoever runs it.
void blockFile(const QString &path)
{
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkdir(path));
}

TEST_F(PlanHierarchyTest, APlanThatCannotBeSavedIsNotLeftAndKeepsItsDrawing)
{
    nameHome();
    addPlan(1, "Floor", 1, 0); // navigation object 101 on the home plan
    addPlan(2, "Wing", 2, 1);  // 102 on plan 1
    openProject();
    for (int plan : {2, 1, 0}) {
        commands().ChangePlan(plan);
        ASSERT_TRUE(commands().SaveProject());
    }
    const auto treeSelects = [this](const char *name) {
        return [this, name] {
            whenModal<CPlanTreeDlg>([this, name](CPlanTreeDlg *dialog) {
                QTreeWidget *tree = dialog->tree();
                tree->setCurrentItem(tree->findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive).value(0));
                treeSelection = tree->currentItem()->text(0);
                EXPECT_TRUE(dialog->isVisible());
                dialog->close();
            });
            view().OnCmdMsg(ID_VIEW_TREE);
        };
    };
    const auto rightPress = [this](int deviceId) {
        return [this, deviceId] {
            CDeviceButton *b = button(deviceId);
            ASSERT_NE(b, nullptr);
            QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                              Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(b, &event);
        };
    };
    const struct {
        const char *how;
        int from;
        int to;
        std::function<void()> leave;
    } cases[] = {
        {"Up", 2, 1, [this] { view().OnCmdMsg(ID_GO_UP); }},
        {"Home", 2, 0, [this] { view().OnCmdMsg(ID_GO_HOME); }},
        {"tree", 2, 0, treeSelects("Office")},
        {"navigation object", 1, 2, rightPress(102)},
    };
    for (const auto &c : cases) {
        commands().ChangePlan(c.from);
        const QString pane = planPane();
        addRectangle();
        const QString file = projectDir + QStringLiteral("XX%1.prt").arg(c.from);
        blockFile(file);
        boxes.clear();
        treeSelection.clear();
        c.leave();
        EXPECT_EQ(boxes, QStringList{QString::number(kStrPlanNotSaved)}) << c.how;
        EXPECT_EQ(commands().shownPlanId(), c.from) << c.how;
        EXPECT_EQ(graphic().planos()->ID_Plano.value(), c.from) << c.how;
        EXPECT_EQ(planPane(), pane) << c.how;
        EXPECT_EQ(app->document().objects.size(), 1) << c.how;
        EXPECT_TRUE(app->document().IsModified()) << c.how;
        if (QByteArray(c.how) == "tree") {
            EXPECT_EQ(treeSelection, QStringLiteral("Wing")); // the plan shown stays selected
        }

        // Once the file can be written, the same command saves the drawing and switches.
        ASSERT_TRUE(QDir().rmdir(file));
        boxes.clear();
        c.leave();
        EXPECT_TRUE(boxes.isEmpty()) << c.how;
        EXPECT_EQ(commands().shownPlanId(), c.to) << c.how;
        CDrawDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(file)) << c.how;
        EXPECT_EQ(saved.objects.size(), 1) << c.how;
        commands().ChangePlan(c.from);
        app->document().DeleteContents();
        ASSERT_TRUE(commands().SaveProject());
    }
}

// ---- the plan tree ---------------------------------------------------------------------

TEST_F(PlanHierarchyTest, TheTreeListsSubPlansUnderTheirParentsAndSelectingSwitches)
{
    nameHome();
    // Navigation objects 103 (to "A") and 105 (to "B") on the home plan: "A" comes first.
    addPlan(5, "B", 1, 0);
    addPlan(3, "A", 1, 0);
    addPlan(8, "A1", 2, 3);
    addPlan(9, "B1", 2, 5);
    openProject();
    commands().ChangePlan(8);

    QStringList shape;
    QString selected;
    bool stillOpen = false;
    QString paneAfter;
    bool hasIcons = true;
    whenModal<CPlanTreeDlg>([&](CPlanTreeDlg *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("130"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Hierarchic overview of plans"));
        EXPECT_EQ(dialog->findChild<QLabel *>()->text(), QStringLiteral("Select to change the plan"));
        QTreeWidget *tree = dialog->tree();
        EXPECT_EQ(tree->objectName(), QStringLiteral("161"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
                ++depth;
            shape << QString(depth, QLatin1Char('-')) + (*it)->text(0);
            hasIcons = hasIcons && !(*it)->icon(0).isNull();
        }
        selected = tree->currentItem()->text(0);
        // Choosing "B" switches at once; the dialog stays.
        const QList<QTreeWidgetItem *> b = tree->findItems(QStringLiteral("B"), Qt::MatchExactly | Qt::MatchRecursive);
        tree->setCurrentItem(b.value(0));
        paneAfter = planPane();
        stillOpen = dialog->isVisible();
        dialog->close();
    });
    view().OnCmdMsg(ID_VIEW_TREE);
    EXPECT_EQ(shape, (QStringList{"Office", "-A", "--A1", "-B", "--B1"}));
    EXPECT_TRUE(hasIcons);
    EXPECT_EQ(selected, QStringLiteral("A1"));
    EXPECT_EQ(paneAfter, QStringLiteral("Plan: B"));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(commands().shownPlanId(), 5);
}

// ---- device buttons --------------------------------------------------------------------

class DeviceButtonTest : public PlanHierarchyTest {
protected:
    void SetUp() override
    {
        PlanHierarchyTest::SetUp();
        nameHome();
        addPlan(1, "Floor", 1, 0); // navigation object 101 at (200, 100)
        addDevice(1, 0, 100, 100);
        addDevice(2, 0, 400, 300, 9999); // its symbol is not in the library
        openProject();
        commands().buttonHost().editDeviceProperties = [this](qint32 id) { edited << id; };
    }
    void send(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton,
              Qt::MouseButtons held = Qt::NoButton)
    {
        QMouseEvent event(type, QPointF(local), target->mapToGlobal(QPointF(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Presses at `grab` in the button, moves by `by` and releases.
    void drag(CDeviceButton *b, QPoint grab, QPoint by)
    {
        send(b, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        send(b, QEvent::MouseMove, grab + by, Qt::NoButton, Qt::LeftButton);
        send(b, QEvent::MouseButtonRelease, grab + by - (b->pos() - startPos), Qt::LeftButton);
    }
    void doubleClick(CDeviceButton *b)
    {
        const QPoint p(12, 12);
        send(b, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(b, QEvent::MouseButtonRelease, p);
        send(b, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        send(b, QEvent::MouseButtonRelease, p);
    }

    QList<qint32> edited;
    QPoint startPos;
};

TEST_F(DeviceButtonTest, ButtonsAreCentredOnTheirDevicesWithTheirIcons)
{
    ASSERT_EQ(buttons().size(), 3);
    EXPECT_EQ(button(1)->geometry(), QRect(88, 88, 24, 24));
    EXPECT_EQ(button(101)->subPlanId(), 1);
    EXPECT_FALSE(button(1)->icon().isNull());
    EXPECT_EQ(button(2)->icon().pixmap(24).toImage(), missingSymbolIcon(24).pixmap(24).toImage());
    EXPECT_NE(button(1)->icon().pixmap(24).toImage(), missingSymbolIcon(24).pixmap(24).toImage());
    EXPECT_EQ(button(1)->cursor().shape(), Qt::ArrowCursor);
    // Scrolling moves them with the drawing.
    ASSERT_GE(view().horizontalScrollBar()->maximum(), 30);
    view().horizontalScrollBar()->setValue(30);
    EXPECT_EQ(button(1)->pos(), QPoint(58, 88));
}

TEST_F(DeviceButtonTest, ADragStoresThePlaceWhereverTheIconWasGrabbed)
{
    for (const QPoint grab : {QPoint(1, 1), QPoint(12, 12), QPoint(22, 5)}) {
        CDeviceButton *b = button(1);
        const QPoint before = stored(1);
        startPos = b->pos();
        drag(b, grab, QPoint(50, 0));
        EXPECT_EQ(stored(1), before + QPoint(50, 0)) << grab.x();
        EXPECT_EQ(b->pos(), startPos + QPoint(50, 0));
    }
    EXPECT_TRUE(app->document().IsModified());
    EXPECT_TRUE(edited.isEmpty()); // a press and release opens nothing

    // Beyond the right or bottom edge the drop is undone; the left and top are not checked.
    for (const QPoint by : {QPoint(800, 0), QPoint(0, 500), QPoint(-300, -150)}) {
        CDeviceButton *b = button(1);
        const QPoint before = stored(1);
        startPos = b->pos();
        drag(b, QPoint(12, 12), by);
        const bool undone = before.x() + by.x() > kArea.width() || before.y() + by.y() > kArea.height();
        EXPECT_EQ(stored(1), undone ? before : before + by) << by.x() << "," << by.y();
        EXPECT_EQ(b->pos(), undone ? startPos : startPos + by);
    }
}

TEST_F(DeviceButtonTest, WithAnotherToolNothingMovesAndADoubleClickOpensNothing)
{
    CDeviceButton *b = button(1);
    startPos = b->pos();
    EditorContext::current().s_currentTool = ToolLine;
    drag(b, QPoint(12, 12), QPoint(50, 0));
    doubleClick(b);
    EXPECT_EQ(stored(1), QPoint(100, 100));
    EXPECT_EQ(b->pos(), startPos);
    EXPECT_TRUE(edited.isEmpty());

    EditorContext::current().s_currentTool = ToolSelect;
    doubleClick(b);
    EXPECT_EQ(edited, QList<qint32>{1});
    EXPECT_EQ(stored(1), QPoint(100, 100));
}

TEST_F(DeviceButtonTest, ARightPressFollowsANavigationObjectWhateverTheTool)
{
    send(button(1), QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(commands().shownPlanId(), 0);
    EditorContext::current().s_currentTool = ToolRectangle;
    send(button(101), QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(commands().shownPlanId(), 1);
    EXPECT_EQ(planPane(), QStringLiteral("Plan: Floor"));
    EXPECT_TRUE(buttons().isEmpty());
}

// ---- the size change across every plan -------------------------------------------------

class SizeChangeTest : public PlanHierarchyTest {
protected:
    void SetUp() override
    {
        PlanHierarchyTest::SetUp();
        nameHome();
        addPlan(1, "Floor", 1, 0);   // navigation object 101 at (200, 100)
        addPlan(2, "Wing", 2, 1);    // 102 on plan 1
        addDevice(1, 0, 300, 200);
        openProject();
        // One rectangle on each plan, saved.
        for (int plan : {0, 1, 2}) {
            commands().ChangePlan(plan);
            addRectangle(PlanRect(-400 + plan * 10, 250, -300, 200));
            ASSERT_TRUE(commands().SaveProject());
        }
        commands().ChangePlan(1);
    }
    // A folder in the way of the wing's file (plan 2), the file kept aside; and the file back.
    void blockWing()
    {
        ASSERT_TRUE(QFile::copy(wing(), wing() + QStringLiteral(".away")));
        blockFile(wing());
    }
    void unblockWing()
    {
        ASSERT_TRUE(QDir().rmdir(wing()));
        ASSERT_TRUE(QFile::rename(wing() + QStringLiteral(".away"), wing()));
    }
    QString wing() const { return projectDir + QStringLiteral("XX2.prt"); }
    // A change to `size` that goes through without a message.
    void changeGoesThrough(QSize size)
    {
        boxes.clear();
        view().ApplyProjectSize(size);
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_EQ(EditorContext::current().g_projectSize, size);
    }
    // The rectangles of every plan file, and the area each file stores.
    QList<PlanRect> rectangles(QList<QSize> *areas = nullptr)
    {
        QList<PlanRect> out;
        const QSize keep = EditorContext::current().g_projectSize;
        for (int plan : {0, 1, 2}) {
            const QString path = projectDir + QStringLiteral("XX%1.prt").arg(plan);
            if (!QFileInfo(path).isFile())
                continue;
            EditorContext::current().g_projectSize = QSize(0, 0);
            CDrawDoc doc;
            EXPECT_TRUE(doc.OnOpenDocument(path));
            for (CDrawObj *o : doc.objects)
                out << o->position;
            if (areas)
                *areas << EditorContext::current().g_projectSize;
        }
        EditorContext::current().g_projectSize = keep;
        return out;
    }
};

TEST_F(SizeChangeTest, GrowingShiftsEveryPlansObjectsAndLeavesTheDevices)
{
    view().ApplyProjectSize(QSize(965, 625));
    QList<QSize> areas;
    EXPECT_EQ(rectangles(&areas), (QList<PlanRect>{{-450, 300, -350, 250}, {-440, 300, -350, 250}, {-430, 300, -350, 250}}));
    EXPECT_EQ(areas, (QList<QSize>{{965, 625}, {965, 625}, {965, 625}}));
    EXPECT_EQ(stored(1), QPoint(300, 200));
    EXPECT_EQ(stored(101), QPoint(200, 100));
    EXPECT_EQ(commands().shownPlanId(), 1);
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(965, 625));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SizeChangeTest, AShrinkThatFitsAsksNothing)
{
    view().ApplyProjectSize(QSize(765, 525));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(rectangles(), (QList<PlanRect>{{-350, 250, -250, 200}, {-340, 250, -250, 200}, {-330, 250, -250, 200}}));
    EXPECT_EQ(commands().shownPlanId(), 1);
}

TEST_F(SizeChangeTest, AShrinkThatLosesADeviceAsksAndYesDeletesItsBranchAndTheObjectsOutside)
{
    // Plan 2 also gets an object beyond 500 pixels, and the walk starts there.
    commands().ChangePlan(2);
    addRectangle(PlanRect(100, 0, 200, -50)); // client 532..632
    ASSERT_TRUE(commands().SaveProject());
    varnel::DispositivosActivos &devices = *graphic().dispositivos();
    ASSERT_TRUE(varnel::FindDevice(devices, 102) && devices.edit());
    devices.X = 520; // the navigation object to plan 2, on plan 1
    ASSERT_TRUE(devices.update());
    const QList<PlanRect> before = rectangles();

    answer = QMessageBox::No;
    view().ApplyProjectSize(QSize(500, 525));
    EXPECT_EQ(boxes, QStringList{"61452"});
    EXPECT_EQ(EditorContext::current().g_projectSize, kArea);
    EXPECT_EQ(rectangles(), before);
    EXPECT_EQ(ids("Planos"), (QList<int>{0, 1, 2}));

    boxes.clear();
    answer = QMessageBox::Yes;
    view().ApplyProjectSize(QSize(500, 525));
    EXPECT_EQ(boxes, QStringList{"61452"});
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(500, 525));
    EXPECT_EQ(ids("Planos"), (QList<int>{0, 1}));
    EXPECT_EQ(ids("Dispositivos"), (QList<int>{1, 101}));
    EXPECT_FALSE(QFileInfo::exists(projectDir + QStringLiteral("XX2.prt")));
    EXPECT_FALSE(QFileInfo::exists(projectDir + QStringLiteral("XX2.prd")));
    // dx = (500 - 865) / 2 = -182: every object left moves right by 182.
    QList<QSize> areas;
    EXPECT_EQ(rectangles(&areas), (QList<PlanRect>{{-218, 250, -118, 200}, {-208, 250, -118, 200}}));
    EXPECT_EQ(areas, (QList<QSize>{{500, 525}, {500, 525}}));
    EXPECT_EQ(commands().shownPlanId(), 1); // plan 2 went: its parent
}

TEST_F(SizeChangeTest, AChangeThatCannotSaveEveryPlanIsUndoneWholly)
{
    // Plan 2 lies beyond 500 pixels, with its navigation object: a shrink to 500 would
    // delete it.
    varnel::DispositivosActivos &devices = *graphic().dispositivos();
    ASSERT_TRUE(varnel::FindDevice(devices, 102) && devices.edit());
    devices.X = 520;
    ASSERT_TRUE(devices.update());
    commands().ChangePlan(1);
    // Unsaved: the change saves it first, and it stays saved when the change is undone.
    const PlanRect unsaved(300, 0, 350, -50);
    addRectangle(unsaved);
    answer = QMessageBox::Yes;

    const auto pictures = [this](bool withFloor) {
        QByteArray all;
        for (int plan : {0, 1, 2}) {
            if (plan != 1 || withFloor)
                all += varnel::test::fileBytes(projectDir + QStringLiteral("XX%1.prd").arg(plan));
        }
        return all;
    };
    for (const QSize size : {QSize(965, 625), QSize(500, 525)}) {
        const bool first = size.width() == 965;
        blockWing();
        QList<QSize> areasBefore;
        QList<PlanRect> before = rectangles(&areasBefore);
        if (first)
            before << unsaved; // the last plan read is plan 1: its file has the wing blocked
        const QByteArray picturesBefore = pictures(!first);
        const QList<int> plans = ids("Planos");
        const QList<int> deviceIds = ids("Dispositivos");
        boxes.clear();

        view().ApplyProjectSize(size);
        const QStringList failure{QString::number(kStrPlanNotSaved), QString::number(kStrAreaPlanNotSaved)};
        EXPECT_EQ(boxes.mid(boxes.size() - 2), failure) << size.width();
        EXPECT_EQ(EditorContext::current().g_projectSize, kArea);
        QList<QSize> areas;
        EXPECT_EQ(rectangles(&areas), before) << size.width();
        EXPECT_EQ(areas, areasBefore) << size.width();
        EXPECT_EQ(pictures(!first), picturesBefore) << size.width();
        EXPECT_EQ(ids("Planos"), plans);
        EXPECT_EQ(ids("Dispositivos"), deviceIds);
        OtherConnection file(prj);
        EXPECT_EQ(file.one(QStringLiteral("SELECT count(*) FROM Planos")).toInt(), plans.size());
        // Back on the plan shown before, as its file has it, with nothing left to save.
        EXPECT_EQ(commands().shownPlanId(), 1);
        EXPECT_EQ(app->document().objects.size(), 2);
        EXPECT_FALSE(app->document().IsModified());
        EXPECT_TRUE(QDir(projectDir).entryList({QStringLiteral("*.undo")}).isEmpty());
        unblockWing();
    }
    // With every file writable the change goes through.
    changeGoesThrough(QSize(965, 625));
    EXPECT_EQ(rectangles().size(), 4);
    EXPECT_TRUE(QDir(projectDir).entryList({QStringLiteral("*.undo")}).isEmpty());
}

// When a plan file cannot be put back after a failed change, the person is told which plan and
// where the file's copy from before the change is, and the copy stays, also through the next
// change.
TEST_F(SizeChangeTest, AFileThatCannotBePutBackIsNamedWithItsKeptCopy)
{
    const QString home = projectDir + QStringLiteral("XX0.prt");
    const QByteArray homeBefore = varnel::test::fileBytes(home);
    blockWing();
    // Once the walk has saved the home plan, its file refuses every change, the putting back too.
    std::unique_ptr<varnel::test::ImmutableFile> frozen;
    commands().store().stepHook = [&](const QString &step) {
        if (step == QStringLiteral("committed") && commands().shownPlanId() == 0 && !frozen)
            frozen = std::make_unique<varnel::test::ImmutableFile>(home);
    };
    view().ApplyProjectSize(QSize(965, 625));
    commands().store().stepHook = nullptr;
    ASSERT_TRUE(frozen) << "the home plan was not saved";
    if (!frozen->ok())
        GTEST_SKIP() << "the immutable attribute cannot be set on " << home.toStdString();
    frozen.reset();

    const QString kept = home + QStringLiteral(".undo");
    EXPECT_EQ(boxes.mid(boxes.size() - 2),
              (QStringList{QString::number(kStrPlanNotSaved), QString::number(kStrAreaPlansNotPutBack)}));
    EXPECT_EQ(boxTexts.value(boxTexts.size() - 1),
              text(kStrAreaPlansNotPutBack)
                  .arg(QStringLiteral("Wing"), text(kStrAreaPlanKeptAs)
                                                   .arg(QStringLiteral("Office"), QDir::toNativeSeparators(home),
                                                        QDir::toNativeSeparators(kept))));
    EXPECT_EQ(EditorContext::current().g_projectSize, kArea);
    EXPECT_EQ(varnel::test::fileBytes(kept), homeBefore);
    // Every other file is back; only the kept copy is left over.
    EXPECT_EQ(QDir(projectDir).entryList({QStringLiteral("*.undo*")}), QStringList{QStringLiteral("XX0.prt.undo")});

    // The next change goes through and leaves the kept copy alone.
    unblockWing();
    changeGoesThrough(QSize(965, 625));
    EXPECT_EQ(varnel::test::fileBytes(kept), homeBefore);
}

} // namespace

namespace {

// Pictures of the name dialog, the plan tree and a plan with its device buttons, in English
// and Russian, to look at: VARNEL_GRAB_DIR=/tmp/grabs ledrix_tests --gtest_filter='*Grab*'
TEST_F(PlanHierarchyTest, GrabNameDialogTreeAndButtons)
{
    const QString out = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(out);
    nameHome();
    addPlan(1, "Ground floor", 1, 0);
    addPlan(2, "First floor", 1, 0);
    addPlan(3, "Boiler room", 2, 1);
    addPlan(4, "Server room with a long name", 2, 2);
    addDevice(1, 0, 100, 120);
    addDevice(2, 0, 160, 120, 3);
    addDevice(3, 0, 220, 120, 9999);
    openProject();
    const QHash<int, QString> russian{
        {kStrProjectNameCaption, QStringLiteral("Укажите имя проекта")},
        {kStrProjectNameLabel, QStringLiteral("Имя проекта:")},
        {kStrPlanTreeCaption, QStringLiteral("Иерархический обзор планов")},
        {kStrPlanTreeHint, QStringLiteral("Выберите, чтобы сменить план")},
        {kStrOk, QStringLiteral("ОК")},
        {kStrCancel, QStringLiteral("Отмена")},
    };
    for (const char *language : {"en", "ru"}) {
        if (QByteArray(language) == "ru")
            texts().setLookup([&russian](int id) -> std::optional<QString> {
                return russian.contains(id) ? std::optional<QString>(russian.value(id)) : std::nullopt;
            });
        CProjectNameDlg name;
        name.show();
        QApplication::processEvents();
        EXPECT_TRUE(name.grab().save(QStringLiteral("%1/ledrix_project_name_%2.png").arg(out, language)));
        commands().ChangePlan(3);
        CPlanTreeDlg tree(graphic());
        tree.show();
        QApplication::processEvents();
        EXPECT_TRUE(tree.grab().save(QStringLiteral("%1/ledrix_plan_tree_%2.png").arg(out, language)));
        commands().ChangePlan(0);
        QApplication::processEvents();
        EXPECT_TRUE(view().grab(QRect(0, 0, 300, 200)).save(QStringLiteral("%1/ledrix_buttons_%2.png").arg(out, language)));
    }
    texts().setLookup({});
    for (qreal ratio : {1.0, 2.0}) {
        planTreeIcon().pixmap(QSize(16, 16), ratio).save(QStringLiteral("%1/ledrix_plan_icon_%2x.png").arg(out).arg(ratio));
        missingSymbolIcon(24).pixmap(QSize(24, 24), ratio).save(
            QStringLiteral("%1/ledrix_missing_symbol_%2x.png").arg(out).arg(ratio));
    }
}

} // namespace
