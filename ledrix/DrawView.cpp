/*
 * A scrolling view of one plan document: it paints the document's draw objects over a grid, passes
 * left-button mouse input to the current plan tool, and runs the plan's menu and toolbar commands.
 * Each paint is composed in an off-screen image through a PlanMapping rebuilt from the area size,
 * the resolution and the scroll bars. The view keeps its own selection and repaints through the
 * document's hint notifications (OnUpdate), which other views also receive. Changing the project
 * area walks every plan through optional hooks, shifts or deletes objects and devices, and rolls
 * the size back when the walk fails. Work that belongs to other parts of the editor, such as
 * placing and deleting devices, clipboard and project commands, arrives through `hooks`.
 */
#include "DrawView.h"

#include "Dib.h"
#include "DrawObj.h"
#include "EditableArea.h"
#include "EditorContext.h"
#include "EditorProfile.h"
#include "FontDialog.h"
#include "GraphicProject.h"
#include "Language.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "MessageBoxes.h"
#include "PlanCommands.h"
#include "PlanTool.h"
#include "ProgramTexts.h"
#include "SettingsDlg.h"
#include "TextInputDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPaintEvent>
#include <QPolygon>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRubberBand>
#include <QScrollBar>
#include <QSettings>
#include <cmath>

namespace ledrix {

namespace {

// Spacing of the grid dots in logical units; dots fall on multiples of it, counted from the
// origin.
constexpr int kGridStep = 30;

// Ties a command id to the plan tool it selects; ids in kToolCommands become checkable actions in
// one tool group.
struct ToolCommand {
    int command;
    PlanToolId tool;
};
constexpr ToolCommand kToolCommands[] = {
    {ID_DRAW_SELECT, ToolSelect},   {ID_DRAW_LINE, ToolLine},       {ID_DRAW_RECT, ToolRectangle},
    {ID_DRAW_ROUNDRECT, ToolRoundRect}, {ID_DRAW_ELLIPSE, ToolEllipse}, {ID_DRAW_POLYGON, ToolPolygon},
    {ID_DRAW_TEXT, ToolText},       {ID_DRAW_OBJECTS, ToolPlaceSymbol},
};

// Linear search of kToolCommands; nullopt for every command that does not choose a tool, which
// leaves it uncheckable and keeps setTool from changing the tool.
std::optional<PlanToolId> toolOfCommand(int id)
{
    for (const ToolCommand &t : kToolCommands) {
        if (t.command == id)
            return t.tool;
    }
    return std::nullopt;
}

// Commands whose work another part of the editor wires through Hooks::commands.
constexpr int kHookedCommands[] = {
    ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_SAVE_PROJECT, ID_CLOSE_PROJECT, ID_DELETE_PROJECT, ID_GO_UP,
    ID_GO_HOME, ID_VIEW_TREE, ID_LIBRARY_OBJECTS, ID_DRAW_OBJECTS, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE,
    ID_OLE_INSERT_NEW, ID_FILE_EXPORT_GRAPHIC, ID_FILE_IMPORT_GRAPHIC, ID_APP_ABOUT,
};

// The mouse state in the tools' kMk bit form: only the left button, Shift and Control are
// reported. On a release Qt no longer lists the released button, so a ButtonUp receives no
// kMkLButton.
unsigned keyFlags(const QMouseEvent *event)
{
    unsigned flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= kMkLButton;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= kMkShift;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= kMkControl;
    return flags;
}

// PlanRect's right and bottom are taken as one past the last pixel: (10, 10, 50, 30) gives a 40 ×
// 20 QRect. An unnormalized rectangle gives a negative width or height.
QRect toQRect(const PlanRect &r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Qt's preview modes for the page count kept in the profile.
constexpr int kOnePage = 1;
constexpr int kTwoPages = 2;

} // namespace

// The actions are built before the view joins the document, and the scroll size starts as the
// editor's project size, so the first updateScrollBars already has the right range.
CDrawView::CDrawView(CDrawDoc *document, QWidget *parent)
    : QAbstractScrollArea(parent), document_(document), printer_(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("CDrawView"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Every pixel is painted from the off-screen image: no background fill of our own.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // The default way to find a tool from its id; other code may replace it, and currentTool
    // yields null once it is cleared.
    hooks.toolFor = [](int id) { return CPlanTool::ToolFor(id); };
    createActions();
    // From here the document's UpdateAllViews reaches this view; the destructor removes it again,
    // so the document never holds a dead view.
    document_->AddView(this);
    scrollSize_ = EditorContext::current().g_projectSize;
    updateScrollBars();
}

CDrawView::~CDrawView()
{
    document_->RemoveView(this);
}

// Rebuilt on every call from the area, the resolution (the setDpi override when there is one, else
// the viewport's logical DPI) and the scroll bar positions. The result refers to one member, so a
// caller that changes it works on a copy, as isOutside does.
const PlanMapping &CDrawView::mapping() const
{
    mapping_.setAreaSize(area());
    if (dpi_)
        mapping_.setDpi(dpi_->first, dpi_->second);
    else
        mapping_.setDpi(viewport()->logicalDpiX(), viewport()->logicalDpiY());
    mapping_.setScrollOffset(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    return mapping_;
}

// From now on every mapping uses these resolutions instead of the viewport's; the whole view
// repaints in the new scale.
void CDrawView::setDpi(double dpiX, double dpiY)
{
    dpi_ = qMakePair(dpiX, dpiY);
    invalidateAll();
}

// The global project size, not scrollSize_: the two can differ until SetAreaSize brings the scroll
// range in line.
QSize CDrawView::area() const
{
    return EditorContext::current().g_projectSize;
}

void CDrawView::setProject(varnel::GraphicProject *project)
{
    project_ = project;
    updateCommandUI();
}

// The client point is compared with the area size directly, in pixels. With a width of 800, x =
// 800 passes only when edgeToo is set; an area with no width or height holds no point at all.
bool CDrawView::inArea(QPoint p, bool edgeToo) const
{
    const QSize wh = area();
    if (wh.width() <= 0 || wh.height() <= 0)
        return false;
    return edgeToo ? p.x() <= wh.width() && p.y() <= wh.height() : p.x() < wh.width() && p.y() < wh.height();
}

// True tells the caller to ignore the event; the cursor then turns into an arrow, so it never
// shows a tool cursor beyond the area.
bool CDrawView::refuseOutside(QPoint client, bool edgeToo)
{
    if (inArea(client, edgeToo))
        return false;
    setPlanCursor(Qt::ArrowCursor);
    return true;
}

bool CDrawView::ProjectOpen() const
{
    return project_ && project_->projectOpen();
}

// ---- selection -------------------------------------------------------------------------

void CDrawView::SelectObj(CDrawObj *object, bool add)
{
    // Not adding: the current selection is repainted while still selected, so its handles
    // disappear, and only then cleared. SelectObj(nullptr) therefore just clears the selection.
    if (!add) {
        OnUpdate(nullptr, HintSelection, nullptr, nullptr);
        m_selectedObjs.clear();
    }
    // An object already selected is not added twice.
    if (!object || IsSelected(object))
        return;
    m_selectedObjs.append(object);
    InvalidateObj(object);
}

void CDrawView::DeselectObj(CDrawObj *object)
{
    // Repainting before removal keeps the object selected while invalidRect measures it, so the
    // area includes the handles that are about to go.
    const qsizetype i = m_selectedObjs.indexOf(object);
    if (i < 0)
        return;
    InvalidateObj(object);
    m_selectedObjs.removeAt(i);
}

void CDrawView::SelectInRect(const PlanRect &client, bool add)
{
    if (!add)
        SelectObj(nullptr);
    // The rubber band arrives in client pixels; objects are tested in logical units.
    const PlanRect logical = ClientToLogical(client);
    const QList<CDrawObj *> all = document_->objects;
    for (CDrawObj *object : all) {
        if (object->Intersects(logical))
            SelectObj(object, true);
    }
}

bool CDrawView::IsSelected(const CDrawObj *object) const
{
    return m_selectedObjs.contains(const_cast<CDrawObj *>(object));
}

// The client area to repaint for an object: its mapped position plus one pixel all round. Handles
// are drawn only in an active view, so only a selected object of an active view grows further.
// Example: client (10, 10, 50, 30) selected becomes (6, 5, 55, 34), then (5, 4, 56, 35), which is
// QRect(5, 4, 51, 31).
QRect CDrawView::invalidRect(CDrawObj *object) const
{
    PlanRect r = LogicalToClient(object->position);
    if (m_isActive && IsSelected(object)) {
        // Room for the handles drawn around a selected object.
        r.left -= 4;
        r.top -= 5;
        r.right += 5;
        r.bottom += 4;
    }
    r = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    return toQRect(r);
}

void CDrawView::InvalidateObj(CDrawObj *object)
{
    viewport()->update(invalidRect(object));
}

// Clone with the document adds each copy to it; the selection stays on the originals. A copy of
// the list is walked, so changes to the selection along the way do not disturb the loop.
void CDrawView::DuplicateSelection()
{
    const QList<CDrawObj *> selected = m_selectedObjs;
    for (CDrawObj *object : selected)
        object->Clone(document_);
}

// Only forgets the object; the caller repaints.
void CDrawView::DropFromSelection(CDrawObj *object)
{
    m_selectedObjs.removeOne(object);
}

// The logical point at the client's top-left corner, as a rectangle with no size.
PlanRect CDrawView::InsertPosition() const
{
    const QPoint p = ClientToLogical(QPoint(0, 0));
    return {p.x(), p.y(), p.x(), p.y()};
}

// Selects every object and then deletes the selection, so every object of the document is removed
// and destroyed.
void CDrawView::ClearPlanDrawing()
{
    onSelectAll();
    onDelete();
}

// Scroll range first, then every view of the document repaints with the new size.
void CDrawView::SetAreaSize(QSize size)
{
    scrollSize_ = size;
    updateScrollBars();
    document_->UpdateAllViews(nullptr, HintAll);
}

// The range is the content size less the visible size. Example: width 2000 in an 800-pixel
// viewport gives 0..1200, a page step of 800 and a single step of 8; a viewport wider than the
// content gives 0..0.
void CDrawView::updateScrollBars()
{
    const QSize page = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, scrollSize_.width() - page.width()));
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 100));
    verticalScrollBar()->setRange(0, std::max(0, scrollSize_.height() - page.height()));
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 100));
}

