/*
 * Is the base of the modal section editors. Each instance owns a connection whose name combines
 * the editor's name with a process-wide counter. Every model made through nuevoModelo is tracked
 * and deleted in the destructor, before that connection is closed. showEvent calls activar once,
 * after the first showing; abrirVentanaHija calls it again after each child window. done runs
 * alCerrar exactly once, before the dialog closes. Model errors and messages are routed to message
 * boxes, and the database errors can be silenced.
 */
#include "VentanaEditor.h"

#include "Database.h"
#include "HostError.h"
#include "Messages.h"
#include "ProjectStore.h"
#include "StringTable.h"
#include "TraducirFormulario.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include "RejillaEditor.h"

namespace setvane {

namespace {

// This busy timeout, in milliseconds, is shared by every editor. It is read each time a connection
// opens, so a change affects only later opens.
int g_esperaOcupado = 2000;
// The counter only grows, so two editors with the same name X still get distinct names such as
// "setvane.editor.X.1" and "setvane.editor.X.2".
int g_conexiones = 0;

} // namespace

int esperaOcupadoEditores()
{
    return g_esperaOcupado;
}

void setEsperaOcupadoEditores(int milisegundos)
{
    g_esperaOcupado = milisegundos;
}

VentanaEditor::VentanaEditor(ProjectStore &store, QWidget *owner, const QString &nombre, int titulo)
    : QDialog(owner), store_(store),
      conexion_(QStringLiteral("setvane.editor.%1.%2").arg(nombre).arg(++g_conexiones))
{
    setObjectName(nombre);
    setProperty(kTextIdProperty, titulo);
    setModal(true);
}

VentanaEditor::~VentanaEditor()
{
    // Nothing may hold the connection when it is removed.
    qDeleteAll(modelos_);
    modelos_.clear();
    varnel::closeDatabase(conexion_);
}

QSqlDatabase VentanaEditor::baseDatos() const
{
    // The false argument returns the named connection without opening it. Before abrirConexion
    // succeeds, it is not open.
    return QSqlDatabase::database(conexion_, false);
}

bool VentanaEditor::abrirConexion()
{
    try {
        // A failed open is reported as a thrown HostError. Its description is shown and false is
        // returned.
        QSqlDatabase db = varnel::openWorkingCopyDatabase(store_.RutaProyecto(), conexion_, esperaOcupadoEditores());
        // The working copy is rebuilt from its project at every open.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        return true;
    } catch (const varnel::HostError &e) {
        mostrarErrorBaseDatos(e.description());
        return false;
    }
}

ModeloRejilla *VentanaEditor::nuevoModelo()
{
    auto *m = new ModeloRejilla(baseDatos());
    modelos_.append(m);
    // Errors from all of this editor's models pass through mostrarErrorBaseDatos, so
    // setErroresCallados silences them as well.
    connect(m, &ModeloRejilla::errorBaseDatos, this, &VentanaEditor::mostrarErrorBaseDatos);
    // Shown after the cell editor that asked has closed, so that it cannot ask twice.
    connect(m, &ModeloRejilla::mensajeSolicitado, this, &VentanaEditor::mostrarMensaje, Qt::QueuedConnection);
    return m;
}

QPushButton *VentanaEditor::crearBotonCerrar(QWidget *parent, bool deshabilitarse)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("Salir"));
    b->setProperty(kTextIdProperty, kStrCerrar);
    b->setAutoDefault(false);
    // The button is disabled before reject() when asked, so it stays greyed while alCerrar runs
    // inside done.
    connect(b, &QPushButton::clicked, this, [this, b, deshabilitarse] {
        if (deshabilitarse)
            b->setEnabled(false);
        reject();
    });
    return b;
}

QPushButton *VentanaEditor::crearBotonImprimir(QWidget *parent, std::function<QList<DocumentoRejilla>()> documentos,
                                               bool prepararPaginas)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("Imprimir"));
    b->setProperty(kTextIdProperty, kStrImprimir);
    b->setAutoDefault(false);
    // documentos is called at click time, so the printout shows the grids as they are then. The
    // button stays disabled for the whole print, so a click made during page setup cannot start a
    // second print.
    connect(b, &QPushButton::clicked, this, [this, b, documentos = std::move(documentos), prepararPaginas] {
        b->setEnabled(false);
        imprimir(documentos(), prepararPaginas);
        b->setEnabled(true);
    });
    return b;
}

void VentanaEditor::fijarTamano(QSize tamano)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // setFixedSize sets the minimum and the maximum to the same size, which stops the window being
    // resized.
    setFixedSize(tamano);
}

QGroupBox *VentanaEditor::marcoConRejilla(const char *nombreMarco, int titulo, RejillaEditor *&rejilla,
                                          const char *nombreRejilla)
{
    auto *marco = new QGroupBox(this);
    marco->setObjectName(QLatin1String(nombreMarco));
    marco->setProperty(kTextIdProperty, titulo);
    rejilla = new RejillaEditor(marco);
    rejilla->setObjectName(QLatin1String(nombreRejilla));
    auto *enMarco = new QVBoxLayout(marco);
    enMarco->addWidget(rejilla);
    return marco;
}

void VentanaEditor::disponer(const QList<std::pair<QWidget *, int>> &marcos, const QList<QPushButton *> &botones)
{
    auto *fila = new QHBoxLayout;
    fila->addStretch();
    for (QPushButton *b : botones)
        fila->addWidget(b);
    auto *todo = new QVBoxLayout(this);
    for (const auto &[marco, parte] : marcos)
        todo->addWidget(marco, parte);
    todo->addLayout(fila);
}

void VentanaEditor::imprimir(const QList<DocumentoRejilla> &documentos, bool prepararPaginas)
{
    ServicioImpresion &servicio = servicioImpresion();
    QPrinter impresora(QPrinter::HighResolution);
    // The setup step runs when it is asked for, or when the system reports no printer. If setup
    // does not succeed, nothing is printed.
    if ((prepararPaginas || !servicio.hayImpresora()) && !servicio.prepararPaginas(impresora, this))
        return;
    // The date is taken once, so every document of one print carries the same date.
    const QDate hoy = servicio.hoy();
    for (const DocumentoRejilla &d : documentos) {
        servicio.antesDeDocumento(impresora);
        imprimirRejilla(impresora, d, hoy);
    }
}

void VentanaEditor::mostrarMensaje(int baseId)
{
    showMessage(baseId, this);
}

void VentanaEditor::mostrarErrorBaseDatos(const QString &texto)
{
    if (erroresCallados_)
        return;
    QMessageBox caja(QMessageBox::Warning, AppTitle(), texto, QMessageBox::Ok, this);
    caja.exec();
}

int VentanaEditor::abrirVentanaHija(QDialog &hija)
{
    const int r = hija.exec();
    // The editor is activated again however the child closed, and the child's result is passed on
    // unchanged.
    activar();
    return r;
}

void VentanaEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // mostrada_ makes later showings skip the activation.
    if (!mostrada_) {
        mostrada_ = true;
        // After the layout has given the grids their size.
        QTimer::singleShot(0, this, [this] { activar(); });
    }
}

void VentanaEditor::done(int resultado)
{
    // cerrada_ keeps alCerrar to a single run, even if done is reached more than once.
    if (!cerrada_) {
        cerrada_ = true;
        alCerrar();
    }
    QDialog::done(resultado);
}

} // namespace setvane
