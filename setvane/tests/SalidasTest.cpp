// The output editors and the manoeuvre editor they open, through their widgets, on template
// copies. The template holds 0 in every mode, time and event and 1 in every Esquema and zone, so
// each test first puts other values where it looks for a change.
#include "EditorPrueba.h"

#include "Editores.h"
#include "SalManiobras.h"
#include "SalSalidas.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace setvane;
using namespace setvane::prueba;

namespace {

class SalidasTest : public EditorTest {
protected:
    void TearDown() override
    {
        // The editors are destroyed before the base teardown runs.
        salidas_.reset();
        extinciones_.reset();
        EditorTest::TearDown();
    }
    SalSalidas &abrirSalidas(SalSalidas::Tipo tipo)
    {
        // Assigning to salidas_ destroys any editor that was open before.
        salidas_ = cargarEditor<SalSalidas>(tipo);
        return *salidas_;
    }
    SalExtinciones &abrirExtinciones()
    {
        extinciones_ = cargarEditor<SalExtinciones>();
        return *extinciones_;
    }
    static QVariant celda(RejillaEditor &r, int fila, const char *campo)
    {
        // Reads a field by name from the grid's model, not from the text shown in the cell.
        return r.modelo()->valor(fila, QLatin1String(campo));
    }
    // Presses the cell button of a row's Esquema cell; `enManiobras` runs while the manoeuvre
    // editor it opens is shown, which is then closed with its Close button. False when no
    // manoeuvre editor came up.
    bool botonEsquema(RejillaEditor &r, int fila, const std::function<void(SalManiobras &)> &enManiobras)
    {
        return botonDeColumna(r, fila, "Esquema", enManiobras);
    }
    // Clicks where the cell button of `columna` would be: true when the manoeuvres box opened
    // (and was closed with Salir after `enManiobras`), at once or from what the click left to
    // the event loop.
    bool botonDeColumna(RejillaEditor &r, int fila, const char *columna,
                        const std::function<void(SalManiobras &)> &enManiobras)
    {
        const QModelIndex i = r.model()->index(fila, col(r, columna));
        // The cell is scrolled into view first, because the click goes to viewport coordinates
        // taken from visualRect.
        r.scrollTo(i);
        bool visto = false;
        // The modal manoeuvre editor runs its own event loop, and mouseClick does not return while
        // it is open. A 5 ms timer therefore polls for the active modal widget from inside that
        // loop, and visto keeps it from acting twice.
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto *m = qobject_cast<SalManiobras *>(QApplication::activeModalWidget());
            if (!m || visto)
                return;
            visto = true;
            vigia.stop();
            // The box must be parented to the grid's window, and no override cursor may be left
            // while it is shown.
            EXPECT_EQ(m->parentWidget(), r.window());
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            enManiobras(*m);
            // Salir closes the modal box, which ends its loop so that mouseClick returns.
            m->findChild<QPushButton *>(QStringLiteral("Salir"))->click();
        });
        vigia.start(5);
        QTest::mouseClick(r.viewport(), Qt::LeftButton, {}, DelegadoRejilla::rectBoton(r.visualRect(i)).center());
        // Runs whatever the click queued, in case the editor opens from the event loop and not at
        // once; the timer is stopped afterward so it cannot fire later.
        QCoreApplication::processEvents();
        vigia.stop();
        return visto;
    }
    // Every row of Maniobras as "manoeuvre:zone:mode:time".
    QStringList maniobras()
    {
        // Sorting by manoeuvre, then zone, gives a stable list that can be compared whole before
        // and after an edit.
        QStringList filas;
        for (const QVariant &v :
             columna(QStringLiteral("SELECT Maniobra || ':' || Zona || ':' || Modo || ':' || Tiempo FROM Maniobras "
                                    "ORDER BY Maniobra, Zona")))
            filas << v.toString();
        return filas;
    }

    std::unique_ptr<SalSalidas> salidas_;
    std::unique_ptr<SalExtinciones> extinciones_;
};

