#include "DrawDoc.h"

#include "DrawObj.h"

#include <QPaintDevice>
#include <QPainter>

namespace ledrix {

CDrawDoc::~CDrawDoc()
{
    const QList<CDrawObj *> left = std::exchange(objects, {});
    for (CDrawObj *object : left)
        delete object;
}

void CDrawDoc::AddObject(CDrawObj *object)
{
    objects.append(object);
    object->document = this;
    SetModifiedFlag();
}

void CDrawDoc::RemoveObject(CDrawObj *object)
{
    objects.removeOne(object);
    SetModifiedFlag();
    const QList<PlanViewInterface *> all = views_;
    for (PlanViewInterface *view : all)
        view->DropFromSelection(object);
}

CDrawObj *CDrawDoc::ObjectAt(QPoint point) const
{
    const PlanRect unit{point.x(), point.y(), point.x() + 1, point.y() + 1};
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        if (objects[i]->Intersects(unit))
            return objects[i];
    }
    return nullptr;
}

void CDrawDoc::DrawObjects(QPainter &painter, PlanViewInterface *view)
{
    const bool handles = view && view->isActiveView() && !isPrinting(painter);
    for (CDrawObj *object : std::as_const(objects)) {
        object->Draw(painter);
        if (handles && view->IsSelected(object))
            object->DrawSelection(painter, SelectionState::selected);
    }
}

void CDrawDoc::AddView(PlanViewInterface *view)
{
    if (!views_.contains(view))
        views_.append(view);
}

void CDrawDoc::RemoveView(PlanViewInterface *view)
{
    views_.removeOne(view);
}

void CDrawDoc::UpdateAllViews(PlanViewInterface *sender, int hint, CDrawObj *object,
                              const QList<CDrawObj *> *objects)
{
    const QList<PlanViewInterface *> all = views_;
    for (PlanViewInterface *view : all) {
        if (view != sender)
            view->OnUpdate(sender, hint, object, objects);
    }
}

bool isPrinting(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    return device && device->devType() == QInternal::Printer;
}

} // namespace ledrix
