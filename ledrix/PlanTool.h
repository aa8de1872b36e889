#pragma once
// The drawing tools: one instance per tool, the current one chosen by s_currentTool, and the
// drag state they share in EditorContext. The plan view passes them the mouse messages of
// the editable area with the key flags and the client point.
#include "EditorContext.h"

#include <QList>
#include <QPoint>

namespace ledrix {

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

protected:
    static EditorContext &state() { return EditorContext::current(); }
};

} // namespace ledrix