// Drives the manoeuvre editor's boxes as a user does.
struct Maniobra {
    // Refers to the open editor, so a Maniobra must not outlive it.
    SalManiobras &m;
    QLineEdit *caja(const char *nombre) { return m.findChild<QLineEdit *>(QLatin1String(nombre)); }
    QComboBox *modos() { return m.findChild<QComboBox *>(QStringLiteral("Modos")); }
    QListWidget *lista() { return m.findChild<QListWidget *>(QStringLiteral("ListManiobras")); }
    QPushButton *modificar() { return m.findChild<QPushButton *>(QStringLiteral("Modificar")); }
    // Types a box's text and leaves the box.
    void escribir(const char *nombre, const QString &texto)
    {
        QLineEdit *e = caja(nombre);
        // Focus and selectAll make keyClicks replace the box's text, and editingFinished is then
        // emitted as leaving the box would emit it.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        emit e->editingFinished();
    }
    void elegirModo(int modo)
    {
        modos()->setCurrentIndex(modo);
        // setCurrentIndex alone does not emit activated, which is what reacts to a user's choice,
        // so the test emits it.
        emit modos()->activated(modo);
    }
    QStringList lineas()
    {
        QStringList l;
        for (int i = 0; i < lista()->count(); ++i)
            l << lista()->item(i)->text().split(QLatin1Char('\t')).join(QLatin1Char('|'));
        return l;
    }
};

// Each value is both the combo index chosen and the Modo stored in Maniobras, so kModoPulso writes
// Modo 5.
constexpr int kModoNo = 0, kModoSi = 1, kModoRetardo = 3, kModoPulso = 5;

} // namespace

