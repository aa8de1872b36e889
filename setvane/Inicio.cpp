/*
 * Builds the main window and loads its settings. The menus hold one action per command, and the
 * toolbar reuses those same actions. The status bar has five panels, of which the last two are
 * clocks, and the central widget holds a logo. Project commands go to the ProjectStore, send and
 * receive go to the transfer form, and section commands only emit editorSolicitado. The store
 * calls back through the ProjectView overrides to enable entries and show the file path. construir
 * must run before cargar, because cargar writes into the actions, panels and logo that construir
 * creates.
 */
#include "Inicio.h"

#include "Acerca.h"
#include "Ajustes.h"
#include "AnsiCodePage.h"
#include "CodePage.h"
#include "DialogosProyecto.h"
#include "Editores.h"
#include "Imagenes.h"
#include "Process.h"
#include "Seleccion.h"
#include "StringTable.h"
#include "TraducirFormulario.h"
#include "UmbralesDetector.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace setvane {

namespace {

inline constexpr int kStrTitulo = kStrAppTitle;

// Date and time panels keep themselves current.
class PanelReloj : public QLabel {
public:
    // hora selects the time (true) or the date (false). The timer is a child of the label, so it
    // dies with it and fires every 1000 ms. The first actualizar fills the text at once instead of
    // leaving it blank for a second.
    PanelReloj(bool hora, QWidget *parent) : QLabel(parent), hora_(hora)
    {
        auto *reloj = new QTimer(this);
        connect(reloj, &QTimer::timeout, this, [this] { actualizar(); });
        reloj->start(1000);
        actualizar();
    }

private:
    void actualizar()
    {
        // The system locale is read on every tick, so a locale change shows up within a second.
        const QDateTime ahora = QDateTime::currentDateTime();
        const QLocale local = QLocale::system();
        setText(hora_ ? local.toString(ahora.time(), QLocale::ShortFormat)
                      : local.toString(ahora.date(), QLocale::ShortFormat));
    }
    bool hora_;
};

} // namespace

// Each service the caller leaves unset is created here and owned by promptsPropios_ or
// transferenciaPropia_. Those pointers stay null when a service is supplied. Members are
// initialised in declaration order, so prompts_ is set before store_ takes *prompts_, and store_
// exists before the default transfer form is built on it.
Inicio::Inicio(const varnel::ProgramFolder &carpeta, ServiciosInicio servicios)
    : carpeta_(carpeta),
      promptsPropios_(servicios.prompts ? nullptr : std::make_unique<DialogosProyecto>(this)),
      prompts_(servicios.prompts ? servicios.prompts : promptsPropios_.get()),
      store_(carpeta_, *prompts_, *this),
      transferenciaPropia_(servicios.transferencia ? nullptr : std::make_unique<FormularioSeleccion>(store_)),
      transferencia_(servicios.transferencia ? servicios.transferencia : transferenciaPropia_.get()),
      iniciarPrograma_(servicios.iniciarPrograma
                           ? std::move(servicios.iniciarPrograma)
                           : [](const QString &ruta) { return varnel::startProgram(ruta); }),
      convierteCodePage_(servicios.convierteCodePage ? std::move(servicios.convierteCodePage)
                                                     : [](int codePage) { return varnel::codePageSupported(codePage); })
{
    setObjectName(QStringLiteral("Inicio"));
    // The title carries its string table id, as every menu and action below does, for
    // TraducirFormulario in cargar.
    setProperty(kTextIdProperty, kStrTitulo);
    construir();
    cargar();
}

Inicio::~Inicio() = default;

// Until translation, the caption is the text id written as a number. A textId of 0 gives an empty
// caption and no id property. A null orden leaves the caller to connect the action itself.
QAction *Inicio::entrada(QMenu *menu, const char *nombre, int textId, void (Inicio::*orden)())
{
    auto *a = menu->addAction(textId ? QString::number(textId) : QString());
    a->setObjectName(QLatin1String(nombre));
    if (textId)
        a->setProperty(kTextIdProperty, textId);
    if (orden)
        connect(a, &QAction::triggered, this, orden);
    return a;
}

