#pragma once
// Draw objects of a plan: rectangles, rounded rectangles, ellipses, lines and texts
// (CDrawRect), polygons (CDrawPoly) and embedded objects (CDrawOleObj).
//
// Coordinates are logical plan units (PlanMapping.h). Operations that take a view repaint
// through it; without one they ask every view of the document to repaint the object.
#include "CompoundFile.h"
#include "GdiStyle.h"
#include "PlanMapping.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace ledrix {

class CDrawDoc;
class CDrawItem;
class CDrawOleObj;
class PlanViewInterface;

enum class ShapeKind : std::int32_t { rectangle = 0, roundRectangle = 1, ellipse = 2, line = 3, text = 4 };
enum class SelectionState : int { normal = 0, selected = 1, active = 2 };

// Defaults of every object made with a rectangle.
LogPen defaultPen();
LogBrush defaultBrush();
LogFont defaultFont();

class CDrawObj {
public:
    // For reading: the reader fills in every field.
    CDrawObj() = default;
    // For drawing and copying: the defaults, and `text` = the editor's PendingText.
    explicit CDrawObj(const PlanRect &rect);
    virtual ~CDrawObj() = default;
    CDrawObj(const CDrawObj &) = delete;
    CDrawObj &operator=(const CDrawObj &) = delete;

    QString text;
    PlanRect position;
    CDrawDoc *document = nullptr;   // not owned; set by AddObject and by reading
    std::int32_t usePen = 0;
    LogPen pen;
    std::int32_t useBrush = 0;
    LogBrush brush;
    std::int32_t useFont = 0;
    LogFont font;
    Colorref textColour = 0;
    std::int32_t kind = 0;          // a ShapeKind; meaningful for CDrawRect only

    virtual int HandleCount() const;
    // Logical position of handle n (1-based).
    virtual QPoint HandlePoint(int n) const;
    virtual Qt::CursorShape HandleCursor(int n) const;
    virtual void SetLineColour(Colorref colour);
    virtual void SetFillColour(Colorref colour);
    virtual void SetTextFont(const LogFont &font, Colorref colour);
    // The painter's transform maps logical units to its device.
    virtual void Draw(QPainter &painter);
    virtual void DrawSelection(QPainter &painter, SelectionState state);
    virtual void MoveTo(const PlanRect &rect, PlanViewInterface *view);
    // The handle under `point`, 0 when none.
    virtual int HitTest(QPoint point, PlanViewInterface *view);
    virtual bool Intersects(const PlanRect &rect);
    virtual void DragHandleTo(int n, QPoint point, PlanViewInterface *view);
    // The double-click action.
    virtual void OpenObject(PlanViewInterface *view);
    virtual void EditProperties();
    // A copy, added to `doc` when one is given; otherwise the caller owns it.
    virtual CDrawObj *Clone(CDrawDoc *doc);
    // Deletes the object; take it out of its document first (RemoveObject).
    virtual void Destroy();

    // Every view of the document repaints the object.
    void Invalidate();
    // Hit area of handle n: ±3 client pixels around it, in logical units.
    PlanRect HandleRect(int n, PlanViewInterface *view) const;

protected:
    void markModified();
    void repaint(PlanViewInterface *view);
    // The fields that every class's Clone copies.
    void copyStyleTo(CDrawObj &copy) const;
};

class CDrawRect : public CDrawObj {
public:
    CDrawRect() = default;
    explicit CDrawRect(const PlanRect &rect);

    QPoint roundness;   // width and height of the ellipse that rounds the corners

    ShapeKind shape() const { return ShapeKind(kind); }

    int HandleCount() const override;
    QPoint HandlePoint(int n) const override;
    Qt::CursorShape HandleCursor(int n) const override;
    void Draw(QPainter &painter) override;
    bool Intersects(const PlanRect &rect) override;
    void DragHandleTo(int n, QPoint point, PlanViewInterface *view) override;
    CDrawObj *Clone(CDrawDoc *doc) override;

private:
    // Draws in device pixels; `mapping` is the painter's logical-to-device transform.
    void drawText(QPainter &painter, const QTransform &mapping);
};

// A polygon's count and capacity are 16-bit numbers in the plan file; the capacity grows
// by 10, so this is the most points a polygon takes.
inline constexpr int kMaxPolyPoints = 65530;
inline constexpr int kPolyGrowth = 10;

class CDrawPoly : public CDrawObj {
public:
    CDrawPoly() = default;
    explicit CDrawPoly(const PlanRect &rect);

    std::int32_t pointCount = 0;
    std::int32_t pointCapacity = 0;
    QList<QPoint> points;   // pointCapacity entries, the first pointCount in use