TEST_F(SalidasTest, TheRelayGridsListPanelRelaysAndLoopRelayModulesInOrder)
{
    // Types 110, 60 and 70 appear in the relay loop grid, 80 only in the sounder grid and 120 only
    // in the extinguishing grid.
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 70 WHERE Lazo = 2 AND Direccion = 130"),
              QStringLiteral("UPDATE Elementos SET Tipo = 60 WHERE Lazo = 1 AND Direccion = 140"),
              QStringLiteral("UPDATE Elementos SET Tipo = 110 WHERE Lazo = 1 AND Direccion = 129"),
              QStringLiteral("UPDATE Elementos SET Tipo = 80 WHERE Lazo = 3 AND Direccion = 128"),
              QStringLiteral("UPDATE Elementos SET Tipo = 120 WHERE Lazo = 1 AND Direccion = 135")});
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    EXPECT_EQ(s.objectName(), QStringLiteral("SalReles"));
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Relay Configuration"));
    EXPECT_EQ(s.size(), kTamanoSalidas);
    EXPECT_EQ(s.findChild<QGroupBox *>(QStringLiteral("Frame2"))->title(), QStringLiteral("Relays on Panel "));
    RejillaEditor &central = *s.rejillaCentral();
    EXPECT_EQ(central.objectName(), QStringLiteral("TDBCReles"));
    // The two panel relays come from Locales and do not depend on the Elementos rows changed
    // above.
    ASSERT_EQ(central.model()->rowCount(), 2);
    EXPECT_EQ(celda(central, 0, "Num").toInt(), 1);
    EXPECT_EQ(celda(central, 1, "Num").toInt(), 2);
    EXPECT_EQ(central.textoCelda(0, col(central, "Tipo")), QStringLiteral("Potential Free Output Module (1O)"));
    RejillaEditor &lazo = *s.rejillaLazo();
    EXPECT_EQ(lazo.objectName(), QStringLiteral("TDBLReles"));
    // The rows follow loop, then address, not the order of the updates: (1,129), (1,140), (2,130).
    ASSERT_EQ(lazo.model()->rowCount(), 3);
    const std::tuple<int, int, const char *> filas[] = {
        {1, 129, "Retention Module (1I/1O)"}, {1, 140, "Potential Free Output Module (1O)"},
        {2, 130, "Supervised Output Module (ICC)"}};
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(celda(lazo, f, "Lazo").toInt(), std::get<0>(filas[f]));
        EXPECT_EQ(celda(lazo, f, "Direccion").toInt(), std::get<1>(filas[f]));
        EXPECT_EQ(lazo.textoCelda(f, col(lazo, "Tipo")), QLatin1String(std::get<2>(filas[f])));
    }
    QStringList cabeceras;
    for (const int c : lazo.columnasMostradas())
        cabeceras << lazo.model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(cabeceras, (QStringList{"Loop", "Address", "Type", "Action", "Event 1", "Event 2", "Evac.", "Virtual"}));
    // Keys and types are locked.
    for (const char *campo : {"Lazo", "Direccion", "Tipo"})
        EXPECT_FALSE(lazo.model()->flags(lazo.model()->index(0, col(lazo, campo))).testFlag(Qt::ItemIsEditable)) << campo;
    salidas_.reset();

    SalSalidas &sirenas = abrirSalidas(SalSalidas::Tipo::Sirenas);
    EXPECT_EQ(sirenas.windowTitle(), QStringLiteral("Sounder Configuration"));
    ASSERT_EQ(sirenas.rejillaLazo()->model()->rowCount(), 1);
    EXPECT_EQ(celda(*sirenas.rejillaLazo(), 0, "Lazo").toInt(), 3);
    EXPECT_EQ(sirenas.rejillaLazo()->objectName(), QStringLiteral("TDBLSirenas"));
    ASSERT_EQ(sirenas.rejillaCentral()->model()->rowCount(), 2);
    // The first panel sounder row is a Locales row of type 8.
    EXPECT_EQ(valor(QStringLiteral("SELECT Tipo FROM Locales WHERE id = ?"),
                    {celda(*sirenas.rejillaCentral(), 0, "id")}).toInt(), 8);
    // Sounders have no yes/no columns.
    EXPECT_EQ(sirenas.rejillaCentral()->columnasMostradas().size(), 5);
    EXPECT_EQ(sirenas.rejillaLazo()->columnasMostradas().size(), 6);
    salidas_.reset();

    SalExtinciones &e = abrirExtinciones();
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Extinguishing Configuration"));
    ASSERT_EQ(e.rejilla()->model()->rowCount(), 1);
    EXPECT_EQ(celda(*e.rejilla(), 0, "Direccion").toInt(), 135);
    EXPECT_EQ(e.rejilla()->textoCelda(0, col(*e.rejilla(), "Tipo")), QStringLiteral("Extinguishing Control Module (GCU)"));
    cabeceras.clear();
    for (const int c : e.rejilla()->columnasMostradas())
        cabeceras << e.rejilla()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(cabeceras, (QStringList{"Loop", "Address", "Type", "Action", "Activate", "Stop"}));
}

TEST_F(SalidasTest, AProjectWithoutExtinguishingModulesOpensAnEmptyGrid)
{
    QStringList mensajes = mensajesDurante([&] { abrirExtinciones(); });
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(extinciones_->rejilla()->model()->rowCount(), 0);
}

