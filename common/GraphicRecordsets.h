#pragma once
// The recordsets of a graphic project: DispositivosActivos and PlanoActivo over the project
// database, Simbolos over the symbol library. Both graphic programs use these classes; the
// Binding says which columns a program binds:
//   DispositivosActivos  plan editor: ID_Dispositivo .. Estado and FileName (15); monitor: all 19
//   PlanoActivo          all 4 in both
//   Simbolos             plan editor: all 9; monitor: the first 7
// A member a binding leaves out reads as zero or empty and is never written.
#include "Recordset.h"

namespace varnel {

// DeviceType: the values of Tipo in Dispositivos and Simbolos.
enum DeviceType : qint16 {
    kNavigationObject = 0,    // a door to the sub-plan it contains
    kAnalogueDevice = 1,      // a device on a loop
    kAnaloguePanel = 2,
    kConventionalDevice = 3,  // a device of a conventional zone
    kInformationObject = 4,   // opens a rich-text file
};
inline constexpr int kDeviceTypeCount = 5;
// The string id of each type's text in the properties dialogs, by DeviceType.
inline constexpr int kDeviceTypeTextIds[kDeviceTypeCount] = {110, 111, 112, 113, 137};

// DeviceState: the values of Estado.
enum DeviceState : qint32 {
    kStateNormal = 0,
    kStateAlarm = 1,
    kStateFault = 2,
    kStateDisabled = 3,
};

class DispositivosActivos final : public Recordset {
public:
    using Criterion = FindCriterion<DispositivosActivos>;

    DispositivosActivos(const QString &projectConnection, Binding binding);

    Field<qint32> ID_Dispositivo{this, "ID_Dispositivo"};
    Field<qint32> ID_Simbolo{this, "ID_Simbolo"};
    Field<qint32> ID_Plano{this, "ID_Plano"};
    Field<qint16> Tipo{this, "Tipo"};
    Field<qint16> Central{this, "Central"};
    Field<qint16> Lazo{this, "Lazo"};
    Field<qint16> Direccion{this, "Direccion"};
    Field<bool> Puerto{this, "Puerto"};
    Field<qint16> X{this, "X"};
    Field<qint16> Y{this, "Y"};
    Field<QString> Denominacion{this, "Denominacion"};
    Field<QString> DenominacionZona{this, "DenominacionZona"};
    Field<qint32> ID_SubPlano{this, "ID_SubPlano"};
    Field<qint32> Estado{this, "Estado"};
    Field<QString> DenominacionPunto{this, "DenominacionPunto"};
    Field<qint16> ValorAlarma{this, "ValorAlarma"};
    Field<qint16> ValorPreAlarma{this, "ValorPreAlarma"};
    Field<qint16> ValorPunto{this, "ValorPunto"};
    Field<QString> FileName{this, "FileName"};

    // "ID_Dispositivo = %ld"
    static Criterion byId(qint32 id);
    // "ID_SubPlano =%ld": the navigation object that contains a plan
    static Criterion bySubPlan(qint32 planId);
    // "ID_Plano = %ld": the devices of one plan
    static Criterion byPlan(qint32 planId);
    // "Tipo = %ld AND ID_Plano = %ld"
    static Criterion byTypeAndPlan(qint16 tipo, qint32 planId);
    // " Central = %d AND Lazo = %d AND Direccion = %d "
    static Criterion byAddress(qint16 central, qint16 lazo, qint16 direccion);
    // " Central = %d "
    static Criterion byPanel(qint16 central);
    // " Central = %d AND Lazo = %d AND Direccion = %d AND Puerto = %d " with -1 (true)
    static Criterion byZoneModule(qint16 central, qint16 lazo, qint16 direccion);

    // True when found; on a miss the set stays where it was.
    bool findFirst(const Criterion &c) { return Recordset::findFirst(c); }
    bool findNext(const Criterion &c) { return Recordset::findNext(c); }
};

class PlanoActivo final : public Recordset {
public:
    using Criterion = FindCriterion<PlanoActivo>;

    explicit PlanoActivo(const QString &projectConnection);

    Field<qint32> ID_Plano{this, "ID_Plano"};
    Field<QString> Fondo{this, "Fondo"};
    Field<QString> Denominacion{this, "Denominacion"};
    Field<qint32> Nivel{this, "Nivel"};

    // "ID_Plano =%ld" and "ID_Plano = %ld"
    static Criterion byId(qint32 id);
    // "Nivel = %ld"
    static Criterion byLevel(qint32 nivel);

    bool findFirst(const Criterion &c) { return Recordset::findFirst(c); }
    bool findNext(const Criterion &c) { return Recordset::findNext(c); }
};

class Simbolos final : public Recordset {
public:
    using Criterion = FindCriterion<Simbolos>;

    Simbolos(const QString &libraryConnection, Binding binding);

    Field<qint32> ID_Simbolo{this, "ID_Simbolo"};
    Field<QString> Denominacion{this, "Denominacion"};
    Field<qint16> Tipo{this, "Tipo"};
    Field<QString> BitmapNormal{this, "BitmapNormal"};
    Field<QString> BitmapAlarma{this, "BitmapAlarma"};
    Field<QString> BitmapAveria{this, "BitmapAveria"};
    Field<QString> BitmapDesconexion{this, "BitmapDesconexion"};
    Field<bool> Activo{this, "Activo"};
    Field<bool> Puerto{this, "Puerto"};

    // "ID_Simbolo = %ld" and "ID_Simbolo= %ld"
    static Criterion byId(qint32 id);

    bool findFirst(const Criterion &c) { return Recordset::findFirst(c); }
    bool findNext(const Criterion &c) { return Recordset::findNext(c); }
};

} // namespace varnel
