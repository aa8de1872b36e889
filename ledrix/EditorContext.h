#pragma once
// The editor-wide state that the view, the drawing tools, the draw objects and the project
// operations share. There is one per process (`current()`); tests reset it to start from a
// known state.
#include <QPoint>
#include <QSize>
#include <QString>

namespace ledrix {

enum PlanToolId : int {
    ToolSelect = 0,
    ToolLine = 1,
    ToolRectangle = 2,
    ToolRoundRect = 3,
    ToolEllipse = 4,
    ToolPolygon = 5,
    ToolText = 6,
    ToolPlaceSymbol = 7,
};

enum DragMode : int { DragNone = 0, DragRubberBand = 1, DragMove = 2, DragResize = 3 };

struct EditorContext {
    PlanToolId s_currentTool = ToolSelect;
    // Copied into every draw object made with a rectangle; set by the Text command.
    QString PendingText;
    // The editable area W x H; 0 x 0 while no project is open.
    QSize g_projectSize{0, 0};
    // The panel, loop and address the next device placement offers; kept for the whole run,
    // whatever project is open.
    int g_lastPanel = 1;
    int g_lastLoop = 1;
    int g_nextAddress = 1;

    // The drag in progress, shared by the tools.
    QPoint s_downPoint;       // client point of the last button press
    QPoint s_lastPoint;       // client point of the last mouse event a tool handled
    unsigned s_downFlags = 0; // key flags of the last button press
    DragMode s_dragMode = DragNone;
    int s_dragHandle = 0;     // handle being dragged, 0 for none
    QPoint s_lastLogical;     // logical point of the previous drag step

    static EditorContext &current();
    // Back to the state at start-up.
    static void reset();
};

} // namespace ledrix