TEST_F(SalidasTest, ActionAndEventsAreCorrectedAndEveryStoreClearsIsSaved)
{
    // Both loop modules and every Locales row get Esquema 7, so each corrected value differs from
    // the one stored before.
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 60, Esquema = 7 WHERE Lazo = 1 AND Direccion = 128"),
              QStringLiteral("UPDATE Elementos SET Tipo = 120, Esquema = 7 WHERE Lazo = 4 AND Direccion = 200"),
              QStringLiteral("UPDATE Locales SET Esquema = 7")});
    struct Caso {
        const char *campo;
        const char *texto;
        int esperado;
    };
    // Esquema is held to 1..100 and text that is not a number gives 1, so 0 gives 1, 250 gives 100
    // and x gives 1; events are held to 0..999, so -5 gives 0 and 1500 gives 999.
    const Caso casos[] = {
        {"Esquema", "0", 1},   {"Esquema", "250", 100}, {"Esquema", "101", 100}, {"Esquema", "x", 1},
        {"Esquema", "42", 42}, {"Evento", "-5", 0},     {"Evento", "1000", 999}, {"Evento2", "1500", 999},
        {"Evento2", "12", 12},
    };
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        // isSaved is set again before each edit, so each store on its own must clear it.
        ventana_->setSaved(true);
        RejillaEditor &r = *s.rejillaLazo();
        escribir(r, 0, col(r, c.campo), QLatin1String(c.texto));
        // In the loop grid the row is left before editing ends; the panel grid only ends the edit.
        dejarFila(r, 0);
        r.terminarEdicion();
        EXPECT_FALSE(ventana_->isSaved());
        EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM Elementos WHERE Lazo = 1 AND Direccion = 128").arg(QLatin1String(c.campo)))
                      .toInt(),
                  c.esperado);
        // The panel grid's first event column is Evento1.
        const char *campoCentral = QByteArray(c.campo) == "Evento" ? "Evento1" : c.campo;
        ventana_->setSaved(true);
        RejillaEditor &central = *s.rejillaCentral();
        escribir(central, 1, col(central, campoCentral), QLatin1String(c.texto));
        central.terminarEdicion();
        EXPECT_FALSE(ventana_->isSaved());
        // Row 1 of the panel grid is the Locales row with Num 2 and Tipo 6.
        EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM Locales WHERE Num = 2 AND Tipo = 6").arg(QLatin1String(campoCentral)))
                      .toInt(),
                  c.esperado);
    }
    salidas_.reset();

    // The same cases run on the extinguishing grid, whose only row is the type 120 module at loop
    // 4, address 200.
    SalExtinciones &e = abrirExtinciones();
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string("extinguishing ") + c.campo + " " + c.texto);
        ventana_->setSaved(true);
        escribir(*e.rejilla(), 0, col(*e.rejilla(), c.campo), QLatin1String(c.texto));
        e.rejilla()->terminarEdicion();
        EXPECT_FALSE(ventana_->isSaved());
        EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM Elementos WHERE Lazo = 4 AND Direccion = 200").arg(QLatin1String(c.campo)))
                      .toInt(),
                  c.esperado);
    }
}

TEST_F(SalidasTest, TogglingOnlyAYesNoBoxClearsIsSaved)
{
    // The type 70 module at loop 5, address 252 is row 0 of the loop grid that the cases below
    // edit.
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 70 WHERE Lazo = 5 AND Direccion = 252")});
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    struct Caso {
        RejillaEditor *rejilla;
        const char *campo;
        const char *consulta;
        int esperado;
    };
    const Caso casos[] = {
        {s.rejillaLazo(), "Con_Evacuacion", "SELECT Con_Evacuacion FROM Elementos WHERE Lazo = 5 AND Direccion = 252", 1},
        {s.rejillaLazo(), "SalidaVirtual", "SELECT SalidaVirtual FROM Elementos WHERE Lazo = 5 AND Direccion = 252", 1},
        {s.rejillaCentral(), "Modo_Inicial_Normal", "SELECT Modo_Inicial_Normal FROM Locales WHERE id = 0", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        ventana_->setSaved(true);
        RejillaEditor &r = *c.rejilla;
        const QModelIndex i = r.model()->index(0, col(r, c.campo));
        // The box state is recorded first; Space on the current cell must then flip it and clear
        // isSaved before terminarEdicion stores the value.
        const bool marcada = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        r.setCurrentIndex(i);
        QTest::keyClick(r.viewport(), Qt::Key_Space);
        EXPECT_NE(i.data(Qt::CheckStateRole).toInt() == Qt::Checked, marcada);
        EXPECT_FALSE(ventana_->isSaved());
        r.terminarEdicion();
        EXPECT_EQ(valor(QLatin1String(c.consulta)).toInt(), c.esperado);
    }
}

TEST_F(SalidasTest, TheCellButtonOfAnEmptiedActionStoresOneAndOpensManoeuvreOne)
{
    // The loop relay's Esquema is emptied and the extinguishing module gets 250. Manoeuvre 100 has
    // zones from 50 upward set to mode 1, so its list shows two lines.
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 60, Esquema = '' WHERE Lazo = 1 AND Direccion = 128"),
              QStringLiteral("UPDATE Elementos SET Tipo = 120, Esquema = 250 WHERE Lazo = 2 AND Direccion = 128"),
              QStringLiteral("UPDATE Maniobras SET Modo = 1 WHERE Maniobra = 100 AND Zona >= 50")});
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    ventana_->setSaved(true);
    QString numero;
    // The button stores 1 in the emptied cell and opens manoeuvre 1, titled Actions.
    EXPECT_TRUE(botonEsquema(*s.rejillaLazo(), 0, [&](SalManiobras &m) {
        numero = m.findChild<QLabel *>(QStringLiteral("LbManiobra"))->text();
        EXPECT_EQ(m.windowTitle(), QStringLiteral("Actions"));
    }));
    EXPECT_EQ(numero, QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Esquema FROM Elementos WHERE Lazo = 1 AND Direccion = 128")).toInt(), 1);
    EXPECT_FALSE(ventana_->isSaved());
    // Other columns' buttons do nothing: there are none, and a click elsewhere opens nothing.
    EXPECT_FALSE(botonDeColumna(*s.rejillaLazo(), 0, "Evento", [](SalManiobras &) {}));
    salidas_.reset();

    // An extinguishing module above the range opens the last manoeuvre.
    SalExtinciones &e = abrirExtinciones();
    QStringList lineas;
    EXPECT_TRUE(botonEsquema(*e.rejilla(), 0, [&](SalManiobras &m) { lineas = Maniobra{m}.lineas(); }));
    // 250 is stored back as 100, the last manoeuvre, whose list splits at zone 50.
    EXPECT_EQ(valor(QStringLiteral("SELECT Esquema FROM Elementos WHERE Lazo = 2 AND Direccion = 128")).toInt(), 100);
    EXPECT_EQ(lineas, (QStringList{"1|49|NO|", "50|100|YES|"}));
}

