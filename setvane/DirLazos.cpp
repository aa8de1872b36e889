/*
 * Edits the device rows of one loop in table Elementos, with a Detectores tab and a Modulos tab
 * that each hold a grid. LazoSeleccionado opens the connection, reads the database version and
 * builds both grid models; which columns exist and which are shown depends on that version and on
 * whether the language is Spanish. Changing tab or ticking the filter refilters the shown model by
 * a condition on the loop and its address bounds, and the filter also leaves out rows whose Tipo
 * is 0. Edits mark the project unsaved, and closing pads the short texts of the shown tab.
 */
#include "DirLazos.h"

#include "ProjectStore.h"
#include "RejillaEditor.h"
#include "StringTable.h"
#include "TiposElemento.h"
#include "TraducirFormulario.h"

#include <QCheckBox>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace setvane {

namespace {

const QString kLazo = QStringLiteral("Lazo");
const QString kDireccion = QStringLiteral("Direccion");
const QString kTxtPunto = QStringLiteral("TxtPunto");
const QString kZona = QStringLiteral("Zona");
const QString kTipo = QStringLiteral("Tipo");
const QString kTxtTipo = QStringLiteral("TxtTipo");
const QString kEvento = QStringLiteral("Evento");
const QString kPre = QStringLiteral("Pre_alarma");
const QString kAl = QStringLiteral("Alarma");
// Field names are compared with these lists case-insensitively, both to grey cells and to lock
// them.
const QStringList kUmbrales{kPre, kAl, QStringLiteral("ConvertedPrealarm"), QStringLiteral("ConvertedAlarm")};
const QStringList kRangos{QStringLiteral("PrealarmRange"), QStringLiteral("AlarmRange"),
                          QStringLiteral("ConvertedPrealarmRange"), QStringLiteral("ConvertedAlarmRange")};
const QColor kGris(224, 224, 224);

constexpr int kStrCabLazo = 1065, kStrCabDireccion = 1066, kStrCabTexto = 1067, kStrCabZona = 1068,
              kStrCabTipo = 1069, kStrCabEvento = 1070, kStrCabPre = 1071, kStrCabAl = 1072, kStrCabRango = 1209;

bool esDe(const QString &campo, const QStringList &lista)
{
    return lista.contains(campo, Qt::CaseInsensitive);
}

} // namespace

DirLazos::DirLazos(ProjectStore &store, QWidget *owner)
    : VentanaEditor(store, owner, QStringLiteral("DirLazos"), kStrDirLazos)
{
    pestanas_ = new QTabWidget(this);
    pestanas_->setObjectName(QStringLiteral("SSTab1"));
    // Each page keeps its caption id in kTabTextIdProperty; until the form is translated the tab
    // shows that id as a number.
    auto pagina = [this](const char *nombre, int texto, RejillaEditor *&rejilla, const char *nombreRejilla) {
        auto *p = new QWidget(pestanas_);
        p->setObjectName(QLatin1String(nombre));
        p->setProperty(kTabTextIdProperty, texto);
        rejilla = new RejillaEditor(p);
        rejilla->setObjectName(QLatin1String(nombreRejilla));
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(6, 6, 6, 6);
        l->addWidget(rejilla);
        pestanas_->addTab(p, QString::number(texto));
    };
    pagina("Detectores", kStrDetectores, detectores_, "TDBLazos");
    pagina("Modulos", kStrModulos, modulos_, "TDBLazos2");

    filtro_ = new QCheckBox(this);
    filtro_->setObjectName(QStringLiteral("Filtro"));
    filtro_->setProperty(kTextIdProperty, kStrFiltro);
    ltotal_ = new QLabel(this);
    ltotal_->setObjectName(QStringLiteral("Ltotal"));
    ltotal_->setProperty(kTextIdProperty, kStrTotal);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("Total"));
    // The total shows only while the filter is on.
    ltotal_->hide();
    total_->hide();

    // Prints the grid shown, titled with the loop number.
    QPushButton *imprimir = crearBotonImprimir(this, [this] {
        DocumentoRejilla d{rejillaMostrada(), text(kStrListadoLazos).value_or(QString()) + QString::number(lazo_),
                           QStringLiteral("  -  ")};
        return QList<DocumentoRejilla>{d};
    });
    QPushButton *salir = crearBotonCerrar(this);

    auto *abajo = new QHBoxLayout;
    abajo->addWidget(filtro_);
    abajo->addSpacing(16);
    abajo->addWidget(ltotal_);
    abajo->addWidget(total_);
    abajo->addStretch();
    abajo->addWidget(imprimir);
    abajo->addWidget(salir);
    auto *todo = new QVBoxLayout(this);
    todo->addWidget(pestanas_, 1);
    todo->addLayout(abajo);
    fijarTamano(kTamanoDirLazos);
}

