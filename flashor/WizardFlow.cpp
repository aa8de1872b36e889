/*
 * Keeps the upgrade wizard's state: the current page `pagina_`, the button state `botones_`, and
 * the chosen image (`ruta_`, `nombre_`, `eleccion_`). `siguiente` and `atras` move between pages
 * and tell the view through `WizardView`. Two links are involved. The control link `conf_` is
 * opened only for the duration of Read firmware. The boot port `puerto_` is shared with `flash_`;
 * it is opened when leaving page 3 and stays open until the transfer on page 6 ends or Back leaves
 * page 4. `cerrar` and the destructor close the boot port.
 */
#include "WizardFlow.h"

#include "Catalogo.h"
#include "CodigoAcceso.h"
#include "Textos.h"
#include "VrConf.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>

namespace flashor {

using varnel::HostError;

namespace {
// A catalogue name stays inside Releases: absolute names and ".." out of it count as no name.
QString nombreDentro(const QString &releases, QString nombre)
{
    // Backslashes become slashes so that Windows-style names are checked as paths by the
    // containment test below.
    nombre.replace(QLatin1Char('\\'), QLatin1Char('/')); // catalogues made on Windows
    if (nombre.isEmpty() || QDir::isAbsolutePath(nombre))
        return {};
    const QString dentro = QDir::cleanPath(releases + QLatin1Char('/') + nombre);
    // Worked example: with Releases at /p/Releases, "../x.cde" cleans to /p/x.cde and is rejected.
    // The added slash also rejects a sibling such as /p/ReleasesX.
    if (!dentro.startsWith(QDir::cleanPath(releases) + QLatin1Char('/')))
        return {};
    return nombre;
}
} // namespace

// `flash_` gets a reference to `puerto_`. This is valid only because the header declares `puerto_`
// before `flash_`, so the port is built first.
WizardFlow::WizardFlow(WizardView &vista, linkor::VrConf &conf, QString carpetaPrograma)
    : vista_(vista), conf_(conf), carpeta_(std::move(carpetaPrograma)), flash_(puerto_, vista, carpeta_)
{
}

WizardFlow::~WizardFlow()
{
    cerrarPuertoArranque();
}

QString WizardFlow::carpetaReleases() const
{
    return QDir(carpeta_).filePath(QLatin1String(kCarpetaReleases));
}

void WizardFlow::seleccionarPuerto(int indice)
{
    // An index of -1 (a combo box with no selection) or one past COM8 is ignored. Index 0 becomes
    // port 1.
    if (indice < 0 || indice >= kPuertos)
        return;
    // Both links are closed whenever the list can be used (page 1).
    try {
        conf_.setConfPort(short(indice + 1));
        puerto_.setPortNumber(indice + 1);
    } catch (const HostError &e) {
        flash_.ShowPortError(e);
    }
}

void WizardFlow::terminar()
{
    terminado_ = true;
    vista_.terminar();
}

void WizardFlow::cerrarPuertoArranque()
{
    Flash_H8::cerrarPuerto(puerto_);
}

void WizardFlow::siguiente(const QString &password, const QString &textoModelo, const QString &textoIdioma)
{
    // Page 0 turns Back on before checking the code. A wrong code ends the program.
    if (pagina_ == 0) {
        botones_.backEnabled = true;
        if (!codigoAccesoValido(password)) {
            terminar();
            return;
        }
    }
    // Retry on page 7 sets the page to 2. No later branch matches page 2, so the final increment
    // lands on page 3, the image choice.
    if (pagina_ == 7) {
        if (upgradeSucceeded_) {
            terminar();
            return;
        }
        botones_.nextCaption = kTxtNext;
        pagina_ = 2;
        botones_.backEnabled = true;
    }
    if (pagina_ == 3) {
        if (!FirmwareFileExists(ruta_)) {
            mensaje(kTxtFileMissing);
            return;
        }
        // Worked example: name "a.cde", model "2-loop fire panel", language "English" gives "a.cde
        // (2-loop fire panel,English)". If either list text is empty, only the name is used.
        eleccion_ = textoModelo.isEmpty() || textoIdioma.isEmpty()
                        ? nombre_
                        : QStringLiteral("%1 (%2,%3)").arg(nombre_, textoModelo, textoIdioma);
        // The boot port stays open through pages 4 and 5. If it fails to open, the page does not
        // change.
        if (!flash_.abrirPuertoArranque())
            return;
    }
    // Page 1 skips page 2, which only Read firmware shows. Next stays off until an image has been
    // chosen.
    if (pagina_ == 1) {
        // Only a test that the port can be had.
        if (!flash_.abrirPuertoArranque())
            return;
        cerrarPuertoArranque();
        pagina_ = 3;
        botones_.nextEnabled = !nombre_.isEmpty();
    } else {
        ++pagina_;
    }
    // Page 6 is reached from page 5. The transfer runs to the end inside this call, and
    // `actualizar` first makes the disabled buttons visible. Success or failure decides the page 7
    // texts, the Next caption and the focus.
    if (pagina_ == 6) {
        botones_.backEnabled = botones_.nextEnabled = botones_.exitEnabled = false;
        vista_.actualizar();
        upgradeSucceeded_ = flash_.TransferFirmware(ruta_);
        cerrarPuertoArranque();
        botones_.nextEnabled = true;
        if (upgradeSucceeded_) {
            botones_.nextCaption = kTxtFinish;
            textoExito_ = kTxtSuccess;
            textoFin_ = kTxtSuccessEnd;
            botones_.exitVisible = false;
            botones_.foco = Boton::Next;
        } else {
            botones_.nextCaption = kTxtRetry;
            textoExito_ = kTxtFailure;
            textoFin_ = kTxtFailureEnd;
            botones_.exitEnabled = true;
            botones_.foco = Boton::Exit;
        }
        pagina_ = 7;
    }
}

void WizardFlow::atras()
{
    if (pagina_ == 1)
        botones_.backEnabled = false;
    // Going back from page 4 closes the port that Next opened when leaving page 3.
    if (pagina_ == 4 && puerto_.isOpen())
        cerrarPuertoArranque();
    // Back from page 3 returns to page 1, mirroring Next's jump over page 2.
    if (pagina_ == 3) {
        pagina_ = 1;
        botones_.nextEnabled = true;
    } else if (pagina_ > 0) {
        --pagina_;
    }
}

void WizardFlow::leerFirmware()
{
    version_.clear();
    // The control link is opened on the template database. If that fails, the link is closed again
    // and the page stays on 1.
    try {
        conf_.setDirCentral(1);
        conf_.setDataBase(QDir(carpeta_).filePath(QLatin1String(kPlantilla)));
        conf_.setConfOpen(true);
    } catch (const HostError &e) {
        flash_.ShowPortError(e);
        try {
            conf_.setConfOpen(false);
        } catch (const HostError &) {
        }
        return;
    }
    // Page 2 shows during the read with every button off. Only Exit is switched back on
    // afterwards.
    pagina_ = 2;
    botones_.nextEnabled = botones_.backEnabled = botones_.exitEnabled = false;
    vista_.ocupado(true);
    vista_.actualizar();
    QString cadena;
    QVariant vers, tipo;
    try {
        conf_.DescargaModelo(cadena, vers, tipo);
    } catch (const HostError &e) {
        vista_.ocupado(false);
        flash_.ShowPortError(e);
        try {
            conf_.setConfOpen(false);
        } catch (const HostError &) {
        }
        botones_.exitEnabled = true;
        return;
    }
    vista_.ocupado(false);
    // The model text is 80 characters wide; what shows is its content.
    while (!cadena.isEmpty() && (cadena.back().isSpace() || cadena.back() == QChar(0)))
        cadena.chop(1);
    // If nothing is left after trimming, text 1007 ("No firmware found!") is shown instead.
    version_ = cadena.isEmpty() ? texto(kTxtNoFirmware) : cadena;
    try {
        conf_.setConfOpen(false);
    } catch (const HostError &) {
    }
    botones_.exitEnabled = true;
}

void WizardFlow::SelectCatalogueFirmware(int modelo, int idioma)
{
    // Both fields are cleared first, so a failed or empty selection never leaves an earlier image
    // in place.
    ruta_.clear();
    nombre_.clear();
    if (modelo < 0 || idioma < 0)
        return;
    // The catalogue is asked with the language first and the model second. With no catalogue set,
    // the name is empty and message 1008 is shown.
    const QString nombre = nombreDentro(carpetaReleases(), catalogo_ ? catalogo_->nombre(idioma, modelo) : QString());
    if (!nombre.isEmpty()) {
        ruta_ = QDir(carpetaReleases()).filePath(nombre);
        nombre_ = nombre;
    } else {
        mensaje(kTxtNoCatalogueFile);
    }
    botones_.nextEnabled = !nombre_.isEmpty();
}

void WizardFlow::browse(const std::optional<QString> &elegido)
{
    // On a cancelled dialog (nullopt), the last file chosen is kept and takes effect again, rather
    // than clearing the choice.
    if (elegido)
        ultimoBrowse_ = *elegido;
    ruta_ = ultimoBrowse_;
    nombre_ = QFileInfo(ultimoBrowse_).fileName();
    botones_.nextEnabled = !nombre_.isEmpty();
}

bool WizardFlow::FirmwareFileExists(const QString &ruta)
{
    // `isFile` rejects directories, and opening the file checks that it can be read. The QFile
    // closes when the function returns.
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile())
        return false;
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly);
}

int WizardFlow::ayuda() const
{
    const QString pdf = QDir(carpeta_).filePath(QLatin1String(kArchivoAyuda));
    if (!QFileInfo(pdf).isFile())
        return kTxtNoHelpFile;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(pdf)) ? 0 : kTxtNoPdfReader;
}

bool WizardFlow::cerrar()
{
    // While a link is open on page 6 or 7, closing is refused. Otherwise both links are closed,
    // and errors from the control link are ignored so that closing still goes ahead.
    if (puerto_.isOpen() || conf_.ConfOpen()) {
        if (pagina_ == 6 || pagina_ == 7)
            return false;
        cerrarPuertoArranque();
        try {
            conf_.setConfOpen(false);
        } catch (const HostError &) {
        }
    }
    return true;
}

} // namespace flashor
