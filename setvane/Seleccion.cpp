/*
 * Builds the modal transfer dialog: section and loop check boxes on one side, and the connection
 * settings (panel address, serial port, modem, TCP/IP) on the other. The constructor builds the
 * widgets and then fills them from the program's settings. The TCP/IP and modem boxes exclude each
 * other and write the mode into the settings as soon as they are toggled. Iniciar corrects the
 * number fields, saves the connection settings and runs a Transfer dialog with this form, which
 * reads the chosen sections through marcada. The corregir functions hold typed numbers to their
 * ranges.
 */
#include "Seleccion.h"

#include "Ajustes.h"
#include "Numero.h"
#include "ProjectStore.h"
#include "StringTable.h"
#include "TraducirFormulario.h"
#include "Transfer.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace setvane {

namespace {

// The maximum length of the address and serial port boxes.
inline constexpr int kMaxDosCifras = 2;

// Only the text id is stored, in kTextIdProperty; the caption itself is set when cargar localises
// the form.
QCheckBox *casilla(QWidget *parent, const char *nombre, int textId)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(nombre));
    c->setProperty(kTextIdProperty, textId);
    return c;
}

// A textId of 0 leaves no property, for the modem and TCP/IP frames, whose captions sit on their
// check boxes.
QGroupBox *marco(QWidget *parent, const char *nombre, int textId)
{
    auto *m = new QGroupBox(parent);
    m->setObjectName(QLatin1String(nombre));
    if (textId)
        m->setProperty(kTextIdProperty, textId);
    return m;
}

QLabel *etiqueta(QWidget *parent, const char *nombre, int textId, QWidget *compania)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(nombre));
    l->setProperty(kTextIdProperty, textId);
    l->setBuddy(compania);
    return l;
}

// A maximo of 0 leaves the length unlimited and the width natural. Otherwise the box is as wide as
// "000" plus 16 pixels.
QLineEdit *caja(QWidget *parent, const char *nombre, int maximo = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nombre));
    if (maximo) {
        e->setMaxLength(maximo);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    }
    return e;
}

} // namespace

// Anything that is not a number, or is below 1, becomes "1"; any other text is kept as typed. For
// example, "0" gives "1" and "42" stays "42".
QString corregirDireccion(const QString &texto)
{
    const auto n = varnel::leerNumero(QStringView(texto));
    return !n || *n < 1 ? QStringLiteral("1") : texto;
}

// Holds the port to 1..16: "20" gives "16", "0" gives "1" and "x" gives "1".
QString corregirPuerto(const QString &texto)
{
    const auto n = varnel::leerNumero(QStringView(texto));
    if (!n)
        return QStringLiteral("1");
    if (*n > 16)
        return QStringLiteral("16");
    if (*n < 1)
        return QStringLiteral("1");
    return texto;
}

// Outside 1..65535, or not a number, gives "0". For example, "70000" gives "0" and "502" is kept.
QString corregirPuertoTcp(const QString &texto)
{
    const auto n = varnel::leerNumero(QStringView(texto));
    return !n || *n < 1 || *n > 65535 ? QStringLiteral("0") : texto;
}

// construir must run before cargar, which fills the widgets it creates and fires the check boxes'
// rules. rusa_ is only passed on to Transfer.
Seleccion::Seleccion(ProjectStore &store, QWidget *owner, ConversionRusa *rusa)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      store_(store), rusa_(rusa)
{
    setObjectName(QStringLiteral("Seleccion"));
    setModal(true);
    construir();
    cargar();
}

