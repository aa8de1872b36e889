#pragma once
// The editable area W x H (g_projectSize): what a change of its size does to objects and
// devices. Its largest sides are varnel::kMaxPictureSide, the size of the largest plan picture.
#include <QList>
#include <QPoint>
#include <QSize>

namespace varnel {
class DispositivosActivos;
}

namespace ledrix {

class CDrawObj;
class PlanViewInterface;

// How far objects move when the area changes from `oldSize` to `newSize`: half the change of
// each side, truncated toward zero. x moves left and y up by these amounts.
QPoint areaShift(QSize newSize, QSize oldSize);
// Moves the object so it keeps its distance from the area's top-left corner (through MoveTo,
// so that a polygon's points move with it).
void ShiftObject(CDrawObj &object, QSize newSize, QSize oldSize, PlanViewInterface *view);
// The first device of the project, in recordset order, with X > w or Y > h (pixels from the
// area's top-left corner), leaving out the ids in `skip`; -1 for none. Requeries the set.
qint32 FirstDeviceOutside(varnel::DispositivosActivos &devices, int w, int h, const QList<qint32> &skip = {});

} // namespace ledrix
