#include "TxtZonas.h"

#include "ProjectStore.h"
#include "RejillaEditor.h"
#include "StringTable.h"
#include "TextoPanel.h"
#include "TraducirFormulario.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>

namespace setvane {

namespace {

const QString kZona = QStringLiteral("Zona");
const QString kTexto = QStringLiteral("txtzona");

} // namespace

TxtZonas::TxtZonas(ProjectStore &store, QWidget *owner)
    : VentanaEditor(store, owner, QStringLiteral("TxtZonas"), kStrTxtZonas)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    QGroupBox *marco = marcoConRejilla("Frame1", kStrMarcoZonas, rejilla_, "TDBZonas");
    QPushButton *imprimir = crearBotonImprimir(this, [this] {
        return QList<DocumentoRejilla>{{rejilla_, text(kStrListadoZonas).value_or(QString())}};
    });
    disponer({{marco, 1}}, {imprimir, crearBotonCerrar(this)});

    setMinimumSize(kMinimoTxtZonas);
    resize(kMinimoTxtZonas);
}

bool TxtZonas::cargar()
{
    if (!abrirConexion())
        return false;
    modelo_ = nuevoModelo();
    Columna texto = Columna::de(TipoColumna::Texto, kTexto, kStrTextoZona, 6085);
    texto.llenaAncho = true;
    const QList<Columna> columnas = {Columna::de(TipoColumna::Clave, kZona, kStrZona, 1005), texto};
    if (!modelo_->cargar(QStringLiteral("Zonas"), columnas))
        return false;
    rejilla_->setModelo(modelo_);
    // Every character key in the grid counts as a change, and so does anything the grid
    // writes (a text pasted or dropped with the mouse has no key).
    connect(rejilla_, &RejillaEditor::teclaPulsada, this, [this] { store().setSaved(false); });
    connect(modelo_, &ModeloRejilla::valorCambiado, this, [this] { store().setSaved(false); });
    TraducirFormulario(this);
    return true;
}

void TxtZonas::activar()
{
    rejilla_->irAFilaMostrada(kFilaMostradaZonas);
}

void TxtZonas::alCerrar()
{
    if (!modelo_)
        return;
    rejilla_->terminarEdicion();
    // Every zone text leaves the editor at the panel's width, touched or not.
    if (modelo_->rellenarTextos(kTexto))
        store().setSaved(false);
}

} // namespace setvane