void CDrawView::OnUpdate(PlanViewInterface *, int hint, CDrawObj *object, const QList<CDrawObj *> *objects)
{
    switch (hint) {
    case HintAll:
        invalidateAll();
        break;
    case HintObject:
        if (object)
            InvalidateObj(object);
        break;
    case HintSelection: {
        // An explicit list from the sender, else this view's own selection.
        const QList<CDrawObj *> list = objects ? *objects : m_selectedObjs;
        for (CDrawObj *o : list)
            InvalidateObj(o);
        break;
    }
    case HintDelete:
        // Our own selection list means the deletion started here; Delete repaints it itself.
        if (objects && objects != &m_selectedObjs) {
            const QList<CDrawObj *> list = *objects;
            for (CDrawObj *o : list) {
                InvalidateObj(o);
                DropFromSelection(o);
            }
        }
        break;
    // Only embedded objects are repainted.
    case HintEmbedded:
        for (CDrawObj *o : std::as_const(document_->objects)) {
            if (dynamic_cast<CDrawOleObj *>(o))
                InvalidateObj(o);
        }
        break;
    default:
        break;
    }
}

void CDrawView::OnActivateView(bool activate)
{
    // A repeated notice of the same state is ignored, so the selection is not repainted twice.
    if (activate == m_isActive)
        return;
    // Becoming active: active first, so the repaint covers the handles about to appear;
    // becoming inactive: still active, so it covers the handles about to go.
    if (activate)
        m_isActive = true;
    if (!m_selectedObjs.isEmpty())
        OnUpdate(nullptr, HintSelection, nullptr, nullptr);
    m_isActive = activate;
}