TEST_F(SalidasTest, ChangeRewritesTheRangeOfTheManoeuvreOnly)
{
    // Non-zero modes elsewhere, and an existing time, so that every change shows.
    ejecutar({QStringLiteral("UPDATE Maniobras SET Modo = 3, Tiempo = 20 WHERE Maniobra = 4 AND Zona <= 10"),
              QStringLiteral("UPDATE Maniobras SET Modo = 1 WHERE Maniobra = 100"),
              QStringLiteral("UPDATE Maniobras SET Modo = 7, Tiempo = 20 WHERE Maniobra = 1 AND Zona = 60")});
    const QStringList antes = maniobras();
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    ventana_->setSaved(true);
    QStringList lineas;
    // Panel row 0 holds the template's Esquema 1, so manoeuvre 1 opens.
    EXPECT_TRUE(botonEsquema(*s.rejillaCentral(), 0, [&](SalManiobras &m) {
        Maniobra c{m};
        EXPECT_EQ(m.findChild<QLabel *>(QStringLiteral("LbManiobra"))->text(), QStringLiteral("1"));
        // Consecutive zones with the same mode and time merge into one line, so zone 60 (mode 7,
        // time 20) stands alone between two NO ranges; times show as three digits.
        EXPECT_EQ(c.lineas(), (QStringList{"1|59|NO|", "60|60|PULSE/YES -> YES|020", "61|100|NO|"}));
        // The first line is selected and in the boxes.
        EXPECT_EQ(c.lista()->currentRow(), 0);
        EXPECT_EQ(c.caja("ZonaIni")->text(), QStringLiteral("1"));
        EXPECT_EQ(c.caja("ZonaFin")->text(), QStringLiteral("59"));
        EXPECT_EQ(c.modos()->currentText(), QStringLiteral("NO"));
        // The time box is disabled for the untimed NO line and enabled when a timed line is
        // selected.
        EXPECT_FALSE(c.caja("Tiempo")->isEnabled());
        // A timed line puts its time in the box.
        c.lista()->setCurrentRow(1);
        EXPECT_EQ(c.caja("Tiempo")->text(), QStringLiteral("020"));
        EXPECT_TRUE(c.caja("Tiempo")->isEnabled());

        // A change to zones 5 to 7, with PULSE and time 20, splits the 1 to 59 line into three
        // lines.
        c.escribir("ZonaIni", QStringLiteral("5"));
        c.escribir("ZonaFin", QStringLiteral("7"));
        c.elegirModo(kModoPulso);
        c.escribir("Tiempo", QStringLiteral("20"));
        c.modificar()->click();
        EXPECT_TRUE(c.modificar()->isEnabled());
        lineas = c.lineas();
    }));
    EXPECT_EQ(lineas, (QStringList{"1|4|NO|", "5|7|PULSE|020", "8|59|NO|", "60|60|PULSE/YES -> YES|020", "61|100|NO|"}));
    EXPECT_FALSE(ventana_->isSaved());
    QStringList esperado = antes;
    // Manoeuvre 1's zones 1 to 100 are the first 100 entries of the sorted list, so zone z sits at
    // index z − 1; only zones 5 to 7 change.
    for (int z = 5; z <= 7; ++z)
        esperado[z - 1] = QStringLiteral("1:%1:5:20").arg(z);
    EXPECT_EQ(maniobras(), esperado);
}