RejillaEditor *DirLazos::rejillaMostrada() const
{
    // Page 0 is the detectors; any other index is the modules.
    return pestana_ == 0 ? detectores_ : modulos_;
}

QList<Columna> DirLazos::columnas(bool modulos) const
{
    // Databases below version 1 have no range columns and give wider type and text columns.
    const bool viejo = version_ < 1;
    const bool espanol = Idioma() == kSpanish;
    auto numero = [](const QString &campo, int cabecera, int ancho, std::optional<RangoNumero> rango = {}) {
        return Columna::numero(campo, cabecera, ancho, rango);
    };
    Columna lazo = Columna::de(TipoColumna::Clave, kLazo, kStrCabLazo, 873);
    lazo.oculta = true;
    // The detector type column is 4339 wide, or 5139 before version 1; the module one is 6138.
    Columna tipo = Columna::de(TipoColumna::Eleccion, kTipo, kStrCabTipo, modulos ? 6138 : 4339 + (viejo ? 800 : 0));
    for (const TiposElemento::TipoElemento &t : TiposElemento::Tabla()) {
        // The unused type appears on both tabs; types from kPrimerModulo up go to Modulos, lower
        // ones to Detectores; types with no caption id are left out.
        const bool deEstaPestana = t.tipo == TiposElemento::kNoUsado ||
                                   (modulos ? t.tipo >= TiposElemento::kPrimerModulo : t.tipo < TiposElemento::kPrimerModulo);
        if (deEstaPestana && t.texto)
            tipo.valores.append({int(t.tipo), t.texto, QString::number(t.texto)});
    }
    Columna txtTipo = Columna::de(TipoColumna::Clave, kTxtTipo, 0, modulos ? 318 : 1270);
    txtTipo.textoCabecera = kTxtTipo;
    txtTipo.oculta = true;
    QList<Columna> c = {
        lazo,
        Columna::de(TipoColumna::Clave, kDireccion, kStrCabDireccion, modulos ? 1349 : 1138),
        Columna::de(TipoColumna::Texto, kTxtPunto, kStrCabTexto, modulos ? 5292 : 3784 + (viejo ? 1000 : 0)),
        numero(kZona, kStrCabZona, modulos ? 926 : 1032, RangoNumero{1, 100, 1}),
        tipo,
        txtTipo,
        numero(kEvento, kStrCabEvento, modulos ? 1508 : 1376, RangoNumero{0, 999, 0}),
    };
    // Modules get only the plain thresholds, with no ranges and no converted values.
    if (modulos) {
        c << numero(kPre, kStrCabPre, 2011) << numero(kAl, kStrCabAl, 1244);
        return c;
    }
    auto rango = [](const QString &campo, int ancho) {
        Columna r = Columna::de(TipoColumna::Clave, campo, kStrCabRango, ancho);
        r.centrada = true;
        r.anchoFijo = true;
        return r;
    };
    auto convertido = [&numero](const QString &campo, int cabecera, int ancho) {
        Columna r = numero(campo, cabecera, ancho);
        r.centrada = true;
        r.anchoFijo = true;
        return r;
    };
    Columna pre = numero(kPre, kStrCabPre, 1879);
    Columna al = numero(kAl, kStrCabAl, 1455);
    Columna preRango = rango(kRangos[0], 1535);
    Columna alRango = rango(kRangos[1], 1667);
    Columna cPre = convertido(kUmbrales[2], kStrCabPre, 1931);
    Columna cPreRango = rango(kRangos[2], 1773);
    Columna cAl = convertido(kUmbrales[3], kStrCabAl, 1296);
    Columna cAlRango = rango(kRangos[3], 1879);
    // Panel values before version 1 and in Spanish, converted values otherwise.
    const bool panel = viejo || espanol;
    for (Columna *col : {&cPre, &cPreRango, &cAl, &cAlRango})
        col->oculta = panel;
    for (Columna *col : {&pre, &al, &preRango, &alRango})
        col->oculta = !panel;
    // Whatever the steps above chose, the panel range columns show only from version 1 in Spanish.
    preRango.oculta = alRango.oculta = viejo || !espanol;
    c << pre;
    if (!viejo)
        c << preRango; // before version 1 the range columns are not bound at all
    c << al;
    if (!viejo)
        c << alRango;
    c << cPre;
    if (!viejo)
        c << cPreRango;
    c << cAl;
    if (!viejo)
        c << cAlRango;
    return c;
}