void Seleccion::construir()
{
    // Sections.
    QGroupBox *opciones = marco(this, "frOpciones", 1131);
    QCheckBox *zonas = casilla(opciones, "ckZonas", 1134);
    QCheckBox *salidas = casilla(opciones, "ckSalidas", 1135);
    QCheckBox *maniobras = casilla(opciones, "ckManiobras", 1136);
    QCheckBox *logicos = casilla(opciones, "ckEvLog", 1137);
    // Only the general events box is kept as a member, because cargar may untick and disable it.
    // marcada finds the other boxes by object name, so those names must not change.
    ckGenerales_ = casilla(opciones, "ckGeneralEvents", kStrEventosGenerales);
    QGroupBox *lazos = marco(opciones, "frLazos", 1133);
    auto *lazosLayout = new QVBoxLayout(lazos);
    const char *const nombresLazo[] = {"ckLazo1", "ckLazo2", "ckLazo3", "ckLazo4", "ckLazo5"};
    // The five loop boxes take text ids 1138 to 1142 and all start ticked.
    for (int n = 0; n < 5; ++n) {
        QCheckBox *l = casilla(lazos, nombresLazo[n], 1138 + n);
        l->setChecked(true);
        lazosLayout->addWidget(l);
    }
    lazosLayout->addStretch();
    auto *opcionesLayout = new QHBoxLayout(opciones);
    auto *secciones = new QVBoxLayout;
    for (QCheckBox *c : {zonas, salidas, maniobras, logicos, ckGenerales_}) {
        c->setChecked(true);
        secciones->addWidget(c);
    }
    secciones->addStretch();
    opcionesLayout->addLayout(secciones);
    opcionesLayout->addWidget(lazos);

    // Connection.
    QGroupBox *configuracion = marco(this, "frConfiguracion", 1132);
    QGroupBox *comun = marco(configuracion, "frComun", 1174);
    direccion_ = caja(comun, "TxtDirCentral", kMaxDosCifras);
    puerto_ = caja(comun, "TxtPuerto", kMaxDosCifras);
    // The event filter corrects the serial port each time it loses focus.
    puerto_->installEventFilter(this);
    lbPuerto_ = etiqueta(comun, "lbPuerto", 1144, puerto_);
    auto *comunLayout = new QHBoxLayout(comun);
    comunLayout->addWidget(etiqueta(comun, "lbDirCentral", 1143, direccion_));
    comunLayout->addWidget(direccion_);
    comunLayout->addSpacing(16);
    comunLayout->addWidget(lbPuerto_);
    comunLayout->addWidget(puerto_);
    comunLayout->addStretch();

    // The MODEM and TCP/IP frames are headed by their check boxes, which carry the frames'
    // captions.
    QGroupBox *modem = marco(configuracion, "frModem", 0);
    ckModem_ = casilla(modem, "ckModem", 1173);
    telefono_ = caja(modem, "Telefono");
    at_ = caja(modem, "ATSeq");
    lbTelefono_ = etiqueta(modem, "lbTelefono", 1175, telefono_);
    lbAt_ = etiqueta(modem, "lbATSeq", 1176, at_);
    auto *modemLayout = new QGridLayout(modem);
    modemLayout->addWidget(ckModem_, 0, 0, 1, 2);
    modemLayout->addWidget(lbTelefono_, 1, 0);
    modemLayout->addWidget(telefono_, 1, 1);
    modemLayout->addWidget(lbAt_, 2, 0);
    modemLayout->addWidget(at_, 2, 1);

    QGroupBox *tcp = marco(configuracion, "frTcp", 0);
    ckTcp_ = casilla(tcp, "ckTCP", 1148);
    ip_ = caja(tcp, "IpAddr");
    puertoTcp_ = caja(tcp, "TcpPort");
    lbIp_ = etiqueta(tcp, "lbIp", 1149, ip_);
    lbPuertoTcp_ = etiqueta(tcp, "lbTcpPort", 1150, puertoTcp_);
    auto *tcpLayout = new QGridLayout(tcp);
    tcpLayout->addWidget(ckTcp_, 0, 0, 1, 2);
    tcpLayout->addWidget(lbIp_, 1, 0);
    tcpLayout->addWidget(ip_, 1, 1);
    tcpLayout->addWidget(lbPuertoTcp_, 2, 0);
    tcpLayout->addWidget(puertoTcp_, 2, 1);

    auto *configuracionLayout = new QVBoxLayout(configuracion);
    configuracionLayout->addWidget(comun);
    configuracionLayout->addWidget(modem);
    configuracionLayout->addWidget(tcp);

    auto *aviso = new QLabel(this);
    aviso->setObjectName(QStringLiteral("Warning"));
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setProperty(kTextIdProperty, kStrModoEsclavo);

    iniciar_ = new QPushButton(this);
    iniciar_->setObjectName(QStringLiteral("Iniciar"));
    iniciar_->setProperty(kTextIdProperty, kStrIniciarTransfer);
    // Enter starts the transfer; Cancelar takes no default role.
    iniciar_->setDefault(true);
    connect(iniciar_, &QPushButton::clicked, this, &Seleccion::iniciar);
    cancelar_ = new QPushButton(this);
    cancelar_->setObjectName(QStringLiteral("Cancelar"));
    cancelar_->setProperty(kTextIdProperty, kStrCancelarTransfer);
    cancelar_->setAutoDefault(false);
    connect(cancelar_, &QPushButton::clicked, this, &Seleccion::cancelar);

    auto *arriba = new QHBoxLayout;
    arriba->addWidget(opciones);
    arriba->addWidget(configuracion);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(iniciar_);
    botones->addWidget(cancelar_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(arriba);
    layout->addWidget(aviso);
    layout->addLayout(botones);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // These rules are connected here, before cargar runs, so the ticks cargar sets run them too.
    connect(ckTcp_, &QCheckBox::toggled, this, &Seleccion::alCambiarTcp);
    connect(ckModem_, &QCheckBox::toggled, this, &Seleccion::alCambiarModem);
}

void Seleccion::cargar()
{
    const Ajustes &a = ajustes();
    direccion_->setText(QString::number(a.Central));
    puerto_->setText(QString::number(a.Puerto));
    puertoTcp_->setText(QString::number(a.IpPort));
    ip_->setText(a.Ip);
    telefono_->setText(a.Telefono);
    at_->setText(a.AT);

    // Plain serial first; a tick then runs its box's rule, which sets the rest. With both
    // settings on, TCP/IP wins and its rule turns the modem off.
    habilitarModem(false);
    habilitarTcp(false);
    habilitarPuerto(true);
    // The boxes start unticked, so the tick always fires its rule. That rule rewrites the
    // settings, so with both options stored, Modem is saved off.
    if (a.TcpIp)
        ckTcp_->setChecked(true);
    else if (a.Modem)
        ckModem_->setChecked(true);

    // A project without the general events table cannot move them.
    ckGenerales_->setChecked(!store_.genEventsBlocked());
    ckGenerales_->setEnabled(!store_.genEventsBlocked());

    TraducirFormulario(this);
}

// The direction is stored for iniciar to pass to Transfer. If the text is missing, the title stays
// as it is.
void Seleccion::ModoDescarga(bool recibir)
{
    recibir_ = recibir;
    if (const auto t = text(recibir ? kStrRecibir : kStrEnviar))
        setWindowTitle(*t);
}

bool Seleccion::marcada(SeccionTransfer seccion) const
{
    // The box is found by the section's object name. A section with no matching box reads as not
    // chosen.
    const auto *c = findChild<QCheckBox *>(QLatin1String(casillaSeccion(seccion)));
    return c && c->isChecked();
}

// Each of these helpers enables or disables the labels together with their fields.
void Seleccion::habilitarModem(bool habilitar)
{
    for (QWidget *w : std::initializer_list<QWidget *>{lbTelefono_, telefono_, lbAt_, at_})
        w->setEnabled(habilitar);
}

void Seleccion::habilitarTcp(bool habilitar)
{
    for (QWidget *w : std::initializer_list<QWidget *>{lbIp_, ip_, lbPuertoTcp_, puertoTcp_})
        w->setEnabled(habilitar);
}

void Seleccion::habilitarPuerto(bool habilitar)
{
    lbPuerto_->setEnabled(habilitar);
    puerto_->setEnabled(habilitar);
}

// Both boxes change the program's current connection mode at once, whatever becomes of the
// form.
void Seleccion::alCambiarTcp(bool marcado)
{
    // The shared settings change here without being saved; only iniciar writes them to disk. While
    // TCP/IP is ticked, the modem box and the serial port are off.
    Ajustes &a = ajustes();
    if (marcado) {
        ckModem_->setChecked(false);
        ckModem_->setEnabled(false);
        habilitarModem(false);
        habilitarTcp(true);
        habilitarPuerto(false);
        a.TcpIp = true;
        a.Modem = false;
    } else {
        // Unticking TCP/IP leaves Modem unchanged and frees the modem box and the serial port.
        ckModem_->setEnabled(true);
        habilitarTcp(false);
        habilitarPuerto(true);
        a.TcpIp = false;
    }
}

void Seleccion::alCambiarModem(bool marcado)
{
    Ajustes &a = ajustes();
    if (marcado) {
        ckTcp_->setChecked(false);
        ckTcp_->setEnabled(false);
        habilitarModem(true);
        habilitarTcp(false);
        habilitarPuerto(true);
        a.TcpIp = false;
        a.Modem = true;
    } else {
        // Unticking the modem leaves the serial port enabled.
        ckTcp_->setEnabled(true);
        habilitarModem(false);
        a.Modem = false;
    }
}

bool Seleccion::eventFilter(QObject *objeto, QEvent *event)
{
    // The corrected text is set, and the event is still passed on to the dialog.
    if (objeto == puerto_ && event->type() == QEvent::FocusOut)
        puerto_->setText(corregirPuerto(puerto_->text()));
    return QDialog::eventFilter(objeto, event);
}

void Seleccion::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The buttons are enabled again on every showing.
    activar();
}