TEST_F(SalidasTest, ChangeWritesCorrectedWholeNumbersAndUntimedModesTimeZero)
{
    ejecutar({QStringLiteral("UPDATE Maniobras SET Modo = 3, Tiempo = 20 WHERE Maniobra = 1 AND Zona <= 10")});
    struct Caso {
        const char *nombre;
        const char *ini;   // typed and left
        const char *fin;
        int modo;
        const char *tiempo; // set without leaving the box
        const char *iniDirecto; // set in ZonaIni without leaving it, when not null
        QList<int> zonas;   // zones that end with the mode and time
        int tiempoEscrito;
    };
    // ini and fin are typed and the box is left, while tiempo and iniDirecto are set directly. The
    // stored rows show which text counts: YES writes time 0 even though 300 was set, an empty time
    // writes 0, and zones 0 and 150 are held to 1 and 100.
    const Caso casos[] = {
        {"YES writes time 0", "1", "10", kModoSi, "300", nullptr, {1, 10}, 0},
        {"one zone", "42", "42", kModoRetardo, "30", nullptr, {42, 42}, 30},
        {"empty time", "20", "22", kModoRetardo, "", nullptr, {20, 22}, 0},
        {"time not yet left", "30", "31", kModoRetardo, "15", nullptr, {30, 31}, 20},
        {"zone box never left", "1", "3", kModoRetardo, "40", "1;x", {1, 3}, 40},
        {"zones out of range", "0", "150", kModoNo, "", nullptr, {1, 100}, 0},
    };
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Sirenas);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // All of manoeuvre 1 is set to mode 2, time 50 before each case, so earlier cases leave
        // nothing behind.
        ejecutar({QStringLiteral("UPDATE Maniobras SET Modo = 2, Tiempo = 50 WHERE Maniobra = 1")});
        QStringList mensajes;
        EXPECT_TRUE(botonEsquema(*s.rejillaCentral(), 0, [&](SalManiobras &m) {
            Maniobra e{m};
            e.escribir("ZonaIni", QLatin1String(c.ini));
            e.escribir("ZonaFin", QLatin1String(c.fin));
            e.elegirModo(c.modo);
            e.caja("Tiempo")->setText(QLatin1String(c.tiempo));
            if (c.iniDirecto)
                e.caja("ZonaIni")->setText(QLatin1String(c.iniDirecto));
            mensajes = mensajesDurante([&] { e.modificar()->click(); });
        }));
        EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(QLatin1Char('\n')).toStdString();
        const QVariantList filas = columna(QStringLiteral("SELECT Zona FROM Maniobras WHERE Maniobra = 1 AND Modo = ? AND "
                                                          "Tiempo = ? ORDER BY Zona"),
                                           {c.modo, c.tiempoEscrito});
        QList<int> zonas;
        for (const QVariant &z : filas)
            zonas << z.toInt();
        ASSERT_FALSE(zonas.isEmpty());
        // The first zone, the last zone and the count together show that one unbroken range was
        // written.
        EXPECT_EQ((QList<int>{zonas.first(), zonas.last()}), c.zonas);
        EXPECT_EQ(zonas.size(), c.zonas[1] - c.zonas[0] + 1);
        // The rest of the manoeuvre is as it was.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Maniobras WHERE Maniobra = 1 AND Modo = 2 AND Tiempo = 50"))
                      .toInt(),
                  100 - zonas.size());
    }
}

