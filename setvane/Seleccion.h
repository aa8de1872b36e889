#pragma once
// The transfer options form: which sections move and how the panel is reached. The main
// window's send and receive commands open it; Start corrects the numbers, saves the
// connection settings and runs the transfer window, which reads the section boxes live.
#include "ReglasTransfer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace setvane {

class ConversionRusa;
class ProjectStore;

inline constexpr int kStrEnviar = 1026;          // "Send data (PC to Panel)"
inline constexpr int kStrRecibir = 1027;         // "Receive data (Panel to PC)"
inline constexpr int kStrEventosGenerales = 1200; // "General Events"
inline constexpr int kStrCancelarTransfer = 1145; // "&Cancel"
inline constexpr int kStrIniciarTransfer = 1146;  // "&Start"
inline constexpr int kStrModoEsclavo = 1192;      // "The panel must be in slave mode."

// The silent corrections of the typed numbers. Each range test takes the value as typed;
// rounding comes only when the value is saved.
// Panel address: no number or below 1 gives "1".
QString corregirDireccion(const QString &texto);
// Serial port: no number gives "1", above 16 "16", below 1 "1".
QString corregirPuerto(const QString &texto);
// TCP port: no number, below 1 or above 65535 gives "0" (no port).
QString corregirPuertoTcp(const QString &texto);

class Seleccion : public QDialog, public CasillasTransfer {
    Q_OBJECT
public:
    // `rusa`: handed to the transfer window (null: the program's own).
    Seleccion(ProjectStore &store, QWidget *owner, ConversionRusa *rusa = nullptr);

    // Keeps the direction (true = receive from the panel) and sets the caption.
    void ModoDescarga(bool recibir);
    bool recibir() const { return recibir_; }

    bool marcada(SeccionTransfer seccion) const override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void construir();
    void cargar();
    void activar();
    void alCambiarTcp(bool marcado);
    void alCambiarModem(bool marcado);
    void habilitarModem(bool habilitar);
    void habilitarTcp(bool habilitar);
    void habilitarPuerto(bool habilitar);
    void iniciar();
    void cancelar();

    ProjectStore &store_;
    ConversionRusa *rusa_;
    bool recibir_ = false;

    QCheckBox *ckModem_ = nullptr;
    QCheckBox *ckTcp_ = nullptr;
    QCheckBox *ckGenerales_ = nullptr;
    QLineEdit *direccion_ = nullptr;
    QLineEdit *puerto_ = nullptr;
    QLineEdit *telefono_ = nullptr;
    QLineEdit *at_ = nullptr;
    QLineEdit *ip_ = nullptr;
    QLineEdit *puertoTcp_ = nullptr;
    QLabel *lbPuerto_ = nullptr;
    QLabel *lbTelefono_ = nullptr;
    QLabel *lbAt_ = nullptr;
    QLabel *lbIp_ = nullptr;
    QLabel *lbPuertoTcp_ = nullptr;
    QPushButton *iniciar_ = nullptr;
    QPushButton *cancelar_ = nullptr;
};

// What the main window's send and receive commands call.
class OpcionesTransferencia {
public:
    virtual ~OpcionesTransferencia() = default;
    virtual void mostrar(bool recibir, QWidget *owner) = 0;
};

// Loads Seleccion, sets its direction and shows it modally over the owner.
class FormularioSeleccion : public OpcionesTransferencia {
public:
    explicit FormularioSeleccion(ProjectStore &store) : store_(store) {}
    void mostrar(bool recibir, QWidget *owner) override;

private:
    ProjectStore &store_;
};

} // namespace setvane