bool CDrawView::event(QEvent *event)
{
    // The base class handles the event first; activation only adds a repaint of the selection.
    const bool handled = QAbstractScrollArea::event(event);
    // A widget inside a window hears of the window's activation through these two events
    // only; the window itself also gets ActivationChange, the view does not.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        OnActivateView(event->type() == QEvent::WindowActivate);
    return handled;
}

void CDrawView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // A hidden widget is not told of its window's activation: catch up when it appears.
    if (isActiveWindow())
        OnActivateView(true);
}

// Whether the object reaches past w or h client pixels measured from the area's corner; its left
// and top are not tested. An invalid `area` means the current one.
bool CDrawView::isOutside(const CDrawObj *object, int w, int h, QSize area) const
{
    // Pixels from the area's top-left corner: the mapping without the scroll position.
    PlanMapping unscrolled = mapping();
    unscrolled.setScrollOffset(QPoint(0, 0));
    if (area.isValid())
        unscrolled.setAreaSize(area);
    const PlanRect r = unscrolled.LogicalToClient(object->position);
    return r.right > w || r.bottom > h;
}

// Searches from the last object in the list to the first and returns the first one found outside,
// or null.
CDrawObj *CDrawView::ObjectOutside(int w, int h) const
{
    const QList<CDrawObj *> &all = document_->objects;
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (isOutside(all[i], w, h))
            return all[i];
    }
    return nullptr;
}

// With no forEachPlan hook only the document shown is worked on, the work's result is dropped and
// the walk counts as done. With the hook, its result decides.
bool CDrawView::walkPlans(const std::function<bool()> &work, bool writes)
{
    if (hooks.forEachPlan)
        return hooks.forEachPlan(work, writes);
    work();
    return true;
}

// false when a device or some plan's object lies outside `size`, nullopt when the walk over the
// plans fails, true otherwise. Devices are checked first and without a walk.
std::optional<bool> CDrawView::FitsInArea(QSize size)
{
    if (project_ && project_->dispositivos()
        && FirstDeviceOutside(*project_->dispositivos(), size.width(), size.height()) != -1)
        return false;
    bool fits = true;
    const bool walked = walkPlans(
        [&] {
            fits = !ObjectOutside(size.width(), size.height());
            return fits;
        },
        false);
    if (!walked)
        return std::nullopt;
    return fits;
}

void CDrawView::DeleteDevicesOutside(QSize size)
{
    if (!project_ || !project_->dispositivos())
        return;
    // Deleting a device can delete others (the contents of a sub-plan): ask again each time.
    varnel::DispositivosActivos &devices = *project_->dispositivos();
    // Ids already handed to deleteDevice are passed back as excluded, so a device still present
    // after its deletion is not found again and the loop ends; it also ends when there is no hook.
    QList<qint32> done;
    for (;;) {
        const qint32 id = FirstDeviceOutside(devices, size.width(), size.height(), done);
        if (id == -1)
            break;
        done.append(id);
        if (hooks.deleteDevice)
            hooks.deleteDevice(id);
    }
}

