#pragma once
// A plan view at 100 dpi (one logical unit is one pixel) over a document, in an area of
// 865 x 525 with a project marked open, and mouse messages sent to it.
#include "DrawDoc.h"
#include "DrawObj.h"
#include "DrawView.h"
#include "EditorContext.h"
#include "FakeView.h"
#include "GraphicProject.h"
#include "PlanTool.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ledrix::test {

inline constexpr QSize kArea{865, 525};

// Sends one mouse message to the view's client area. A press, double-click or release is of
// the left button; `held` are the buttons down after the message.
inline void mouse(CDrawView &view, QEvent::Type type, QPoint client, Qt::MouseButtons held = Qt::NoButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    if (type == QEvent::MouseMove)
        button = Qt::NoButton;
    QMouseEvent event(type, QPointF(client), view.viewport()->mapToGlobal(QPointF(client)), button, held,
                      modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

// A click: press and release at one point.
inline void click(CDrawView &view, QPoint client, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(view, QEvent::MouseButtonPress, client, Qt::LeftButton, modifiers);
    mouse(view, QEvent::MouseButtonRelease, client, Qt::NoButton, modifiers);
}

class ViewTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        EditorContext::current().g_projectSize = kArea;
        project.setProjectOpen(true);
        view.setProject(&project);
        view.setDpi(100, 100);
        view.resize(kArea + QSize(40, 40));
        view.OnActivateView(true);
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        EditorTest::TearDown();
    }

    // A rectangle of `kind` added to the document, in logical units.
    CDrawRect *add(PlanRect rect, ShapeKind kind = ShapeKind::rectangle)
    {
        CDrawRect *object = makeRect(kind, rect);
        doc.AddObject(object);
        return object;
    }

    QTemporaryDir config;
    varnel::GraphicProject project{varnel::Binding::PlanEditor, QStringLiteral("viewtest")};
    CDrawDoc doc;
    CDrawView view{&doc};
};

} // namespace ledrix::test
