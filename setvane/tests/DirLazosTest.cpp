// The loop editor, through its widgets, on template copies (version 1) and a project without one.
#include "EditorPrueba.h"

#include "DirLazos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// The fixture opens a DirLazos on the main window's store for one loop and reaches its widgets by
// object name.
class LazosTest : public EditorTest {
protected:
    // LazoSeleccionado loads the loop before the window is shown. The events processed afterwards
    // let work queued by show run before the test reads the widgets.
    DirLazos &abrir(int lazo)
    {
        editor_ = std::make_unique<DirLazos>(ventana_->store(), ventana_.get());
        EXPECT_TRUE(editor_->LazoSeleccionado(lazo));
        editor_->show();
        procesar();
        return *editor_;
    }
    // Three rounds are run instead of one, so events posted while earlier ones were handled are
    // delivered too.
    static void procesar()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The editor is destroyed first, while ventana_, which it was made over, still exists.
    void TearDown() override
    {
        editor_.reset();
        EditorTest::TearDown();
    }
    RejillaEditor &detectores() { return *editor_->rejillaDetectores(); }
    RejillaEditor &modulos() { return *editor_->rejillaModulos(); }
    QTabWidget *pestanas() { return editor_->findChild<QTabWidget *>(QStringLiteral("SSTab1")); }
    QCheckBox *filtro() { return editor_->findChild<QCheckBox *>(QStringLiteral("Filtro")); }
    QLabel *total() { return editor_->findChild<QLabel *>(QStringLiteral("Total")); }
    int col(RejillaEditor &r, const char *campo) { return r.modelo()->indiceCampo(QLatin1String(campo)); }
    QVariant celda(RejillaEditor &r, int fila, const char *campo) { return r.modelo()->valor(fila, QLatin1String(campo)); }
    // The value is read straight from the working copy, not from the grid, so it shows what was
    // actually written.
    QVariant elemento(int lazo, int direccion, const char *campo)
    {
        return valor(QStringLiteral("SELECT %1 FROM Elementos WHERE Lazo = ? AND Direccion = ?").arg(QLatin1String(campo)),
                     {lazo, direccion});
    }
    // The grid's shown column indices are turned into field names, in the order columnasMostradas
    // gives them.
    QStringList mostradas(RejillaEditor &r)
    {
        QStringList campos;
        for (const int c : r.columnasMostradas())
            campos << r.modelo()->columna(c)->campo;
        return campos;
    }
    // Picks a type in the row's drop-down, as the user does.
    void elegirTipo(RejillaEditor &r, int fila, int tipo)
    {
        const QModelIndex i = r.model()->index(fila, col(r, "Tipo"));
        r.setCurrentIndex(i);
        r.edit(i);
        // edit opens a combo box as the cell's index widget. If the delegate gives anything else,
        // the test stops here.
        auto *combo = qobject_cast<QComboBox *>(r.indexWidget(i));
        ASSERT_NE(combo, nullptr);
        // Items carry the type number as their data, so the search goes by number, not by the
        // shown text.
        const int k = combo->findData(tipo);
        ASSERT_GE(k, 0) << tipo;
        combo->setCurrentIndex(k);
        // Moving to the Evento cell of the same row ends the combo edit. The row itself is written
        // only when dejarFila leaves it.
        r.setCurrentIndex(r.model()->index(fila, col(r, "Evento")));
    }

    // Tests reset the editor before opening another loop, so the old one is destroyed before the
    // next one is built.
    std::unique_ptr<DirLazos> editor_;
};

} // namespace

TEST_F(LazosTest, ShowsTheLoopsDetectorsAndModulesInAddressOrder)
{
    DirLazos &d = abrir(3);
    // The title carries the loop number, 3 here.
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Loop Addresses 3"));
    EXPECT_EQ(d.size(), kTamanoDirLazos);
    RejillaEditor &r = detectores();
    // The detector tab lists addresses 1 to 125 of the chosen loop, in order.
    ASSERT_EQ(r.model()->rowCount(), 125);
    for (int f = 0; f < 125; ++f) {
        ASSERT_EQ(celda(r, f, "Lazo").toInt(), 3);
        ASSERT_EQ(celda(r, f, "Direccion").toInt(), f + 1);
    }
    // Both tabs open with the same row current, kFilaMostradaLazos.
    EXPECT_EQ(r.currentIndex().row(), kFilaMostradaLazos);
    pestanas()->setCurrentIndex(1);
    procesar();
    RejillaEditor &m = modulos();
    ASSERT_EQ(m.model()->rowCount(), 125);
    // Modules are addresses 128 to 252, which is also 125 rows.
    EXPECT_EQ(celda(m, 0, "Direccion").toInt(), 128);
    EXPECT_EQ(celda(m, 124, "Direccion").toInt(), 252);
    EXPECT_EQ(m.currentIndex().row(), kFilaMostradaLazos);
    // The module tab shows the raw Pre_alarma and Alarma fields and no range columns.
    EXPECT_EQ(mostradas(m), (QStringList{"Direccion", "TxtPunto", "Zona", "Tipo", "Evento", "Pre_alarma", "Alarma"}));
}