// Objects are walked from last to first over a copy of the list, because objects outside are
// removed from it and destroyed; every other object is shifted for the new size. Each plan is
// saved at the end of its turn.
bool CDrawView::TrimObjectsToArea(QSize newSize, QSize oldSize)
{
    // The size is already the new one: an object is measured in the area it was drawn in,
    // where it lies as far from the corner as it will after its shift.
    return walkPlans(
        [&] {
            const QList<CDrawObj *> all = document_->objects;
            for (qsizetype i = all.size() - 1; i >= 0; --i) {
                CDrawObj *object = all[i];
                if (isOutside(object, newSize.width(), newSize.height(), oldSize)) {
                    document_->RemoveObject(object);
                    object->Destroy();
                } else {
                    ShiftObject(*object, newSize, oldSize, this);
                }
            }
            OnCmdMsg(ID_SAVE_PROJECT);
            return true;
        },
        true);
}

// The second save happens only when deleting devices changed the document shown.
bool CDrawView::ShrinkArea(QSize newSize, QSize oldSize)
{
    // Devices last: a walk that fails is undone from the plan files alone.
    if (!TrimObjectsToArea(newSize, oldSize))
        return false;
    DeleteDevicesOutside(newSize);
    if (document_->IsModified())
        OnCmdMsg(ID_SAVE_PROJECT);
    return true;
}

// Nothing is lost here: every object of every plan is shifted for the new size and each plan is
// saved.
bool CDrawView::ShiftAllPlans(QSize newSize, QSize oldSize)
{
    return walkPlans(
        [&] {
            const QList<CDrawObj *> all = document_->objects;
            for (qsizetype i = all.size() - 1; i >= 0; --i)
                ShiftObject(*all[i], newSize, oldSize, this);
            OnCmdMsg(ID_SAVE_PROJECT);
            return true;
        },
        true);
}

// A size equal to the current one, or no open project, changes nothing.
void CDrawView::ApplyProjectSize(QSize size)
{
    const QSize old = area();
    if (size == old || !ProjectOpen())
        return;
    // The plan shown reaches its file with the old size first: a walk over the plans that
    // fails is undone from the files.
    if (hooks.forEachPlan && document_->IsModified()) {
        OnCmdMsg(ID_SAVE_PROJECT);
        if (document_->IsModified()) {
            varnel::PlanoActivo *planos = project_ ? project_->planos() : nullptr;
            showMessage(this, kStrAreaPlanNotSaved, {planos && planos->hasCurrent() ? QString(planos->Denominacion) : QString()});
            return;
        }
    }
    // Losing content is asked for only when a side gets smaller and something no longer fits; a
    // failed check (nullopt) or a No leaves the size unchanged with no further message.
    bool shrink = false;
    if (size.width() < old.width() || size.height() < old.height()) {
        const std::optional<bool> fits = FitsInArea(size);
        if (!fits)
            return;
        if (!*fits) {
            if (!askYesNo(this, kStrAreaLosesObjects))
                return;
            shrink = true;
        }
    }
    // The new size is set before the walk, because area(), and with it the mappings that shift
    // objects, reads it from the context; a walk that fails puts the old size back.
    EditorContext::current().g_projectSize = size;
    const bool done = shrink ? ShrinkArea(size, old) : ShiftAllPlans(size, old);
    if (!done)
        EditorContext::current().g_projectSize = old;
    // Whichever size stands, new or restored, becomes the scroll range and is repainted.
    SetAreaSize(EditorContext::current().g_projectSize);
    invalidateAll();
}

// Made on first use as a child of the viewport, which owns it; later calls only move and show it.
void CDrawView::showRubberBand(const PlanRect &client)
{
    if (!band_)
        band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    band_->setGeometry(toQRect(client));
    band_->show();
}

void CDrawView::hideRubberBand()
{
    if (band_)
        band_->hide();
}

// ---- painting --------------------------------------------------------------------------

void CDrawView::paintEvent(QPaintEvent *event)
{
    // Only the exposed rectangle is drawn, into an image scaled by the device pixel ratio: an
    // exposed 100 × 50 at ratio 2 makes a 200 × 100 image. The translation puts client coordinates
    // on the image's origin.
    const QRect client = event->rect();
    QPainter target(viewport());
    const qreal ratio = viewport()->devicePixelRatioF();
    QImage image(client.size() * ratio, QImage::Format_RGB32);
    if (!image.isNull()) {
        image.setDevicePixelRatio(ratio);
        QPainter memory(&image);
        memory.translate(-client.topLeft());
        OnDraw(memory, client);
        memory.end();
        target.drawImage(client.topLeft(), image);
    } else {
        target.setClipRect(client);
        OnDraw(target, client);
    }
    // The area edge is drawn on the viewport after the image, in client pixels, and never reaches
    // a printout.
    if (ProjectOpen() && m_showAreaEdge)
        drawAreaEdge(target);
}

