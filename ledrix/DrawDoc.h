#pragma once
// The plan document's list of draw objects and what the objects need of the document and of
// the plan view. The file, the paper colour and the summary join this class with the plan
// document itself.
#include "PlanMapping.h"

#include <QList>
#include <QPoint>

class QPainter;

namespace ledrix {

class CDrawObj;

// The update hints that the document sends to its views.
enum UpdateHint : int {
    HintAll = 0,        // repaint the whole view
    HintObject = 1,     // repaint `object`
    HintSelection = 2,  // repaint `objects`, or the view's own selection when none
    HintDelete = 3,     // `objects` are being deleted
    HintEmbedded = 4,   // repaint every embedded object
};

// What the document and the draw objects call on a plan view; the plan view implements it.
class PlanViewInterface {
public:
    virtual ~PlanViewInterface() = default;
    virtual const PlanMapping &mapping() const = 0;
    // Repaints the object's area.
    virtual void InvalidateObj(CDrawObj *object) = 0;
    virtual void OnUpdate(PlanViewInterface *sender, int hint, CDrawObj *object,
                          const QList<CDrawObj *> *objects) = 0;
    // Takes the object out of the selection without repainting.
    virtual void DropFromSelection(CDrawObj *object) = 0;
    // The view is the active one: only then are selection handles drawn.
    virtual bool isActiveView() const = 0;
    virtual bool IsSelected(const CDrawObj *object) const = 0;
};

class CDrawDoc {
public:
    CDrawDoc() = default;
    // Deletes the objects still in the list.
    virtual ~CDrawDoc();
    CDrawDoc(const CDrawDoc &) = delete;
    CDrawDoc &operator=(const CDrawDoc &) = delete;

    // Draw objects in drawing order: the first lowest, the last on top. The document owns them.
    QList<CDrawObj *> objects;

    // Appends on top, takes ownership, marks the document modified.
    void AddObject(CDrawObj *object);
    // Takes the object out of the list when it is there, without deleting it; marks the
    // document modified and drops the object from every view's selection. The caller owns it
    // afterwards.
    void RemoveObject(CDrawObj *object);
    // The topmost object that meets the unit rectangle (x, y, x + 1, y + 1), or none.
    CDrawObj *ObjectAt(QPoint point) const;
    // Draws every object in order; with an active view and not printing, also the handles of
    // the objects it has selected.
    void DrawObjects(QPainter &painter, PlanViewInterface *view);

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    void AddView(PlanViewInterface *view);
    void RemoveView(PlanViewInterface *view);
    const QList<PlanViewInterface *> &views() const { return views_; }
    // OnUpdate of every view but `sender`.
    void UpdateAllViews(PlanViewInterface *sender, int hint = HintAll, CDrawObj *object = nullptr,
                        const QList<CDrawObj *> *objects = nullptr);

private:
    bool modified_ = false;
    QList<PlanViewInterface *> views_;
};

// The painter draws on a printer (or its preview) rather than on the screen.
bool isPrinting(const QPainter &painter);

} // namespace ledrix
