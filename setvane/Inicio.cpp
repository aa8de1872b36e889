#include "Inicio.h"

#include "Acerca.h"
#include "Ajustes.h"
#include "AnsiCodePage.h"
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

// The section commands that MenuOn and MenuOff switch together.
const char *const kMenusSeccion[] = {"ZonasTextos", "Lazo1", "Lazo2", "Lazo3", "Lazo4", "Lazo5",
                                     "Sreles", "Ssirenas", "Sextinciones", "EvConfig",
                                     "GeneralEvents", "ComEnviar", "ComRecibir"};
const char *const kBotonesSeccion[] = {"save", "zonas", "lazo1", "lazo2", "lazo3", "lazo4", "lazo5",
                                       "sirena", "reles", "extinguishing", "eventos", "gen_events",
                                       "pccent", "centpc"};

// Toolbar buttons in order; an empty key is a separator.
struct Boton {
    const char *clave;
    int toolTipId; // 0: no tooltip
    const char *imagen;
};
const Boton kBotones[] = {
    {"nuevo", 1028, "nuevo"}, {"abrir", 1029, "abrir"}, {"save", 0, "save"}, {"", 0, ""},
    {"zonas", 1030, "zonas"}, {"", 0, ""},
    {"lazo1", 1031, "lazo1"}, {"lazo2", 1032, "lazo2"}, {"lazo3", 1033, "lazo3"},
    {"lazo4", 1034, "lazo4"}, {"lazo5", 1035, "lazo5"}, {"", 0, ""},
    {"sirena", 1036, "sirena"}, {"reles", 1037, "reles"}, {"extinguishing", 1198, "extinguishing"},
    {"", 0, ""},
    {"eventos", 1017, "eventos"}, {"gen_events", 1200, "lt"}, {"", 0, ""},
    {"pccent", 1039, "pccent"}, {"centpc", 1040, "centpc"},
};

// Date and time panels keep themselves current.
class PanelReloj : public QLabel {
public:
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
        const QDateTime ahora = QDateTime::currentDateTime();
        const QLocale local = QLocale::system();
        setText(hora_ ? local.toString(ahora.time(), QLocale::ShortFormat)
                      : local.toString(ahora.date(), QLocale::ShortFormat));
    }
    bool hora_;
};

} // namespace

Inicio::Inicio(const varnel::ProgramFolder &carpeta, ServiciosInicio servicios)
    : carpeta_(carpeta),
      promptsPropios_(servicios.prompts ? nullptr : std::make_unique<DialogosProyecto>(this)),
      prompts_(servicios.prompts ? servicios.prompts : promptsPropios_.get()),
      store_(*prompts_, *this),
      transferenciaPropia_(servicios.transferencia ? nullptr : std::make_unique<FormularioSeleccion>(store_)),
      transferencia_(servicios.transferencia ? servicios.transferencia : transferenciaPropia_.get()),
      iniciarPrograma_(servicios.iniciarPrograma
                           ? std::move(servicios.iniciarPrograma)
                           : [](const QString &ruta) { return varnel::startProgram(ruta); })
{
    setObjectName(QStringLiteral("Inicio"));
    setProperty(kTextIdProperty, kStrTitulo);
    construir();
    cargar();
}

Inicio::~Inicio() = default;

QAction *Inicio::entrada(QMenu *menu, const char *nombre, int textId)
{
    auto *a = menu->addAction(textId ? QString::number(textId) : QString());
    a->setObjectName(QLatin1String(nombre));
    if (textId)
        a->setProperty(kTextIdProperty, textId);
    acciones_.insert(QLatin1String(nombre), a);
    return a;
}

QAction *Inicio::accion(const QString &nombre) const
{
    return acciones_.value(nombre);
}