void CDrawView::OnDraw(QPainter &painter, const QRect &client, const PlanMapping *page)
{
    // `page` is the printer's mapping; without it the view's own. The paper colour fills the
    // client rectangle before the logical transform is applied.
    const PlanMapping &m = page ? *page : mapping();
    painter.fillRect(client, toQColor(document_->paperColour));
    painter.save();
    painter.setClipRect(client, Qt::IntersectClip);
    painter.setTransform(m.transform(), true);
    // The grid appears on screen only, never on paper.
    if (!isPrinting(painter) && m_showGrid)
        DrawAreaGrid(painter, client, m);
    document_->DrawObjects(painter, this);
    painter.restore();
}

// The area centred on the logical origin. Example: width 801 gives xmin = -400 and xmax = 401, so
// an odd unit goes to the positive side.
CDrawView::AreaBounds CDrawView::areaBounds(QSize area)
{
    const int xmin = -(area.width() / 2);
    const int ymin = -(area.height() / 2);
    return {xmin, area.width() + xmin, ymin, area.height() + ymin};
}

// The dotted axes run through the origin; the dots sit on multiples of kGridStep strictly inside
// the area; a solid frame marks the area's border.
void CDrawView::DrawAreaGrid(QPainter &painter, const QRect &client, const PlanMapping &mapping)
{
    const auto [xmin, xmax, ymin, ymax] = areaBounds(area());
    const QColor colour = toQColor(m_gridColour);
    painter.save();
    painter.setBackground(toQColor(document_->paperColour));
    painter.setRenderHint(QPainter::Antialiasing, false);

    QPen dotted(colour, 0, Qt::DotLine);
    dotted.setCosmetic(true);
    painter.setPen(dotted);
    painter.drawLine(QPoint(0, ymin), QPoint(0, ymax));
    painter.drawLine(QPoint(xmin, 0), QPoint(xmax, 0));

    // Only the dots of the part being painted.
    const QTransform toDevice = painter.transform();
    // QRect's right and bottom are inclusive, hence the +1 to get the PlanRect's exclusive edges.
    const PlanRect visible = mapping.ClientToLogical(PlanRect{client.left(), client.top(),
                                                                 client.right() + 1, client.bottom() + 1}).normalized();
    // Rounds down, also for negatives: from = -45 gives floor(-1.5) = -2, so -60.
    const auto firstMultiple = [](int from) { return int(std::floor(double(from) / kGridStep)) * kGridStep; };
    QPolygon dots;
    for (int y = firstMultiple(std::max(ymin, visible.top - 1)); y <= std::min(ymax, visible.bottom + 1); y += kGridStep) {
        // Dots on the area's border are left out; the frame is drawn there.
        if (y <= ymin || y >= ymax)
            continue;
        for (int x = firstMultiple(std::max(xmin, visible.left - 1)); x <= std::min(xmax, visible.right + 1);
             x += kGridStep) {
            if (x <= xmin || x >= xmax)
                continue;
            const QPointF d = toDevice.map(QPointF(x, y));
            dots.append(QPoint(int(std::lround(d.x())), int(std::lround(d.y()))));
        }
    }
    // The dots are drawn in device pixels with the transform reset, so each is one pixel whatever
    // the scale.
    painter.save();
    painter.resetTransform();
    painter.setPen(QPen(colour, 0));
    painter.drawPoints(dots);
    painter.restore();

    QPen solid(colour, 0);
    solid.setCosmetic(true);
    painter.setPen(solid);
    const QPoint border[] = {{xmin, ymin}, {xmax - 1, ymin}, {xmax - 1, ymax}, {xmin, ymax}, {xmin, ymin}};
    painter.drawPolyline(border, 5);
    painter.restore();
}

// A two-pixel shadow along the area's right and bottom edges, in client pixels; `at` replaces the
// scroll position. Example: area 800 × 600 scrolled to (100, 0) puts the vertical lines at x = 699
// and 698.
void CDrawView::drawAreaEdge(QPainter &painter, std::optional<QPoint> at)
{
    // Where the area really lies in the client whatever the scroll position.
    const QSize wh = area();
    const QPoint scroll = at.value_or(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    const int right = wh.width() - scroll.x();
    const int bottom = wh.height() - scroll.y();
    const int top = -scroll.y();
    const int left = -scroll.x();
    painter.save();
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(right - 1, top, right - 1, bottom - 1);
    painter.drawLine(left, bottom - 1, right - 1, bottom - 1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(right - 2, top + 1, right - 2, bottom - 2);
    painter.drawLine(left + 1, bottom - 2, right - 2, bottom - 2);
    painter.restore();
}

bool CDrawView::OnPrint(QPrinter &printer, bool preview)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The area's top-left corner at the page's, one unit 1/100 inch.
    const PlanMapping page(area(), printer.logicalDpiX(), printer.logicalDpiY());
    const AreaBounds b = areaBounds(area());
    // The whole area as a client rectangle; the top is given as ymax because the logical y axis
    // points up.
    const PlanRect client = page.LogicalToClient(PlanRect{b.xmin, b.ymax, b.xmax, b.ymin});
    OnDraw(painter, toQRect(client), &page);
    painter.end();
    // A preview does not count as printing: only a real print records the print date.
    if (!preview)
        document_->summary->RecordPrintDate();
    return true;
}

// The whole viewport repaints after a scroll instead of moving what was already painted.
void CDrawView::scrollContentsBy(int dx, int dy)
{
    // The device buttons lie over the drawing and scroll with it.
    for (QWidget *button : varnel::deviceButtons(viewport()))
        button->move(button->pos() + QPoint(dx, dy));
    invalidateAll();
}

void CDrawView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// ---- mouse -----------------------------------------------------------------------------

CPlanTool *CDrawView::currentTool() const
{
    return hooks.toolFor ? hooks.toolFor(EditorContext::current().s_currentTool) : nullptr;
}

void CDrawView::setPlanCursor(const QCursor &cursor)
{
    viewport()->setCursor(cursor);
}

void CDrawView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button counts; a press outside the area is refused before any tool sees it.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (refuseOutside(p, false))
        return;
    // Placement works in an inactive view too.
    if (EditorContext::current().s_currentTool == ToolPlaceSymbol) {
        if (hooks.placeDevice)
            hooks.placeDevice(p);
        return;
    }
    if (m_isActive) {
        if (CPlanTool *tool = currentTool())
            tool->ButtonDown(this, keyFlags(event), p);
    }
}