QVariantList DirLazos::parametros(bool modulos) const
{
    // Modules take Direccion from kPrimeraDireccionModulo to kUltimaDireccionModulo; detectors
    // take every address up to 125.
    if (modulos)
        return {lazo_, kPrimeraDireccionModulo, kUltimaDireccionModulo};
    return {lazo_, kUltimaDireccionDetector};
}

namespace {

QString condicionDe(bool modulos, bool filtrada)
{
    // The placeholders follow the order of parametros: loop, then address bounds, then the
    // excluded Tipo that filtrar appends as 0.
    QString c = modulos ? QStringLiteral("Lazo = ? AND Direccion >= ? AND Direccion <= ?")
                        : QStringLiteral("Lazo = ? AND Direccion <= ?");
    if (filtrada)
        c += QStringLiteral(" AND Tipo <> ?");
    return c;
}

} // namespace

ModeloRejilla *DirLazos::crearModelo(RejillaEditor *rejilla, bool modulos)
{
    ModeloRejilla *modelo = nuevoModelo();
    // The rule's search for a free manoeuvre is run with the wait cursor showing.
    const ReglaLazo regla{modulos, version_, [this] {
                              // Finding a free manoeuvre reads every device: the wait cursor shows.
                              QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                              const std::optional<int> m = buscarManiobraLibre(baseDatos());
                              QGuiApplication::restoreOverrideCursor();
                              return m;
                          }};
    modelo->setComprobacion([modelo, regla](CambioCelda &c) {
        const EfectoLazo efecto = comprobarCeldaLazo(c, regla);
        // When the rule asks for the thresholds to be locked or unlocked and the change stands,
        // every threshold column of that rule is set to it.
        if (efecto.bloquearUmbrales && !c.cancelar) {
            for (const QString &campo : columnasUmbral(regla))
                modelo->bloquear(campo, *efecto.bloquearUmbrales);
        }
    });
    modelo->estilo = [modelo](const QModelIndex &i, int role) -> QVariant {
        const Columna *c = modelo->columna(i.column());
        if (!c)
            return {};
        // Rows whose Tipo is not 0 show their type in bold.
        if (role == Qt::FontRole && c->campo == kTipo && modelo->valor(i.row(), kTipo).toInt() != 0) {
            QFont negrita;
            negrita.setBold(true);
            return negrita;
        }
        // Range columns are always grey, and threshold cells whose text starts with '0' are grey
        // too; this is the same test celdaBloqueada uses, so grey threshold cells are the locked
        // ones.
        if (role == Qt::BackgroundRole &&
            (esDe(c->campo, kRangos) || (esDe(c->campo, kUmbrales) && modelo->valor(i.row(), c->campo).toString().startsWith(QLatin1Char('0')))))
            return kGris;
        return {};
    };
    modelo->celdaBloqueada = [modelo](const QModelIndex &i) {
        const Columna *c = modelo->columna(i.column());
        return c && esDe(c->campo, kUmbrales) && modelo->valor(i.row(), c->campo).toString().startsWith(QLatin1Char('0'));
    };
    // Rows are sorted by Direccion; a load that fails gives no model.
    if (!modelo->cargar(QStringLiteral("Elementos"), columnas(modulos), condicionDe(modulos, false), parametros(modulos),
                        {kDireccion}))
        return nullptr;
    rejilla->setModelo(modelo);
    connect(rejilla, &RejillaEditor::edicionIniciada, this, [this] { store().setSaved(false); });
    connect(modelo, &ModeloRejilla::valorCambiado, this, [this] { store().setSaved(false); });
    connect(rejilla, &RejillaEditor::celdaActualCambiada, this,
            [this, modelo](const QModelIndex &actual) { alMoverCelda(modelo, actual); });
    return modelo;
}

