#pragma once
// The lookups both graphic programs share: positioning a recordset on a row by its id, the
// parent of the current plan, the teardown of the device buttons of a plan view, and the
// enabling rule of the Up one level and Home commands.
#include "GraphicProject.h"

class QObject;
class QWidget;

namespace varnel {

// Find-first by id. True when found; on a miss the set stays on the row it was on.
bool FindPlan(PlanoActivo &planos, qint32 id);
bool FindDevice(DispositivosActivos &dispositivos, qint32 id);
bool FindSymbol(Simbolos &simbolos, qint32 id);

// The ID_Plano of the parent of the current plan (the plan whose navigation object contains
// it). 0 for the home plan, without moving `dispositivos`; 0 also when no navigation object
// contains the current plan (an orphan is reached from the home plan). Otherwise
// `dispositivos` stands on the navigation object.
qint32 ParentPlanOf(PlanoActivo &planos, DispositivosActivos &dispositivos);

// Device buttons carry this marker; DestroyDeviceButtons removes only marked widgets, never
// the view's viewport, scroll bars or other children.
void markAsDeviceButton(QWidget *button);
bool isDeviceButton(const QObject *object);
// The device buttons among the view's descendants.
QList<QWidget *> deviceButtons(const QWidget *view);
// Removes every device button of the view. Each is hidden and unmarked at once and deleted
// when control returns to the event loop, so a button may run this from its own click.
void DestroyDeviceButtons(QWidget *view);
// The same for one button (its device was deleted).
void DestroyDeviceButton(QWidget *button);

// Up one level and Home are enabled while a project is open, the plan set exists and stands
// on a plan whose Nivel is not 0 (a sub-plan).
bool OnUpdateNeedsSubPlan(const GraphicProject &project);

} // namespace varnel