void CDrawView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (refuseOutside(p, false))
        return;
    if (m_isActive) {
        if (CPlanTool *tool = currentTool())
            tool->DoubleClick(this, keyFlags(event), p);
    }
}

void CDrawView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves are not filtered by button; the tool reads the buttons held from the flags.
    const QPoint p = event->position().toPoint();
    // One pixel more than for a press.
    if (refuseOutside(p, true))
        return;
    if (EditorContext::current().s_currentTool == ToolPlaceSymbol)
        setPlanCursor(Qt::CrossCursor);
    if (m_isActive) {
        if (CPlanTool *tool = currentTool())
            tool->MouseMove(this, keyFlags(event), p);
    }
}

void CDrawView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release is not refused outside the area: the tool always gets its ButtonUp, so a drag
    // begun inside can finish anywhere.
    if (event->button() != Qt::LeftButton || !m_isActive)
        return;
    const QPoint p = event->position().toPoint();
    const QSize wh = area();
    if (p.x() >= wh.width() || p.y() >= wh.height())
        setPlanCursor(Qt::ArrowCursor);
    // The text tool is about to drop its text: the whole view repaints.
    if (EditorContext::current().s_currentTool == ToolText)
        invalidateAll();
    if (CPlanTool *tool = currentTool())
        tool->ButtonUp(this, keyFlags(event), p);
    // An object left reaching past the area after the tool's work repaints the whole view, not
    // only the object.
    if (ObjectOutside(wh.width(), wh.height()))
        invalidateAll();
    updateCommandUI();
}

void CDrawView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event shows no menu and keeps it from reaching the parent.
    event->accept();
}

// ---- commands --------------------------------------------------------------------------

void CDrawView::createActions()
{
    // The tool actions form one group in which at most one is checked, though all may be
    // unchecked.
    auto *tools = new QActionGroup(this);
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    QList<int> ids;
    for (const MenuColumn &column : planMenu())
        ids += column.commands;
    ids += toolbarButtons();
    ids.append(ID_CANCEL_EDIT);
    for (int id : std::as_const(ids)) {
        // Id 0 stands between commands in the menu columns; a command in several places gets one
        // action.
        if (id == 0 || actions_.contains(id))
            continue;
        auto *a = new QAction(this);
        a->setObjectName(QString::number(id));
        a->setData(id);
        // The command's text holds both the status tip and the tool tip; the menu text is a
        // separate string at kStrMenuBase + id.
        const varnel::CommandPrompt prompt = varnel::splitCommandPrompt(text(id));
        a->setText(text(kStrMenuBase + id));
        a->setStatusTip(prompt.status);
        a->setToolTip(prompt.toolTip);
        a->setIconText(a->toolTip());
        if (toolOfCommand(id)) {
            a->setCheckable(true);
            tools->addAction(a);
        }
        if (id == ID_VIEW_GRID)
            a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        actions_.insert(id, a);
    }
    updateCommandUI();
}

void CDrawView::setTool(int id)
{
    if (const std::optional<PlanToolId> tool = toolOfCommand(id))
        EditorContext::current().s_currentTool = *tool;
}

