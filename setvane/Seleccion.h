#pragma once
// The transfer options form, as far as the main window needs it: the send and receive
// commands open it through OpcionesTransferencia, after telling it the direction.
#include <QDialog>

class QCheckBox;

namespace setvane {

class ProjectStore;

inline constexpr int kStrEnviar = 1026;          // "Send data (PC to Panel)"
inline constexpr int kStrRecibir = 1027;         // "Receive data (Panel to PC)"
inline constexpr int kStrEventosGenerales = 1200; // "General Events"
inline constexpr int kStrCancelarTransfer = 1145; // "&Cancel"

class Seleccion : public QDialog {
    Q_OBJECT
public:
    Seleccion(const ProjectStore &store, QWidget *owner);

    // Keeps the direction (true = receive from the panel) and sets the caption.
    void ModoDescarga(bool recibir);
    bool recibir() const { return recibir_; }

private:
    bool recibir_ = false;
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
    explicit FormularioSeleccion(const ProjectStore &store) : store_(store) {}
    void mostrar(bool recibir, QWidget *owner) override;

private:
    const ProjectStore &store_;
};

} // namespace setvane
