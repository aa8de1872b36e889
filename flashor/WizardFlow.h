#pragma once
// The rules of the upgrade wizard: which page shows, which buttons work, and what Next,
// Back, Read firmware, the image choice and closing do. The window only mirrors this
// state and forwards the user's actions.
#include "Flash_H8.h"
#include "SerialLink.h"

#include <QString>

#include <optional>

namespace linkor {
class VrConf;
}

namespace flashor {

class Catalogo;

inline constexpr char kArchivoAyuda[] = "FLASHOR UPGRADE.pdf";
inline constexpr char kPlantilla[] = "Norix700.BIN";
inline constexpr int kPaginas = 8;
inline constexpr int kPuertos = 8; // COM1 to COM8

enum class Boton { Exit, Help, Back, Next };

struct EstadoBotones {
    bool exitEnabled = true;
    bool exitVisible = true;
    bool helpEnabled = true;
    bool backEnabled = false;
    bool nextEnabled = true;
    int nextCaption = 1002; // "Next >"
    Boton foco = Boton::Next;
};

// What the flow needs of the window beyond the transfer's messages and bars.
class WizardView : public FlashView {
public:
    // Shows the flow's state at once: before a wait that keeps the window alive.
    virtual void actualizar() = 0;
    virtual void ocupado(bool busy) = 0;
    // The program ends.
    virtual void terminar() = 0;
};

class WizardFlow {
public:
    WizardFlow(WizardView &vista, linkor::VrConf &conf, QString carpetaPrograma);
    ~WizardFlow();

    int pagina() const { return pagina_; }
    const EstadoBotones &botones() const { return botones_; }
    bool UpgradeSucceeded() const { return upgradeSucceeded_; }
    const QString &SelectedFirmwarePath() const { return ruta_; }
    const QString &FirmwareFileEdit() const { return nombre_; }
    // The choice as pages 4 and 5 show it.
    const QString &SelectedFirmware() const { return eleccion_; }
    const QString &FirmwareVersion() const { return version_; }
    // Texts of page 7 (0 before a transfer).
    int SuccessLabel() const { return textoExito_; }
    int EndLabel() const { return textoFin_; }
    bool terminado() const { return terminado_; }

    varnel::SerialLink &puertoArranque() { return puerto_; }
    Flash_H8 &flash() { return flash_; }
    linkor::VrConf &conf() { return conf_; }

    // Selection in COMs: index 0 is COM1. Sets the control's port and the boot port.
    void seleccionarPuerto(int indice);
    // Next, with the typed code and the texts the two lists show (empty: no text).
    void siguiente(const QString &password, const QString &textoModelo, const QString &textoIdioma);
    void atras();
    // Read firmware on page 1.
    void leerFirmware();

    // The image choice: a selection in either list (-1: none), and Browse with the
    // dialog's choice (nullopt: cancelled, which takes the dialog's last choice).
    void setCatalogo(const Catalogo *catalogo) { catalogo_ = catalogo; }
    void SelectCatalogueFirmware(int modelo, int idioma);
    void browse(const std::optional<QString> &elegido);
    static bool FirmwareFileExists(const QString &ruta);
    QString carpetaReleases() const;

    // Help: opens the document with the desktop's application for it; 0 when it opened,
    // else the message to show (1050 no document, 1049 nothing could open it).
    int ayuda() const;

    // Closing: refused while a link is open on pages 6 and 7; otherwise both links close.
    bool cerrar();

private:
    void terminar();
    void cerrarPuertoArranque();
    void mensaje(int id) { vista_.mostrarMensaje(id); }

    WizardView &vista_;
    linkor::VrConf &conf_;
    QString carpeta_;
    varnel::SerialLink puerto_;
    Flash_H8 flash_;
    const Catalogo *catalogo_ = nullptr;
    int pagina_ = 0;
    EstadoBotones botones_;
    bool upgradeSucceeded_ = false;
    bool terminado_ = false;
    QString ruta_;
    QString nombre_;
    QString ultimoBrowse_;
    QString eleccion_;
    QString version_;
    int textoExito_ = 0;
    int textoFin_ = 0;
};

} // namespace flashor
