/*
 * Hosts the upgrade wizard's window: eight stacked pages and a row of Exit, Help, Back and Next
 * buttons, with the wizard's rules kept in WizardFlow. Each button or list action hands its input
 * to flow_ and then calls actualizar, which copies the page index, button states and texts from
 * flow_ back into the controls. mostrarMensaje and barra show messages, through the mostrar
 * function set in the constructor, and set the three transfer bars. cargar must run after
 * construction: it takes the single-instance lock, checks the releases, kernel and catalogue
 * files, and fills the lists.
 */
#include "MainForm.h"

#include "Textos.h"
#include "VrConf.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace flashor {

namespace {
// Placed in the program folder, or in the runtime folder when the program folder is not writable;
// holding it marks a running instance.
constexpr char kArchivoBloqueo[] = "flashor.lck";

// Page 5's picture: a panel whose power is being cut, drawn so it stays sharp at any scale.
class Dibujo : public QWidget {
public:
    // Every drawing coordinate below fits this fixed 120 by 110 box, so the size must change if
    // they do.
    explicit Dibujo(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(120, 110); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF panel(8, 6, 76, 92);
        p.setPen(QPen(QColor(0x44, 0x44, 0x44), 2));
        p.setBrush(QColor(0xE8, 0xE8, 0xE4));
        p.drawRoundedRect(panel, 6, 6);
        p.setBrush(QColor(0x2E, 0x5A, 0x3C));
        p.drawRect(QRectF(18, 16, 56, 22)); // display
        for (int i = 0; i < 4; ++i) {       // zone lamps
            p.setBrush(i % 2 ? QColor(0xF2, 0xA9, 0x00) : QColor(0xD3, 0x2F, 0x2F));
            p.drawEllipse(QPointF(24 + i * 15, 50), 4, 4);
        }
        p.setBrush(QColor(0xBB, 0xBB, 0xB5));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawRoundedRect(QRectF(18 + c * 15, 62 + r * 14, 11, 9), 2, 2);
        // Warning sign over the corner.
        QPainterPath sign;
        // A triangle with its apex at (90, 60) and its base from 64 to 116 at y 104, overlapping
        // the panel's lower right corner. The line and dot drawn after it form the exclamation
        // mark.
        sign.moveTo(90, 60);
        sign.lineTo(116, 104);
        sign.lineTo(64, 104);
        sign.closeSubpath();
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xFF, 0xC8, 0x1E));
        p.drawPath(sign);
        p.setPen(QPen(QColor(0x22, 0x22, 0x22), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(90, 74), QPointF(90, 90));
        p.drawPoint(QPointF(90, 98));
    }
};

// Labels are word-wrapped so the long texts of the string table fit the page width.
QLabel *etiqueta(int id, QWidget *parent)
{
    auto *l = new QLabel(texto(id), parent);
    l->setWordWrap(true);
    return l;
}
} // namespace

// The signal goes out before the popup opens, so the lists are recoloured before their items show.
void ListaCatalogo::showPopup()
{
    emit abierta();
    QComboBox::showPopup();
}

MainForm::MainForm(const QString &carpetaPrograma, QWidget *parent)
    : QWidget(parent), carpeta_(carpetaPrograma), conf_(std::make_unique<linkor::VrConf>())
{
    setObjectName(QStringLiteral("MainForm"));
    // flow_ is given the form and conf_, so conf_ must already exist; the initializer list makes
    // it first.
    flow_ = std::make_unique<WizardFlow>(*this, *conf_, carpeta_);
    flow_->setCatalogo(&catalogo_);
    // The box title is the program title, and a detail follows after a blank line. Only the
    // missing-PDF-reader and missing-help-file texts carry the critical icon.
    mostrar = [this](int id, const QString &detalle) {
        QMessageBox box(this);
        box.setWindowTitle(tituloPrograma());
        box.setText(texto(id) + (detalle.isEmpty() ? QString() : QStringLiteral("\n\n") + detalle));
        box.setStandardButtons(QMessageBox::Ok);
        box.setIcon(id == kTxtNoPdfReader || id == kTxtNoHelpFile ? QMessageBox::Critical : QMessageBox::NoIcon);
        box.exec();
    };
    // Only .cde files are offered, starting in the given folder. A cancelled dialog returns an
    // empty name, which is passed on as nullopt.
    elegirArchivo = [this](const QString &carpeta) -> std::optional<QString> {
        const QString f = QFileDialog::getOpenFileName(this, QString(), carpeta, QStringLiteral("(*.cde)"));
        if (f.isEmpty())
            return std::nullopt;
        return f;
    };
    construir();
}

