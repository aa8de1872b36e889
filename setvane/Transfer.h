#pragma once
// The transfer run: one send of the open project to a panel, or one receive from it, through a
// communication control of the window's own. The run starts once the window is shown, moves
// the sections ticked on the options form (read live) in their fixed order as far as the
// panel's model and firmware take them, and closes the window when it ends.
#include "ConversionRusa.h"
#include "ReglasTransfer.h"
#include "VrConf.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace setvane {

class AnimacionClip;
class ProjectStore;

inline constexpr char kClipTransfer[] = "control.fvr";

inline constexpr int kStrComunicandoCon = 1172; // "Communicating with Panel: "
inline constexpr int kStrSinComunicacion = 1169;
inline constexpr int kStrFaltanComponentes = 1170;
inline constexpr int kStrPuertoNoAbre = 1171;
inline constexpr int kStrLlamando = 1177;
inline constexpr int kStrSinModem = 1178;
inline constexpr int kStrConexionModem = 1179;
inline constexpr int kStrRepetidor = 1211;

// The control's waits for every run; tests shorten them.
const linkor::VrConf::Tiempos &tiemposTransfer();
void setTiemposTransfer(const linkor::VrConf::Tiempos &tiempos);

class Transfer : public QDialog {
    Q_OBJECT
public:
    // `rusa` null: the program's own Russian copy (CopiaRusa).
    Transfer(ProjectStore &store, const CasillasTransfer &casillas, QWidget *owner,
             ConversionRusa *rusa = nullptr);
    ~Transfer() override;

    // The direction: true for a receive.
    void ModoDescarga(bool recibir);

    bool isCancelled() const { return isCancelled_; }
    // True while the run is under way.
    bool ejecutando() const { return ejecutando_; }
    linkor::VrConf &VrConfig() { return *conf_; }

    void done(int resultado) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void activar();
    void ejecutar();
    void Descarga();
    void Carga();
    bool comprobarModelo();
    // False when the section failed; the run then ends.
    bool seccion(SeccionTransfer s);
    void ErrorComunicaciones();
    void Paquetes(short Min, short Max, short Valor, bool &Cancel);
    void cancelar();
    void mensaje(int baseId);
    void rellenarTextos();
    QString texto(int baseId) const;

    ProjectStore &store_;
    const CasillasTransfer &casillas_;
    std::unique_ptr<ConversionRusa> rusaPropia_;
    ConversionRusa *rusa_;
    linkor::VrConf *conf_;
    AnimacionClip *animacion_;
    QLabel *lbModelo_;
    QLabel *lbModem_;
    QLabel *lbTitulo_;
    QProgressBar *pbBarra_;
    QPushButton *cancelar_;

    bool receiveMode_ = false;
    bool isCancelled_ = false;
    bool mostrada_ = false;
    bool ejecutando_ = false;
    ModeloPanel modelo_;
    SeccionTransfer actual_ = SeccionTransfer::Zonas;
    SeccionesMovidas movidas_;
};

} // namespace setvane