TEST_F(SalidasTest, AReversedRangeIsRefusedWithAMessageAndWritesNothing)
{
    const QStringList antes = maniobras();
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    ventana_->setSaved(true);
    QStringList mensajes;
    QStringList lineas;
    EXPECT_TRUE(botonEsquema(*s.rejillaCentral(), 1, [&](SalManiobras &m) {
        Maniobra e{m};
        // A start zone of 50 after an end of 49 is refused with one error message; Modificar stays
        // enabled and the list keeps its single NO line.
        e.escribir("ZonaIni", QStringLiteral("50"));
        e.escribir("ZonaFin", QStringLiteral("49"));
        e.elegirModo(kModoSi);
        mensajes = mensajesDurante([&] { e.modificar()->click(); });
        EXPECT_TRUE(e.modificar()->isEnabled());
        lineas = e.lineas();
    }));
    EXPECT_EQ(mensajes, (QStringList{AppTitle() + QStringLiteral(" | Error: Incorrect Parameters")}));
    EXPECT_EQ(lineas, (QStringList{"1|100|NO|"}));
    EXPECT_FALSE(ventana_->isSaved());
    EXPECT_EQ(maniobras(), antes);
}

TEST_F(SalidasTest, AManoeuvreWithoutRowsShowsAnEmptyListAndCannotChange)
{
    // Manoeuvre 7 loses every row and every panel row points to it, so the editor opens with an
    // empty list and Modificar disabled.
    ejecutar({QStringLiteral("DELETE FROM Maniobras WHERE Maniobra = 7"), QStringLiteral("UPDATE Locales SET Esquema = 7")});
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    QStringList mensajes;
    int lineas = -1;
    bool cambiar = true;
    EXPECT_TRUE(botonEsquema(*s.rejillaCentral(), 0, [&](SalManiobras &m) {
        Maniobra e{m};
        lineas = e.lista()->count();
        cambiar = e.modificar()->isEnabled();
    }));
    EXPECT_EQ(lineas, 0);
    EXPECT_FALSE(cambiar);
}

TEST_F(SalidasTest, TheManoeuvrePrintoutCarriesItsTitleAndLinesThenBlankRows)
{
    // Zones 5 to 7 as PULSE with time 20 give the printout three lines: NO, PULSE and NO.
    ejecutar({QStringLiteral("UPDATE Maniobras SET Modo = 5, Tiempo = 20 WHERE Maniobra = 1 AND Zona BETWEEN 5 AND 7")});
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    TablaImpresa tabla;
    EXPECT_TRUE(botonEsquema(*s.rejillaCentral(), 0, [&](SalManiobras &m) {
        m.findChild<QPushButton *>(QStringLiteral("Imprimir"))->click();
        tabla = m.tablaImpresion();
    }));
    EXPECT_EQ(impresion_.preparaciones, 1);
    ASSERT_EQ(impresion_.archivos.size(), 1);
    // The table has 13 rows; those after the three lines are blank, as row 3 shows.
    ASSERT_EQ(tabla.filas.size(), 13);
    EXPECT_EQ(tabla.filas[3], (QStringList{"", "", "", ""}));
    const QString pdf = textoPdf(impresion_.archivos[0]);
    EXPECT_TRUE(pdf.trimmed().startsWith(QStringLiteral("05/03/2024 - Action: 1\n"))) << pdf.toStdString();
    // The time appears only on the timed PULSE line.
    for (const char *linea : {"Start Zone End Zone Mode Time", "1 4 NO", "5 7 PULSE 020", "8 100 NO", "Page: 1"})
        EXPECT_TRUE(pdf.contains(QLatin1String(linea))) << linea << "\n" << pdf.toStdString();
}

