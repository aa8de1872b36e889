#pragma once
// A plan view for the tests: a 100 dpi mapping, so that one logical unit is one pixel, and a
// record of what the document and the objects asked of it.
#include "DrawDoc.h"
#include "DrawObj.h"
#include "EditorContext.h"

#include <QSet>
#include <gtest/gtest.h>

namespace ledrix::test {

struct Update {
    int hint;
    CDrawObj *object;
};

class FakeView : public PlanViewInterface {
public:
    explicit FakeView(QSize area = {200, 200}) : mapping_(area, 100, 100) {}

    PlanMapping mapping_;
    QList<CDrawObj *> invalidated;
    QList<Update> updates;
    QList<CDrawObj *> dropped;
    QSet<const CDrawObj *> selection;
    bool active = true;

    const PlanMapping &mapping() const override { return mapping_; }
    void InvalidateObj(CDrawObj *object) override { invalidated.append(object); }
    void OnUpdate(PlanViewInterface *, int hint, CDrawObj *object, const QList<CDrawObj *> *) override
    {
        updates.append({hint, object});
    }
    void DropFromSelection(CDrawObj *object) override
    {
        dropped.append(object);
        selection.remove(object);
    }
    bool isActiveView() const override { return active; }
    bool IsSelected(const CDrawObj *object) const override { return selection.contains(object); }
};

// Every test starts from the editor's state at start-up.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { EditorContext::reset(); }
    void TearDown() override { EditorContext::reset(); }
};

inline CDrawRect *makeRect(ShapeKind kind, PlanRect rect)
{
    auto *object = new CDrawRect(rect);
    object->kind = std::int32_t(kind);
    return object;
}

} // namespace ledrix::test