MainForm::~MainForm()
{
    // Resetting here ends flow_ while the form and conf_, which it refers to, are still whole,
    // whatever the order of the members.
    flow_.reset(); // closes the boot port before the control goes
}

QWidget *MainForm::pagina(int indice) const
{
    return mainTab_->widget(indice);
}

void MainForm::construir()
{
    setWindowTitle(tituloPrograma());
    auto *raiz = new QVBoxLayout(this);
    mainTab_ = new QStackedWidget(this);
    mainTab_->setObjectName(QStringLiteral("MainTab"));
    raiz->addWidget(mainTab_, 1);
    // Pages are created first and addressed by index; actualizar selects among them by
    // flow_->pagina(), so their order must match that numbering.
    for (int i = 0; i < kPaginas; ++i) {
        auto *p = new QWidget(mainTab_);
        p->setObjectName(QStringLiteral("Page%1").arg(i));
        mainTab_->addWidget(p);
    }

    { // 0: access code
        auto *l = new QVBoxLayout(pagina(0));
        l->addWidget(etiqueta(1018, pagina(0)));
        password_ = new QLineEdit(pagina(0));
        password_->setObjectName(QStringLiteral("Password"));
        password_->setEchoMode(QLineEdit::Password);
        l->addWidget(password_);
        l->addStretch();
    }
    { // 1: port
        auto *l = new QVBoxLayout(pagina(1));
        l->addWidget(etiqueta(1038, pagina(1)));
        coms_ = new QComboBox(pagina(1));
        coms_->setObjectName(QStringLiteral("COMs"));
        // Adds COM1 up to COM followed by kPuertos. Index -1 leaves nothing chosen until cargar
        // selects the first port.
        for (int i = 1; i <= kPuertos; ++i)
            coms_->addItem(QStringLiteral("COM%1").arg(i));
        coms_->setCurrentIndex(-1);
        l->addWidget(coms_, 0, Qt::AlignLeft);
        l->addSpacing(12);
        l->addWidget(etiqueta(1020, pagina(1)));
        readFirmwareBtn_ = new QPushButton(texto(1019), pagina(1));
        readFirmwareBtn_->setObjectName(QStringLiteral("ReadFirmwareBtn"));
        l->addWidget(readFirmwareBtn_, 0, Qt::AlignLeft);
        l->addStretch();
    }
    { // 2: firmware version
        auto *l = new QVBoxLayout(pagina(2));
        l->addWidget(etiqueta(1022, pagina(2)));
        l->addWidget(etiqueta(1021, pagina(2)));
        firmwareVersion_ = new QLineEdit(pagina(2));
        firmwareVersion_->setObjectName(QStringLiteral("FirmwareVersion"));
        firmwareVersion_->setReadOnly(true);
        l->addWidget(firmwareVersion_);
        l->addStretch();
    }
    { // 3: firmware choice
        auto *l = new QGridLayout(pagina(3));
        l->addWidget(etiqueta(1023, pagina(3)), 0, 0, 1, 2);
        l->addWidget(etiqueta(1026, pagina(3)), 1, 0);
        firePanelModel_ = new ListaCatalogo(pagina(3));
        firePanelModel_->setObjectName(QStringLiteral("FirePanelModel"));
        l->addWidget(firePanelModel_, 1, 1);
        l->addWidget(etiqueta(1027, pagina(3)), 2, 0);
        language_ = new ListaCatalogo(pagina(3));
        language_->setObjectName(QStringLiteral("Language"));
        l->addWidget(language_, 2, 1);
        l->addWidget(etiqueta(1025, pagina(3)), 3, 0);
        auto *fila = new QHBoxLayout;
        firmwareFileEdit_ = new QLineEdit(pagina(3));
        firmwareFileEdit_->setObjectName(QStringLiteral("FirmwareFileEdit"));
        firmwareFileEdit_->setReadOnly(true);
        browseBtn_ = new QPushButton(texto(1024), pagina(3));
        browseBtn_->setObjectName(QStringLiteral("BrowseBtn"));
        fila->addWidget(firmwareFileEdit_, 1);
        fila->addWidget(browseBtn_);
        l->addLayout(fila, 3, 1);
        l->setColumnStretch(1, 1);
        l->setRowStretch(4, 1);
    }
    { // 4: power-cycle instructions
        auto *l = new QVBoxLayout(pagina(4));
        l->addWidget(etiqueta(1028, pagina(4)));
        selectedFirmware_ = new QLabel(pagina(4));
        selectedFirmware_->setObjectName(QStringLiteral("SelectedFirmware"));
        QFont bold = selectedFirmware_->font();
        bold.setBold(true);
        selectedFirmware_->setFont(bold);
        l->addWidget(selectedFirmware_);
        l->addSpacing(8);
        l->addWidget(etiqueta(1029, pagina(4)));
        l->addStretch();
    }
    { // 5: confirmation
        auto *l = new QGridLayout(pagina(5));
        selectedFirmware2_ = new QLabel(pagina(5));
        selectedFirmware2_->setObjectName(QStringLiteral("SelectedFirmware2"));
        QFont bold = selectedFirmware2_->font();
        bold.setBold(true);
        selectedFirmware2_->setFont(bold);
        l->addWidget(selectedFirmware2_, 0, 0, 1, 2);
        l->addWidget(new Dibujo(pagina(5)), 1, 0, 2, 1, Qt::AlignTop);
        l->addWidget(etiqueta(1031, pagina(5)), 1, 1);
        l->addWidget(etiqueta(1030, pagina(5)), 2, 1);
        l->setColumnStretch(1, 1);
        l->setRowStretch(3, 1);
    }
    { // 6: transfer
        auto *l = new QGridLayout(pagina(6));
        auto *aviso = etiqueta(1032, pagina(6));
        QFont bold = aviso->font();
        bold.setBold(true);
        aviso->setFont(bold);
        l->addWidget(aviso, 0, 0, 1, 2);
        // Each text id is paired with the member that receives its bar; the loop writes the new
        // bar through that pointer.
        const QList<std::pair<int, QProgressBar **>> barras = {
            {1033, &pBarKernel_}, {1034, &pBarBorrado_}, {1035, &pBarGrabar_}};
        const char *nombres[] = {"pBarKernel", "pBarBorrado", "pBarGrabar"};
        for (int i = 0; i < 3; ++i) {
            l->addWidget(etiqueta(barras[i].first, pagina(6)), i + 1, 0);
            auto *bar = new QProgressBar(pagina(6));
            bar->setObjectName(QLatin1String(nombres[i]));
            bar->setValue(0);
            l->addWidget(bar, i + 1, 1);
            *barras[i].second = bar;
        }
        // Hidden, so this layout gives the user no way to reach it; any toggle is passed straight
        // to setBootSector of flow_'s flash object.
        tmpCheckbox_ = new QCheckBox(pagina(6));
        tmpCheckbox_->setObjectName(QStringLiteral("tmpCheckbox"));
        tmpCheckbox_->setVisible(false);
        l->addWidget(tmpCheckbox_, 4, 0);
        l->setColumnStretch(1, 1);
        l->setRowStretch(5, 1);
        connect(tmpCheckbox_, &QCheckBox::toggled, this, [this](bool on) { flow_->flash().setBootSector(on); });
    }
    { // 7: result
        auto *l = new QVBoxLayout(pagina(7));
        successLabel_ = new QLabel(pagina(7));
        successLabel_->setObjectName(QStringLiteral("SuccessLabel"));
        QFont bold = successLabel_->font();
        bold.setBold(true);
        successLabel_->setFont(bold);
        successLabel_->setWordWrap(true);
        endLabel_ = new QLabel(pagina(7));
        endLabel_->setObjectName(QStringLiteral("EndLabel"));
        endLabel_->setWordWrap(true);
        l->addWidget(successLabel_);
        l->addWidget(endLabel_);
        l->addStretch();
    }

    auto *linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    raiz->addWidget(linea);
    auto *botones = new QHBoxLayout;
    auto boton = [this, botones](const char *nombre, int id) {
        auto *b = new QPushButton(texto(id), this);
        b->setObjectName(QLatin1String(nombre));
        botones->addWidget(b);
        return b;
    };
    // Exit and Help sit at the left, and Back and Next at the right after a stretch. Next is the
    // default button, so Enter on a page presses it.
    exitBtn_ = boton("ExitBtn", kTxtExit);
    helpBtn_ = boton("HelpBtn", kTxtHelp);
    botones->addStretch();
    backBtn_ = boton("BackBtn", kTxtBack);
    continueBtn_ = boton("ContinueBtn", kTxtNext);
    continueBtn_->setDefault(true);
    continueBtn_->setAutoDefault(true);
    raiz->addLayout(botones);

    connect(continueBtn_, &QPushButton::clicked, this, &MainForm::alSiguiente);
    connect(backBtn_, &QPushButton::clicked, this, &MainForm::alAtras);
    connect(exitBtn_, &QPushButton::clicked, this, &QWidget::close);
    connect(helpBtn_, &QPushButton::clicked, this, &MainForm::alAyuda);
    connect(readFirmwareBtn_, &QPushButton::clicked, this, &MainForm::alLeerFirmware);
    connect(browseBtn_, &QPushButton::clicked, this, &MainForm::alBrowse);
    // Every port change, including the first selection made in cargar, is passed to flow_ by
    // index.
    connect(coms_, &QComboBox::currentIndexChanged, this, [this](int i) { flow_->seleccionarPuerto(i); });
    // activated fires only on a user's choice, not on setCurrentIndex, so the resets in cargar and
    // alBrowse select no catalogue firmware.
    connect(firePanelModel_, &QComboBox::activated, this, &MainForm::alSeleccionCatalogo);
    connect(language_, &QComboBox::activated, this, &MainForm::alSeleccionCatalogo);
    connect(firePanelModel_, &ListaCatalogo::abierta, this, [this] { colorListas(true); });
    connect(language_, &ListaCatalogo::abierta, this, [this] { colorListas(true); });
    // Enter in the code box is Next.
    connect(password_, &QLineEdit::returnPressed, this, &MainForm::alSiguiente);

    resize(560, 360);
    // The buttons and page start from flow_'s state even before cargar runs.
    actualizar();
}