void Inicio::construir()
{
    auto menu = [this](const char *nombre, int textId) {
        QMenu *m = menuBar()->addMenu(QString::number(textId));
        m->setObjectName(QLatin1String(nombre));
        m->menuAction()->setProperty(kTextIdProperty, textId);
        return m;
    };
    AccionesInicio &a = acciones_;

    QMenu *archivo = menu("archivo", 1001);
    a.nuevo = entrada(archivo, "ArchNuevo", 1002, nullptr);
    // The store's commands are lambdas rather than Inicio members, so entrada gets nullptr and the
    // connection is made here.
    connect(a.nuevo, &QAction::triggered, this, [this] { store_.nuevo(); });
    a.abrir = entrada(archivo, "ArchAbrir", 1003, nullptr);
    connect(a.abrir, &QAction::triggered, this, [this] { store_.abrir(); });
    a.guardar = entrada(archivo, "Save", 1194, nullptr);
    connect(a.guardar, &QAction::triggered, this, [this] { store_.guardar(); });
    a.borrar = entrada(archivo, "Delete", 1196, nullptr);
    connect(a.borrar, &QAction::triggered, this, [this] { store_.borrar(); });
    archivo->addSeparator();
    a.salir = entrada(archivo, "ArchSalir", 1004, &Inicio::salir);

    a.zonas = entrada(menu("Zonas", 1005), "ZonasTextos", 1006, &Inicio::zonas);

    QMenu *lazos = menu("LazosG", 1007);
    const char *const nombresLazo[] = {"Lazo1", "Lazo2", "Lazo3", "Lazo4", "Lazo5"};
    // Loop n takes text id 1007 + n, so loops 1 to 5 use 1008 to 1012. The separator before loop 3
    // splits loops 1 and 2 from loops 3 to 5. n is captured by value, so each action keeps its own
    // loop number.
    for (int n = 1; n <= 5; ++n) {
        if (n == 3)
            lazos->addSeparator();
        QAction *l = entrada(lazos, nombresLazo[n - 1], 1007 + n, nullptr);
        connect(l, &QAction::triggered, this, [this, n] { lazo(n); });
        a.lazos[std::size_t(n - 1)] = l;
    }

    QMenu *salidas = menu("Salidas", 1013);
    a.sirenas = entrada(salidas, "Ssirenas", 1014, &Inicio::sirenas);
    a.reles = entrada(salidas, "Sreles", 1015, &Inicio::reles);
    a.extinciones = entrada(salidas, "Sextinciones", 1181, &Inicio::extinciones);

    QMenu *eventos = menu("EvLogicos", 1016);
    a.logicos = entrada(eventos, "EvConfig", 1017, &Inicio::logicos);
    a.generales = entrada(eventos, "GeneralEvents", 1200, &Inicio::generales);

    QMenu *comunic = menu("Comunic", 1018);
    a.enviar = entrada(comunic, "ComEnviar", 1019, &Inicio::enviar);
    a.recibir = entrada(comunic, "ComRecibir", 1020, &Inicio::recibir);
    a.flashor = entrada(comunic, "FLASHOR", 0, &Inicio::iniciarFlashor);
    a.flashor->setText(QStringLiteral("FLASHOR")); // a fixed caption, the same in every language

    QMenu *idiomas = menu("IdiomasG", 1045);
    // Each kIdiomas row gets a checkable entry, and the captured i is the language index
    // cambiarIdioma receives. There is no action group: marcarIdioma alone keeps a single entry
    // checked, re-checking one a click has just toggled off.
    for (std::size_t i = 0; i < kIdiomas.size(); ++i) {
        QAction *idioma = entrada(idiomas, kIdiomas[i].entrada, kIdiomas[i].textId, nullptr);
        idioma->setCheckable(true);
        connect(idioma, &QAction::triggered, this, [this, i] { cambiarIdioma(int(i)); });
        a.idiomas[i] = idioma;
    }

    a.acercaDe = entrada(menu("Ayuda", 1021), "AyudaAcercaDe", 1022, &Inicio::acercaDe);

    construirBarra();

    auto *estado = new QStatusBar(this);
    estado->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(estado);
    // Panels are appended in order, so paneles_[0] is Panel1, the only panel that stretches and
    // the one that shows the project path. Panels 2 and 3 show the caps and num texts, panel 4 the
    // date and panel 5 the time.
    for (int i = 1; i <= 5; ++i) {
        QLabel *panel = i == 4 ? new PanelReloj(false, estado)
                      : i == 5 ? new PanelReloj(true, estado)
                               : new QLabel(estado);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        estado->addPermanentWidget(panel, i == 1 ? 1 : 0);
        paneles_.append(panel);
    }

    auto *centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("Centro"));
    setCentralWidget(centro);
    // The logo has no layout; colocarLogo positions it by hand.
    logo_ = new QLabel(centro);
    logo_->setObjectName(QStringLiteral("igLogo"));
}

