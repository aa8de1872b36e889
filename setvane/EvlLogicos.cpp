/*
 * Builds the logic events editor, a grid over the Ev_Logicos table. Its columns are a condition
 * choice, ten event numbers, a delay, a new event and a cancelling event. A cell check turns every
 * delay typed into the value stored. Construction lays out the window; cargar must follow to open
 * the connection, define the columns, bind the model and localise the texts.
 */
#include "EvlLogicos.h"

#include "Numero.h"
#include "ProjectStore.h"
#include "RejillaEditor.h"
#include "StringTable.h"
#include "TraducirFormulario.h"

#include <QGroupBox>
#include <QPushButton>

namespace setvane {

namespace {

const QString kDelay = QStringLiteral("Delay");
constexpr RangoNumero kRangoEvento{0, 999, 0};
constexpr qint64 kDelayMaximo = 600;

constexpr int kStrCabModo = 1097, kStrCabEvento1 = 1098, kStrCabDelay = 1108, kStrCabNuevo = 1109,
              kStrCabCancelacion = 1110, kStrSinCondicion = 1111, kStrO = 1112, kStrY = 1113;

} // namespace

qint64 comprobarDelay(const QVariant &valor)
{
    const auto n = varnel::leerNumero(valor);
    if (!n)
        return 0;
    const qint64 v = std::clamp<qint64>(varnel::enteroMasCercano(*n), 0, kDelayMaximo);
    // Integer division floors here because v is never negative. Example: 345.6 gives 346, stays
    // within range, and 346 / 10 * 10 gives 340. Also, 750 clamps to 600 and -5 clamps to 0.
    return v / 10 * 10;
}

EvlLogicos::EvlLogicos(ProjectStore &store, QWidget *owner)
    : VentanaEditor(store, owner, QStringLiteral("EvlLogicos"), kStrConfLogicos)
{
    QGroupBox *marco = marcoConRejilla("Frame1", kStrEventoLogico, rejilla_, "TDBEventos");
    QPushButton *imprimir = crearBotonImprimir(this, [this] {
        return QList<DocumentoRejilla>{{rejilla_, text(kStrEventoLogico).value_or(QString())}};
    });
    disponer({{marco, 1}}, {imprimir, crearBotonCerrar(this)});
    fijarTamano(kTamanoLogicos);
}

bool EvlLogicos::cargar()
{
    if (!abrirConexion())
        return false;
    Columna condicion = Columna::de(TipoColumna::Eleccion, QStringLiteral("Condicion"), kStrCabModo, 900);
    // The condition stores 0, 1 or 2; each option carries its string id and that id as text.
    for (const auto &[codigo, texto] : {std::pair{0, kStrSinCondicion}, {1, kStrO}, {2, kStrY}})
        condicion.valores.append({codigo, texto, QString::number(texto)});
    QList<Columna> columnas{condicion};
    // Evento1 to Evento10 take headers 1098 to 1107, one string id apart.
    for (int i = 1; i <= 10; ++i)
        columnas << Columna::numero(QStringLiteral("Evento%1").arg(i), kStrCabEvento1 + i - 1, 720, kRangoEvento);
    // The delay's own rule is the check below.
    columnas << Columna::numero(kDelay, kStrCabDelay, 1150, std::nullopt)
             << Columna::numero(QStringLiteral("Nuevo_evento"), kStrCabNuevo, 1100, kRangoEvento)
             << Columna::numero(QStringLiteral("Evento_cancelacion"), kStrCabCancelacion, 1300, kRangoEvento);

    ModeloRejilla *modelo = nuevoModelo();
    // Only a change to the delay column is rewritten, matched by field name ignoring case; every
    // other column keeps its own range rule.
    modelo->setComprobacion([](CambioCelda &c) {
        if (c.campo.compare(kDelay, Qt::CaseInsensitive) == 0)
            c.nuevo = comprobarDelay(c.nuevo);
    });
    if (!modelo->cargar(QStringLiteral("Ev_Logicos"), columnas))
        return false;
    rejilla_->setModelo(modelo);
    // Whatever the column, the choice of condition included, a store counts as a change.
    connect(modelo, &ModeloRejilla::antesDeGuardar, this, [this] { store().setSaved(false); });
    TraducirFormulario(this);
    return true;
}

} // namespace setvane
