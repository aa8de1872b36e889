/*
 * Thin lookups over the recordsets of GraphicProject. Device buttons are told apart by a dynamic
 * property on the widget, and the teardown functions find them by it among the view's descendants.
 */
#include "Lookups.h"

#include <QWidget>

namespace varnel {

namespace {
constexpr char kDeviceButtonProperty[] = "varnelDeviceButton";
} // namespace

bool FindPlan(PlanoActivo &planos, qint32 id)
{
    return planos.findFirst(PlanoActivo::byId(id));
}

bool FindDevice(DispositivosActivos &dispositivos, qint32 id)
{
    return dispositivos.findFirst(DispositivosActivos::byId(id));
}

bool FindSymbol(Simbolos &simbolos, qint32 id)
{
    return simbolos.findFirst(Simbolos::byId(id));
}

qint32 ParentPlanOf(PlanoActivo &planos, DispositivosActivos &dispositivos)
{
    const qint32 current = planos.ID_Plano;
    // ID_Plano 0 is the home plan, which has no parent. Returning before the search leaves
    // dispositivos where it was.
    if (current == 0)
        return 0;
    if (!dispositivos.findFirst(DispositivosActivos::bySubPlan(current)))
        return 0;
    // After the find, ID_Plano is the plan holding the navigation object, which is the parent.
    return dispositivos.ID_Plano;
}

void markAsDeviceButton(QWidget *button)
{
    button->setProperty(kDeviceButtonProperty, true);
}

bool isDeviceButton(const QObject *object)
{
    return object && object->property(kDeviceButtonProperty).toBool();
}

QList<QWidget *> deviceButtons(const QWidget *view)
{
    QList<QWidget *> out;
    if (!view)
        return out;
    // findChildren searches recursively, so buttons nested inside the viewport are found too.
    const QList<QWidget *> all = view->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (isDeviceButton(w))
            out << w;
    }
    return out;
}

void DestroyDeviceButtons(QWidget *view)
{
    for (QWidget *button : deviceButtons(view))
        DestroyDeviceButton(button);
}

void DestroyDeviceButton(QWidget *button)
{
    if (!isDeviceButton(button))
        return;
    // Clearing the marker first keeps a button that is waiting for deleteLater from being found
    // and scheduled again by a later call.
    button->setProperty(kDeviceButtonProperty, QVariant());
    button->hide();
    button->deleteLater();
}

bool OnUpdateNeedsSubPlan(const GraphicProject &project)
{
    const PlanoActivo *planos = project.planos();
    // hasCurrent keeps Nivel from being read while the set stands on no row.
    return project.projectOpen() && planos && planos->hasCurrent() && planos->Nivel != 0;
}

} // namespace varnel