void Inicio::construirBarra()
{
    // The toolbar shows the menu's own actions; each button is named by its key.
    struct Boton {
        QAction *accion; // null: a separator
        const char *clave;
        int toolTipId;   // 0: no tooltip of its own
        const char *imagen;
    };
    const AccionesInicio &a = acciones_;
    // Table order is toolbar order. A null action adds a separator, and its other fields are
    // ignored.
    const Boton botones[] = {
        {a.nuevo, "nuevo", 1028, "nuevo"}, {a.abrir, "abrir", 1029, "abrir"}, {a.guardar, "save", 0, "save"},
        {nullptr, "", 0, ""},
        {a.zonas, "zonas", 1030, "zonas"},
        {nullptr, "", 0, ""},
        {a.lazos[0], "lazo1", 1031, "lazo1"}, {a.lazos[1], "lazo2", 1032, "lazo2"},
        {a.lazos[2], "lazo3", 1033, "lazo3"}, {a.lazos[3], "lazo4", 1034, "lazo4"},
        {a.lazos[4], "lazo5", 1035, "lazo5"},
        {nullptr, "", 0, ""},
        {a.sirenas, "sirena", 1036, "sirena"}, {a.reles, "reles", 1037, "reles"},
        {a.extinciones, "extinguishing", 1198, "extinguishing"},
        {nullptr, "", 0, ""},
        {a.logicos, "eventos", 1017, "eventos"}, {a.generales, "gen_events", 1200, "lt"},
        {nullptr, "", 0, ""},
        {a.enviar, "pccent", 1039, "pccent"}, {a.recibir, "centpc", 1040, "centpc"},
    };
    barra_ = addToolBar(QString());
    barra_->setObjectName(QStringLiteral("Toolbar1"));
    barra_->setMovable(false);
    barra_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The view action is hidden so the toolbar's context menu cannot hide the bar.
    barra_->toggleViewAction()->setVisible(false);
    for (const Boton &b : botones) {
        if (!b.accion) {
            barra_->addSeparator();
            continue;
        }
        b.accion->setIcon(imagenDeLista(QLatin1String(b.imagen)));
        b.accion->setIconVisibleInMenu(false); // the menus show texts only
        if (b.toolTipId)
            b.accion->setProperty(kToolTipIdProperty, b.toolTipId);
        barra_->addAction(b.accion);
        // widgetForAction only returns the button once addAction has run, so the name is set
        // afterwards.
        barra_->widgetForAction(b.accion)->setObjectName(QLatin1String(b.clave));
    }
}

// Covers the section editors, the five loops, and send and receive. New, Open, Exit, the languages
// and About stay enabled, and Save and Delete follow habilitarProyecto.
void Inicio::habilitarSecciones(bool habilitar)
{
    const AccionesInicio &a = acciones_;
    // Save goes with Delete (habilitarProyecto); both switches always come together.
    for (QAction *s : {a.zonas, a.sirenas, a.reles, a.extinciones, a.logicos, a.generales,
                       a.enviar, a.recibir})
        s->setEnabled(habilitar);
    for (QAction *l : a.lazos)
        l->setEnabled(habilitar);
}

void Inicio::MenuOn()
{
    habilitarSecciones(true);
}

void Inicio::MenuOff()
{
    habilitarSecciones(false);
}

void Inicio::habilitarProyecto(bool habilitar)
{
    acciones_.borrar->setEnabled(habilitar);
    acciones_.guardar->setEnabled(habilitar);
}

void Inicio::habilitarEventosGenerales(bool habilitar)
{
    acciones_.generales->setEnabled(habilitar);
}

void Inicio::mostrarArchivoProyecto(const QString &ruta)
{
    paneles_[0]->setText(ruta);
}

// The store's answer to alCerrar is not used here.
void Inicio::descargarVentana()
{
    store_.alCerrar();
}

void Inicio::cargarVentana()
{
    cargar();
}

QPixmap Inicio::cargarLogo() const
{
    // Looked up in the current folder, where the program is started from.
    const QPixmap logo(QString::fromLatin1(kLogoArchivo));
    // An unreadable or missing file yields a null pixmap, and the built-in logo is used in its
    // place.
    return logo.isNull() ? logoIncorporado() : logo;
}

