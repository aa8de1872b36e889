/*
 * Runs one transfer inside a modal dialog. The first show queues activar, which sets ejecutando_,
 * calls ejecutar and then accepts. ejecutar opens the clip, sets the code page, copies the saved
 * settings into the VrConf control (after the Russian preparation when the language is Russian),
 * opens the link, and runs Descarga or Carga. Each of these moves the ticked sections in
 * kSeccionesTransfer order through seccion. The control's Paquetes signal drives the progress bar,
 * records per-section counts and passes isCancelled_ back to the control. While ejecutando_ is
 * set, close, reject and done only cancel.
 */
#include "Transfer.h"

#include "Ajustes.h"
#include "AnimacionClip.h"
#include "AnsiCodePage.h"
#include "DatosTransfer.h"
#include "Messages.h"
#include "ProjectStore.h"
#include "StringTable.h"
#include "TraducirFormulario.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace setvane {

namespace {

inline constexpr int kStrCancelar = 1145; // "&Cancel"

linkor::VrConf::Tiempos &tiempos()
{
    // Each Transfer copies these waits into its control when it is constructed, so a change
    // reaches only windows built after it.
    static linkor::VrConf::Tiempos t;
    return t;
}

} // namespace

const linkor::VrConf::Tiempos &tiemposTransfer()
{
    return tiempos();
}

void setTiemposTransfer(const linkor::VrConf::Tiempos &t)
{
    tiempos() = t;
}

Transfer::Transfer(ProjectStore &store, const CasillasTransfer &casillas, QWidget *owner, ConversionRusa *rusa)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      store_(store), casillas_(casillas),
      rusaPropia_(rusa ? nullptr : std::make_unique<CopiaRusa>(store, casillas)),
      rusa_(rusa ? rusa : rusaPropia_.get())
{
    setObjectName(QStringLiteral("Transfer"));
    setModal(true);

    conf_ = new linkor::VrConf(this);
    conf_->setObjectName(QStringLiteral("VrConfig"));
    conf_->setTiempos(tiemposTransfer());
    connect(conf_, &linkor::VrConf::Paquetes, this, &Transfer::Paquetes);

    lbModelo_ = new QLabel(this);
    lbModelo_->setObjectName(QStringLiteral("lbModelo"));
    lbModelo_->setAlignment(Qt::AlignCenter);
    lbModelo_->setMinimumWidth(360);
    animacion_ = new AnimacionClip(this);
    lbModem_ = new QLabel(this);
    lbModem_->setObjectName(QStringLiteral("lbModem"));
    lbTitulo_ = new QLabel(this);
    lbTitulo_->setObjectName(QStringLiteral("lbTitulo"));
    pbBarra_ = new QProgressBar(this);
    pbBarra_->setObjectName(QStringLiteral("pbBarra"));
    pbBarra_->setTextVisible(false);
    pbBarra_->setValue(0);
    cancelar_ = new QPushButton(this);
    cancelar_->setObjectName(QStringLiteral("Cancelar"));
    // The button carries a base id rather than a text, and TraducirFormulario below fills the text
    // in.
    cancelar_->setProperty(kTextIdProperty, kStrCancelar);
    cancelar_->setAutoDefault(false);
    connect(cancelar_, &QPushButton::clicked, this, [this] {
        cancelar();
        QCoreApplication::processEvents();
    });

    // The labels keep their height when empty, so the window does not jump as texts come.
    for (QLabel *l : {lbModelo_, lbModem_, lbTitulo_})
        l->setMinimumHeight(fontMetrics().height());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbModelo_);
    layout->addWidget(animacion_, 0, Qt::AlignHCenter);
    layout->addWidget(lbModem_);
    layout->addWidget(lbTitulo_);
    layout->addWidget(pbBarra_);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cancelar_);
    botones->addStretch();
    layout->addLayout(botones);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TraducirFormulario(this);
    // The title is set after localising, from the text plus the panel address in the settings.
    // Because the window has no textId, localising leaves the title alone.
    setWindowTitle(texto(kStrComunicandoCon) + QString::number(ajustes().Central));
}

Transfer::~Transfer() = default;

