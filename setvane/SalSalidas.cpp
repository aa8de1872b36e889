/*
 * Builds the output editor windows: the relay or sounder window, with a panel grid over a loop
 * grid, and the extinguishing window, with one loop grid. Each constructor lays out frames and
 * buttons, and each cargar opens the working copy and binds every grid through enlazar. enlazar
 * loads a filtered, ordered model, marks the project unsaved before each row store, and sends
 * Esquema cell buttons to botonEsquema. botonEsquema commits any open edit, writes back a
 * range-checked manoeuvre number when the cell differs from it, and opens SalManiobras on that
 * number as a child window.
 */
#include "SalSalidas.h"

#include "Numero.h"
#include "ProjectStore.h"
#include "RejillaEditor.h"
#include "SalManiobras.h"
#include "StringTable.h"
#include "TraducirFormulario.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>

namespace setvane {

namespace {

// Field names shared by the column builders and the button routing. A button opens the manoeuvre
// editor only when its column's field equals kEsquema, so the Esquema column must be built with
// this same name.
const QString kEsquema = QStringLiteral("Esquema");
const QString kTipo = QStringLiteral("Tipo");
const QString kConEvacuacion = QStringLiteral("Con_Evacuacion");

constexpr int kStrCabLazo = 1065, kStrCabDireccion = 1066, kStrCabTipo = 1069, kStrCabNumero = 1085,
              kStrCabEsquema = 1086, kStrCabEvento1 = 1087, kStrCabEvento2 = 1088, kStrCabEvacuacion = 1092,
              kStrCabNormal = 1093, kStrCabVirtual = 1094, kStrCabActivar = 1184, kStrCabParar = 1185;

// Type codes and the ids of their texts.
constexpr int kTipoReleCentral = 6, kTipoSirenaCentral = 8;
constexpr int kStrReleLibre = 1079, kStrReleSupervisado = 1080, kStrSirena = 1081, kStrRetencion = 1187,
              kStrExtincion = 1188;
// Loop type codes with their text ids. For example, the relay loop grid shows only rows whose Tipo
// is 60, 70 or 110.
const QList<std::pair<int, int>> kTiposRelesLazo{{60, kStrReleLibre}, {70, kStrReleSupervisado}, {110, kStrRetencion}};
const QList<std::pair<int, int>> kTiposSirenasLazo{{80, kStrSirena}};
const QList<std::pair<int, int>> kTiposExtincion{{120, kStrExtincion}};

// A choice column on `campo`, marked not editable, whose values come from the (code, text id)
// pairs. Each value's third item is the text id as a string, so {60, 1079} gives {60, 1079,
// "1079"}.
Columna eleccion(const QString &campo, int ancho, const QList<std::pair<int, int>> &tipos)
{
    Columna c = Columna::de(TipoColumna::Eleccion, campo, kStrCabTipo, ancho);
    c.editable = false;
    for (const auto &[codigo, texto] : tipos)
        c.valores.append({codigo, texto, QString::number(texto)});
    return c;
}

// The Esquema number column in kRangoEsquema. Its cell button is the one enlazar routes to
// botonEsquema.
Columna esquema()
{
    Columna c = Columna::numero(kEsquema, kStrCabEsquema, 1200, kRangoEsquema);
    c.boton = true;
    return c;
}

Columna siNo(const QString &campo, int cabecera)
{
    Columna c = Columna::de(TipoColumna::SiNo, campo, cabecera, 1350);
    c.centrada = true;
    return c;
}

// The rows whose type is one of `tipos`.
QString condicionTipos(const QList<std::pair<int, int>> &tipos, QVariantList &valores)
{
    QStringList partes;
    for (const auto &t : tipos) {
        partes << QStringLiteral("Tipo = ?");
        valores << t.first;
    }
    return QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A printed grid's title: the text for the id, or an empty string when the table has none.
QString titulo(int id)
{
    return text(id).value_or(QString());
}

} // namespace

EditorSalidas::EditorSalidas(ProjectStore &store, QWidget *owner, const QString &nombre, int titulo)
    : VentanaEditor(store, owner, nombre, titulo)
{
}

QList<Columna> EditorSalidas::columnasLazo(const QList<std::pair<int, int>> &tipos, std::pair<int, int> cabecerasEvento,
                                          bool reles)
{
    // The relay loop grid's Tipo column is 4000 wide; the sounder and extinguishing grids use
    // 4600.
    QList<Columna> c{
        Columna::de(TipoColumna::Clave, QStringLiteral("Lazo"), kStrCabLazo, 900),
        Columna::de(TipoColumna::Clave, QStringLiteral("Direccion"), kStrCabDireccion, 900),
        eleccion(kTipo, reles ? 4000 : 4600, tipos),
        esquema(),
        Columna::numero(QStringLiteral("Evento"), cabecerasEvento.first, 1250, kRangoEvento),
        Columna::numero(QStringLiteral("Evento2"), cabecerasEvento.second, 1250, kRangoEvento),
    };
    // Only relays get the evacuation and virtual-output columns, so the other loop grids end at
    // Evento2.
    if (reles)
        c << siNo(kConEvacuacion, kStrCabEvacuacion) << siNo(QStringLiteral("SalidaVirtual"), kStrCabVirtual);
    return c;
}

ModeloRejilla *EditorSalidas::enlazar(RejillaEditor *rejilla, const QString &tabla, const QList<Columna> &columnas,
                                      const QString &filtro, const QVariantList &valores, const QStringList &orden)
{
    ModeloRejilla *modelo = nuevoModelo();
    // On a failed load the grid is not given the model and the caller gets null.
    if (!modelo->cargar(tabla, columnas, filtro, valores, orden))
        return nullptr;
    rejilla->setModelo(modelo);
    // Whatever the column, a store counts as a change, before its check.
    connect(modelo, &ModeloRejilla::antesDeGuardar, this, [this] { store().setSaved(false); });
    // The grid reports every cell button. Only a button in the Esquema column opens the manoeuvre
    // editor, and that column is found by field name, so the column order does not matter.
    connect(rejilla, &RejillaEditor::botonCelda, this, [this, rejilla](int fila, int columna) {
        const Columna *c = rejilla->modelo()->columna(columna);
        if (c && c->campo == kEsquema)
            botonEsquema(rejilla, fila);
    });
    return modelo;
}

void EditorSalidas::botonEsquema(RejillaEditor *rejilla, int fila)
{
    // The wait cursor covers the check, any row store and the editor's loading. It is restored
    // before the child window opens, whether or not cargar succeeded.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // An edit still open in the grid goes through its checks first.
    rejilla->terminarEdicion();
    ModeloRejilla *modelo = rejilla->modelo();
    const QVariant antes = modelo->valor(fila, kEsquema);
    // When the stored value does not read as exactly the checked number (empty, text or out of
    // range), that number is written into the cell, the project is marked unsaved and the rows are
    // stored. The grid then holds the manoeuvre the editor opens on.
    const qint64 n = comprobarRango(antes, kRangoEsquema);
    const auto leido = varnel::leerNumero(antes);
    if (!leido || *leido != double(n)) {
        modelo->ponerValor(fila, kEsquema, n);
        store().setSaved(false);
        modelo->guardarFilas();
    }
    // The editor lives on this stack frame and is destroyed when this method returns, so it is
    // shown only through abrirVentanaHija here.
    SalManiobras maniobras(store(), this);
    const bool cargada = maniobras.cargar(int(n));
    QGuiApplication::restoreOverrideCursor();
    if (cargada)
        abrirVentanaHija(maniobras);
}

SalSalidas::SalSalidas(Tipo tipo, ProjectStore &store, QWidget *owner)
    : EditorSalidas(store, owner, tipo == Tipo::Reles ? QStringLiteral("SalReles") : QStringLiteral("SalSirenas"),
                    tipo == Tipo::Reles ? kStrConfReles : kStrConfSirenas),
      tipo_(tipo)
{
    const bool reles = tipo == Tipo::Reles;
    // The upper frame holds the panel grid and the lower frame the loop grid. The frame and grid
    // names depend on the kind of output.
    QGroupBox *arriba = marcoConRejilla("Frame2", reles ? kStrRelesCentral : kStrSirenasCentral, central_,
                              reles ? "TDBCReles" : "TDBCSirenas");
    QGroupBox *abajo = marcoConRejilla("Frame1", reles ? kStrRelesLazo : kStrSirenasLazo, lazo_,
                             reles ? "TDBLReles" : "TDBLSirenas");
    // The documents are built when Print runs, so each grid prints the rows it holds at that
    // moment.
    QPushButton *imprimir = crearBotonImprimir(this, [this, reles] {
        return QList<DocumentoRejilla>{
            {central_, titulo(reles ? kStrRelesCentral : kStrSirenasCentral)},
            {lazo_, titulo(reles ? kStrRelesLazo : kStrSirenasLazo)},
        };
    });
    // The relay window's Close button stays enabled while the window goes.
    disponer({{arriba, 2}, {abajo, 5}}, {imprimir, crearBotonCerrar(this, !reles)});
    fijarTamano(kTamanoSalidas);
}

bool SalSalidas::cargar()
{
    // If the working copy cannot be opened, neither grid is bound.
    if (!abrirConexion())
        return false;
    const bool reles = tipo_ == Tipo::Reles;
    // The panel grid holds Locales rows of a single type code, 6 for relays and 8 for sounders.
    // Its Tipo column offers only that code.
    const int tipoCentral = reles ? kTipoReleCentral : kTipoSirenaCentral;
    QList<Columna> centrales{
        Columna::de(TipoColumna::Clave, QStringLiteral("Num"), kStrCabNumero, 900),
        eleccion(kTipo, 4000, {{tipoCentral, reles ? kStrReleLibre : kStrSirena}}),
        esquema(),
        Columna::numero(QStringLiteral("Evento1"), kStrCabEvento1, 1250, kRangoEvento),
        Columna::numero(QStringLiteral("Evento2"), kStrCabEvento2, 1250, kRangoEvento),
    };
    if (reles)
        centrales << siNo(kConEvacuacion, kStrCabEvacuacion) << siNo(QStringLiteral("Modo_Inicial_Normal"), kStrCabNormal);
    // The panel grid is bound first. If it fails, the loop grid stays unbound and the form is not
    // localised.
    if (!enlazar(central_, QStringLiteral("Locales"), centrales, QStringLiteral("Tipo = ?"), {tipoCentral},
                 {QStringLiteral("id")}))
        return false;
    QVariantList valores;
    // `valores` is filled in step with `filtro`, one value per placeholder.
    const auto &tipos = reles ? kTiposRelesLazo : kTiposSirenasLazo;
    const QString filtro = condicionTipos(tipos, valores);
    if (!enlazar(lazo_, QStringLiteral("Elementos"), columnasLazo(tipos, {kStrCabEvento1, kStrCabEvento2}, reles), filtro,
                 valores, {QStringLiteral("Lazo"), QStringLiteral("Direccion")}))
        return false;
    // Localisation runs last, once both grids hold their models.
    TraducirFormulario(this);
    return true;
}

SalExtinciones::SalExtinciones(ProjectStore &store, QWidget *owner)
    : EditorSalidas(store, owner, QStringLiteral("SalExtinciones"), kStrConfExtinciones)
{
    // One frame and one grid. The Close button gets no flag here, unlike the relay and sounder
    // windows.
    QGroupBox *m = marcoConRejilla("Frame1", kStrExtincionesLazo, rejilla_, "TDBLExtin");
    // Printed without the page-setup step.
    QPushButton *imprimir = crearBotonImprimir(
        this, [this] { return QList<DocumentoRejilla>{{rejilla_, titulo(kStrExtincionesLazo)}}; }, false);
    disponer({{m, 1}}, {imprimir, crearBotonCerrar(this)});
    fijarTamano(kTamanoExtinciones);
}

bool SalExtinciones::cargar()
{
    if (!abrirConexion())
        return false;
    QVariantList valores;
    const QString filtro = condicionTipos(kTiposExtincion, valores);
    // The extinguishing event columns are headed Activate and Stop, and there are no relay
    // columns.
    if (!enlazar(rejilla_, QStringLiteral("Elementos"), columnasLazo(kTiposExtincion, {kStrCabActivar, kStrCabParar}, false),
                 filtro, valores, {QStringLiteral("Lazo"), QStringLiteral("Direccion")}))
        return false;
    TraducirFormulario(this);
    return true;
}

} // namespace setvane