void Inicio::construir()
{
    auto menu = [this](const char *nombre, int textId) {
        QMenu *m = menuBar()->addMenu(QString::number(textId));
        m->setObjectName(QLatin1String(nombre));
        m->menuAction()->setProperty(kTextIdProperty, textId);
        return m;
    };
    auto conectar = [this](QAction *a, std::function<void()> orden) {
        connect(a, &QAction::triggered, this, [orden = std::move(orden)] { orden(); });
    };
    const auto nuevo = [this] { store_.nuevo(); };
    const auto abrir = [this] { store_.abrir(); };
    const auto guardar = [this] { store_.guardar(); };
    const auto zonas = [this] { abrirEditor(QStringLiteral("TxtZonas")); };
    const auto lazo = [this](int n) { return [this, n] { abrirEditor(QStringLiteral("DirLazos"), n); }; };
    const auto sirenas = [this] { abrirEditor(QStringLiteral("SalSirenas")); };
    const auto reles = [this] { abrirEditor(QStringLiteral("SalReles")); };
    const auto extinciones = [this] { abrirEditor(QStringLiteral("SalExtinciones")); };
    const auto logicos = [this] { abrirEditor(QStringLiteral("EvlLogicos")); };
    const auto generales = [this] { abrirEditor(QStringLiteral("GeneralEventsDlg")); };
    const auto enviar = [this] { transferir(false); };
    const auto recibir = [this] { transferir(true); };

    QMenu *archivo = menu("archivo", 1001);
    conectar(entrada(archivo, "ArchNuevo", 1002), nuevo);
    conectar(entrada(archivo, "ArchAbrir", 1003), abrir);
    conectar(entrada(archivo, "Save", 1194), guardar);
    conectar(entrada(archivo, "Delete", 1196), [this] { store_.borrar(); });
    archivo->addSeparator();
    conectar(entrada(archivo, "ArchSalir", 1004), [this] { salir(); });

    conectar(entrada(menu("Zonas", 1005), "ZonasTextos", 1006), zonas);

    QMenu *lazos = menu("LazosG", 1007);
    conectar(entrada(lazos, "Lazo1", 1008), lazo(1));
    conectar(entrada(lazos, "Lazo2", 1009), lazo(2));
    lazos->addSeparator();
    conectar(entrada(lazos, "Lazo3", 1010), lazo(3));
    conectar(entrada(lazos, "Lazo4", 1011), lazo(4));
    conectar(entrada(lazos, "Lazo5", 1012), lazo(5));

    QMenu *salidas = menu("Salidas", 1013);
    conectar(entrada(salidas, "Ssirenas", 1014), sirenas);
    conectar(entrada(salidas, "Sreles", 1015), reles);
    conectar(entrada(salidas, "Sextinciones", 1181), extinciones);

    QMenu *eventos = menu("EvLogicos", 1016);
    conectar(entrada(eventos, "EvConfig", 1017), logicos);
    conectar(entrada(eventos, "GeneralEvents", 1200), generales);

    QMenu *comunic = menu("Comunic", 1018);
    conectar(entrada(comunic, "ComEnviar", 1019), enviar);
    conectar(entrada(comunic, "ComRecibir", 1020), recibir);
    QAction *flashor = entrada(comunic, "FLASHOR", 0);
    flashor->setText(QStringLiteral("FLASHOR")); // a fixed caption, the same in every language
    conectar(flashor, [this] { iniciarFlashor(); });

    QMenu *idiomas = menu("IdiomasG", 1045);
    for (std::size_t i = 0; i < kIdiomas.size(); ++i) {
        QAction *a = entrada(idiomas, kIdiomas[i].entrada, kIdiomas[i].textId);
        a->setCheckable(true);
        conectar(a, [this, i] { cambiarIdioma(int(i)); });
    }

    conectar(entrada(menu("Ayuda", 1021), "AyudaAcercaDe", 1022), [this] { acercaDe(); });

    // A toolbar command does exactly what its menu entry does.
    botones_ = {
        {QStringLiteral("nuevo"), nuevo}, {QStringLiteral("abrir"), abrir},
        {QStringLiteral("save"), guardar}, {QStringLiteral("zonas"), zonas},
        {QStringLiteral("lazo1"), lazo(1)}, {QStringLiteral("lazo2"), lazo(2)},
        {QStringLiteral("lazo3"), lazo(3)}, {QStringLiteral("lazo4"), lazo(4)},
        {QStringLiteral("lazo5"), lazo(5)}, {QStringLiteral("sirena"), sirenas},
        {QStringLiteral("reles"), reles}, {QStringLiteral("extinguishing"), extinciones},
        {QStringLiteral("eventos"), logicos}, {QStringLiteral("gen_events"), generales},
        {QStringLiteral("pccent"), enviar}, {QStringLiteral("centpc"), recibir},
    };
    barra_ = addToolBar(QString());
    barra_->setObjectName(QStringLiteral("Toolbar1"));
    barra_->setMovable(false);
    barra_->toggleViewAction()->setVisible(false);
    for (const Boton &b : kBotones) {
        const QString clave = QLatin1String(b.clave);
        if (clave.isEmpty()) {
            barra_->addSeparator();
            continue;
        }
        QAction *a = barra_->addAction(imagenDeLista(QLatin1String(b.imagen)), QString());
        a->setObjectName(clave);
        if (b.toolTipId)
            a->setProperty(kToolTipIdProperty, b.toolTipId);
        connect(a, &QAction::triggered, this, [this, clave] { clickBoton(clave); });
    }

    auto *estado = new QStatusBar(this);
    estado->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(estado);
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
    logo_ = new QLabel(centro);
    logo_->setObjectName(QStringLiteral("igLogo"));
}

void Inicio::clickBoton(const QString &clave)
{
    const auto it = botones_.constFind(clave);
    if (it != botones_.cend())
        (*it)();
}

void Inicio::MenuOn()
{
    for (const char *n : kMenusSeccion)
        accion(QLatin1String(n))->setEnabled(true);
    for (const char *n : kBotonesSeccion)
        barra_->findChild<QAction *>(QLatin1String(n))->setEnabled(true);
}

