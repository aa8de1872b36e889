/*
 * Tests the lookups that plan and device code relies on: ParentPlanOf, OnUpdateNeedsSubPlan,
 * destroying marked device buttons, and each project keeping its own current document, view and
 * connection.
 */
#include "GraphicTestSupport.h"

#include "Lookups.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace varnel;

namespace {
void addNavigation(DispositivosActivos &d, qint32 id, qint32 onPlan, qint32 subPlan)
{
    d.addNew();
    d.ID_Dispositivo = id;
    d.ID_Plano = onPlan;
    d.Tipo = kNavigationObject;
    d.ID_SubPlano = subPlan;
    ASSERT_TRUE(d.update());
}

void addPlan(PlanoActivo &p, qint32 id, qint32 nivel)
{
    p.addNew();
    p.ID_Plano = id;
    p.Nivel = nivel;
    ASSERT_TRUE(p.update());
}
} // namespace

TEST_F(GraphicFolder, ParentPlanOfFollowsNavigationObjects)
{
    GraphicProject p(Binding::Monitor, "parent");
    open(p, project());
    DispositivosActivos &d = *p.dispositivos();
    PlanoActivo &pl = *p.planos();
    addPlan(pl, 1, 1);
    addPlan(pl, 2, 2);
    // Plan 1 is reached from the home plan through navigation object 10, and plan 2 from plan 1
    // through object 11. Device 12 is an ordinary device on plan 2.
    addPlan(pl, 3, 1); // an orphan: no navigation object leads to it
    addNavigation(d, 10, 0, 1);
    addNavigation(d, 11, 1, 2);
    d.addNew();
    d.ID_Dispositivo = 12;
    d.ID_Plano = 2;
    d.Tipo = kAnalogueDevice;
    ASSERT_TRUE(d.update());

    struct Case { qint32 plan; qint32 parent; qint32 deviceAfter; };
    const Case cases[] = {
        {0, 0, 12},   // the home plan: the devices do not move
        {2, 1, 11},   // two levels deep
        {1, 0, 10},
        {3, 0, 12},   // the orphan answers the home plan, whatever row was current
    };
    // Each case starts with device 12 current. ParentPlanOf returns the plan that holds the
    // navigation object leading to the current plan, or 0. It leaves the device set on the object
    // it found, as deviceAfter shows, and leaves it on 12 when none was found.
    for (const Case &c : cases) {
        ASSERT_TRUE(FindPlan(pl, c.plan));
        ASSERT_TRUE(FindDevice(d, 12));
        EXPECT_EQ(ParentPlanOf(pl, d), c.parent) << c.plan;
        EXPECT_EQ(d.ID_Dispositivo.value(), c.deviceAfter) << c.plan;
    }
}

TEST_F(GraphicFolder, OnUpdateNeedsSubPlanWantsAnOpenProjectOnASubPlan)
{
    GraphicProject p(Binding::PlanEditor, "needs");
    EXPECT_FALSE(OnUpdateNeedsSubPlan(p)); // nothing open, no plan set

    open(p, project());
    addPlan(*p.planos(), 1, 1);
    // The command is enabled only when the project is open, the current plan is not 0 and the plan
    // set stands on a row.
    struct Case { const char *what; bool projectOpen; qint32 plan; bool endOfSet; bool enabled; };
    const Case cases[] = {
        {"home plan", true, 0, false, false},
        {"sub-plan", true, 1, false, true},
        {"sub-plan, project closing", false, 1, false, false},
        {"set after its last row", true, 1, true, false},
    };
    for (const Case &c : cases) {
        p.setProjectOpen(c.projectOpen);
        ASSERT_TRUE(FindPlan(*p.planos(), c.plan));
        if (c.endOfSet)
            p.planos()->moveNext();
        EXPECT_EQ(OnUpdateNeedsSubPlan(p), c.enabled) << c.what;
    }
    p.close();
    EXPECT_FALSE(OnUpdateNeedsSubPlan(p));
}

TEST(DeviceButtons, DestroyRemovesOnlyMarkedButtons)
{
    QScrollArea view;
    view.resize(300, 200);
    auto *content = new QWidget;
    content->resize(800, 600);
    view.setWidget(content);
    auto *label = new QLabel(QStringLiteral("not a device"), view.viewport());
    const QList<QObject *> before = view.findChildren<QObject *>();

    // A view without buttons: nothing changes.
    EXPECT_TRUE(deviceButtons(&view).isEmpty());
    // sendPostedEvents runs the deferred deletions, so findChildren shows the final tree.
    DestroyDeviceButtons(&view);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChildren<QObject *>(), before);

    QList<QPointer<QPushButton>> buttons;
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(content);
        markAsDeviceButton(b);
        buttons << b;
    }
    // One of them tears the view down from its own click, as a navigation object does.
    QObject::connect(buttons[1], &QPushButton::clicked, [&view] { DestroyDeviceButtons(&view); });
    EXPECT_EQ(deviceButtons(&view).size(), 3);
    buttons[1]->click();
    EXPECT_TRUE(deviceButtons(&view).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &b : buttons)
        EXPECT_TRUE(b.isNull());
    // Only the marked buttons are removed; the label, the content widget and the scroll bars stay.
    EXPECT_EQ(view.findChildren<QObject *>(), before);
    EXPECT_EQ(label->parent(), view.viewport());
    EXPECT_EQ(view.widget(), content);
    EXPECT_NE(view.verticalScrollBar(), nullptr);
}

TEST(ProjectContext, CurrentDocumentAndViewBelongToTheProject)
{
    GraphicProject a(Binding::PlanEditor, "a");
    GraphicProject b(Binding::Monitor, "b");
    QObject doc;
    auto *view = new QWidget;
    // The document and view are kept per project: b sees neither, and each project has its own
    // connection.
    a.SetCurrentDocView(&doc, view);
    EXPECT_EQ(a.currentDoc(), &doc);
    EXPECT_EQ(a.currentView(), view);
    EXPECT_EQ(b.currentDoc(), nullptr);
    EXPECT_EQ(b.currentView(), nullptr);
    EXPECT_NE(a.projectConnection(), b.projectConnection());
    delete view;
    // Deleting the view clears currentView.
    EXPECT_EQ(a.currentView(), nullptr); // a view that is gone is not used
}
