#pragma once
// The main window: menus, toolbar, status bar and logo. It only wires commands to the project
// store, the settings, the transfer options form and the other programs; the rules live there.
#include "ProjectStore.h"
#include "ProgramFolder.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <memory>

class QLabel;
class QToolBar;

namespace setvane {

class OpcionesTransferencia;

inline constexpr int kStrCaps = 1189;
inline constexpr int kStrNum = 1190;
inline constexpr int kStrCodePage = 1193;
inline constexpr char kLogoArchivo[] = "logo.bmp";
inline constexpr char kFlashor[] = "flashor";

// What the main window uses of the world; tests replace the pieces they drive.
struct ServiciosInicio {
    ProjectPrompts *prompts = nullptr;                    // null: the real dialogs
    OpcionesTransferencia *transferencia = nullptr;       // null: the form Seleccion
    std::function<bool(const QString &)> iniciarPrograma; // empty: start by absolute path
};

class Inicio : public QMainWindow, private ProjectView {
    Q_OBJECT
public:
    explicit Inicio(const varnel::ProgramFolder &carpeta, ServiciosInicio servicios = {});
    ~Inicio() override;

    ProjectStore &store() { return store_; }
    const ProjectStore &store() const { return store_; }
    bool isSaved() const { return store_.isSaved(); }
    void setSaved(bool saved) { store_.setSaved(saved); }
    bool genEventsBlocked() const { return store_.genEventsBlocked(); }
    void setGenEventsBlocked(bool blocked) { store_.setGenEventsBlocked(blocked); }
    qint16 GetDBVersion() const { return store_.GetDBVersion(); }

    // The section commands, all enabled or all disabled.
    void MenuOn() override;
    void MenuOff();

    // A click on the toolbar button with this key; an unknown key does nothing.
    void clickBoton(const QString &clave);

    // Where the logo goes for the window's current size.
    QPoint posicionLogo() const;

signals:
    // A section editor command: the editor's window name and, for the loop editor, the loop.
    void editorSolicitado(const QString &ventana, int lazo);
    // The user closed the main window or chose Exit: the program ends.
    void programaTerminado();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // ProjectView
    void habilitarProyecto(bool habilitar) override;
    void habilitarEventosGenerales(bool habilitar) override;
    void mostrarArchivoProyecto(const QString &ruta) override;
    void descargarVentana() override;
    void cargarVentana() override;

    void construir();
    QAction *entrada(QMenu *menu, const char *nombre, int textId);
    QAction *accion(const QString &nombre) const;
    void cargar();
    bool descargar();
    void salir();
    void cambiarIdioma(int indice);
    void marcarIdioma(int indice);
    void abrirEditor(const QString &ventana, int lazo = 0);
    void transferir(bool recibir);
    void iniciarFlashor();
    void acercaDe();
    QPixmap cargarLogo() const;
    void colocarLogo();

    varnel::ProgramFolder carpeta_;
    std::unique_ptr<ProjectPrompts> promptsPropios_;
    ProjectPrompts *prompts_;
    ProjectStore store_;
    std::unique_ptr<OpcionesTransferencia> transferenciaPropia_;
    OpcionesTransferencia *transferencia_;
    std::function<bool(const QString &)> iniciarPrograma_;

    QHash<QString, QAction *> acciones_;
    QHash<QString, std::function<void()>> botones_;
    QToolBar *barra_ = nullptr;
    QLabel *logo_ = nullptr;
    QList<QLabel *> paneles_;
    bool terminando_ = false;
};

// Start-up: shows the main window, maximised and not modally.
std::unique_ptr<Inicio> Main(const varnel::ProgramFolder &carpeta);

} // namespace setvane
