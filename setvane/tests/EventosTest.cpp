// The logic events and general events editors, through their widgets, on template copies and
// on a project from before the general events.
#include "EditorPrueba.h"

#include "Editores.h"
#include "EvlLogicos.h"
#include "GeneralEventsDlg.h"

#include <QComboBox>
#include <QPushButton>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// At most one editor of each kind is held, and both are released before the base TearDown.
class EventosTest : public EditorTest {
protected:
    void TearDown() override
    {
        logicos_.reset();
        generales_.reset();
        EditorTest::TearDown();
    }
    EvlLogicos &abrirLogicos()
    {
        logicos_ = cargarEditor<EvlLogicos>();
        return *logicos_;
    }
    GeneralEventsDlg &abrirGenerales()
    {
        generales_ = cargarEditor<GeneralEventsDlg>();
        return *generales_;
    }
    // Stores a cell and writes its row.
    void guardar(RejillaEditor &r, int fila, const char *campo, const QString &texto)
    {
        escribir(r, fila, col(r, campo), texto);
        // terminarEdicion writes the row without leaving it, so the database can be read at once.
        r.terminarEdicion();
    }

    std::unique_ptr<EvlLogicos> logicos_;
    std::unique_ptr<GeneralEventsDlg> generales_;
};

} // namespace

TEST(ReglaDelay, TheDelayIsAWholeNumberOfTensWithinTenMinutes)
{
    // The cases require that a value is rounded half up to a whole number, floored to a multiple
    // of ten and capped at 600, with negatives and non-numbers giving 0. For example, '9.5'
    // becomes 10, '8.5' becomes 9 and then 0, and '604.9' becomes 605 and then 600.
    const std::pair<QVariant, qint64> casos[] = {
        {605, 600},  {59, 50},    {9, 0},      {QStringLiteral("abc"), 0}, {-20, 0},  {599, 590},
        {QStringLiteral("9.6"), 10}, {5, 0},   {15, 10},    {600, 600},  {QStringLiteral(" 30 "), 30},
        {QStringLiteral("604.9"), 600}, {QStringLiteral("9.5"), 10}, {QStringLiteral("8.5"), 0}, {QString(), 0},
    };
    for (const auto &[valor, esperado] : casos)
        EXPECT_EQ(comprobarDelay(valor), esperado) << valor.toString().toStdString();
}

TEST_F(EventosTest, LogicEventsCorrectDelaysAndEventsAndEveryStoreClearsIsSaved)
{
    // Every row starts with Delay 300 and events 5, so each expected value differs from the
    // starting one.
    ejecutar({QStringLiteral("UPDATE Ev_Logicos SET Delay = 300, Evento1 = 5, Evento10 = 5, Nuevo_evento = 5, "
                             "Evento_cancelacion = 5")});
    EvlLogicos &e = abrirLogicos();
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Logic Event Configuration"));
    RejillaEditor &r = *e.rejilla();
    ASSERT_EQ(r.model()->rowCount(), 20);
    struct Caso {
        const char *campo;
        const char *texto;
        int esperado;
    };
    const Caso casos[] = {
        {"Delay", "605", 600},    {"Delay", "59", 50},        {"Delay", "9", 0},
        {"Delay", "abc", 0},      {"Delay", "-20", 0},        {"Delay", "599", 590},
        {"Delay", "9.6", 10},     {"Evento1", "1000", 999},   {"Evento10", "-", 0},
        {"Nuevo_evento", "1000", 999}, {"Evento_cancelacion", "x", 0}, {"Evento1", "-5", 0},
        {"Evento10", "77", 77},
    };
    // Case n goes to row n (Ev_logico n + 1), so each case has a row of its own.
    for (int fila = 0; fila < int(std::size(casos)); ++fila) {
        const Caso &c = casos[fila];
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        // isSaved is set true before each store, so the test sees that each store clears it.
        ventana_->setSaved(true);
        guardar(r, fila, c.campo, QLatin1String(c.texto));
        EXPECT_FALSE(ventana_->isSaved());
        EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM Ev_Logicos WHERE Ev_logico = ?").arg(QLatin1String(c.campo)),
                        {fila + 1})
                      .toInt(),
                  c.esperado);
    }
    QStringList cabeceras;
    for (const int c : r.columnasMostradas())
        cabeceras << r.model()->headerData(c, Qt::Horizontal).toString().trimmed();
    EXPECT_EQ(cabeceras, (QStringList{"Mode", "Ev 1", "Ev 2", "Ev 3", "Ev 4", "Ev 5", "Ev 6", "Ev 7", "Ev 8", "Ev 9",
                                      "Ev 10", "Delay", "New Ev.", "Cancel Ev."}));
}