void Transfer::ModoDescarga(bool recibir)
{
    receiveMode_ = recibir;
}

QString Transfer::texto(int baseId) const
{
    // A text never comes up blank: without the current language's, the English one.
    auto t = text(baseId);
    if (!t)
        t = StringTable::program().text(baseId, kEnglish);
    // The result is empty only when neither the current language nor English has the id.
    return t.value_or(QString());
}

void Transfer::mensaje(int baseId)
{
    showMessage(baseId, this);
}

void Transfer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!mostrada_) {
        mostrada_ = true;
        // A zero timer starts the run after the show event has finished. mostrada_ stops a later
        // show from starting a second run.
        QTimer::singleShot(0, this, &Transfer::activar);
    }
}

void Transfer::activar()
{
    ejecutando_ = true;
    QCoreApplication::processEvents(); // painted before the run
    ejecutar();
    ejecutando_ = false;
    // accept goes through done. Since ejecutando_ is now false, done closes the clip and the link.
    accept();
}

void Transfer::ejecutar()
{
    const bool ruso = Idioma() == kRussian;
    // A missing clip ends the run before any port is set, marked as cancelled.
    if (!animacion_->abrir(store_.CarpetaPrograma() + QLatin1String(kClipTransfer))) {
        isCancelled_ = true;
        mensaje(kStrFaltanComponentes);
        return;
    }
    // The control takes every text to and from the panel through this code page.
    varnel::setAnsiCodePage(codePageDeIdioma(Idioma()));

    const Ajustes &a = ajustes();
    bool preparada = true;
    try {
        conf_->setConfPort(a.Puerto);
        conf_->setDirCentral(a.Central);
        // In Russian the data base becomes the temporary copy that rusa_ prepares. If preparation
        // fails, only the port and the address have been set.
        if (ruso)
            preparada = rusa_->preparar(receiveMode_);
        if (preparada) {
            conf_->setDataBase(ruso ? rutaTmpRus(store_) : store_.RutaProyecto());
            conf_->setPort(a.IpPort);
            conf_->setIp(a.Ip);
            conf_->setTcpIp(a.TcpIp);
            conf_->setModem(a.Modem);
            conf_->setTelefono(a.Telefono);
            conf_->setSeqAT(a.AT);
        }
    } catch (const std::exception &) {
        // Any std::exception thrown by the control or by the preparation counts as a failed
        // preparation.
        preparada = false;
    }
    if (!preparada) {
        isCancelled_ = true;
        mensaje(kStrFaltanComponentes);
        return;
    }

    auto numero = [this] { return QStringLiteral(" ( ") + conf_->Telefono() + QStringLiteral(" )"); };
    if (conf_->Modem())
        lbModem_->setText(texto(kStrLlamando) + numero());
    try {
        isCancelled_ = false;
        conf_->setConfOpen(true);
        if (conf_->Modem()) {
            // Only with a modem is the open state checked. A link that did not open ends the run
            // with its own message.
            if (!conf_->ConfOpen()) {
                mensaje(kStrSinModem);
                return;
            }
            lbModem_->setText(texto(kStrConexionModem) + numero());
        }
        if (receiveMode_)
            Descarga();
        else
            Carga();
        // The working copy now holds what the panel sent; in Russian it does once the
        // completion has copied it back, which then says so itself.
        if (receiveMode_ && !ruso && !movidas_.isEmpty())
            store_.setSaved(false);
        if (ruso) {
            conf_->setConfOpen(false); // the completion replaces the file the control had open
            if (!rusa_->completar(receiveMode_, movidas_)) {
                isCancelled_ = true;
                mensaje(kStrPuertoNoAbre);
            }
        }
    } catch (const std::exception &) {
        isCancelled_ = true;
        mensaje(kStrPuertoNoAbre);
    }
}

