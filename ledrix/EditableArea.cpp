/*
 * Shifts objects to follow a change of area size and finds the first device beyond a size.
 */
#include "EditableArea.h"

#include "DrawObj.h"
#include "GraphicRecordsets.h"

namespace ledrix {

QPoint areaShift(QSize newSize, QSize oldSize)
{
    return {(newSize.width() - oldSize.width()) / 2, (newSize.height() - oldSize.height()) / 2};
}

void ShiftObject(CDrawObj &object, QSize newSize, QSize oldSize, PlanViewInterface *view)
{
    const QPoint d = areaShift(newSize, oldSize);
    const PlanRect &p = object.position;
    // Growing 100 x 100 to 121 x 110 gives d = (10, 5): x values drop by 10 and y values rise by
    // 5.
    object.MoveTo(PlanRect{p.left - d.x(), p.top + d.y(), p.right - d.x(), p.bottom + d.y()}, view);
}

qint32 FirstDeviceOutside(varnel::DispositivosActivos &devices, int w, int h, const QList<qint32> &skip)
{
    // A failed requery looks the same as no device outside.
    if (!devices.requery())
        return -1;
    for (devices.moveFirst(); !devices.isEOF(); devices.moveNext()) {
        if (!devices.hasCurrent())
            continue;
        const qint32 id = devices.ID_Dispositivo.value();
        // Devices exactly at w or h count as inside.
        if ((devices.X.value() > w || devices.Y.value() > h) && !skip.contains(id))
            return id;
    }
    return -1;
}

} // namespace ledrix
