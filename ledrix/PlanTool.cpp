/*
 * Base of the plan editor's mouse tools. Each tool adds itself to a process-wide list when
 * constructed and removes itself when destroyed, and ToolFor finds a tool by id. The default
 * handlers capture the mouse on button down and record the down and last points in shared state.
 * They release the capture on button up and return to the select tool after a click without
 * movement, unless the text tool is current.
 */
#include "PlanTool.h"

#include "DrawView.h"

namespace ledrix {

namespace {
QList<CPlanTool *> &toolList()
{
    // A function-local static exists before its first use, so tools constructed during static
    // initialisation can still register.
    static QList<CPlanTool *> tools;
    return tools;
}
} // namespace

CPlanTool::CPlanTool(PlanToolId id) : m_toolId(id)
{
    toolList().append(this);
}

CPlanTool::~CPlanTool()
{
    toolList().removeOne(this);
}

const QList<CPlanTool *> &CPlanTool::s_tools()
{
    return toolList();
}

CPlanTool *CPlanTool::ToolFor(int id)
{
    // With duplicate ids the earliest registered tool wins; null when none matches.
    for (CPlanTool *tool : toolList()) {
        if (tool->m_toolId == id)
            return tool;
    }
    return nullptr;
}

void CPlanTool::ButtonDown(CDrawView *view, unsigned flags, QPoint point)
{
    view->SetCapture();
    state().s_downFlags = flags;
    state().s_downPoint = point;
    state().s_lastPoint = point;
}

void CPlanTool::DoubleClick(CDrawView *, unsigned, QPoint)
{
}

void CPlanTool::ButtonUp(CDrawView *view, unsigned, QPoint point)
{
    view->ReleaseCapture();
    // Drawing tools stay current only after a drag; a click in place falls back to select.
    if (point == state().s_downPoint && state().s_currentTool != ToolText)
        state().s_currentTool = ToolSelect;
}

void CPlanTool::MouseMove(CDrawView *view, unsigned, QPoint point)
{
    state().s_lastPoint = point;
    view->setPlanCursor(Qt::ArrowCursor);
}

void CPlanTool::ToolProperties(CDrawView *)
{
}

void CPlanTool::Cancel()
{
    // Unlike ButtonUp, this resets to select whatever tool is current.
    state().s_currentTool = ToolSelect;
}

} // namespace ledrix
