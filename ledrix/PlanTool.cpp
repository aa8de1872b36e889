#include "PlanTool.h"

#include "DrawDoc.h"
#include "DrawObj.h"
#include "DrawView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ledrix {

namespace {

QList<CPlanTool *> &toolList()
{
    static QList<CPlanTool *> tools;
    return tools;
}

// The client rectangle between two points, either way round.
PlanRect bandRect(QPoint a, QPoint b)
{
    return PlanRect{a.x(), a.y(), b.x(), b.y()}.normalized();
}

ShapeKind shapeOf(PlanToolId id)
{
    switch (id) {
    case ToolLine: return ShapeKind::line;
    case ToolRoundRect: return ShapeKind::roundRectangle;
    case ToolEllipse: return ShapeKind::ellipse;
    case ToolText: return ShapeKind::text;
    case ToolRectangle:
    default: return ShapeKind::rectangle;
    }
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
    state().s_currentTool = ToolSelect;
}

void CPlanTool::resetAll()
{
    for (CPlanTool *tool : toolList())
        tool->Cancel();
}

// One instance of each tool, for the whole program.
namespace {
CPickTool s_pickTool;
CShapeTool s_lineTool(ToolLine);
CShapeTool s_rectTool(ToolRectangle);
CShapeTool s_roundRectTool(ToolRoundRect);
CShapeTool s_ellipseTool(ToolEllipse);
CPolygonTool s_polygonTool;
CShapeTool s_textTool(ToolText);
} // namespace

// ---- Select ----------------------------------------------------------------------------

void CPickTool::ButtonDown(CDrawView *view, unsigned flags, QPoint point)
{
    EditorContext &s = state();
    const QPoint local = view->ClientToLogical(point);
    s.s_dragMode = DragNone;
    if (view->m_selectedObjs.size() == 1) {
        s.s_dragHandle = view->m_selectedObjs.first()->HitTest(local, view);
        if (s.s_dragHandle != 0)
            s.s_dragMode = DragResize;
    }
    if (s.s_dragMode == DragNone) {
        if (CDrawObj *object = view->GetDocument()->ObjectAt(local)) {
            s.s_dragMode = DragMove;
            if (!view->IsSelected(object))
                view->SelectObj(object, (flags & kMkShift) != 0);
            // The copies stay where they are; the selection keeps the originals, which move.
            if (flags & kMkControl)
                view->DuplicateSelection();
        }
    }
    if (s.s_dragMode == DragNone) {
        if (!(flags & kMkShift))
            view->SelectObj(nullptr);
        s.s_dragMode = DragRubberBand;
        view->showRubberBand(bandRect(point, point));
    }
    s.s_lastLogical = local;
    CPlanTool::ButtonDown(view, flags, point);
}

void CPickTool::DoubleClick(CDrawView *view, unsigned flags, QPoint point)
{
    if (flags & kMkShift) {
        if (CDrawObj *object = view->GetDocument()->ObjectAt(view->ClientToLogical(point)))
            view->DeselectObj(object);
    } else if (view->m_selectedObjs.size() == 1) {
        view->m_selectedObjs.first()->OpenObject(view);
    }
    CPlanTool::DoubleClick(view, flags, point);
}

void CPickTool::MouseMove(CDrawView *view, unsigned flags, QPoint point)
{
    EditorContext &s = state();
    if (!view->hasCapture()) {
        if (s.s_currentTool == ToolSelect && view->m_selectedObjs.size() == 1) {
            CDrawObj *only = view->m_selectedObjs.first();
            if (const int handle = only->HitTest(view->ClientToLogical(point), view)) {
                view->setPlanCursor(only->HandleCursor(handle));
                return;
            }
        }
        if (s.s_currentTool == ToolSelect)
            CPlanTool::MouseMove(view, flags, point);
        return;
    }
    if (s.s_dragMode == DragRubberBand) {
        view->showRubberBand(bandRect(s.s_downPoint, point));
        CPlanTool::MouseMove(view, flags, point);
        return;
    }
    const QPoint local = view->ClientToLogical(point);
    const QPoint delta = local - s.s_lastLogical;
    const QList<CDrawObj *> selected = view->m_selectedObjs;
    for (CDrawObj *object : selected) {
        if (s.s_dragMode == DragMove)
            object->MoveTo(object->position.offset(delta.x(), delta.y()), view);
        else if (s.s_dragHandle != 0)
            object->DragHandleTo(s.s_dragHandle, local, view);
    }
    s.s_lastLogical = local;
    if (s.s_dragMode == DragResize && s.s_currentTool == ToolSelect && !selected.isEmpty()) {
        s.s_lastPoint = point;
        view->setPlanCursor(selected.first()->HandleCursor(s.s_dragHandle));
        return;
    }
    s.s_lastPoint = point;
    if (s.s_currentTool == ToolSelect)
        CPlanTool::MouseMove(view, flags, point);
}

void CPickTool::ButtonUp(CDrawView *view, unsigned flags, QPoint point)
{
    EditorContext &s = state();
    if (view->hasCapture()) {
        if (s.s_dragMode == DragRubberBand) {
            view->hideRubberBand();
            view->SelectInRect(bandRect(s.s_downPoint, s.s_lastPoint), true);
        } else if (s.s_dragMode == DragMove || s.s_dragMode == DragResize) {
            view->GetDocument()->UpdateAllViews(view, HintAll);
        }
    }
    CPlanTool::ButtonUp(view, flags, point);
}

void CPickTool::ToolProperties(CDrawView *view)
{
    if (view->m_selectedObjs.size() == 1)
        view->m_selectedObjs.first()->EditProperties();
}

// ---- shapes ----------------------------------------------------------------------------

void CShapeTool::ButtonDown(CDrawView *view, unsigned flags, QPoint point)
{
    CPlanTool::ButtonDown(view, flags, point);
    EditorContext &s = state();
    const QPoint local = view->ClientToLogical(point);
    // The new object takes PendingText, so a text carries what the Text command asked for.
    auto *object = new CDrawRect(PlanRect{local.x(), local.y(), local.x(), local.y()});
    object->kind = std::int32_t(shapeOf(m_toolId));
    view->GetDocument()->AddObject(object);
    view->SelectObj(object);
    s.s_dragMode = DragResize;
    s.s_dragHandle = 1;
    s.s_lastLogical = local;
}

void CShapeTool::DoubleClick(CDrawView *, unsigned, QPoint)
{
}

void CShapeTool::MouseMove(CDrawView *view, unsigned flags, QPoint point)
{
    view->setPlanCursor(Qt::CrossCursor);
    s_pickTool.MouseMove(view, flags, point);
}

void CShapeTool::ButtonUp(CDrawView *view, unsigned flags, QPoint point)
{
    EditorContext &s = state();
    if (point == s.s_downPoint && s.s_currentTool != ToolText && !view->m_selectedObjs.isEmpty()) {
        // A plain click makes nothing: it picks what lies under it.
        CDrawObj *made = view->m_selectedObjs.last();
        view->InvalidateObj(made);
        view->GetDocument()->RemoveObject(made);
        made->Destroy();
        s_pickTool.ButtonDown(view, flags, point);
    }
    s_pickTool.ButtonUp(view, flags, point);
}

// ---- polygon ---------------------------------------------------------------------------

void CPolygonTool::ButtonDown(CDrawView *view, unsigned flags, QPoint point)
{
    CPlanTool::ButtonDown(view, flags, point);
    EditorContext &s = state();
    CDrawDoc *doc = view->GetDocument();
    // A polygon deleted or cleared away while being built is not built on.
    if (m_building && !doc->objects.contains(m_building))
        m_building = nullptr;
    QPoint local = view->ClientToLogical(point);
    if (!m_building) {
        view->SetCapture();
        m_building = new CDrawPoly(PlanRect{local.x(), local.y(), local.x(), local.y()});
        doc->AddObject(m_building);
        view->SelectObj(m_building);
        m_building->AddPoint(local, view);
    } else if (m_building->pointCount > 0 && local == m_building->points.first()) {
        // Back at the first corner: the polygon is closed without the point that followed
        // the mouse.
        view->ReleaseCapture();
        CDrawPoly *poly = std::exchange(m_building, nullptr);
        poly->pointCount -= 1;
        if (poly->pointCount < 2) {
            view->InvalidateObj(poly);
            doc->RemoveObject(poly);
            poly->Destroy();
        } else {
            poly->RecalcBounds(view);
            view->InvalidateObj(poly);
        }
        s.s_currentTool = ToolSelect;
        return;
    }
    // Two consecutive points are never equal.
    local.rx() += 1;
    m_building->AddPoint(local, view);
    s.s_dragMode = DragResize;
    s.s_dragHandle = m_building->HandleCount();
    s.s_lastLogical = local;
}

void CPolygonTool::MouseMove(CDrawView *view, unsigned flags, QPoint point)
{
    EditorContext &s = state();
    if (m_building && !view->GetDocument()->objects.contains(m_building))
        m_building = nullptr;
    if (m_building && (flags & kMkLButton)) {
        const QPoint local = view->ClientToLogical(point);
        m_building->AddPoint(local, nullptr);
        s.s_dragHandle = m_building->HandleCount();
        s.s_lastLogical = local;
        s.s_lastPoint = point;
        view->setPlanCursor(pencilCursor());
        return;
    }
    view->setPlanCursor(Qt::CrossCursor);
    s_pickTool.MouseMove(view, flags, point);
}

void CPolygonTool::ButtonUp(CDrawView *, unsigned, QPoint)
{
    // The capture stays until the polygon ends.
}

void CPolygonTool::DoubleClick(CDrawView *view, unsigned, QPoint)
{
    view->ReleaseCapture();
    if (m_building && view->GetDocument()->objects.contains(m_building)) {
        const int n = m_building->pointCount;
        if (n > 2 && n <= m_building->points.size()) {
            const QPoint last = m_building->points[n - 1];
            const QPoint before = m_building->points[n - 2];
            // The point the ending click added, one unit right of the one before.
            if (last == before || last == before + QPoint(1, 0)) {
                m_building->pointCount -= 1;
                m_building->RecalcBounds(view);
                view->InvalidateObj(m_building);
            }
        }
    }
    m_building = nullptr;
    state().s_currentTool = ToolSelect;
}

void CPolygonTool::Cancel()
{
    CPlanTool::Cancel();
    m_building = nullptr;
}

QCursor pencilCursor()
{
    static const QCursor cursor = [] {
        constexpr int size = 32;
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // A pencil from the top right down to its tip at the bottom left.
        QPainterPath body;
        body.moveTo(1, 31);
        body.lineTo(4, 22);
        body.lineTo(24, 2);
        body.lineTo(30, 8);
        body.lineTo(10, 28);
        body.closeSubpath();
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(250, 210, 80));
        p.drawPath(body);
        p.setBrush(QColor(240, 200, 160));
        const QPointF wood[] = {{1, 31}, {4, 22}, {10, 28}};
        p.drawPolygon(wood, 3);
        p.setBrush(Qt::black);
        const QPointF lead[] = {{1, 31}, {2.2, 27.5}, {4.5, 29.8}};
        p.drawPolygon(lead, 3);
        p.end();
        return QCursor(pixmap, 1, 30);
    }();
    return cursor;
}

} // namespace ledrix