void Inicio::cargar()
{
    store_.alCargar();

    logo_->setPixmap(cargarLogo());
    logo_->adjustSize();

    // The project entries stay off until the store enables them. Every language check is cleared
    // before the settings are read.
    habilitarProyecto(false);
    marcarIdioma(-1);
    mostrarArchivoProyecto(QString());

    int idioma = Idioma();
    {
        // The section object from abrirSeccion lives only inside this block.
        const auto seccion = abrirSeccion();
        idioma = leerAjustes(*seccion, ajustes());
    }
    // A stored index outside the table shows English; the stored value is left alone.
    setIdioma(idiomaMostrado(idioma));
    // The code page follows the stored index, not the shown one, so an index outside the table
    // still picks its own code page.
    varnel::setAnsiCodePage(codePageDeIdioma(idioma));
    traducirQt(idioma);
    marcarIdioma(Idioma());
    loadAppTitle();

    // Translation runs after the language is set and replaces the numeric captions that construir
    // put in.
    TraducirFormulario(this);
    UmbralesDetector::IniciarTablasUmbrales();
    MenuOff();
    // A missing text leaves the panel empty.
    paneles_[1]->setText(text(kStrCaps).value_or(QString()));
    paneles_[2]->setText(text(kStrNum).value_or(QString()));
    // The logo is placed after adjustSize, which gives it its final size.
    colocarLogo();
}

void Inicio::closeEvent(QCloseEvent *event)
{
    // Exit has already asked; the program ends at once.
    if (terminando_ || store_.alCerrar()) {
        event->accept();
        emit programaTerminado();
    } else {
        event->ignore();
    }
}

void Inicio::marcarIdioma(int indice)
{
    for (std::size_t i = 0; i < kIdiomas.size(); ++i)
        acciones_.idiomas[i]->setChecked(int(i) == indice);
}

void Inicio::salir()
{
    if (!store_.confirmarSalida())
        return;
    // close() runs closeEvent synchronously, so the flag covers only this close. It is cleared
    // after a refused close too, so a later close asks again.
    terminando_ = true;
    close();
    terminando_ = false;
}

void Inicio::abrirEditor(Editor editor, int lazo)
{
    emit editorSolicitado(editor, lazo);
}

void Inicio::zonas()
{
    abrirEditor(Editor::TxtZonas);
}

void Inicio::lazo(int numero)
{
    // Only the loop editor passes a number, from 1 to 5; every other editor passes 0.
    abrirEditor(Editor::DirLazos, numero);
}

void Inicio::sirenas()
{
    abrirEditor(Editor::SalSirenas);
}

void Inicio::reles()
{
    abrirEditor(Editor::SalReles);
}

void Inicio::extinciones()
{
    abrirEditor(Editor::SalExtinciones);
}

void Inicio::logicos()
{
    abrirEditor(Editor::EvlLogicos);
}

void Inicio::generales()
{
    abrirEditor(Editor::GeneralEventsDlg);
}

void Inicio::enviar()
{
    // The first argument is false for send and true for receive.
    transferencia_->mostrar(false, this);
}

void Inicio::recibir()
{
    transferencia_->mostrar(true, this);
}

void Inicio::iniciarFlashor()
{
    // Started by its absolute path in the program folder; a failure is not reported.
    iniciarPrograma_(carpeta_.file(QLatin1String(kFlashor)));
}

void Inicio::cambiarIdioma(int indice)
{
    // Every code page is converted by the program itself; warn only when this one is not.
    if (!convierteCodePage_(codePageDeIdioma(indice)))
        prompts_->mostrarMensaje(kStrCodePage); // still in the language being left
    marcarIdioma(indice);
    guardarIdioma(*abrirSeccion(), indice);
    setIdioma(indice);
    traducirQt(indice);
    store_.reconstruirVentana();
}

void Inicio::acercaDe()
{
    Acerca caja(cargarLogo(), this);
    caja.exec();
}

QPoint Inicio::posicionLogo() const
{
    // The logo sits 300 twips (20 pixels at 96 dpi) above the centre of the outer window.
    const int arriba = 300 * logicalDpiY() / 1440;
    // frameGeometry includes the window frame. For example, a 1000x800 frame with a 200x100 logo
    // at 96 dpi gives (400, 350 - 20 = 330).
    const QRect marco = frameGeometry();
    return {(marco.width() - logo_->width()) / 2, (marco.height() - logo_->height()) / 2 - arriba};
}

void Inicio::colocarLogo()
{
    logo_->move(posicionLogo());
}

void Inicio::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then the logo is centred again for the new size.
    QMainWindow::resizeEvent(event);
    colocarLogo();
}

std::unique_ptr<Inicio> Main(const varnel::ProgramFolder &carpeta)
{
    auto ventana = std::make_unique<Inicio>(carpeta);
    // The editors are connected before the window is shown. The caller owns the returned window.
    conectarEditores(*ventana);
    ventana->showMaximized();
    return ventana;
}

} // namespace setvane
