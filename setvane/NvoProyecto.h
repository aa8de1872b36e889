#pragma once
// The new-project dialog: asks for the name of the project to create.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace setvane {

inline constexpr int kStrTituloNuevo = 1041;   // "Provide a name for the project"
inline constexpr int kStrNombreProyecto = 1042; // "Project name:"
inline constexpr int kStrAceptar = 1043;       // "&Ok"
inline constexpr int kStrCancelar = 1044;      // "&Cancel"

class NvoProyecto : public QDialog {
    Q_OBJECT
public:
    explicit NvoProyecto(QWidget *owner);

    // The name typed, without leading and trailing blanks; empty when the dialog was
    // cancelled in any way (Cancel, Escape or the close box).
    const QString &NombreProyecto() const { return nombre_; }

private:
    QLineEdit *NomProyecto_;
    QPushButton *Aceptar_;
    QPushButton *Cancelar_;
    QString nombre_;
};

} // namespace setvane
