/*
 * Fixture for the main-window tests. SetUp makes a temporary program folder holding the template
 * as Norix700.BIN, points XDG_CONFIG_HOME into the temporary folder and resets language, settings
 * and code page. arrancar then builds the window with scripted prompts and recording services, and
 * the helpers find its actions, toolbar buttons, panels and stored settings. TearDown destroys the
 * window before XDG_CONFIG_HOME is restored.
 */
#include "VentanaPrueba.h"
#include "Files.h"
#include "QtTranslations.h"

#include <QDir>
#include <QMenu>
#include <QToolButton>

namespace setvane::prueba {

QByteArray contenido(const QString &ruta)
{
    return varnel::test::fileBytes(ruta, "<unreadable>");
}

QString texto(int baseId, int idioma)
{
    // A missing string comes out as "<missing>", so an expectation shows the gap instead of
    // matching an empty text.
    return StringTable::program().text(baseId, idioma).value_or(QStringLiteral("<missing>"));
}

void VentanaTest::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    programa_ = tmp_.filePath(QStringLiteral("programa"));
    ASSERT_TRUE(QDir().mkpath(programa_));
    ASSERT_TRUE(QFile::copy(fixtures::templatePath(), programa_ + QStringLiteral("/Norix700.BIN")));
    // The old value is kept for TearDown; configuration looked up through XDG_CONFIG_HOME now
    // stays in the temporary folder.
    xdgAnterior_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", tmp_.filePath(QStringLiteral("config")).toLocal8Bit());
    // What a fresh process starts with.
    setIdioma(kSpanish);
    ajustes() = {};
    varnel::setAnsiCodePage(1252);
    // Closing the window in a test must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

void VentanaTest::TearDown()
{
    // The window goes first, while the environment still points at the temporary folder.
    ventana_.reset();
    varnel::installQtTranslations(QString());  // the window leaves Qt's texts in its language
    qputenv("XDG_CONFIG_HOME", xdgAnterior_);
}

Inicio &VentanaTest::arrancar(bool dialogosReales)
{
    ServiciosInicio s;
    // With real dialogs no prompts are given, and the program asks through its own.
    if (!dialogosReales)
        s.prompts = &guion_;
    s.transferencia = &transferencia_;
    // Records the path and reports success without starting anything.
    s.iniciarPrograma = [this](const QString &ruta) {
        iniciados_ << ruta;
        return true;
    };
    s.convierteCodePage = convierteCodePage_;
    ventana_ = std::make_unique<Inicio>(varnel::ProgramFolder(programa_), std::move(s));
    ventana_->show();
    return *ventana_;
}

QAction *VentanaTest::accion(const char *nombre) const
{
    auto *a = ventana_->menuBar()->findChild<QAction *>(QLatin1String(nombre));
    // A missing action fails the test by name, and null is still returned.
    EXPECT_NE(a, nullptr) << nombre;
    return a;
}

QAction *VentanaTest::boton(const char *clave) const
{
    auto *barra = ventana_->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    auto *b = barra ? barra->findChild<QToolButton *>(QLatin1String(clave)) : nullptr;
    QAction *a = b ? b->defaultAction() : nullptr;
    EXPECT_NE(a, nullptr) << clave;
    return a;
}

QStringList VentanaTest::botones() const
{
    QStringList claves;
    auto *barra = ventana_->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    for (QAction *a : barra->actions())
        claves << (a->isSeparator() ? QStringLiteral("|") : barra->widgetForAction(a)->objectName());
    return claves;
}

QLabel *VentanaTest::panel(int n) const
{
    return ventana_->findChild<QLabel *>(QStringLiteral("Panel%1").arg(n));
}

std::unique_ptr<QSettings> VentanaTest::seccion() const
{
    return abrirSeccion();
}

QString VentanaTest::guardado(const char *clave) const
{
    // Each call opens a fresh QSettings, so the value read is what is stored at that moment.
    return seccion()->value(QLatin1String(clave), QStringLiteral("<missing>")).toString();
}

void VentanaTest::abrir(const QString &ruta)
{
    // The path is queued before the command runs, so Guion::pedirArchivo hands it over when the
    // Open command asks.
    guion_.archivos << ruta;
    accion("ArchAbrir")->trigger();
}

QString VentanaTest::proyectoAbierto(const QString &nombre)
{
    QDir().mkpath(config());
    const QString ruta = config() + QLatin1Char('/') + nombre + QStringLiteral(".vr7");
    EXPECT_TRUE(fixtures::copyTemplate(ruta));
    abrir(ruta);
    EXPECT_TRUE(ventana_->store().isProjectOpen());
    return ruta;
}

QStringList VentanaTest::habilitados() const
{
    QStringList nombres;
    for (QAction *a : ventana_->menuBar()->findChildren<QAction *>()) {
        // Only named actions are listed, and the list is sorted so the result does not depend on
        // creation order.
        if (!a->objectName().isEmpty() && a->isEnabled())
            nombres << a->objectName();
    }
    auto *barra = ventana_->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    for (QAction *a : barra->actions()) {
        if (!a->isSeparator() && a->isEnabled())
            nombres << QStringLiteral("button:") + barra->widgetForAction(a)->objectName();
    }
    nombres.sort();
    return nombres;
}

} // namespace setvane::prueba