TEST_F(LazosTest, TheFilterShowsOnlyConfiguredRowsUntilTheTabChanges)
{
    // Loop 2 gets three configured detectors, loop 1 one and loop 4 none, so the filter is tried
    // with several, one and zero rows.
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 10 WHERE Lazo = 2 AND Direccion IN (4, 9, 77)"),
              QStringLiteral("UPDATE Elementos SET Tipo = 10 WHERE Lazo = 1 AND Direccion = 5")});
    abrir(1);
    // The total label stays hidden until the filter is on.
    EXPECT_FALSE(total()->isVisible());
    filtro()->setChecked(true);
    EXPECT_EQ(detectores().model()->rowCount(), 1);
    editor_.reset();

    abrir(4);
    filtro()->setChecked(true);
    EXPECT_EQ(detectores().model()->rowCount(), 0);
    EXPECT_TRUE(total()->isVisible());
    // With nothing configured, the filter gives an empty grid and a total of 0, not the full list.
    EXPECT_EQ(total()->text(), QStringLiteral("0"));
    editor_.reset();

    abrir(2);
    filtro()->click();
    EXPECT_EQ(total()->text(), QStringLiteral("3"));
    // Filtered rows keep address order, so the third row is address 77, after 4 and 9.
    EXPECT_EQ(celda(detectores(), 2, "Direccion").toInt(), 77);
    pestanas()->setCurrentIndex(1);
    procesar();
    // Changing the tab turns the filter off and hides the total, and the module grid comes up
    // full.
    EXPECT_FALSE(filtro()->isChecked());
    EXPECT_FALSE(total()->isVisible());
    EXPECT_EQ(modulos().model()->rowCount(), 125);
    pestanas()->setCurrentIndex(0);
    procesar();
    // Back on the detector tab the grid is full again; the filter does not return with the tab.
    EXPECT_EQ(detectores().model()->rowCount(), 125);
}

TEST_F(LazosTest, ThresholdColumnsFollowVersionAndLanguage)
{
    // In Italian, the detectors show the Converted columns. In Spanish, they show the raw
    // thresholds with their ranges. A project without a version shows no range columns at all.
    setIdioma(kItalian);
    abrir(1);
    EXPECT_EQ(mostradas(detectores()),
              (QStringList{"Direccion", "TxtPunto", "Zona", "Tipo", "Evento", "ConvertedPrealarm",
                           "ConvertedPrealarmRange", "ConvertedAlarm", "ConvertedAlarmRange"}));
    // The converted alarm column keeps a fixed width instead of resizing.
    EXPECT_EQ(detectores().horizontalHeader()->sectionResizeMode(col(detectores(), "ConvertedAlarm")),
              QHeaderView::Fixed);
    editor_.reset();
    setIdioma(kSpanish);
    abrir(1);
    EXPECT_EQ(mostradas(detectores()), (QStringList{"Direccion", "TxtPunto", "Zona", "Tipo", "Evento", "Pre_alarma",
                                                   "PrealarmRange", "Alarma", "AlarmRange"}));
    editor_.reset();

    setIdioma(kEnglish);
    const QString viejo = tmp_.filePath(QStringLiteral("viejo.vr7"));
    ASSERT_TRUE(fixtures::makeProjectWithoutVersion(viejo));
    VentanaTest::abrir(viejo);
    // Opening a loop of the version-less project must raise no message box.
    const QStringList mensajes = mensajesDurante([&] { abrir(1); });
    EXPECT_TRUE(mensajes.isEmpty());
    EXPECT_EQ(mostradas(detectores()), (QStringList{"Direccion", "TxtPunto", "Zona", "Tipo", "Evento", "Pre_alarma", "Alarma"}));
    EXPECT_EQ(detectores().model()->rowCount(), 125);
}

