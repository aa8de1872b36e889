#pragma once
// The main window: menus, toolbar, status bar and logo. It only wires commands to the project
// store, the settings, the transfer options form and the other programs; the rules live there.
#include "Ajustes.h"
#include "ProjectStore.h"
#include "ProgramFolder.h"

#include <QMainWindow>
#include <QPixmap>
#include <array>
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
    std::function<bool(int)> convierteCodePage;           // empty: varnel::codePageSupported
};

// One action per command: the menu entry and its toolbar button share it, so both always
// do the same and are enabled together.
struct AccionesInicio {
    QAction *nuevo = nullptr;
    QAction *abrir = nullptr;
    QAction *guardar = nullptr;
    QAction *borrar = nullptr;
    QAction *salir = nullptr;
    QAction *zonas = nullptr;
    std::array<QAction *, 5> lazos{};
    QAction *sirenas = nullptr;
    QAction *reles = nullptr;
    QAction *extinciones = nullptr;
    QAction *logicos = nullptr;
    QAction *generales = nullptr;
    QAction *enviar = nullptr;
    QAction *recibir = nullptr;
    QAction *flashor = nullptr;
    std::array<QAction *, kIdiomas.size()> idiomas{};
    QAction *acercaDe = nullptr;
};

class Inicio : public QMainWindow, private ProjectView {
    Q_OBJECT
public:
    // The section editors, one per window.
    enum class Editor { TxtZonas, DirLazos, SalSirenas, SalReles, SalExtinciones, EvlLogicos, GeneralEventsDlg };
    Q_ENUM(Editor)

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

    const AccionesInicio &acciones() const { return acciones_; }

    // Where the logo goes for the window's current size.
    QPoint posicionLogo() const;

signals:
    // A section editor command: the editor and, for the loop editor, the loop.
    void editorSolicitado(setvane::Inicio::Editor editor, int lazo);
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
    QAction *entrada(QMenu *menu, const char *nombre, int textId, void (Inicio::*orden)());
    void construirBarra();
    void habilitarSecciones(bool habilitar);
    void cargar();
    void marcarIdioma(int indice);
    QPixmap cargarLogo() const;
    void colocarLogo();

    // The commands, one each.
    void salir();
    void zonas();
    void lazo(int numero);
    void sirenas();
    void reles();
    void extinciones();
    void logicos();
    void generales();
    void enviar();
    void recibir();
    void iniciarFlashor();
    void cambiarIdioma(int indice);
    void acercaDe();
    void abrirEditor(Editor editor, int lazo = 0);

    varnel::ProgramFolder carpeta_;
    std::unique_ptr<ProjectPrompts> promptsPropios_;
    ProjectPrompts *prompts_;
    ProjectStore store_;
    std::unique_ptr<OpcionesTransferencia> transferenciaPropia_;
    OpcionesTransferencia *transferencia_;
    std::function<bool(const QString &)> iniciarPrograma_;
    std::function<bool(int)> convierteCodePage_;

    AccionesInicio acciones_;
    QToolBar *barra_ = nullptr;
    QLabel *logo_ = nullptr;
    QList<QLabel *> paneles_;
    bool terminando_ = false;
};

// Start-up: shows the main window, maximised and not modally.
std::unique_ptr<Inicio> Main(const varnel::ProgramFolder &carpeta);

} // namespace setvane