TEST_F(SalidasTest, RelaysPrintTwoDocumentsAfterOneSetupAndExtinguishingNoSetup)
{
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 120, Evento = 77 WHERE Lazo = 3 AND Direccion = 140"),
              QStringLiteral("UPDATE Elementos SET Tipo = 60, Evento = 55 WHERE Lazo = 2 AND Direccion = 141")});
    SalSalidas &s = abrirSalidas(SalSalidas::Tipo::Reles);
    s.findChild<QPushButton *>(QStringLiteral("Imprimir"))->click();
    // Relays go through one print setup and produce two files, one for the panel and one for the
    // loop.
    EXPECT_EQ(impresion_.preparaciones, 1);
    ASSERT_EQ(impresion_.archivos.size(), 2);
    const QString central = textoPdf(impresion_.archivos[0]);
    const QString lazo = textoPdf(impresion_.archivos[1]);
    EXPECT_TRUE(central.contains(QStringLiteral("05/03/2024 - Relays on Panel"))) << central.toStdString();
    EXPECT_TRUE(central.contains(QStringLiteral("Potential Free Output Module (1O)"))) << central.toStdString();
    EXPECT_TRUE(lazo.contains(QStringLiteral("05/03/2024 - Relays on Loop"))) << lazo.toStdString();
    // A loop row prints loop, address, type, Esquema 1, event 55 and second event 0.
    EXPECT_TRUE(lazo.contains(QStringLiteral("2 141 Potential Free Output Module (1O) 1 55 0"))) << lazo.toStdString();
    salidas_.reset();

    SalExtinciones &e = abrirExtinciones();
    e.findChild<QPushButton *>(QStringLiteral("Imprimir"))->click();
    // Extinguishing adds a third file without another setup, so the setup count stays 1.
    EXPECT_EQ(impresion_.preparaciones, 1);
    ASSERT_EQ(impresion_.archivos.size(), 3);
    const QString ext = textoPdf(impresion_.archivos[2]);
    EXPECT_TRUE(ext.contains(QStringLiteral("05/03/2024 - Extinguishing on Loop"))) << ext.toStdString();
    EXPECT_TRUE(ext.contains(QStringLiteral("3 140 Extinguishing Control Module (GCU) 1 77 0"))) << ext.toStdString();
}

TEST_F(SalidasTest, TheMenuEntriesOpenTheirWindowsModallyOverTheMainWindow)
{
    // Connects the menu actions and toolbar buttons to their editors.
    conectarEditores(*ventana_);
    struct Caso {
        const char *menu;
        const char *boton;
        const char *ventana;
        bool cerrarSeDeshabilita;
    };
    const Caso casos[] = {
        {"Sreles", "reles", "SalReles", false},
        {"Ssirenas", "sirena", "SalSirenas", true},
        {"Sextinciones", "extinguishing", "SalExtinciones", true},
    };
    for (const Caso &c : casos) {
        // Each window is opened once from its menu action and once from its toolbar button.
        for (QAction *a : {accion(c.menu), boton(c.boton)}) {
            SCOPED_TRACE(c.ventana);
            QString nombre;
            QWidget *owner = nullptr;
            bool habilitado = true;
            AlAbrirseModal alAbrir([&](QWidget *w) {
                nombre = w->objectName();
                owner = w->parentWidget();
                EXPECT_TRUE(qobject_cast<QDialog *>(w)->isModal());
                auto *salir = w->findChild<QPushButton *>(QStringLiteral("Salir"));
                // Salir is checked again after the click: it stays enabled for relays and is
                // disabled for sounders and extinguishing.
                salir->click();
                habilitado = salir->isEnabled();
            });
            a->trigger();
            EXPECT_TRUE(alAbrir.visto());
            EXPECT_EQ(nombre, QLatin1String(c.ventana));
            EXPECT_EQ(owner, ventana_.get());
            EXPECT_EQ(habilitado, !c.cerrarSeDeshabilita);
        }
    }
    // After every window has closed, no database connection with the editor prefix remains open.
    for (const QString &c : QSqlDatabase::connectionNames())
        EXPECT_FALSE(c.startsWith(QStringLiteral("setvane.editor."))) << c.toStdString();
}
