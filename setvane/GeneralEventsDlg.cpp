/*
 * Builds the general events editor, a grid over the GeneralEvents table. Its read-only EvNum
 * column names one of four conditions, and its Value column holds an event number from 0 to 999.
 * cargar silences errors while it opens the connection and loads the model. A project without the
 * table therefore just makes it return false.
 */
#include "GeneralEventsDlg.h"

#include "ProjectStore.h"
#include "RejillaEditor.h"
#include "StringTable.h"
#include "TraducirFormulario.h"

#include <QGroupBox>
#include <QPushButton>

namespace setvane {

namespace {

constexpr int kStrCabNombre = 1201, kStrCabEvento = 1202;
// The texts of the four conditions, by EvNum.
constexpr int kStrCondiciones[] = {1203, 1204, 1205, 1206};

} // namespace

GeneralEventsDlg::GeneralEventsDlg(ProjectStore &store, QWidget *owner)
    : VentanaEditor(store, owner, QStringLiteral("GeneralEventsDlg"), kStrEventosGenerales)
{
    QGroupBox *marco = marcoConRejilla("Frame1", kStrEventosGenerales, rejilla_, "GeneralEventsDBGrid");
    QPushButton *imprimir = crearBotonImprimir(this, [this] {
        return QList<DocumentoRejilla>{{rejilla_, text(kStrEventosGenerales).value_or(QString())}};
    });
    // Its Close button stays enabled while the window goes.
    disponer({{marco, 1}}, {imprimir, crearBotonCerrar(this, false)});
    fijarTamano(kTamanoGenerales);
}

bool GeneralEventsDlg::cargar()
{
    // Older projects have no table: the window then simply does not open.
    setErroresCallados(true);
    bool ok = abrirConexion();
    if (ok) {
        Columna nombre = Columna::de(TipoColumna::Eleccion, QStringLiteral("EvNum"), kStrCabNombre, 3200);
        nombre.editable = false;
        // Codes 0 to 3 map, in order, to the four condition texts of kStrCondiciones.
        for (int n = 0; n < 4; ++n)
            nombre.valores.append({n, kStrCondiciones[n], QString::number(kStrCondiciones[n])});
        Columna valor = Columna::numero(QStringLiteral("Value"), kStrCabEvento, 1400, RangoNumero{0, 999, 0});
        valor.llenaAncho = true;
        ModeloRejilla *modelo = nuevoModelo();
        // Loading alone is not enough: the Value column must also be found, so a table lacking
        // that field counts as unreadable.
        ok = modelo->cargar(QStringLiteral("GeneralEvents"), {nombre, valor}) && modelo->columna(modelo->indiceCampo(QStringLiteral("Value")));
        if (ok) {
            rejilla_->setModelo(modelo);
            connect(modelo, &ModeloRejilla::antesDeGuardar, this, [this] { store().setSaved(false); });
            TraducirFormulario(this);
        }
    }
    // Errors are made audible again on every path, success or failure, so later failures in this
    // window show their messages.
    setErroresCallados(false);
    return ok;
}

} // namespace setvane
