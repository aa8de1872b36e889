#pragma once
// Shared ground of the main-window tests: a temporary program folder holding the template, a
// temporary settings folder, scripted answers to the project questions, and helpers that
// drive real modal dialogs.
#include "Ajustes.h"
#include "AnsiCodePage.h"
#include "Inicio.h"
#include "ProjectFixtures.h"
#include "Seleccion.h"
#include "StringTable.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace setvane::prueba {

namespace fixtures = varnel::fixtures;

// Answers given in order; a question nobody scripted is answered "Cancel" and counted.
struct Guion : ProjectPrompts {
    QList<bool> perdida;
    QList<bool> borrado;
    QStringList nombres;
    QStringList archivos;
    QList<int> mensajes; // shown, in order
    int preguntasPerdida = 0;
    int preguntasBorrado = 0;
    int dialogosNombre = 0;
    QStringList carpetasAbrir;

    bool confirmarPerdida() override
    {
        ++preguntasPerdida;
        return perdida.isEmpty() ? false : perdida.takeFirst();
    }
    bool confirmarBorrado() override
    {
        ++preguntasBorrado;
        return borrado.isEmpty() ? false : borrado.takeFirst();
    }
    QString pedirNombre() override
    {
        ++dialogosNombre;
        return nombres.isEmpty() ? QString() : nombres.takeFirst();
    }
    QString pedirArchivo(const QString &carpeta) override
    {
        carpetasAbrir << carpeta;
        return archivos.isEmpty() ? QString() : archivos.takeFirst();
    }
    void mostrarMensaje(int baseId) override { mensajes << baseId; }
};

struct TransferenciaAnotada : OpcionesTransferencia {
    QList<bool> llamadas;
    void mostrar(bool recibir, QWidget *) override { llamadas << recibir; }
};

// Acts on the first modal widget that comes up while it lives (a dialog run by exec()).
class AlAbrirseModal {
public:
    explicit AlAbrirseModal(std::function<void(QWidget *)> accion) : accion_(std::move(accion))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                timer_.stop();
                visto_ = true;
                accion_(w);
            }
        });
        timer_.start(5);
    }
    bool visto() const { return visto_; }

private:
    std::function<void(QWidget *)> accion_;
    QTimer timer_;
    bool visto_ = false;
};

QByteArray contenido(const QString &ruta);
QString texto(int baseId, int idioma);

class VentanaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with the settings the test has stored so far.
    Inicio &arrancar(bool dialogosReales = false);
    QAction *accion(const char *nombre) const;
    // The action behind the toolbar button with this key.
    QAction *boton(const char *clave) const;
    // The toolbar's button keys in order, "|" for a separator.
    QStringList botones() const;
    QLabel *panel(int n) const;
    std::unique_ptr<QSettings> seccion() const;
    // Stored text of a settings key, or "<missing>".
    QString guardado(const char *clave) const;
    QString config() const { return programa_ + QStringLiteral("/Config"); }
    // Makes a project in Config from the template and opens it through the Open command.
    QString proyectoAbierto(const QString &nombre = QStringLiteral("Obra"));
    void abrir(const QString &ruta);
    // The names of every command enabled in the menus and on the toolbar.
    QStringList habilitados() const;

    QTemporaryDir tmp_;
    QString programa_;
    QByteArray xdgAnterior_;
    Guion guion_;
    TransferenciaAnotada transferencia_;
    QStringList iniciados_;
    std::function<bool(int)> convierteCodePage_; // empty: the program's own converters
    std::unique_ptr<Inicio> ventana_;
};

} // namespace setvane::prueba