// Returns false only when the document does not handle an unknown command; every handled command
// emits commandRun and refreshes the action states.
bool CDrawView::OnCmdMsg(int id)
{
    switch (id) {
    case ID_DRAW_SELECT:
    case ID_DRAW_LINE:
    case ID_DRAW_RECT:
    case ID_DRAW_ROUNDRECT:
    case ID_DRAW_ELLIPSE:
    case ID_DRAW_POLYGON:
        setTool(id);
        break;
    case ID_DRAW_TEXT:
        onText();
        break;
    case ID_VIEW_GRID:
        m_showGrid = !m_showGrid;
        invalidateAll();
        break;
    case ID_EDIT_SELECT_ALL:
        onSelectAll();
        break;
    case ID_EDIT_CLEAR:
        onDelete();
        break;
    case ID_EDIT_PROPERTIES:
        onProperties();
        break;
    case ID_OBJECT_LINECOLOUR:
        onColour(false);
        break;
    case ID_OBJECT_FILLCOLOUR:
        onColour(true);
        break;
    case ID_OBJECT_FONT:
        onFont();
        break;
    case ID_OBJECT_MOVETOFRONT:
    case ID_OBJECT_MOVETOBACK:
    case ID_OBJECT_MOVEFORWARD:
    case ID_OBJECT_MOVEBACK:
        onReorder(id);
        break;
    case ID_REFRESH:
        invalidateAll();
        break;
    case ID_CANCEL_EDIT:
        onCancel();
        break;
    case ID_SETTINGS:
        onSettings();
        break;
    case ID_FILE_PRINT:
        onPrint(false);
        break;
    case ID_FILE_PRINT_PREVIEW:
        onPrint(true);
        break;
    case ID_FILE_PRINT_SETUP: {
        QPageSetupDialog dialog(printer_.get(), this);
        dialog.exec();
        break;
    }
    case ID_APP_EXIT:
        window()->close();
        break;
    default:
        // A hook wins over everything else; a command of kHookedCommands with no hook does nothing
        // and still counts as handled. ID_DRAW_OBJECTS comes here too, although it names a tool,
        // so setTool is never called for it.
        if (const auto hook = hooks.commands.constFind(id); hook != hooks.commands.constEnd()) {
            if (*hook)
                (*hook)();
        } else if (std::find(std::begin(kHookedCommands), std::end(kHookedCommands), id)
                   == std::end(kHookedCommands)) {
            if (!document_->OnCmdMsg(id))
                return false;
        }
        break;
    }
    Q_EMIT commandRun(id);
    updateCommandUI();
    return true;
}

// Tool commands are enabled only with a project open and checked for the current tool; the switch
// below can override that, and any other command stays enabled.
void CDrawView::updateCommandUI()
{
    const EditorContext &editor = EditorContext::current();
    const bool open = ProjectOpen();
    const qsizetype selected = m_selectedObjs.size();
    for (auto it = actions_.constBegin(); it != actions_.constEnd(); ++it) {
        const int id = it.key();
        QAction *a = it.value();
        bool enabled = true;
        if (const std::optional<PlanToolId> tool = toolOfCommand(id)) {
            enabled = open;
            a->setChecked(editor.s_currentTool == *tool);
        }
        switch (id) {
        case ID_LIBRARY_OBJECTS:
        case ID_SAVE_PROJECT:
        case ID_CLOSE_PROJECT:
        case ID_DELETE_PROJECT:
        case ID_VIEW_TREE:
            enabled = open;
            break;
        case ID_GO_UP:
        case ID_GO_HOME:
            enabled = project_ && varnel::OnUpdateNeedsSubPlan(*project_);
            break;
        case ID_VIEW_GRID:
            a->setChecked(m_showGrid);
            break;
        case ID_EDIT_SELECT_ALL:
            enabled = !document_->objects.isEmpty();
            break;
        case ID_EDIT_CLEAR:
        case ID_EDIT_COPY:
        case ID_EDIT_CUT:
            enabled = selected > 0;
            break;
        case ID_EDIT_PASTE:
            enabled = hooks.canPaste && hooks.canPaste();
            break;
        case ID_EDIT_PROPERTIES:
            enabled = selected == 1 && editor.s_currentTool == ToolSelect;
            break;
        case ID_OBJECT_MOVETOFRONT:
        case ID_OBJECT_MOVETOBACK:
        case ID_OBJECT_MOVEFORWARD:
        case ID_OBJECT_MOVEBACK:
            enabled = open && selected == 1;
            break;
        default:
            break;
        }
        a->setEnabled(enabled);
    }
}

void CDrawView::onSelectAll()
{
    const QList<CDrawObj *> all = document_->objects;
    for (CDrawObj *object : all)
        SelectObj(object, true);
}

void CDrawView::onDelete()
{
    // The order matters: other views first drop the objects from their selections and repaint them
    // (this view skips its own list in OnUpdate), then this view repaints its selection while it
    // still holds the objects, and only then are they removed and destroyed.
    if (m_selectedObjs.isEmpty())
        return;
    document_->UpdateAllViews(nullptr, HintDelete, nullptr, &m_selectedObjs);
    OnUpdate(nullptr, HintSelection, nullptr, nullptr);
    const QList<CDrawObj *> doomed = m_selectedObjs;
    for (CDrawObj *object : doomed) {
        document_->RemoveObject(object);
        object->Destroy();
    }
    m_selectedObjs.clear();
}

void CDrawView::onProperties()
{
    // The same conditions that enable the command; the tool shows the properties.
    if (m_selectedObjs.size() != 1 || EditorContext::current().s_currentTool != ToolSelect)
        return;
    if (CPlanTool *tool = currentTool())
        tool->ToolProperties(this);
}

