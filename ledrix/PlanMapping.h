#pragma once
// Plan geometry: logical units of 1/100 inch with y growing upwards, and the view's mapping
// of them onto client pixels.
#include <QPoint>
#include <QSize>
#include <QTransform>

namespace ledrix {

// A rectangle as left, top, right, bottom. Never normalised on its own: a shape drawn the
// usual way has top > bottom, and a line keeps its end points as (left, top), (right, bottom).
struct PlanRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr PlanRect normalized() const
    {
        return {left < right ? left : right, top < bottom ? top : bottom,
                left < right ? right : left, top < bottom ? bottom : top};
    }
    constexpr PlanRect offset(int dx, int dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    // Two normalised rectangles share some area (touching edges do not count).
    static constexpr bool overlap(const PlanRect &a, const PlanRect &b)
    {
        return (a.left > b.left ? a.left : b.left) < (a.right < b.right ? a.right : b.right)
               && (a.top > b.top ? a.top : b.top) < (a.bottom < b.bottom ? a.bottom : b.bottom);
    }
    bool operator==(const PlanRect &) const = default;
};

// The view's mapping: `dpi` pixels per inch, 100 logical units per inch, y up, the logical
// origin at the centre of the editable area W x H (halves truncated toward zero), shifted by
// the scroll position. Results round to the nearest pixel or unit.
class PlanMapping {
public:
    PlanMapping() = default;
    PlanMapping(QSize area, double dpiX, double dpiY, QPoint scroll = {})
        : area_(area), dpiX_(dpiX), dpiY_(dpiY), scroll_(scroll) {}

    void setAreaSize(QSize area) { area_ = area; }
    QSize areaSize() const { return area_; }
    void setDpi(double dpiX, double dpiY) { dpiX_ = dpiX; dpiY_ = dpiY; }
    double dpiX() const { return dpiX_; }
    double dpiY() const { return dpiY_; }
    void setScrollOffset(QPoint scroll) { scroll_ = scroll; }
    QPoint scrollOffset() const { return scroll_; }

    // Client pixels per logical unit.
    double scaleX() const { return dpiX_ / 100.0; }
    double scaleY() const { return dpiY_ / 100.0; }

    QPoint LogicalToClient(QPoint logical) const;
    QPoint ClientToLogical(QPoint client) const;
    // Normalised, so that left <= right and top <= bottom in pixels.
    PlanRect LogicalToClient(const PlanRect &logical) const;
    // Corner by corner: a client rectangle gives top > bottom in logical units.
    PlanRect ClientToLogical(const PlanRect &client) const;

    // Logical to client coordinates, for a painter.
    QTransform transform() const;

private:
    QSize area_{0, 0};
    double dpiX_ = 96.0;
    double dpiY_ = 96.0;
    QPoint scroll_;
};

} // namespace ledrix
