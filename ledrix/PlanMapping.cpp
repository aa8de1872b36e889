/*
 * Converts between logical plan coordinates and client pixels with the view's scale, area-centred
 * origin and scroll offset, for single points and for rectangles, and builds the same mapping as a
 * painter transform. The rectangle forms convert their two corners through the point forms; only
 * the logical-to-client one normalises the result.
 */
#include "PlanMapping.h"

#include <cmath>

namespace ledrix {

namespace {

int roundToInt(double v)
{
    return int(std::lround(v));
}

} // namespace

QPoint PlanMapping::LogicalToClient(QPoint logical) const
{
    // Example: area 800 x 600 at 96 dpi gives scale 0.96 and origin (400, 300), so logical (100,
    // 50) maps to (round(500 * 0.96), round(250 * 0.96)) = (480, 240), less the scroll offset.
    const int originX = area_.width() / 2;
    const int originY = area_.height() / 2;
    return {roundToInt((double(logical.x()) + originX) * scaleX()) - scroll_.x(),
            roundToInt((double(originY) - logical.y()) * scaleY()) - scroll_.y()};
}

QPoint PlanMapping::ClientToLogical(QPoint client) const
{
    const int originX = area_.width() / 2;
    const int originY = area_.height() / 2;
    // Rounding happens after the division, so this inverts LogicalToClient only to within a unit.
    return {roundToInt((double(client.x()) + scroll_.x()) / scaleX()) - originX,
            originY - roundToInt((double(client.y()) + scroll_.y()) / scaleY())};
}

PlanRect PlanMapping::LogicalToClient(const PlanRect &logical) const
{
    const QPoint a = LogicalToClient(QPoint(logical.left, logical.top));
    const QPoint b = LogicalToClient(QPoint(logical.right, logical.bottom));
    return PlanRect{a.x(), a.y(), b.x(), b.y()}.normalized();
}

PlanRect PlanMapping::ClientToLogical(const PlanRect &client) const
{
    const QPoint a = ClientToLogical(QPoint(client.left, client.top));
    const QPoint b = ClientToLogical(QPoint(client.right, client.bottom));
    return {a.x(), a.y(), b.x(), b.y()};
}

QTransform PlanMapping::transform() const
{
    const double sx = scaleX();
    const double sy = scaleY();
    // Expands the LogicalToClient formulas without rounding: (x + originX) * sx = sx * x + originX
    // * sx, and (originY - y) * sy = -sy * y + originY * sy.
    return QTransform(sx, 0, 0, -sy, (area_.width() / 2) * sx - scroll_.x(),
                      (area_.height() / 2) * sy - scroll_.y());
}

} // namespace ledrix