TEST_F(EventosTest, ChoosingAndStoresTwoAndLeavesTheConditionTextAlone)
{
    // Condicion 1 shows as OR, and the stored text carries trailing blanks.
    ejecutar({QStringLiteral("UPDATE Ev_Logicos SET Condicion = 1, TxtCondicion = 'OR  ' WHERE Ev_logico = 3")});
    EvlLogicos &e = abrirLogicos();
    RejillaEditor &r = *e.rejilla();
    ventana_->setSaved(true);
    const QModelIndex i = r.model()->index(2, col(r, "Condicion"));
    EXPECT_EQ(r.textoCelda(2, i.column()), QStringLiteral("OR"));
    r.setCurrentIndex(i);
    r.edit(i);
    auto *combo = qobject_cast<QComboBox *>(r.indexWidget(i));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    combo->setCurrentIndex(combo->findText(QStringLiteral("AND")));
    // Moving to another row ends the combo edit, and terminarEdicion makes sure the row is
    // written.
    r.setCurrentIndex(r.model()->index(3, i.column()));
    r.terminarEdicion();
    EXPECT_FALSE(ventana_->isSaved());
    // AND is stored as 2 while TxtCondicion keeps 'OR  '; only the number changes.
    EXPECT_EQ(valor(QStringLiteral("SELECT Condicion FROM Ev_Logicos WHERE Ev_logico = 3")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT TxtCondicion FROM Ev_Logicos WHERE Ev_logico = 3")).toString(), QStringLiteral("OR  "));
    EXPECT_EQ(r.textoCelda(2, i.column()), QStringLiteral("AND"));
}

TEST_F(EventosTest, LogicEventsPrintWithTheirTitleAndModeTexts)
{
    ejecutar({QStringLiteral("UPDATE Ev_Logicos SET Condicion = 2, Evento1 = 11, Delay = 40 WHERE Ev_logico = 1"),
              QStringLiteral("UPDATE Ev_Logicos SET Condicion = 1, Evento1 = 12 WHERE Ev_logico = 2")});
    EvlLogicos &e = abrirLogicos();
    e.findChild<QPushButton *>(QStringLiteral("Imprimir"))->click();
    EXPECT_EQ(impresion_.preparaciones, 1);
    ASSERT_EQ(impresion_.archivos.size(), 1);
    const QString pdf = textoPdf(impresion_.archivos[0]);
    EXPECT_TRUE(pdf.trimmed().startsWith(QStringLiteral("05/03/2024 - Logic Event\n"))) << pdf.toStdString();
    // Row 1 prints AND, event 11, nine zero events, delay 40 and two zero events.
    EXPECT_TRUE(pdf.contains(QStringLiteral("\nAND 11 0 0 0 0 0 0 0 0 0 40 0 0\n"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("\nOR 12 0"))) << pdf.toStdString();
    // A row without a mode prints '---'.
    EXPECT_TRUE(pdf.contains(QStringLiteral("\n--- 0 0"))) << pdf.toStdString();
    // Close disables itself.
    auto *salir = e.findChild<QPushButton *>(QStringLiteral("Salir"));
    salir->click();
    EXPECT_FALSE(salir->isEnabled());
}

TEST_F(EventosTest, GeneralEventsCorrectTheirValuesAndClearIsSaved)
{
    // The values are 40 + EvNum, so EvNum 3 must still hold 43 after row 2 has been edited.
    ejecutar({QStringLiteral("UPDATE GeneralEvents SET Value = 40 + EvNum")});
    GeneralEventsDlg &g = abrirGenerales();
    EXPECT_EQ(g.windowTitle(), QStringLiteral("General Events"));
    RejillaEditor &r = *g.rejilla();
    ASSERT_EQ(r.model()->rowCount(), 4);
    const char *nombres[] = {"Event Fault", "Event Pre-Alarm", "Event Mute", "Event Evacuation"};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(r.textoCelda(f, col(r, "EvNum")), QLatin1String(nombres[f]));
    // Event names are shown but cannot be edited.
    EXPECT_FALSE(r.model()->flags(r.model()->index(0, col(r, "EvNum"))).testFlag(Qt::ItemIsEditable));
    // Values above 999 are capped at 999, and non-numbers and negatives give 0.
    const std::pair<const char *, int> casos[] = {{"1000", 999}, {"x", 0}, {"-1", 0}, {"123", 123}};
    for (const auto &[texto, esperado] : casos) {
        SCOPED_TRACE(texto);
        ventana_->setSaved(true);
        guardar(r, 2, "Value", QLatin1String(texto));
        EXPECT_FALSE(ventana_->isSaved());
        EXPECT_EQ(valor(QStringLiteral("SELECT Value FROM GeneralEvents WHERE EvNum = 2")).toInt(), esperado);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT Value FROM GeneralEvents WHERE EvNum = 3")).toInt(), 43);

    g.findChild<QPushButton *>(QStringLiteral("Imprimir"))->click();
    EXPECT_EQ(impresion_.preparaciones, 1);
    ASSERT_EQ(impresion_.archivos.size(), 1);
    const QString pdf = textoPdf(impresion_.archivos[0]);
    EXPECT_TRUE(pdf.contains(QStringLiteral("05/03/2024 - General Events"))) << pdf.toStdString();
    // The last case leaves 123 on Event Mute, which is printed.
    EXPECT_TRUE(pdf.contains(QStringLiteral("Event Mute 123"))) << pdf.toStdString();
}

TEST_F(EventosTest, GeneralEventNamesFollowTheInterfaceLanguage)
{
    // The language is switched through the menu action, not through setIdioma.
    accion("Italiano")->trigger();
    GeneralEventsDlg &g = abrirGenerales();
    EXPECT_EQ(g.rejilla()->textoCelda(2, col(*g.rejilla(), "EvNum")), texto(1205, kItalian));
    EXPECT_EQ(g.windowTitle(), texto(1200, kItalian));
}

TEST_F(EventosTest, WithoutTheGeneralEventsTableTheCommandShowsNothing)
{
    const QString viejo = config() + QStringLiteral("/Viejo.vr7");
    ASSERT_TRUE(fixtures::makeProjectWithoutGeneralEvents(viejo));
    abrir(viejo);
    // Without the GeneralEvents table, the command starts disabled.
    EXPECT_FALSE(accion("GeneralEvents")->isEnabled());
    // A language change enables every section command again.
    accion("Ingles")->trigger();
    // The language change has enabled the command again, so from here the command itself must do
    // nothing.
    ASSERT_TRUE(accion("GeneralEvents")->isEnabled());
    conectarEditores(*ventana_);
    // The command is tried with the project both saved and unsaved; neither state changes and no
    // dialog appears.
    for (const bool guardado : {true, false}) {
        ventana_->setSaved(guardado);
        QStringList vistos;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            // Any modal window that comes up is recorded and closed, so the test cannot hang.
            if (QWidget *w = QApplication::activeModalWidget()) {
                vistos << w->objectName();
                w->close();
            }
        });
        vigia.start(5);
        accion("GeneralEvents")->trigger();
        procesar();
        vigia.stop();
        EXPECT_TRUE(vistos.isEmpty()) << vistos.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(ventana_->isSaved(), guardado);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The main window goes on: another editor opens.
    bool visto = false;
    // The callback closes the editor through its Salir button, so trigger returns.
    AlAbrirseModal alAbrir([&](QWidget *w) {
        visto = w->objectName() == QLatin1String("EvlLogicos");
        w->findChild<QPushButton *>(QStringLiteral("Salir"))->click();
    });
    accion("EvConfig")->trigger();
    EXPECT_TRUE(visto);
    for (const QString &c : QSqlDatabase::connectionNames())
        EXPECT_FALSE(c.startsWith(QStringLiteral("setvane.editor."))) << c.toStdString();
}

TEST_F(EventosTest, TheMenuEntriesOpenTheEventEditorsModallyOverTheMainWindow)
{
    conectarEditores(*ventana_);
    // Each command is tried from its menu action and from the button for its key. Only the logic
    // events editor disables Salir on click.
    const std::tuple<const char *, const char *, const char *, bool> casos[] = {
        {"EvConfig", "eventos", "EvlLogicos", true},
        {"GeneralEvents", "gen_events", "GeneralEventsDlg", false},
    };
    for (const auto &[menu, clave, nombreVentana, seDeshabilita] : casos) {
        for (QAction *a : {accion(menu), boton(clave)}) {
            SCOPED_TRACE(nombreVentana);
            QString nombre;
            QWidget *owner = nullptr;
            bool habilitado = true;
            AlAbrirseModal alAbrir([&](QWidget *w) {
                nombre = w->objectName();
                owner = w->parentWidget();
                auto *salir = w->findChild<QPushButton *>(QStringLiteral("Salir"));
                salir->click();
                habilitado = salir->isEnabled();
            });
            a->trigger();
            EXPECT_TRUE(alAbrir.visto());
            EXPECT_EQ(nombre, QLatin1String(nombreVentana));
            // The editor's parent is the main window.
            EXPECT_EQ(owner, ventana_.get());
            EXPECT_EQ(habilitado, !seDeshabilita);
        }
    }
}
