/*
 * Builds the three recordsets over their tables, plus the find criteria their lookups use. Each
 * constructor passes its table name and the index of its id member to Recordset, then unbinds the
 * columns its program leaves out. Each criterion pairs member indexes with the values to match,
 * and all pairs must hold together.
 */
#include "GraphicRecordsets.h"

namespace varnel {

namespace {
// Member indexes in binding order, for the criteria.
enum DeviceField { kDevId = 0, kDevPlan = 2, kDevTipo = 3, kDevCentral = 4, kDevLazo = 5, kDevDireccion = 6,
                   kDevPuerto = 7, kDevSubPlan = 12 };
enum PlanField { kPlanId = 0, kPlanNivel = 3 };
enum SymbolField { kSymId = 0 };
} // namespace

DispositivosActivos::DispositivosActivos(const QString &projectConnection, Binding binding)
    : Recordset(projectConnection, QStringLiteral("Dispositivos"), kDevId)
{
    // Pins the count to 19 and two indexes to their members, so a reordered class is caught
    // wherever Q_ASSERT is active.
    Q_ASSERT(fields().size() == 19 && fields()[kDevSubPlan] == &ID_SubPlano && fields()[kDevPuerto] == &Puerto);
    // The plan editor drops the last four panel-point columns before FileName, leaving the 15 of
    // its binding.
    if (binding == Binding::PlanEditor) {
        unbind(DenominacionPunto);
        unbind(ValorAlarma);
        unbind(ValorPreAlarma);
        unbind(ValorPunto);
    }
}

DispositivosActivos::Criterion DispositivosActivos::byId(qint32 id)
{
    return Criterion({{kDevId, id}});
}

DispositivosActivos::Criterion DispositivosActivos::bySubPlan(qint32 planId)
{
    return Criterion({{kDevSubPlan, planId}});
}

DispositivosActivos::Criterion DispositivosActivos::byPlan(qint32 planId)
{
    return Criterion({{kDevPlan, planId}});
}

DispositivosActivos::Criterion DispositivosActivos::byTypeAndPlan(qint16 tipo, qint32 planId)
{
    return Criterion({{kDevTipo, tipo}, {kDevPlan, planId}});
}

DispositivosActivos::Criterion DispositivosActivos::byAddress(qint16 central, qint16 lazo, qint16 direccion)
{
    return Criterion({{kDevCentral, central}, {kDevLazo, lazo}, {kDevDireccion, direccion}});
}

DispositivosActivos::Criterion DispositivosActivos::byPanel(qint16 central)
{
    return Criterion({{kDevCentral, central}});
}

DispositivosActivos::Criterion DispositivosActivos::byZoneModule(qint16 central, qint16 lazo, qint16 direccion)
{
    // The fourth condition compares Puerto with -1, the stored form of true, so only rows whose
    // Puerto is set match.
    return Criterion({{kDevCentral, central}, {kDevLazo, lazo}, {kDevDireccion, direccion}, {kDevPuerto, -1}});
}

PlanoActivo::PlanoActivo(const QString &projectConnection)
    : Recordset(projectConnection, QStringLiteral("Planos"), kPlanId)
{
    // byLevel relies on Nivel sitting at index 3 of the four members.
    Q_ASSERT(fields().size() == 4 && fields()[kPlanNivel] == &Nivel);
}

PlanoActivo::Criterion PlanoActivo::byId(qint32 id)
{
    return Criterion({{kPlanId, id}});
}

PlanoActivo::Criterion PlanoActivo::byLevel(qint32 nivel)
{
    return Criterion({{kPlanNivel, nivel}});
}

Simbolos::Simbolos(const QString &libraryConnection, Binding binding)
    : Recordset(libraryConnection, QStringLiteral("Simbolos"), kSymId)
{
    Q_ASSERT(fields().size() == 9);
    // The monitor drops Activo and Puerto, the last two of the nine, keeping the first 7.
    if (binding == Binding::Monitor) {
        unbind(Activo);
        unbind(Puerto);
    }
}

Simbolos::Criterion Simbolos::byId(qint32 id)
{
    return Criterion({{kSymId, id}});
}

} // namespace varnel