bool Transfer::comprobarModelo()
{
    // A buffer of 80 blanks for the control to fill with the version string.
    QString cadena(80, QLatin1Char(' '));
    QVariant nVers, nTipo;
    bool leido = false;
    try {
        leido = conf_->GetVersionStringEx(cadena, nVers, nTipo);
    } catch (const std::exception &) {
        leido = false;
    }
    if (!leido) {
        ErrorComunicaciones();
        return false;
    }
    // The model is stored before the repeater test, so seccionAdmitida has it for every section.
    modelo_ = {cadena, nVers, nTipo};
    if (esRepetidor(cadena)) {
        mensaje(kStrRepetidor);
        return false;
    }
    return true;
}

void Transfer::Descarga()
{
    if (!comprobarModelo())
        return;
    lbModelo_->setText(textoModelo(modelo_.cadena));
    for (const SeccionTransfer s : kSeccionesTransfer) {
        // Before Maniobras, with a loop box ticked and data base version 1 or later, the
        // thresholds in the control's data base are recalculated.
        if (s == SeccionTransfer::Maniobras && casillas_.algunLazo() && store_.GetDBVersion() >= 1)
            recalcularUmbrales(conf_->DataBase());
        // The first failed section ends the receive, and the point and zone texts are then not
        // filled.
        if (!seccion(s))
            return;
    }
    rellenarTextos();
}

void Transfer::Carga()
{
    if (!comprobarModelo())
        return;
    // A send fills the texts before any section moves; Descarga fills them after the last one.
    rellenarTextos();
    lbModelo_->setText(textoModelo(modelo_.cadena));
    for (const SeccionTransfer s : kSeccionesTransfer)
        if (!seccion(s))
            return;
}

void Transfer::rellenarTextos()
{
    if (casillas_.algunLazo())
        RellenarTextosPuntos(conf_->DataBase());
    if (casillas_.marcada(SeccionTransfer::Zonas))
        RellenarTextosZonas(conf_->DataBase());
}

bool Transfer::seccion(SeccionTransfer s)
{
    // An unticked, unsupported or post-cancel section counts as success, so after a cancel the
    // loop runs to its end without moving anything.
    if (!casillas_.marcada(s) || isCancelled_ || !seccionAdmitida(s, modelo_))
        return true;
    lbTitulo_->setText(texto(textoSeccion(s, receiveMode_)));
    actual_ = s;
    // The count starts at 0, so a section is listed in movidas_ even with no packets reported. A
    // non-empty movidas_ is what marks a receive unsaved.
    movidas_.insert(s, 0);
    bool ok = false;
    try {
        ok = moverSeccion(*conf_, s, receiveMode_);
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok) {
        ErrorComunicaciones();
        return false;
    }
    return true;
}

void Transfer::ErrorComunicaciones()
{
    isCancelled_ = true;
    mensaje(kStrSinComunicacion);
}

void Transfer::Paquetes(short Min, short Max, short Valor, bool &Cancel)
{
    // Called for each packet: Min 0, Max 40 and Valor 12 put the bar at 12 of 40 and record 12 for
    // actual_. Cancel then passes the flag that a click, handled just here, may have set.
    QCoreApplication::processEvents(); // a click on Cancel lands here
    pbBarra_->setMaximum(Max);
    pbBarra_->setMinimum(Min);
    pbBarra_->setValue(Valor);
    movidas_[actual_] = Valor;
    Cancel = isCancelled_;
}

void Transfer::cancelar()
{
    isCancelled_ = true;
    // Disabled so a second click does nothing; the control sees the flag at its next packet.
    cancelar_->setEnabled(false);
}

void Transfer::closeEvent(QCloseEvent *event)
{
    // The link stays open under the running section: the close box asks the run to stop, and
    // the window closes when it has.
    if (ejecutando_) {
        event->ignore();
        cancelar();
        return;
    }
    QDialog::closeEvent(event);
}

void Transfer::reject()
{
    // While running, Escape or any reject only asks the run to stop; the window closes through
    // activar's own accept.
    if (ejecutando_) {
        cancelar();
        return;
    }
    QDialog::reject();
}

void Transfer::done(int resultado)
{
    if (ejecutando_) {
        cancelar();
        return;
    }
    // The clip and the link close only here, once no run is under way.
    animacion_->cerrar();
    conf_->setConfOpen(false);
    QDialog::done(resultado);
}

} // namespace setvane