void CDrawView::onColour(bool fill)
{
    // Qt's own dialog, not the platform's. Cancelling leaves the objects unchanged; each selected
    // object applies the colour through its own setter.
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("colourDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Colorref colour = fromQColor(dialog.selectedColor());
    const QList<CDrawObj *> selected = m_selectedObjs;
    for (CDrawObj *object : selected) {
        if (fill)
            object->SetFillColour(colour);
        else
            object->SetLineColour(colour);
    }
}

void CDrawView::onFont()
{
    // The dialog starts from the view's own font, not from the selected objects.
    const QFont own = font();
    LogFont start = defaultFont();
    start.setFace(own.family());
    // A font sized in pixels reports no point size; the height then stays at the default font's.
    if (own.pointSizeF() > 0)
        start.height = FontDialog::heightForPoints(int(std::lround(own.pointSizeF())));
    LogFont chosen = start;
    Colorref colour = 0;
    if (!FontDialog::choose(this, chosen, colour))
        return;
    const QList<CDrawObj *> selected = m_selectedObjs;
    for (CDrawObj *object : selected)
        object->SetTextFont(chosen, colour);
    invalidateAll();
}

// The list order is the drawing order: the last object is drawn on top, so to the front means the
// end of the list. Example: three objects, the first moved forward goes to index 1.
void CDrawView::onReorder(int id)
{
    if (m_selectedObjs.size() != 1)
        return;
    CDrawObj *object = m_selectedObjs.first();
    QList<CDrawObj *> &list = document_->objects;
    const qsizetype from = list.indexOf(object);
    if (from < 0)
        return;
    qsizetype to = from;
    switch (id) {
    case ID_OBJECT_MOVETOFRONT: to = list.size() - 1; break;
    case ID_OBJECT_MOVETOBACK: to = 0; break;
    case ID_OBJECT_MOVEFORWARD: to = std::min(from + 1, list.size() - 1); break;
    case ID_OBJECT_MOVEBACK: to = std::max<qsizetype>(from - 1, 0); break;
    default: break;
    }
    if (to != from) {
        list.move(from, to);
        // The drawing order is saved with the plan: a new order is a change.
        document_->SetModifiedFlag();
    }
    // Repainted even when the order stays, for example moving the front object forward.
    InvalidateObj(object);
}

void CDrawView::onCancel()
{
    // Releases the mouse first, then the tool drops what it was doing; the select tool becomes
    // current.
    ReleaseCapture();
    if (CPlanTool *tool = currentTool())
        tool->Cancel();
    EditorContext::current().s_currentTool = ToolSelect;
}

void CDrawView::onSettings()
{
    const QString stored = varnel::Language();
    CSettingsDlg dialog(this);
    dialog.m_language = stored;
    if (ProjectOpen()) {
        // The view's size less the one-pixel frame on each side.
        dialog.m_clientWidth = width() - 2;
        dialog.m_clientHeight = height() - 2;
        dialog.m_projectWidth = area().width();
        dialog.m_projectHeight = area().height();
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.m_language != stored) {
        varnel::writeLanguage(dialog.m_language);
        showMessage(this, kStrRestartNeeded);
    }
    // Sizes stay unchanged when no project is open, and ApplyProjectSize ignores them then anyway.
    ApplyProjectSize(QSize(dialog.m_projectWidth, dialog.m_projectHeight));
}

void CDrawView::onText()
{
    EditorContext &editor = EditorContext::current();
    // The text tool is chosen before the dialog; only non-empty accepted text keeps it, as
    // PendingText for the rectangle constructor, and anything else goes back to the select tool.
    editor.s_currentTool = ToolText;
    CTextInputDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted && !dialog.m_text.isEmpty())
        editor.PendingText = dialog.m_text;
    else
        editor.s_currentTool = ToolSelect;
}

void CDrawView::onPrint(bool preview)
{
    // A real print asks for the printer first; a cancelled dialog prints nothing.
    if (!preview) {
        QPrintDialog dialog(printer_.get(), this);
        if (dialog.exec() == QDialog::Accepted)
            OnPrint(*printer_, false);
        return;
    }
    const auto profile = openProfileSection(QLatin1String(kProfileSettings));
    QPrintPreviewDialog dialog(printer_.get(), this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { OnPrint(*p, true); });
    auto *widget = dialog.findChild<QPrintPreviewWidget *>();
    // The preview starts with facing pages when the profile asks for two, and the mode in use when
    // the dialog closes is stored back for next time.
    if (widget && profile->value(QLatin1String(kPreviewPages), kOnePage).toInt() == kTwoPages)
        widget->setViewMode(QPrintPreviewWidget::FacingPagesView);
    dialog.exec();
    if (widget) {
        profile->setValue(QLatin1String(kPreviewPages),
                          widget->viewMode() == QPrintPreviewWidget::FacingPagesView ? kTwoPages : kOnePage);
    }
}

} // namespace ledrix
