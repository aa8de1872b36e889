#pragma once
// The upgrade wizard's window: eight pages in a stack without tabs and a row of buttons.
// It builds the controls, mirrors WizardFlow's state and forwards the user's actions.
#include "Catalogo.h"
#include "WizardFlow.h"

#include <QComboBox>
#include <QLockFile>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace linkor {
class VrConf;
}

namespace flashor {

// A drop-down list that says when it opens.
class ListaCatalogo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void abierta();
};

class MainForm : public QWidget, public WizardView {
    Q_OBJECT
public:
    // Which check of the load failed.
    enum class LoadStage { None, REL, KER, LANG_DB };

    explicit MainForm(const QString &carpetaPrograma, QWidget *parent = nullptr);
    ~MainForm() override;

    // The load: the single-instance lock, the port, the start-up checks. False when the
    // program must end (its message has been shown).
    bool cargar();
    LoadStage loadStage() const { return loadStage_; }
    WizardFlow &flow() { return *flow_; }
    linkor::VrConf &VrConfig() { return *conf_; }
    // Where the lock was taken.
    QString archivoBloqueo() const;

    // Shows a message; tests record them instead.
    std::function<void(int id, const QString &detalle)> mostrar;
    // The open-file dialog on a folder; nullopt when cancelled.
    std::function<std::optional<QString>(const QString &carpeta)> elegirArchivo;

    // WizardView
    void mostrarMensaje(int id, const QString &detalle = {}) override;
    void barra(Barra barra, int minimo, int maximo, int valor) override;
    void actualizar() override;
    void ocupado(bool busy) override;
    void terminar() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void construir();
    void alSiguiente();
    void alAtras();
    void alLeerFirmware();
    void alBrowse();
    void alSeleccionCatalogo();
    void alAyuda();
    void colorListas(bool catalogo);
    QWidget *pagina(int indice) const;

    QString carpeta_;
    std::unique_ptr<linkor::VrConf> conf_;
    std::unique_ptr<WizardFlow> flow_;
    Catalogo catalogo_;
    std::unique_ptr<QLockFile> bloqueo_;
    LoadStage loadStage_ = LoadStage::None;
    bool ocupado_ = false;
    bool terminando_ = false;

    QStackedWidget *mainTab_ = nullptr;
    QPushButton *exitBtn_ = nullptr;
    QPushButton *helpBtn_ = nullptr;
    QPushButton *backBtn_ = nullptr;
    QPushButton *continueBtn_ = nullptr;
    QLineEdit *password_ = nullptr;
    QComboBox *coms_ = nullptr;
    QPushButton *readFirmwareBtn_ = nullptr;
    QLineEdit *firmwareVersion_ = nullptr;
    ListaCatalogo *firePanelModel_ = nullptr;
    ListaCatalogo *language_ = nullptr;
    QPushButton *browseBtn_ = nullptr;
    QLineEdit *firmwareFileEdit_ = nullptr;
    QLabel *selectedFirmware_ = nullptr;
    QLabel *selectedFirmware2_ = nullptr;
    QProgressBar *pBarKernel_ = nullptr;
    QProgressBar *pBarBorrado_ = nullptr;
    QProgressBar *pBarGrabar_ = nullptr;
    QCheckBox *tmpCheckbox_ = nullptr;
    QLabel *successLabel_ = nullptr;
    QLabel *endLabel_ = nullptr;
};

} // namespace flashor