void Seleccion::activar()
{
    iniciar_->setEnabled(true);
    cancelar_->setEnabled(true);
}

void Seleccion::iniciar()
{
    // The buttons stay disabled for the whole transfer. repaint draws the corrected fields and the
    // disabled buttons before the blocking work starts.
    iniciar_->setEnabled(false);
    cancelar_->setEnabled(false);
    direccion_->setText(corregirDireccion(direccion_->text()));
    puerto_->setText(corregirPuerto(puerto_->text()));
    puertoTcp_->setText(corregirPuertoTcp(puertoTcp_->text()));
    repaint();

    Ajustes &a = ajustes();
    // A field that does not convert leaves its setting as it was.
    if (const auto v = aEntero(direccion_->text()))
        a.Central = *v;
    if (const auto v = aEntero(puerto_->text()))
        a.Puerto = *v;
    if (const auto v = aPuertoTcp(puertoTcp_->text()))
        a.IpPort = *v;
    a.Ip = ip_->text();
    a.Telefono = telefono_->text();
    a.AT = at_->text();
    guardarAjustesConexion(*abrirSeccion(), a);

    {
        // The transfer dialog is scoped so that it is destroyed once its modal loop ends, before
        // the buttons come back.
        Transfer transfer(store_, *this, this, rusa_);
        transfer.ModoDescarga(recibir_);
        transfer.exec();
    }
    activar();
}

void Seleccion::cancelar()
{
    cancelar_->setEnabled(false);
    reject();
}

void FormularioSeleccion::mostrar(bool recibir, QWidget *owner)
{
    // A new dialog is built on each call, so it always starts from the current settings.
    Seleccion form(store_, owner);
    form.ModoDescarga(recibir);
    form.exec();
}

} // namespace setvane