QString MainForm::archivoBloqueo() const
{
    QString carpeta = carpeta_;
    // A program folder that cannot be written is swapped for the runtime folder so the lock can
    // still be created.
    if (!QFileInfo(carpeta).isWritable())
        carpeta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(carpeta).filePath(QLatin1String(kArchivoBloqueo));
}

bool MainForm::cargar()
{
    // tryLock(0) fails at once, without waiting, while another instance holds the lock. On failure
    // the lock object is dropped, so closeEvent unlocks nothing.
    bloqueo_ = std::make_unique<QLockFile>(archivoBloqueo());
    bloqueo_->setStaleLockTime(0); // a lock whose process is gone is taken over; age alone never is
    if (!bloqueo_->tryLock(0)) {
        bloqueo_.reset();
        mostrarMensaje(kTxtAnotherInstance);
        return false;
    }

    // Choosing the first port here also tells flow_ of it through currentIndexChanged.
    coms_->setCurrentIndex(0);
    firePanelModel_->setCurrentIndex(-1);
    language_->setCurrentIndex(-1);

    // loadStage_ names the check in progress. A failing return leaves it at that stage, while
    // success sets it back to None.
    loadStage_ = LoadStage::REL;
    const QDir releases(flow_->carpetaReleases());
    // The folder must hold at least one .cde file; a missing or empty folder stops loading.
    if (!releases.exists() || releases.entryList({QStringLiteral("*.cde")}, QDir::Files).isEmpty()) {
        mostrarMensaje(kTxtNoReleases);
        return false;
    }
    loadStage_ = LoadStage::KER;
    // The kernel file is only opened and closed here, to prove it is readable before any transfer
    // needs it.
    QFile kernel(QDir(carpeta_).filePath(QLatin1String(kArchivoKernel)));
    if (!kernel.open(QIODevice::ReadOnly)) {
        mostrarMensaje(kTxtNoKernel);
        return false;
    }
    kernel.close();
    loadStage_ = LoadStage::LANG_DB;
    // The model list is filled whether or not the catalogue loads. A failed catalogue disables
    // both lists, yet cargar still returns true.
    firePanelModel_->addItems(Catalogo::modelos());
    firePanelModel_->setCurrentIndex(-1);
    if (!catalogo_.cargar(QDir(carpeta_).filePath(QLatin1String(kArchivoCatalogo)))) {
        mostrarMensaje(kTxtNoCatalogue);
        firePanelModel_->setEnabled(false);
        language_->setEnabled(false);
    } else {
        language_->addItems(catalogo_.idiomas());
        language_->setCurrentIndex(-1);
    }
    loadStage_ = LoadStage::None;
    actualizar();
    return true;
}

