#pragma once
// The drawing tools: one instance per tool, the current one chosen by s_currentTool, and the
// drag state they share in EditorContext. The plan view passes them the mouse messages of
// the editable area with the key flags and the client point.
#include "EditorContext.h"

#include <QCursor>
#include <QList>
#include <QPoint>

namespace ledrix {

class CDrawPoly;
class CDrawView;

// Key flags of a mouse message.
inline constexpr unsigned kMkLButton = 0x0001;
inline constexpr unsigned kMkShift = 0x0004;
inline constexpr unsigned kMkControl = 0x0008;

class CPlanTool {
public:
    // Joins s_tools.
    explicit CPlanTool(PlanToolId id);
    virtual ~CPlanTool();
    CPlanTool(const CPlanTool &) = delete;
    CPlanTool &operator=(const CPlanTool &) = delete;

    const PlanToolId m_toolId;

    // Captures the mouse for the view and records the press.
    virtual void ButtonDown(CDrawView *view, unsigned flags, QPoint point);
    virtual void DoubleClick(CDrawView *view, unsigned flags, QPoint point);
    // Releases the capture; a plain click with any tool but Text makes Select current.
    virtual void ButtonUp(CDrawView *view, unsigned flags, QPoint point);
    virtual void MouseMove(CDrawView *view, unsigned flags, QPoint point);
    virtual void ToolProperties(CDrawView *view);
    // Makes Select current.
    virtual void Cancel();

    // Every tool instance, in the order made.
    static const QList<CPlanTool *> &s_tools();
    // The first tool with `id`, or none.
    static CPlanTool *ToolFor(int id);

    // Every tool back to its state at start-up (a polygon being built is let go of).
    static void resetAll();

protected:
    static EditorContext &state() { return EditorContext::current(); }
};

// Select: picks, moves and resizes objects, and selects with a rubber band.
class CPickTool : public CPlanTool {
public:
    CPickTool() : CPlanTool(ToolSelect) {}
    void ButtonDown(CDrawView *view, unsigned flags, QPoint point) override;
    void DoubleClick(CDrawView *view, unsigned flags, QPoint point) override;
    void ButtonUp(CDrawView *view, unsigned flags, QPoint point) override;
    void MouseMove(CDrawView *view, unsigned flags, QPoint point) override;
    void ToolProperties(CDrawView *view) override;
};

// Line, Rectangle, Rounded Rectangle, Ellipse and Text: a press makes the shape and drags its
// first handle.
class CShapeTool : public CPlanTool {
public:
    explicit CShapeTool(PlanToolId id) : CPlanTool(id) {}
    void ButtonDown(CDrawView *view, unsigned flags, QPoint point) override;
    void DoubleClick(CDrawView *view, unsigned flags, QPoint point) override;
    void ButtonUp(CDrawView *view, unsigned flags, QPoint point) override;
    void MouseMove(CDrawView *view, unsigned flags, QPoint point) override;
};

// Polygon: each click adds a corner, a drag with the button held draws freehand; clicking the
// first corner closes it and a double-click ends it.
class CPolygonTool : public CPlanTool {
public:
    CPolygonTool() : CPlanTool(ToolPolygon) {}
    // The polygon being built, none between polygons.
    CDrawPoly *m_building = nullptr;
    void ButtonDown(CDrawView *view, unsigned flags, QPoint point) override;
    void DoubleClick(CDrawView *view, unsigned flags, QPoint point) override;
    void ButtonUp(CDrawView *view, unsigned flags, QPoint point) override;
    void MouseMove(CDrawView *view, unsigned flags, QPoint point) override;
    void Cancel() override;
};

// The pencil cursor (cursor 102) of freehand drawing.
QCursor pencilCursor();

} // namespace ledrix