bool DirLazos::LazoSeleccionado(int lazo)
{
    lazo_ = lazo;
    if (!abrirConexion())
        return false;
    // Nothing changes the version while the modal editor is open.
    version_ = store().GetDBVersion();
    modeloDetectores_ = crearModelo(detectores_, false);
    // The module model is built only when the detector one was, and a failure of either ends the
    // call with false.
    modeloModulos_ = modeloDetectores_ ? crearModelo(modulos_, true) : nullptr;
    if (!modeloModulos_)
        return false;
    // The tab and filter signals are connected only once both models exist, so their handlers
    // never meet a missing model.
    connect(pestanas_, &QTabWidget::currentChanged, this, &DirLazos::cambiarPestana);
    connect(filtro_, &QCheckBox::toggled, this, &DirLazos::filtrar);
    TraducirFormulario(this);
    // The loop is the one asked for, not a row's: with the filter on there may be no row.
    setWindowTitle(windowTitle() + QLatin1Char(' ') + QString::number(lazo_));
    return true;
}

void DirLazos::alMoverCelda(ModeloRejilla *modelo, const QModelIndex &actual)
{
    // Moving onto a row with a detector type unlocks its threshold columns; other rows keep their
    // lock state.
    if (!actual.isValid() || !esTipoDetector(modelo->valor(actual.row(), kTipo).toLongLong()))
        return;
    const ReglaLazo regla{modelo == modeloModulos_, version_, {}};
    for (const QString &campo : columnasUmbral(regla))
        modelo->bloquear(campo, false);
}

void DirLazos::cambiarPestana(int indice)
{
    RejillaEditor *anterior = rejillaMostrada();
    // The edit is ended before pestana_ changes, because rejillaMostrada depends on it.
    anterior->terminarEdicion();
    pestana_ = indice;
    {
        // Blocking the signal keeps filtrar from running on the old tab; the new tab's model is
        // refiltered directly below, unfiltered.
        const QSignalBlocker sinAviso(filtro_);
        filtro_->setChecked(false);
    }
    ltotal_->hide();
    total_->hide();
    const bool modulos = indice != 0;
    ModeloRejilla *modelo = modulos ? modeloModulos_ : modeloDetectores_;
    modelo->cambiarFiltro(condicionDe(modulos, false), parametros(modulos));
    // Once the page just shown has been laid out: its rows are counted on screen.
    QTimer::singleShot(0, this, [this] { rejillaMostrada()->irAFilaMostrada(kFilaMostradaLazos); });
}

void DirLazos::filtrar(bool activo)
{
    RejillaEditor *rejilla = rejillaMostrada();
    // Reading the rows again would drop an edit not yet stored.
    rejilla->terminarEdicion();
    const bool modulos = pestana_ != 0;
    QVariantList valores = parametros(modulos);
    // The filter leaves out rows whose Tipo is 0.
    if (activo)
        valores << 0;
    rejilla->modelo()->cambiarFiltro(condicionDe(modulos, activo), valores);
    // The total is the row count after refiltering.
    total_->setText(QString::number(rejilla->modelo()->rowCount()));
    ltotal_->setVisible(activo);
    total_->setVisible(activo);
}

void DirLazos::activar()
{
    rejillaMostrada()->irAFilaMostrada(kFilaMostradaLazos);
}

void DirLazos::alCerrar()
{
    RejillaEditor *rejilla = rejillaMostrada();
    if (!rejilla->modelo())
        return;
    rejilla->terminarEdicion();
    // Unticking runs filtrar, which reloads the tab unfiltered, so the padding covers every row of
    // the loop on that tab.
    if (filtro_->isChecked())
        filtro_->setChecked(false);
    // Only the tab shown is walked.
    if (rejilla->modelo()->rellenarTextos(kTxtPunto))
        store().setSaved(false);
}

} // namespace setvane