void MainForm::mostrarMensaje(int id, const QString &detalle)
{
    // While busy, the wait cursor is lifted for the box and put back afterwards, leaving the
    // override stack as it was.
    const bool estaba = ocupado_;
    if (estaba)
        QGuiApplication::restoreOverrideCursor();
    mostrar(id, detalle);
    if (estaba)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void MainForm::barra(Barra b, int minimo, int maximo, int valor)
{
    // Any value other than Kernel or Borrado selects the programming bar.
    QProgressBar *bar = b == Barra::Kernel ? pBarKernel_ : b == Barra::Borrado ? pBarBorrado_ : pBarGrabar_;
    bar->setRange(minimo, maximo);
    bar->setValue(valor);
}

void MainForm::actualizar()
{
    // Reads everything from flow_, so it can be called after any step to bring every control in
    // line.
    const WizardFlow &f = *flow_;
    mainTab_->setCurrentIndex(f.pagina());
    const EstadoBotones &b = f.botones();
    exitBtn_->setEnabled(b.exitEnabled);
    exitBtn_->setVisible(b.exitVisible);
    helpBtn_->setEnabled(b.helpEnabled);
    backBtn_->setEnabled(b.backEnabled);
    continueBtn_->setEnabled(b.nextEnabled);
    continueBtn_->setText(texto(b.nextCaption));
    firmwareFileEdit_->setText(f.FirmwareFileEdit());
    selectedFirmware_->setText(f.SelectedFirmware());
    selectedFirmware2_->setText(f.SelectedFirmware());
    firmwareVersion_->setText(f.FirmwareVersion());
    // Label ids of 0 are shown as empty text rather than looked up.
    successLabel_->setText(f.SuccessLabel() ? texto(f.SuccessLabel()) : QString());
    endLabel_->setText(f.EndLabel() ? texto(f.EndLabel()) : QString());
}

void MainForm::ocupado(bool busy)
{
    // A repeated call with the same state does nothing, so each set of the override cursor is
    // matched by exactly one restore.
    if (busy == ocupado_)
        return;
    ocupado_ = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void MainForm::terminar()
{
    // Set before close so alSiguiente skips actualizar on a closing form. The quit is queued, so
    // it runs after the current event.
    terminando_ = true;
    close();
    if (qApp)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainForm::closeEvent(QCloseEvent *event)
{
    // flow_ may refuse the close, and the window then stays open; only an accepted close releases
    // the instance lock.
    if (!flow_->cerrar()) {
        event->ignore();
        return;
    }
    if (bloqueo_)
        bloqueo_->unlock();
    event->accept();
}

void MainForm::alSiguiente()
{
    // returnPressed in the code box reaches here even while Next is disabled; this guard keeps
    // that from moving the wizard.
    if (!continueBtn_->isEnabled())
        return;
    // The page before the step decides whether the code box is cleared, whatever the outcome of
    // the code check.
    const int antes = flow_->pagina();
    flow_->siguiente(password_->text(), firePanelModel_->currentText(), language_->currentText());
    if (antes == 0)
        password_->clear(); // the code stays in no control
    if (terminando_)
        return;
    actualizar();
    // On the result page, focus goes to Next or to Exit, as flow_'s button state names.
    if (flow_->pagina() == 7)
        (flow_->botones().foco == Boton::Next ? continueBtn_ : exitBtn_)->setFocus();
}

void MainForm::alAtras()
{
    flow_->atras();
    actualizar();
}

void MainForm::alLeerFirmware()
{
    flow_->leerFirmware();
    actualizar();
}

void MainForm::colorListas(bool catalogo)
{
    // true gives both lists the application's Base colour in their Base and Button roles, false
    // its Button colour. Opening a list applies the first, choosing a file the second.
    const QPalette::ColorRole fondo = catalogo ? QPalette::Base : QPalette::Button;
    for (QComboBox *lista : {static_cast<QComboBox *>(firePanelModel_), static_cast<QComboBox *>(language_)}) {
        QPalette p = lista->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(fondo));
        p.setColor(QPalette::Button, QApplication::palette().color(fondo));
        lista->setPalette(p);
        lista->update();
    }
}

void MainForm::alBrowse()
{
    // The lists are cleared even when the dialog is cancelled; flow_ then receives nullopt.
    const std::optional<QString> elegido = elegirArchivo(flow_->carpetaReleases());
    firePanelModel_->setCurrentIndex(-1);
    language_->setCurrentIndex(-1);
    colorListas(false);
    flow_->browse(elegido);
    actualizar();
}

void MainForm::alSeleccionCatalogo()
{
    // Each index is -1 while its list has nothing chosen.
    flow_->SelectCatalogueFirmware(firePanelModel_->currentIndex(), language_->currentIndex());
    actualizar();
}

void MainForm::alAyuda()
{
    // An id of 0 means there is nothing to show.
    if (const int id = flow_->ayuda())
        mostrarMensaje(id);
}

} // namespace flashor
