#pragma once
// What the section editors have in common: a modal window over the main window whose grids
// are bound to the open project's working copy through a connection of the editor's own,
// opened when it loads and removed when it goes; the Close and Print buttons; the messages;
// and "activation" (the first showing, and the return from a window the editor opened).
#include "ImpresionRejilla.h"
#include "ModeloRejilla.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QGroupBox;
class QPushButton;

namespace setvane {

class ProjectStore;
class RejillaEditor;

inline constexpr int kStrCerrar = 1049;   // "&Close"
inline constexpr int kStrImprimir = 1050; // "&Print"

// How long an editor's statement waits for a lock another connection holds before the
// database refuses it. Tests shorten it.
int esperaOcupadoEditores();
void setEsperaOcupadoEditores(int milisegundos);

class VentanaEditor : public QDialog {
    Q_OBJECT
public:
    VentanaEditor(ProjectStore &store, QWidget *owner, const QString &nombre, int titulo);
    ~VentanaEditor() override;

    ProjectStore &store() { return store_; }
    // The editor's own connection to the working copy, opened by cargarDatos().
    QSqlDatabase baseDatos() const;
    QString nombreConexion() const { return conexion_; }

    // Shows a window of this program over the editor; the editor is activated again after it.
    int abrirVentanaHija(QDialog &hija);

protected:
    // Opens the connection; false, with the message shown, when the working copy cannot be
    // opened.
    bool abrirConexion();
    // A model on the editor's connection, deleted before the connection is removed.
    ModeloRejilla *nuevoModelo();
    // Makes the Close button (which disables itself first unless told otherwise) and the
    // Print button, which prints what `documentos` gives, with or without the page-setup step.
    QPushButton *crearBotonCerrar(QWidget *parent, bool deshabilitarse = true);
    QPushButton *crearBotonImprimir(QWidget *parent, std::function<QList<DocumentoRejilla>()> documentos,
                                    bool prepararPaginas = true);
    // A fixed-size window with a close box only.
    void fijarTamano(QSize tamano);
    // A frame (its caption the text `titulo`) around a new grid.
    QGroupBox *marcoConRejilla(const char *nombreMarco, int titulo, RejillaEditor *&rejilla, const char *nombreRejilla);
    // The frames one above the other, each with its share of the height, and the buttons in a
    // row below them on the right.
    void disponer(const QList<std::pair<QWidget *, int>> &marcos, const QList<QPushButton *> &botones);
    // Prints the documents in order after at most one page-setup step; without the step, a
    // system without a printer still asks for one rather than printing nothing.
    void imprimir(const QList<DocumentoRejilla> &documentos, bool prepararPaginas);

    void mostrarMensaje(int baseId);
    void mostrarErrorBaseDatos(const QString &texto);
    // While set, a working copy or table that cannot be read shows no message.
    void setErroresCallados(bool callados) { erroresCallados_ = callados; }

    // The first showing and the return from a child window.
    virtual void activar() {}
    // Runs once when the window unloads (Close, the close box, Escape), before it hides.
    virtual void alCerrar() {}

    void showEvent(QShowEvent *event) override;

public:
    void done(int resultado) override;

private:
    ProjectStore &store_;
    QString conexion_;
    QList<ModeloRejilla *> modelos_;
    bool mostrada_ = false;
    bool cerrada_ = false;
    bool erroresCallados_ = false;
};

} // namespace setvane