void Inicio::MenuOff()
{
    for (const char *n : kMenusSeccion)
        accion(QLatin1String(n))->setEnabled(false);
    for (const char *n : kBotonesSeccion)
        barra_->findChild<QAction *>(QLatin1String(n))->setEnabled(false);
}

void Inicio::habilitarProyecto(bool habilitar)
{
    accion(QStringLiteral("Delete"))->setEnabled(habilitar);
    accion(QStringLiteral("Save"))->setEnabled(habilitar);
}

void Inicio::habilitarEventosGenerales(bool habilitar)
{
    accion(QStringLiteral("GeneralEvents"))->setEnabled(habilitar);
}

void Inicio::mostrarArchivoProyecto(const QString &ruta)
{
    paneles_[0]->setText(ruta);
}

void Inicio::descargarVentana()
{
    descargar();
}

void Inicio::cargarVentana()
{
    cargar();
}

QPixmap Inicio::cargarLogo() const
{
    // Looked up in the current folder, where the program is started from.
    const QPixmap logo(QString::fromLatin1(kLogoArchivo));
    return logo.isNull() ? logoIncorporado() : logo;
}

void Inicio::cargar()
{
    store_.alCargar(carpeta_.path());

    logo_->setPixmap(cargarLogo());
    logo_->adjustSize();

    habilitarProyecto(false);
    marcarIdioma(-1);
    mostrarArchivoProyecto(QString());

    int idioma = Idioma();
    {
        const auto seccion = abrirSeccion();
        idioma = leerAjustes(*seccion, ajustes());
    }
    // A stored index outside the table shows English; the stored value is left alone.
    setIdioma(idiomaMostrado(idioma));
    varnel::setAnsiCodePage(codePageDeIdioma(idioma));
    marcarIdioma(Idioma());
    loadAppTitle();

    TraducirFormulario(this);
    UmbralesDetector::IniciarTablasUmbrales();
    MenuOff();
    paneles_[1]->setText(text(kStrCaps).value_or(QString()));
    paneles_[2]->setText(text(kStrNum).value_or(QString()));
    colocarLogo();
}

bool Inicio::descargar()
{
    store_.setUnloadCancelled(false);
    if (store_.isSaved()) {
        store_.setProjectOpen(false);
        return true;
    }
    if (prompts_->confirmarPerdida())
        return true;
    store_.setUnloadCancelled(true);
    return false;
}

void Inicio::closeEvent(QCloseEvent *event)
{
    // Exit has already asked; the program ends at once.
    if (terminando_ || descargar()) {
        event->accept();
        emit programaTerminado();
    } else {
        event->ignore();
    }
}

void Inicio::salir()
{
    if (!store_.isSaved() && !prompts_->confirmarPerdida())
        return;
    terminando_ = true;
    close();
    terminando_ = false;
}

void Inicio::marcarIdioma(int indice)
{
    for (std::size_t i = 0; i < kIdiomas.size(); ++i)
        accion(QLatin1String(kIdiomas[i].entrada))->setChecked(int(i) == indice);
}

void Inicio::cambiarIdioma(int indice)
{
    const int codePage = codePageDeIdioma(indice);
    if (varnel::ansiCodePage() != codePage)
        prompts_->mostrarMensaje(kStrCodePage); // still in the language being left
    marcarIdioma(indice);
    guardarIdioma(*abrirSeccion(), indice);
    setIdioma(indice);

    const bool abierto = store_.isProjectOpen();
    const bool guardado = store_.isSaved();
    const ArchivosProyecto archivos = store_.archivos();
    store_.setSaved(true);
    descargar();
    cargar();
    store_.setSaved(guardado);
    // The working copy is taken as it is: replacing it from the project file would throw
    // away edits not yet saved.
    if (abierto)
        store_.ReabrirProyecto(archivos, false);
}

void Inicio::abrirEditor(const QString &ventana, int lazo)
{
    emit editorSolicitado(ventana, lazo);
}

void Inicio::transferir(bool recibir)
{
    transferencia_->mostrar(recibir, this);
}

void Inicio::iniciarFlashor()
{
    // Started by its absolute path in the program folder; a failure is not reported.
    iniciarPrograma_(store_.CarpetaPrograma() + QLatin1String(kFlashor));
}

void Inicio::acercaDe()
{
    Acerca caja(cargarLogo(), this);
    caja.exec();
}

QPoint Inicio::posicionLogo() const
{
    // The original placed the logo 300 twips above the centre of the outer window.
    const int arriba = 300 * logicalDpiY() / 1440;
    const QRect marco = frameGeometry();
    return {(marco.width() - logo_->width()) / 2, (marco.height() - logo_->height()) / 2 - arriba};
}

void Inicio::colocarLogo()
{
    logo_->move(posicionLogo());
}

void Inicio::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    colocarLogo();
}

std::unique_ptr<Inicio> Main(const varnel::ProgramFolder &carpeta)
{
    auto ventana = std::make_unique<Inicio>(carpeta);
    conectarEditores(*ventana);
    ventana->showMaximized();
    return ventana;
}

} // namespace setvane
