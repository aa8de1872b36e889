#pragma once
// CDrawView, the one view of the plan: it maps the plan's logical units onto its client
// pixels (PlanMapping), paints the plan with its grid and the edge of the editable area, keeps
// the selection, passes the mouse to the current drawing tool or to device placement, and
// carries the editor's commands as QActions shared by the menu and the toolbar.
//
// The editable area W x H is g_projectSize: the scroll range in pixels, the mouse limits
// x < W, y < H in client pixels, and the logical area around the origin.
#include "DrawDoc.h"
#include "GdiStyle.h"
#include "PlanMapping.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPrinter;
class QRubberBand;

namespace varnel {
class GraphicProject;
}

namespace ledrix {

class CDrawObj;
class CPlanTool;

class CDrawView : public QAbstractScrollArea, public PlanViewInterface {
    Q_OBJECT
public:
    explicit CDrawView(CDrawDoc *document, QWidget *parent = nullptr);
    ~CDrawView() override;

    CDrawDoc *GetDocument() const { return document_; }

    // The mapping at the screen's logical resolution, or at the one a test sets.
    const PlanMapping &mapping() const override;
    void setDpi(double dpiX, double dpiY);
    QPoint ClientToLogical(QPoint client) const { return mapping().ClientToLogical(client); }
    PlanRect ClientToLogical(const PlanRect &client) const { return mapping().ClientToLogical(client); }
    QPoint LogicalToClient(QPoint logical) const { return mapping().LogicalToClient(logical); }
    PlanRect LogicalToClient(const PlanRect &logical) const { return mapping().LogicalToClient(logical); }

    // The selection, in the order objects were selected; the view does not own them.
    QList<CDrawObj *> m_selectedObjs;
    void SelectObj(CDrawObj *object, bool add = false);
    void DeselectObj(CDrawObj *object);
    void SelectInRect(const PlanRect &client, bool add = false);
    bool IsSelected(const CDrawObj *object) const override;
    void InvalidateObj(CDrawObj *object) override;
    // The client rectangle InvalidateObj repaints.
    QRect invalidRect(CDrawObj *object) const;
    void DuplicateSelection();
    void DropFromSelection(CDrawObj *object) override;
    PlanRect InsertPosition() const;
    void ClearPlanDrawing();
    void SetAreaSize(QSize size);
    void OnUpdate(PlanViewInterface *sender, int hint, CDrawObj *object,
                  const QList<CDrawObj *> *objects) override;
    // Activation: the active view shows the selection handles.
    void OnActivateView(bool activate);
    bool isActiveView() const override { return m_isActive; }

    // The first object of the plan, last drawn first, reaching beyond w x h pixels measured
    // from the area's top-left corner, whatever the scroll position.
    CDrawObj *ObjectOutside(int w, int h) const;
    // The same test for one object; `area` is the editable area it lies in (the current one
    // when not given).
    bool isOutside(const CDrawObj *object, int w, int h, QSize area = QSize()) const;
    // The project size entered in the Settings dialog: shrinking asks before objects and
    // devices beyond the new size are lost; every other object keeps its distance from the
    // area's top-left corner. The new size is set first, so that each plan, visited once, is
    // saved once with it. When a plan cannot be saved the area keeps its size and every plan
    // is as it was.
    void ApplyProjectSize(QSize size);
    // Nothing lies beyond `size`; nullopt when the plan shown could not be saved before the
    // walk over the plans.
    std::optional<bool> FitsInArea(QSize size);
    void DeleteDevicesOutside(QSize size);
    // The walks that move or delete objects and save every plan; false when a plan could not
    // be saved (after the message, every plan as it was before the walk).
    bool TrimObjectsToArea(QSize newSize, QSize oldSize);
    // The objects beyond the new size go first, on every plan, and only once every plan is
    // saved the devices beyond it (with the plans they lead to), committed at once.
    bool ShrinkArea(QSize newSize, QSize oldSize);
    bool ShiftAllPlans(QSize newSize, QSize oldSize);

    // The rubber band of the select tool, in client pixels.
    void showRubberBand(const PlanRect &client);
    void hideRubberBand();

    bool m_showAreaEdge = true;
    bool m_showGrid = false;
    const Colorref m_gridColour = 0;
    bool m_isActive = false;

