#pragma once
// The control's property page "General": a design environment (here, a test) shows it for the
// first control of its selection, to set the serial port, the TCP/IP choice and the TCP host and
// port. The page keeps no values of its own: it reads and sets the control's properties.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace linkor {

class VrConf;

// 5925 x 3495 twips.
inline constexpr QSize kTamanoGeneral(395, 233);

class General : public QWidget {
    Q_OBJECT
public:
    explicit General(QWidget *parent = nullptr);

    // The selection changed: the page shows `control` (null: nothing) and fills its fields.
    void setControl(VrConf *control);
    VrConf *control() const { return control_; }

    // Sets the control's properties from the fields, each on its own, going on after a failure.
    // When any failed, one message says so and the texts are filled again from the control.
    // False when any step failed.
    bool apply();

    bool cambiada() const { return cambiada_; }

signals:
    // The user changed a field: the design environment enables its apply command.
    void changed();

private:
    void marcarCambiada();
    void llenar();
    void rellenarTextos();

    VrConf *control_ = nullptr;
    QLineEdit *txtConfPort_ = nullptr;
    QCheckBox *chkNet_ = nullptr;
    QLineEdit *txtIP_ = nullptr;
    QLineEdit *txtPort_ = nullptr;
    bool cambiada_ = false;
};

} // namespace linkor