    int HandleCount() const override;
    QPoint HandlePoint(int n) const override;
    Qt::CursorShape HandleCursor(int n) const override;
    void Draw(QPainter &painter) override;
    void MoveTo(const PlanRect &rect, PlanViewInterface *view) override;
    bool Intersects(const PlanRect &rect) override;
    void DragHandleTo(int n, QPoint point, PlanViewInterface *view) override;
    CDrawObj *Clone(CDrawDoc *doc) override;

    // Appends `point` unless it equals the last one or the polygon is full.
    void AddPoint(QPoint point, PlanViewInterface *view);
    // position := the points' bounds; false when there are no points or nothing changed.
    bool RecalcBounds(PlanViewInterface *view);
};

// The embedded item of a CDrawOleObj. A picture item keeps its image as PNG in the stream
// "Picture" of its storage "Embedding <number>". An item whose storage holds anything else was
// made by another program: its storage is kept as read, never interpreted, written back
// unchanged and drawn as a framed placeholder.
class CDrawItem {
public:
    // Joins the item list of `doc` (when given) with `number`, by default the next unused one.
    CDrawItem(CDrawDoc *doc, CDrawOleObj *object, std::optional<std::uint32_t> number = std::nullopt);
    // Leaves the document's item list and its draw object.
    virtual ~CDrawItem();
    CDrawItem(const CDrawItem &) = delete;
    CDrawItem &operator=(const CDrawItem &) = delete;

    static constexpr std::uint32_t kItemFormTag = 256;
    static constexpr std::uint32_t kAspectContent = 1;

    CDrawDoc *document = nullptr;        // not owned
    CDrawOleObj *drawObject = nullptr;   // not owned
    std::uint32_t itemNumber = 0;
    std::uint32_t adviseAspect = kAspectContent;
    std::uint16_t monikerFlag = 0;
    std::uint32_t drawAspect = kAspectContent;

    // "Embedding <itemNumber>".
    QString storageName() const;
    bool isPicture() const { return !picture_.isNull(); }
    const QImage &picture() const { return picture_; }
    const QByteArray &pictureBytes() const { return pictureBytes_; }
    // The item changed: its image becomes `image`; the document is marked modified and the
    // extent brought up to date.
    bool setPicture(const QImage &image);
    // Takes a PNG from outside (the clipboard) as the picture, without marking anything
    // modified; false, and the item unchanged, when it does not read as a PNG.
    bool loadPicture(const QByteArray &png);
    // Takes the content of a storage read from a file: a readable PNG in a lone "Picture"
    // stream makes a picture; anything else, or no storage, a foreign item.
    void loadStorage(const varnel::CompoundStorage *storage);
    // The storage to write, or nullopt for a foreign item that came without one.
    std::optional<varnel::CompoundStorage> storage() const;
    // Content of `other` (picture or foreign storage) and its record values but the number.
    void copyContentFrom(const CDrawItem &other);

    // The natural size in 0.01 mm: pixels at the picture's own resolution (96 dpi when it
    // states none). nullopt for a foreign item, whose size is not known here.
    std::optional<QSize> naturalExtent() const;
    // Brings the draw object's extent and position up to date with the natural size.
    bool UpdateExtent();
    // Where the item lies, in logical units; a rectangle with no area in y-up terms is first
    // sized from the natural extent.
    PlanRect OnGetItemPosition();

private:
    void takePicture(const QByteArray &png, const QImage &image);

    QByteArray pictureBytes_;
    QImage picture_;
    int dotsPerMeterX_ = 0;   // 0 when the picture states no resolution
    int dotsPerMeterY_ = 0;
    std::optional<varnel::CompoundStorage> foreign_;
};

// a * b / c in 64 bits, rounded to the nearest integer, halves away from zero; -1 when c is
// 0 or the result does not fit in 32 bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

class CDrawOleObj : public CDrawObj {
public:
    CDrawOleObj() = default;
    explicit CDrawOleObj(const PlanRect &rect);
    ~CDrawOleObj() override;

    std::unique_ptr<CDrawItem> item;
    QSize extent{0, 0};   // in 0.01 mm, (0, 0) until known

    void Draw(QPainter &painter) override;
    void MoveTo(const PlanRect &rect, PlanViewInterface *view) override;
    // Activation and verbs have no counterpart here: opening and the properties of an
    // embedded object do nothing.
    void OpenObject(PlanViewInterface *view) override;
    void EditProperties() override;
    // A copy of the item's content with extent (0, 0), so the first position query sizes it.
    CDrawObj *Clone(CDrawDoc *doc) override;
    // Deletes the item, which takes its storage out of the document, then the object.
    void Destroy() override;
};

// The line properties of an object as the General page shows them, and their application.
struct LineProps {
    bool noFill = false;
    std::uint32_t penWidth = 0;
};
LineProps linePropsOf(const CDrawObj &object);
// useBrush := not noFill; usePen := width != 0; a non-zero width sets both pen widths.
void applyLineProps(CDrawObj &object, const LineProps &props);

} // namespace ledrix