    // The mouse capture of the tools: held from a press until the tool lets go.
    void SetCapture() { capture_ = true; }
    void ReleaseCapture() { capture_ = false; }
    bool hasCapture() const { return capture_; }
    // The cursor over the plan.
    void setPlanCursor(const QCursor &cursor);

    // Paints the clip rectangle `client` (client pixels) of the plan into `painter`, whose
    // transform maps client pixels to its device: paper, grid (not when printing), objects.
    // `page` replaces the view's mapping (printing).
    void OnDraw(QPainter &painter, const QRect &client, const PlanMapping *page = nullptr);
    // The logical bounds of the area W x H: xmin = -(W/2), xmax = W + xmin, the same for y.
    struct AreaBounds {
        int xmin, xmax, ymin, ymax;
    };
    static AreaBounds areaBounds(QSize area);
    // The grid in logical units; the painter's transform maps them to its device.
    void DrawAreaGrid(QPainter &painter, const QRect &client, const PlanMapping &mapping);
    // The raised edge on the right and bottom of the area, painted in client pixels at the
    // scroll position `scroll` (by default the view's own).
    void drawAreaEdge(QPainter &painter, std::optional<QPoint> scroll = std::nullopt);
    // One page: the plan at its real size from the area's top-left, without grid or handles.
    // A print, not a preview, records the print date in the summary.
    bool OnPrint(QPrinter &printer, bool preview);

    // Commands. Every command has one action, shared by menu and toolbar.
    QAction *action(int id) const { return actions_.value(id); }
    const QHash<int, QAction *> &actions() const { return actions_; }
    // Runs a command; false when it is not one of the editor's.
    bool OnCmdMsg(int id);
    // Enables, disables and marks every action by its update rule.
    void updateCommandUI();
    bool ProjectOpen() const;

    // What other parts of the editor provide. Unset hooks do nothing.
    struct Hooks {
        // The tool of a PlanToolId; by default CPlanTool::ToolFor.
        std::function<CPlanTool *(int id)> toolFor;
        // A press with ToolPlaceSymbol current, at a client point.
        std::function<void(QPoint client)> placeDevice;
        // Runs `work` on every plan of the project, each loaded in turn, and comes back to
        // the plan shown; `work` returns false to stop. By default the plan shown only. A
        // walk that `writes` saves each plan in its work, and is undone when one cannot be
        // saved. False when a plan could not be left or saved (after the message).
        std::function<bool(const std::function<bool()> &work, bool writes)> forEachPlan;
        // Deletes a device of the project (with its sub-plans when it leads to some).
        std::function<void(qint32 deviceId)> deleteDevice;
        // The project, library, clipboard, export and import commands, by id.
        QHash<int, std::function<void()>> commands;
        // The update rule of Paste.
        std::function<bool()> canPaste;
    };
    Hooks hooks;
    // The graphic project whose state the update rules read (none: no project open).
    void setProject(varnel::GraphicProject *project);

Q_SIGNALS:
    // A command ran.
    void commandRun(int id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createActions();
    CPlanTool *currentTool() const;
    QSize area() const;
    // Inside the editable area: x < W and y < H, or x <= W and y <= H when `edgeToo`. An area
    // of no width or height has no inside.
    bool inArea(QPoint client, bool edgeToo) const;
    // Outside the area: the arrow cursor, and true.
    bool refuseOutside(QPoint client, bool edgeToo);
    void updateScrollBars();
    void invalidateAll() { viewport()->update(); }
    void setTool(int id);
    void onDelete();
    void onSelectAll();
    void onProperties();
    void onColour(bool fill);
    void onFont();
    void onReorder(int id);
    void onCancel();
    void onSettings();
    void onText();
    bool walkPlans(const std::function<bool()> &work, bool writes);
    void onPrint(bool preview);

    CDrawDoc *document_;
    varnel::GraphicProject *project_ = nullptr;
    mutable PlanMapping mapping_;
    std::optional<QPair<double, double>> dpi_;
    QHash<int, QAction *> actions_;
    bool capture_ = false;
    QRubberBand *band_ = nullptr;
    QSize scrollSize_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace ledrix