TEST_F(LazosTest, TypesShowTheirTextsInBoldAndAnUnlistedTypeItsNumber)
{
    // Address 130 (module row 2) gets type 100, which has no text, and 131 (row 3) gets type 60.
    // Row 0, address 128, keeps the template's type.
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 100 WHERE Lazo = 1 AND Direccion = 130"),
              QStringLiteral("UPDATE Elementos SET Tipo = 60 WHERE Lazo = 1 AND Direccion = 131")});
    setIdioma(kPolish);
    abrir(1);
    pestanas()->setCurrentIndex(1);
    procesar();
    RejillaEditor &m = modulos();
    const int tipo = col(m, "Tipo");
    // A type without a text in the list shows its number.
    EXPECT_EQ(m.textoCelda(2, tipo), QStringLiteral("100"));
    EXPECT_EQ(m.textoCelda(3, tipo), texto(1079, kPolish));
    EXPECT_EQ(m.textoCelda(0, tipo), texto(1073, kPolish));
    // Both rows whose type was set are bold, whether their type is listed or not; row 0 is plain.
    EXPECT_TRUE(m.model()->index(3, tipo).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(m.model()->index(2, tipo).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m.model()->index(0, tipo).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(LazosTest, OnlyThePointTextIsFilteredAndTheZoneIsChecked)
{
    abrir(1);
    RejillaEditor &r = detectores();
    // é is sent as a key event that carries the character, as a real keyboard would send it.
    escribir(r, 0, col(r, "TxtPunto"), QStringLiteral("Caf\u00e9"));
    escribir(r, 0, col(r, "Zona"), QStringLiteral("\u00e9"));
    dejarFila(r, 5);
    // The point text is filtered character by character: é becomes a blank, and the result is
    // padded to 20 characters (4 + 16).
    EXPECT_EQ(elemento(1, 1, "TxtPunto").toString(), QStringLiteral("Caf ") + QString(16, QLatin1Char(' ')));
    // The zone cell does not take é, and the zone stays 1.
    EXPECT_EQ(elemento(1, 1, "Zona").toInt(), 1);
    // A stored edit marks the project unsaved.
    EXPECT_FALSE(ventana_->isSaved());
}

TEST_F(LazosTest, AModuleTypeOnADetectorIsRefusedWithAMessage)
{
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 10, Pre_alarma = 60, Alarma = 70 WHERE Lazo = 1 AND Direccion = 3")});
    abrir(1);
    RejillaEditor &r = detectores();
    // The detector list offers no module type; a value from elsewhere is refused all the same.
    const QStringList mensajes = mensajesDurante([&] {
        // setData goes around the combo's list and puts module type 50 straight into the model.
        r.model()->setData(r.model()->index(2, col(r, "Tipo")), 50, Qt::EditRole);
        dejarFila(r, 6);
    });
    // Exactly one warning comes up, titled with AppTitle, and the row keeps both its type and its
    // alarm.
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0], AppTitle() + QStringLiteral(" | ") + texto(1060, kEnglish));
    EXPECT_EQ(elemento(1, 3, "Tipo").toInt(), 10);
    EXPECT_EQ(elemento(1, 3, "Alarma").toInt(), 70);
}

TEST_F(LazosTest, AnExtinguishingModuleGetsTheLowestFreeManoeuvre)
{
    // The manoeuvres in use are 1 (all elements), 2 (Locales), 3 (loop 5, address 7) and 7
    // (address 130 in every loop), so the lowest free manoeuvre is 4.
    ejecutar({QStringLiteral("UPDATE Elementos SET Esquema = 1"),
              QStringLiteral("UPDATE Elementos SET Esquema = 3 WHERE Lazo = 5 AND Direccion = 7"),
              QStringLiteral("UPDATE Locales SET Esquema = 2"),
              QStringLiteral("UPDATE Maniobras SET Modo = 3, Tiempo = 20 WHERE Maniobra IN (4, 100)"),
              QStringLiteral("UPDATE Elementos SET Esquema = 7, Zona = 7 WHERE Direccion = 130")});
    abrir(2);
    pestanas()->setCurrentIndex(1);
    procesar();
    RejillaEditor &m = modulos();
    // Module row 2 in loop 2 is address 130.
    elegirTipo(m, 2, 120);
    dejarFila(m, 8);
    EXPECT_EQ(elemento(2, 130, "Tipo").toInt(), 120);
    EXPECT_EQ(elemento(2, 130, "Esquema").toInt(), 4);
    // Taking manoeuvre 4 resets Modo to 0 in all 100 of its rows but keeps Tiempo at 20. Manoeuvre
    // 100 keeps Modo 3.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Maniobras WHERE Maniobra = 4 AND Modo = 0")).toInt(), 100);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Maniobras WHERE Maniobra = 4 AND Tiempo = 20")).toInt(), 100);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Maniobras WHERE Maniobra = 100 AND Modo = 3")).toInt(), 100);
    // Only loop 2's element changes; address 130 in the other loops keeps manoeuvre 7.
    for (const int otro : {1, 3, 4, 5})
        EXPECT_EQ(elemento(otro, 130, "Esquema").toInt(), 7) << otro;

    // Module type 0: manoeuvre 5 and no thresholds.
    elegirTipo(m, 2, 0);
    dejarFila(m, 9);
    // With 4 now taken, type 0 moves the module to the next free manoeuvre, 5, and leaves Alarma
    // at 0.
    EXPECT_EQ(elemento(2, 130, "Esquema").toInt(), 5);
    EXPECT_EQ(elemento(2, 130, "Alarma").toInt(), 0);
}

