// Pictures of the windows, for looking at them: written only when VARNEL_GRAB_DIR names a folder.
#include "EditorPrueba.h"

#include "DirLazos.h"
#include "TxtZonas.h"

#include <QDir>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// Saves pictures of windows as PNG files in the folder named by VARNEL_GRAB_DIR. When the variable
// is empty, GTEST_SKIP returns from SetUp before EditorTest::SetUp() runs, so a skipped run builds
// no fixture.
class GrabTest : public EditorTest {
protected:
    void SetUp() override
    {
        carpeta_ = qEnvironmentVariable("VARNEL_GRAB_DIR");
        if (carpeta_.isEmpty())
            GTEST_SKIP() << "VARNEL_GRAB_DIR is not set";
        EditorTest::SetUp();
    }
    void guardar(QWidget &w, const QString &nombre)
    {
        w.show();
        // Several passes of the event loop let the newly shown widget process its layout and paint
        // events before grab() renders it.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // The file goes into carpeta_ as the given name plus ".png". A failed save is reported,
        // but the test goes on to the next window.
        EXPECT_TRUE(w.grab().save(QDir(carpeta_).filePath(nombre + QStringLiteral(".png"))));
    }
    QString carpeta_;
};

} // namespace

TEST_F(GrabTest, Windows)
{
    const std::pair<int, const char *> idiomas[] = {{int(kEnglish), "en"}, {int(kRussian), "ru"}};
    for (const auto &[idioma, sufijo] : idiomas) {
        setIdioma(idioma);
        const QString s = QString::fromLatin1(sufijo);
        {
            // Each editor lives in its own block, so it is destroyed before the next one is built
            // and before the language changes.
            TxtZonas zonas(ventana_->store(), ventana_.get());
            ASSERT_TRUE(zonas.cargar());
            guardar(zonas, QStringLiteral("setvane_zones_") + s);
        }
        {
            DirLazos lazos(ventana_->store(), ventana_.get());
            // ASSERT stops the whole test if loop 1 cannot be selected, since the picture would
            // otherwise show an empty editor.
            ASSERT_TRUE(lazos.LazoSeleccionado(1));
            guardar(lazos, QStringLiteral("setvane_loop1_") + s);
        }
    }
}

// The main window as it starts in each language, at a usual size.
TEST_F(GrabTest, MainWindow)
{
    const std::pair<int, const char *> idiomas[] = {{int(kEnglish), "en"}, {int(kRussian), "ru"}};
    for (const auto &[idioma, sufijo] : idiomas) {
        // The language goes through the stored "Idioma" setting rather than setIdioma, so the
        // window reads it at start-up the way a real launch does.
        seccion()->setValue(QStringLiteral("Idioma"), QString::number(idioma));
        Inicio &inicio = arrancar();
        inicio.resize(800, 500);
        guardar(inicio, QStringLiteral("setvane_main_") + QString::fromLatin1(sufijo));
    }
}
