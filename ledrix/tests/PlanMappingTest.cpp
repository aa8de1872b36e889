#include "PlanMapping.h"

#include <gtest/gtest.h>

using namespace ledrix;

TEST(PlanMapping, OriginAtTheAreaCentreWithYUp)
{
    const PlanMapping m({865, 525}, 100, 100);
    struct Case {
        QPoint logical;
        QPoint client;
    };
    const Case cases[] = {
        {{-432, 262}, {0, 0}},      // the client's top-left corner
        {{0, 0}, {432, 262}},       // the centre
        {{10, 20}, {442, 242}},     // y grows upwards
        {{433, -263}, {865, 525}},
        {{-1, -1}, {431, 263}},     // halves truncated toward zero
    };
    for (const Case &c : cases) {
        EXPECT_EQ(m.LogicalToClient(c.logical), c.client) << c.logical.x() << "," << c.logical.y();
        EXPECT_EQ(m.ClientToLogical(c.client), c.logical) << c.client.x() << "," << c.client.y();
        EXPECT_EQ(m.transform().map(QPointF(c.logical)).toPoint(), c.client);
    }
    EXPECT_EQ(PlanMapping({5, 5}, 100, 100).LogicalToClient(QPoint(0, 0)), QPoint(2, 2));
}

TEST(PlanMapping, ScrollAndDpi)
{
    PlanMapping m({200, 100}, 100, 100, {30, 40});
    EXPECT_EQ(m.LogicalToClient(QPoint(0, 0)), QPoint(70, 10));
    EXPECT_EQ(m.ClientToLogical(QPoint(70, 10)), QPoint(0, 0));
    EXPECT_EQ(m.transform().map(QPointF(0, 0)), QPointF(70, 10));

    // At 96 dpi a unit is 0.96 pixel; results round to the nearest.
    m = PlanMapping({200, 100}, 96, 192);
    EXPECT_EQ(m.LogicalToClient(QPoint(100, 0)), QPoint(192, 96));
    EXPECT_EQ(m.LogicalToClient(QPoint(-100, 50)), QPoint(0, 0));
    EXPECT_EQ(m.ClientToLogical(QPoint(192, 96)), QPoint(100, 0));
    EXPECT_EQ(m.ClientToLogical(QPoint(1, 1)), QPoint(-99, 49));
}

TEST(PlanMapping, RectangleForms)
{
    const PlanMapping m({200, 200}, 100, 100);
    // A shape drawn the usual way: top above bottom in logical units.
    const PlanRect logical{-10, 20, 30, -40};
    EXPECT_EQ(m.LogicalToClient(logical), (PlanRect{90, 80, 130, 140}));
    // The client form is not normalised back: top > bottom in logical units.
    EXPECT_EQ(m.ClientToLogical(PlanRect{90, 80, 130, 140}), logical);
    EXPECT_EQ(m.LogicalToClient(PlanRect{30, -40, -10, 20}), (PlanRect{90, 80, 130, 140}));
}