TEST_F(LazosTest, WithNoFreeManoeuvreTheModuleGetsAHundredAndNoManoeuvreChanges)
{
    // ((rowid - 1) % 100) + 1 spreads manoeuvres 1 to 100 over the elements (rowid 1 gets 1, 100
    // gets 100, 101 gets 1 again), so no manoeuvre is free.
    ejecutar({QStringLiteral("UPDATE Elementos SET Esquema = ((rowid - 1) % 100) + 1"),
              QStringLiteral("UPDATE Maniobras SET Modo = 3 WHERE Maniobra IN (4, 100)")});
    // The snapshot is ordered by Maniobra and Zona, so the two lists compare row by row.
    const QVariantList antes = columna(QStringLiteral("SELECT Modo FROM Maniobras ORDER BY Maniobra, Zona"));
    abrir(1);
    pestanas()->setCurrentIndex(1);
    procesar();
    elegirTipo(modulos(), 0, 120);
    dejarFila(modulos(), 8);
    // With no free manoeuvre the module gets kManiobraSinLibre, and no Modo in Maniobras changes.
    EXPECT_EQ(elemento(1, 128, "Esquema").toInt(), kManiobraSinLibre);
    EXPECT_EQ(columna(QStringLiteral("SELECT Modo FROM Maniobras ORDER BY Maniobra, Zona")), antes);
}

TEST_F(LazosTest, ClosingPadsTheShownTabsTextsOnly)
{
    // In loop 1, address 2 is a detector and 130 is a module.
    ejecutar({QStringLiteral("UPDATE Elementos SET TxtPunto = 'abc' WHERE Lazo = 1 AND Direccion IN (2, 130)")});
    abrir(1);
    // Loading alone leaves the project saved.
    ASSERT_TRUE(ventana_->isSaved());
    editor_->findChild<QPushButton *>(QStringLiteral("Salir"))->click();
    // Salir pads only the shown detector tab's text to 20 characters and marks the project
    // unsaved. The module text stays 'abc'.
    EXPECT_EQ(elemento(1, 2, "TxtPunto").toString(), QStringLiteral("abc") + QString(17, QLatin1Char(' ')));
    EXPECT_EQ(elemento(1, 130, "TxtPunto").toString(), QStringLiteral("abc"));
    EXPECT_FALSE(ventana_->isSaved());
    editor_.reset();

    ventana_->setSaved(true);
    abrir(1);
    // Closing through close() after only opening keeps the project saved.
    editor_->close();
    EXPECT_TRUE(ventana_->isSaved());
}

TEST_F(LazosTest, PrintsTheShownTabWithTheLoopInTheTitle)
{
    abrir(3);
    filtro()->setChecked(true);
    // Filtered down to no rows, the print still makes one PDF with a title and a page number.
    ASSERT_EQ(detectores().model()->rowCount(), 0);
    editor_->findChild<QPushButton *>(QStringLiteral("Imprimir"))->click();
    ASSERT_EQ(impresion_.archivos.size(), 1);
    EXPECT_EQ(impresion_.preparaciones, 1);
    const QString pdf = textoPdf(impresion_.archivos[0]);
    // The date is ImpresionPdf's fixed day, written day first under the UK locale that
    // EditorTest::SetUp sets.
    EXPECT_TRUE(pdf.contains(QStringLiteral("05/03/2024 - Loops Listing 3"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Page: 1"))) << pdf.toStdString();
}
