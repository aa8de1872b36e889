// The project store's rules for closing, Exit and the rebuild after a language change, driven
// without the main window: a view that records what it is asked and reloads like the window.
#include "VentanaPrueba.h"

#include <QDir>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// A ProjectView that logs each call in llamadas and, like the window, calls back into the store
// when it is unloaded or loaded; store must be set before either happens.
struct VistaAnotada : ProjectView {
    ProjectStore *store = nullptr;
    QStringList llamadas;
    void MenuOn() override { llamadas << QStringLiteral("MenuOn"); }
    // The bool goes through arg, so true is logged as "1", as in the rebuild test's "proyecto:1".
    void habilitarProyecto(bool h) override { llamadas << QStringLiteral("proyecto:%1").arg(h); }
    void habilitarEventosGenerales(bool h) override { llamadas << QStringLiteral("generales:%1").arg(h); }
    void mostrarArchivoProyecto(const QString &) override {}
    void descargarVentana() override
    {
        llamadas << QStringLiteral("descargar");
        store->alCerrar();
    }
    void cargarVentana() override
    {
        llamadas << QStringLiteral("cargar");
        store->alCargar();
    }
};

class ProjectStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        ASSERT_TRUE(QDir().mkpath(tmp_.filePath(QStringLiteral("Config"))));
        // The program folder is the temporary directory, whose Config folder is created just
        // above.
        store_ = std::make_unique<ProjectStore>(varnel::ProgramFolder(tmp_.path()), guion_, vista_);
        // Set before the first load so the view's callbacks find the store.
        vista_.store = store_.get();
        store_->alCargar();
    }
    // Opens a fresh project; its working copy is returned.
    QString abrir()
    {
        // Each call copies the template over Obra.vr7 again and queues it for the store's open
        // dialog.
        const QString proyecto = tmp_.filePath(QStringLiteral("Config/Obra.vr7"));
        EXPECT_TRUE(fixtures::copyTemplate(proyecto));
        guion_.archivos << proyecto;
        store_->abrir();
        EXPECT_TRUE(store_->isProjectOpen());
        // Clears the log so a test sees only the calls made after the open.
        vista_.llamadas.clear();
        return store_->RutaProyecto();
    }

    QTemporaryDir tmp_;
    Guion guion_;
    VistaAnotada vista_;
    // Declared last, so it is destroyed before guion_ and vista_, which it was constructed with.
    std::unique_ptr<ProjectStore> store_;
};

} // namespace

TEST_F(ProjectStoreTest, CloseAsksOnlyWhenUnsavedAndRecordsACancel)
{
    struct Caso {
        bool guardado;
        QList<bool> respuesta;
        bool cierra;
        bool cancelado;
        bool abierto; // isProjectOpen afterwards
        int preguntas;
    };
    // Saved closes without asking; unsaved asks once, and OK closes while Cancel refuses the close
    // and sets unloadCancelled.
    const Caso casos[] = {
        {true, {}, true, false, false, 0},
        {false, {true}, true, false, true, 1}, // OK: it closes; the flag is the window load's
        {false, {false}, false, true, true, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.guardado);
        // A fresh project per case, replacing whatever the previous case left open.
        abrir();
        store_->setSaved(c.guardado);
        guion_.perdida = c.respuesta;
        guion_.preguntasPerdida = 0;
        EXPECT_EQ(store_->alCerrar(), c.cierra);
        EXPECT_EQ(store_->unloadCancelled(), c.cancelado);
        EXPECT_EQ(store_->isProjectOpen(), c.abierto);
        EXPECT_EQ(guion_.preguntasPerdida, c.preguntas);
    }
    // The next close starts by clearing the cancel.
    store_->setSaved(true);
    EXPECT_TRUE(store_->alCerrar());
    EXPECT_FALSE(store_->unloadCancelled());
}

TEST_F(ProjectStoreTest, ExitAsksOnlyWhenUnsavedAndChangesNoFlag)
{
    abrir();
    EXPECT_TRUE(store_->confirmarSalida());
    store_->setSaved(false);
    // The first Exit gets Cancel and is refused, the second OK and goes ahead; neither changes the
    // saved, open or cancel flags.
    guion_.perdida << false << true;
    EXPECT_FALSE(store_->confirmarSalida());
    EXPECT_TRUE(store_->confirmarSalida());
    EXPECT_EQ(guion_.preguntasPerdida, 2);
    EXPECT_FALSE(store_->isSaved());
    EXPECT_TRUE(store_->isProjectOpen());
    EXPECT_FALSE(store_->unloadCancelled());
}

TEST_F(ProjectStoreTest, RebuildReopensTheUnsavedProjectAsItWasAndAsksNothing)
{
    const QString copia = abrir();
    ASSERT_TRUE(fixtures::execute(copia, {QStringLiteral("UPDATE Zonas SET txtzona='EDITED' WHERE Zona=1")}));
    const QByteArray editada = contenido(copia);
    store_->setSaved(false);

    // Unloads and reloads through the view; the test expects no question about the unsaved edit
    // and the same working copy, still edited.
    store_->reconstruirVentana();

    EXPECT_EQ(vista_.llamadas, (QStringList{QStringLiteral("descargar"), QStringLiteral("cargar"),
                                            QStringLiteral("MenuOn"), QStringLiteral("proyecto:1")}));
    EXPECT_EQ(guion_.preguntasPerdida, 0);
    EXPECT_TRUE(store_->isProjectOpen());
    EXPECT_FALSE(store_->isSaved());
    EXPECT_EQ(store_->RutaProyecto(), copia);
    EXPECT_EQ(contenido(copia), editada); // not refreshed from the project file
}

TEST_F(ProjectStoreTest, RebuildWithoutAProjectLeavesNoneOpen)
{
    store_->reconstruirVentana();
    EXPECT_EQ(vista_.llamadas, (QStringList{QStringLiteral("descargar"), QStringLiteral("cargar")}));
    EXPECT_FALSE(store_->isProjectOpen());
    EXPECT_TRUE(store_->isSaved());
    // With nothing open the project path is the Config folder with conBarra's trailing separator.
    EXPECT_EQ(store_->RutaProyecto(), ProjectStore::conBarra(tmp_.filePath(QStringLiteral("Config"))));
}
