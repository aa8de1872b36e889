// The main window: start-up, settings, language, closing and the commands' wiring.
#include "VentanaPrueba.h"

#include "Acerca.h"
#include "LanguageFiles.h"
#include "CodePage.h"
#include "Process.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// Names of the commands enabled while no project is open: the file commands, FLASHOR, the about
// entry, two toolbar buttons and every language entry. It is sorted so that it can match
// habilitados() by plain list equality.
const QStringList kSiempreHabilitados = [] {
    QStringList l{QStringLiteral("ArchNuevo"), QStringLiteral("ArchAbrir"), QStringLiteral("ArchSalir"),
                  QStringLiteral("FLASHOR"), QStringLiteral("AyudaAcercaDe"), QStringLiteral("button:nuevo"),
                  QStringLiteral("button:abrir")};
    for (const auto &i : kIdiomas)
        l << QLatin1String(i.entrada);
    l.sort();
    return l;
}();

// Returns the language entries whose menu action is checked, in kIdiomas order. Every kIdiomas
// entry must exist as a QAction under the menu bar, because the findChild result is used without a
// null check.
QStringList marcados(Inicio &v)
{
    QStringList l;
    for (const auto &i : kIdiomas) {
        if (v.menuBar()->findChild<QAction *>(QLatin1String(i.entrada))->isChecked())
            l << QLatin1String(i.entrada);
    }
    return l;
}

} // namespace

// Starts with an empty settings section. Each connection key must come back with its default
// written, and the loaded Ajustes must match those defaults.
TEST_F(VentanaTest, FirstStartWritesDefaultsAndShowsEnglishWithOnlyTheFileCommands)
{
    Inicio &v = arrancar();

    // claves and porDefecto are parallel lists: index i of one pairs with index i of the other.
    const QStringList claves{"Central", "Puerto", "TcpIp", "Ip", "IpPort", "Idioma", "Telefono", "AT", "Modem"};
    const QStringList porDefecto{"1", "1", "0", "0.0.0.0", "0", "1", "", "ATDT", "0"};
    for (int i = 0; i < claves.size(); ++i)
        EXPECT_EQ(guardado(qPrintable(claves[i])), porDefecto[i]) << qPrintable(claves[i]);

    EXPECT_EQ(v.windowTitle(), QStringLiteral("Configuration software for Norix700 & Qel1500 control panels"));
    EXPECT_EQ(AppTitle(), v.windowTitle());
    EXPECT_EQ(marcados(v), QStringList{QStringLiteral("Ingles")});
    EXPECT_EQ(habilitados(), kSiempreHabilitados);
    EXPECT_EQ(accion("ArchNuevo")->text(), QStringLiteral("&New"));
    EXPECT_EQ(accion("FLASHOR")->text(), QStringLiteral("FLASHOR"));
    EXPECT_EQ(boton("lazo3")->toolTip(), QStringLiteral("Loop 3"));
    EXPECT_EQ(boton("save")->toolTip(), QStringLiteral("Save")); // none of its own: Qt's, from the text
    // Panel 1 stays empty until a project is open; later tests show it holding the project path.
    EXPECT_EQ(panel(2)->text(), QStringLiteral("CAPS"));
    EXPECT_EQ(panel(3)->text(), QStringLiteral("NUM"));
    EXPECT_TRUE(panel(1)->text().isEmpty());

    const Ajustes &a = ajustes();
    EXPECT_EQ(a.Central, 1);
    EXPECT_EQ(a.Puerto, 1);
    EXPECT_FALSE(a.TcpIp);
    EXPECT_EQ(a.Ip, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(a.IpPort, 0);
    EXPECT_EQ(a.Telefono, QString());
    EXPECT_EQ(a.AT, QStringLiteral("ATDT"));
    EXPECT_FALSE(a.Modem);
    EXPECT_EQ(Idioma(), int(kEnglish));

    const ProjectStore &s = v.store();
    EXPECT_TRUE(QFileInfo(config()).isDir());
    // With no project open, the project path is the config folder, and both folders end in exactly
    // one slash.
    EXPECT_EQ(s.RutaProyecto(), config() + QLatin1Char('/'));
    EXPECT_EQ(s.CarpetaPrograma(), programa_ + QLatin1Char('/'));
    EXPECT_TRUE(s.isSaved());
    EXPECT_FALSE(s.isProjectOpen());
    EXPECT_FALSE(s.unloadCancelled());
}

TEST_F(VentanaTest, ToolbarHasItsButtonsAndSeparatorsInOrder)
{
    arrancar();
    // botones() joins the toolbar's object names, with "|" standing for each separator.
    EXPECT_EQ(botones().join(QLatin1Char(' ')),
              QStringLiteral("nuevo abrir save | zonas | lazo1 lazo2 lazo3 lazo4 lazo5 | sirena reles "
                             "extinguishing | eventos gen_events | pccent centpc"));
}

// Every menu and entry in its place with its text, and every toolbar tooltip, in each language.
TEST_F(VentanaTest, MenusAndToolbarCarryTheirTextsInEveryLanguage)
{
    // One expected menu entry: its object name and the catalogue id of its text.
    struct Entrada {
        const char *nombre; // "-" a separator
        int textId;         // 0: the fixed caption "FLASHOR"
    };
    struct Menu {
        const char *nombre;
        int textId;
        std::vector<Entrada> entradas;
    };
    // Listed in menu-bar order. Each textId is looked up with texto() in the language under test.
    const Menu menus[] = {
        {"archivo", 1001, {{"ArchNuevo", 1002}, {"ArchAbrir", 1003}, {"Save", 1194}, {"Delete", 1196},
                           {"-", 0}, {"ArchSalir", 1004}}},
        {"Zonas", 1005, {{"ZonasTextos", 1006}}},
        {"LazosG", 1007, {{"Lazo1", 1008}, {"Lazo2", 1009}, {"-", 0}, {"Lazo3", 1010}, {"Lazo4", 1011},
                          {"Lazo5", 1012}}},
        {"Salidas", 1013, {{"Ssirenas", 1014}, {"Sreles", 1015}, {"Sextinciones", 1181}}},
        {"EvLogicos", 1016, {{"EvConfig", 1017}, {"GeneralEvents", 1200}}},
        {"Comunic", 1018, {{"ComEnviar", 1019}, {"ComRecibir", 1020}, {"FLASHOR", 0}}},
        {"IdiomasG", 1045, {{"Castellano", 1046}, {"Ingles", 1047}, {"Italiano", 1048}, {"Russian", 1191},
                            {"Czech", 1199}, {"Polish", 1210}, {"Danish", 1212}}},
        {"Ayuda", 1021, {{"AyudaAcercaDe", 1022}}},
    };
    struct Consejo {
        const char *clave;
        int textId; // 0: no tooltip
    };
    // Tooltip ids for the toolbar buttons, keyed by button name.
    const Consejo consejos[] = {
        {"nuevo", 1028}, {"abrir", 1029}, {"save", 0}, {"zonas", 1030}, {"lazo1", 1031}, {"lazo2", 1032},
        {"lazo3", 1033}, {"lazo4", 1034}, {"lazo5", 1035}, {"sirena", 1036}, {"reles", 1037},
        {"extinguishing", 1198}, {"eventos", 1017}, {"gen_events", 1200}, {"pccent", 1039}, {"centpc", 1040},
    };
    // Each language index from 0 to kLanguageCount-1 is stored before a fresh window is built.
    // ventana_.reset() comes first so that the old window is gone before the setting changes.
    for (int idioma = 0; idioma < kLanguageCount; ++idioma) {
        SCOPED_TRACE(idioma);
        ventana_.reset();
        seccion()->setValue(QStringLiteral("Idioma"), QString::number(idioma));
        Inicio &v = arrancar();
        const QList<QAction *> barra = v.menuBar()->actions();
        // These sizes are asserted because the loops below index menus[m] and esperado.entradas by
        // the actual counts.
        ASSERT_EQ(barra.size(), qsizetype(std::size(menus)));
        for (qsizetype m = 0; m < barra.size(); ++m) {
            const Menu &esperado = menus[m];
            SCOPED_TRACE(esperado.nombre);
            ASSERT_NE(barra[m]->menu(), nullptr);
            EXPECT_EQ(barra[m]->menu()->objectName(), QLatin1String(esperado.nombre));
            EXPECT_EQ(barra[m]->text(), texto(esperado.textId, idioma));
            const QList<QAction *> entradas = barra[m]->menu()->actions();
            ASSERT_EQ(entradas.size(), qsizetype(esperado.entradas.size()));
            for (qsizetype e = 0; e < entradas.size(); ++e) {
                const Entrada &n = esperado.entradas[std::size_t(e)];
                SCOPED_TRACE(n.nombre);
                if (QLatin1String(n.nombre) == QLatin1String("-")) {
                    EXPECT_TRUE(entradas[e]->isSeparator());
                    continue;
                }
                EXPECT_EQ(entradas[e]->objectName(), QLatin1String(n.nombre));
                // FLASHOR has textId 0, so it keeps the same caption in every language.
                EXPECT_EQ(entradas[e]->text(), n.textId ? texto(n.textId, idioma) : QStringLiteral("FLASHOR"));
            }
        }
        for (const Consejo &c : consejos) {
            SCOPED_TRACE(c.clave);
            const QString consejo = boton(c.clave)->toolTip();
            if (c.textId)
                EXPECT_EQ(consejo, texto(c.textId, idioma));
            else
                EXPECT_EQ(consejo, boton(c.clave)->text().remove(QLatin1Char('&')));
        }
    }
}

// Within the menu bar and within each menu, no two entries share an accelerator letter.
TEST_F(VentanaTest, AcceleratorsDoNotClashInAnyLanguage)
{
    // Collects the lowercase letter after the first '&' of each non-separator text, for example
    // "&New" gives "n". A text with no '&', or with '&' as its last character, adds nothing.
    auto letras = [](const QList<QAction *> &acciones) {
        QStringList l;
        for (QAction *a : acciones) {
            const QString t = a->text();
            const qsizetype amp = t.indexOf(QLatin1Char('&'));
            if (!a->isSeparator() && amp >= 0 && amp + 1 < t.size())
                l << t.mid(amp + 1, 1).toLower();
        }
        return l;
    };
    // Sorting a copy puts equal letters next to each other. Each extra occurrence is then
    // reported: a, n, a, a sorts to a, a, a, n and gives a, a.
    auto repetidas = [](QStringList l) {
        l.sort();
        QStringList r;
        for (qsizetype i = 1; i < l.size(); ++i)
            if (l[i] == l[i - 1])
                r << l[i];
        return r;
    };
    for (int idioma = 0; idioma < kLanguageCount; ++idioma) {
        SCOPED_TRACE(idioma);
        ventana_.reset();
        seccion()->setValue(QStringLiteral("Idioma"), QString::number(idioma));
        Inicio &v = arrancar();
        EXPECT_EQ(repetidas(letras(v.menuBar()->actions())), QStringList());
        for (QAction *m : v.menuBar()->actions())
            EXPECT_EQ(repetidas(letras(m->menu()->actions())), QStringList()) << qPrintable(m->menu()->objectName());
    }
}

// One stored-setting case: the stored string, how to read the loaded field, the expected value,
// and the string the store holds afterwards.
struct CasoAjuste {
    const char *clave;
    const char *guardado;
    // Wrapped in QVariant so that one table covers bool, qint16 and int fields.
    std::function<QVariant()> leido;
    QVariant esperado;
    const char *guardadoDespues; // what the store holds after the load
};

TEST_F(VentanaTest, StoredSettingsAreConvertedByTheirRules)
{
    auto central = [] { return QVariant(ajustes().Central); };
    auto tcp = [] { return QVariant(ajustes().TcpIp); };
    auto modem = [] { return QVariant(ajustes().Modem); };
    auto puerto = [] { return QVariant(ajustes().Puerto); };
    auto ipPort = [] { return QVariant(int(ajustes().IpPort)); };
    auto idioma = [] { return QVariant(Idioma()); };
    // Numeric strings are rounded half to even. A value out of range or not a number leaves the
    // field at what it held after ajustes() = {}. Only a number equal to 1 turns the flags on. The
    // store keeps the written string except where "none" is replaced by the default.
    const CasoAjuste casos[] = {
        {"TcpIp", "1", tcp, true, "1"},
        {"TcpIp", "0", tcp, false, "0"},
        {"TcpIp", "2", tcp, false, "2"},
        {"TcpIp", "-1", tcp, false, "-1"},
        {"TcpIp", "1.0", tcp, true, "1.0"},
        {"TcpIp", "yes", tcp, false, "yes"},     // no number: keeps the value it had (False)
        {"Modem", "1", modem, true, "1"},
        {"Modem", "none", modem, false, "0"},    // "none" counts as missing: default written back
        {"Central", "12", central, qint16(12), "12"},
        {"Central", " 7 ", central, qint16(7), " 7 "},
        {"Central", "2.5", central, qint16(2), "2.5"},   // halves go to the even neighbour
        {"Central", "3.5", central, qint16(4), "3.5"},
        {"Central", "40000", central, qint16(0), "40000"}, // beyond 16 bits: no conversion
        {"Central", "abc", central, qint16(0), "abc"},
        {"Central", "none", central, qint16(1), "1"},
        {"Puerto", "-3", puerto, qint16(-3), "-3"},
        {"IpPort", "32768", ipPort, 32768, "32768"},       // a TCP port takes 16 bits unsigned
        {"IpPort", "65535", ipPort, 65535, "65535"},
        {"IpPort", "65535.5", ipPort, 0, "65535.5"},      // beyond the range: no conversion
        {"IpPort", "-1", ipPort, 0, "-1"},
        {"Idioma", "3", idioma, int(kRussian), "3"},
        {"Idioma", "abc", idioma, int(kSpanish), "abc"}, // keeps the value of a fresh start
        {"Idioma", "9", idioma, int(kEnglish), "9"},     // outside the table: English shown
        {"Idioma", "-1", idioma, int(kEnglish), "-1"},
    };
    // Each case starts clean: the window is destroyed, the language is Spanish, Ajustes is reset
    // and the settings file is removed, so only the one key is stored.
    for (const CasoAjuste &c : casos) {
        SCOPED_TRACE(std::string(c.clave) + "=" + c.guardado);
        ventana_.reset();
        // Spanish is the value an unparsable "Idioma" keeps, as the "abc" case expects.
        setIdioma(kSpanish);
        ajustes() = {};
        QFile::remove(seccion()->fileName());
        seccion()->setValue(QLatin1String(c.clave), QLatin1String(c.guardado));
        arrancar();
        EXPECT_EQ(c.leido(), c.esperado);
        EXPECT_EQ(guardado(c.clave), QLatin1String(c.guardadoDespues));
    }
}

// These three are free text: they reach Ajustes exactly as stored, with spaces kept.
TEST_F(VentanaTest, TextSettingsAreTakenAsStored)
{
    seccion()->setValue(QStringLiteral("Ip"), QStringLiteral("192.168.1.20"));
    seccion()->setValue(QStringLiteral("Telefono"), QStringLiteral("0034 911 22"));
    seccion()->setValue(QStringLiteral("AT"), QStringLiteral("ATX3DT"));
    arrancar();
    EXPECT_EQ(ajustes().Ip, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(ajustes().Telefono, QStringLiteral("0034 911 22"));
    EXPECT_EQ(ajustes().AT, QStringLiteral("ATX3DT"));
}

TEST_F(VentanaTest, ConnectionSettingsAreWrittenBackAsText)
{
    arrancar();
    Ajustes a;
    a.Central = 5;
    a.Puerto = 3;
    a.TcpIp = true;
    a.Ip = QStringLiteral("10.0.0.7");
    a.IpPort = 4001;
    a.Telefono = QStringLiteral("9,,555 12"); // commas are the modem's pauses
    a.AT = QStringLiteral("ATDP");
    a.Modem = false;
    // Writes only the connection fields. Idioma keeps the "1" written as a default at start-up.
    guardarAjustesConexion(*seccion(), a);
    EXPECT_EQ(guardado("Central"), QStringLiteral("5"));
    EXPECT_EQ(guardado("TcpIp"), QStringLiteral("1"));
    EXPECT_EQ(guardado("Modem"), QStringLiteral("0"));
    EXPECT_EQ(guardado("IpPort"), QStringLiteral("4001"));
    EXPECT_EQ(guardado("Idioma"), QStringLiteral("1")); // never written by a transfer
    // Both Ajustes and the window are reset, so the values after restart can only come from the
    // store.
    ajustes() = {};
    ventana_.reset();
    arrancar();
    EXPECT_EQ(ajustes().Ip, QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(ajustes().TcpIp);
    EXPECT_EQ(ajustes().Puerto, 3);
    EXPECT_EQ(ajustes().Telefono, QStringLiteral("9,,555 12"));
}

// A stored "3" selects Russian. This changes the title, the checked entry, the ANSI code page and
// Qt's own button texts.
TEST_F(VentanaTest, StoredRussianLocalisesTheWindow)
{
    seccion()->setValue(QStringLiteral("Idioma"), QStringLiteral("3"));
    Inicio &v = arrancar();
    EXPECT_EQ(v.windowTitle(), texto(1000, kRussian));
    EXPECT_EQ(marcados(v), QStringList{QStringLiteral("Russian")});
    EXPECT_EQ(varnel::ansiCodePage(), 1251);
    EXPECT_EQ(varnel::test::qtCancelText(), QStringLiteral("Отмена"));
}

// An index outside the language table shows English with code page 1252, but the stored "9" is
// left as written.
TEST_F(VentanaTest, LanguageOutsideTheTableShowsEnglishAndKeepsTheStoredValue)
{
    seccion()->setValue(QStringLiteral("Idioma"), QStringLiteral("9"));
    Inicio &v = arrancar();
    EXPECT_EQ(v.windowTitle(), texto(1000, kEnglish));
    EXPECT_EQ(accion("ArchAbrir")->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(marcados(v), QStringList{QStringLiteral("Ingles")});
    EXPECT_EQ(guardado("Idioma"), QStringLiteral("9"));
    EXPECT_EQ(varnel::ansiCodePage(), 1252);
}

TEST_F(VentanaTest, LanguageChangeSwitchesEverythingAndWarnsOnlyWhenACodePageCannotBeConverted)
{
    struct Caso {
        const char *entrada;
        int indice;
        bool aviso;
        const char *qtCancel;  // Qt's own standard button, from Qt's catalogue
    };
    // This program converts every code page itself; a converter missing for 1250 stands for a
    // system that lacks one.
    convierteCodePage_ = [](int codePage) { return codePage != 1250; };
    // The steps are triggered in sequence on one window. The last one repeats English to show that
    // choosing the current language again still works without a warning.
    const Caso pasos[] = {
        {"Danish", 6, false, "Annuller"},  {"Russian", 3, false, "Отмена"},  {"Czech", 4, true, "Zrušit"},
        {"Polish", 5, true, "Anuluj"},     {"Italiano", 2, false, "Annulla"}, {"Castellano", 0, false, "Cancelar"},
        {"Ingles", 1, false, "Cancel"},    {"Ingles", 1, false, "Cancel"},
    };
    Inicio &v = arrancar();
    for (const Caso &p : pasos) {
        SCOPED_TRACE(p.entrada);
        // The messages are cleared for each step, so the expectation covers only this trigger.
        guion_.mensajes.clear();
        accion(p.entrada)->trigger();
        EXPECT_EQ(guion_.mensajes, p.aviso ? QList<int>{kStrCodePage} : QList<int>{});
        EXPECT_EQ(Idioma(), p.indice);
        EXPECT_EQ(guardado("Idioma"), QString::number(p.indice));
        EXPECT_EQ(marcados(v), QStringList{QLatin1String(p.entrada)});
        EXPECT_EQ(v.windowTitle(), texto(1000, p.indice));
        EXPECT_EQ(accion("ArchNuevo")->text(), texto(1002, p.indice));
        EXPECT_EQ(varnel::ansiCodePage(), codePageDeIdioma(p.indice));
        EXPECT_EQ(varnel::test::qtCancelText(), QString::fromUtf8(p.qtCancel));
        // No project is open, so after each rebuild only the always-enabled commands stay on.
        EXPECT_EQ(habilitados(), kSiempreHabilitados);
    }
}

// With the default converter, every code page in the language table is supported, so going through
// all of them shows no message.
TEST_F(VentanaTest, EveryLanguageOfTheMenuIsConvertedWithoutAWarning)
{
    arrancar();
    for (const auto &i : kIdiomas) {
        SCOPED_TRACE(i.entrada);
        EXPECT_TRUE(varnel::codePageSupported(i.codePage));
        accion(i.entrada)->trigger();
    }
    EXPECT_TRUE(guion_.mensajes.isEmpty());
}

// Russian's code page 1251 is refused here. arrancar(true) lets a real QMessageBox appear, which
// AlAbrirseModal catches and closes with Ok.
TEST_F(VentanaTest, CodePageWarningIsShownInTheLanguageBeingLeft)
{
    convierteCodePage_ = [](int codePage) { return codePage != 1251; };
    arrancar(true);
    QString mostrado;
    AlAbrirseModal aviso([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        mostrado = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    accion("Russian")->trigger();
    EXPECT_TRUE(aviso.visto());
    // The warning is in English, the language being left, while the title afterwards is already
    // Russian.
    EXPECT_EQ(mostrado, texto(1193, kEnglish));
    EXPECT_EQ(ventana_->windowTitle(), texto(1000, kRussian));
}

TEST_F(VentanaTest, LanguageChangeKeepsAnUnsavedProjectOpenWithItsEdits)
{
    Inicio &v = arrancar();
    const QString proyecto = proyectoAbierto();
    const QString copia = v.store().RutaProyecto();
    // Edits the working copy directly in its database and then marks the project unsaved, as an
    // editor change would.
    ASSERT_TRUE(fixtures::execute(copia, {QStringLiteral("UPDATE Zonas SET txtzona='EDITED' WHERE Zona=1")}));
    v.setSaved(false);
    // A cancelled close first: the reopen must still not refresh the working copy.
    guion_.perdida << false;
    v.close();
    ASSERT_TRUE(v.store().unloadCancelled());
    // A snapshot of the working copy after the cancelled close, used to prove that the language
    // rebuild neither reloads nor refreshes it.
    const QByteArray editada = contenido(copia);

    accion("Italiano")->trigger();

    EXPECT_TRUE(v.store().isProjectOpen());
    EXPECT_FALSE(v.isSaved());
    EXPECT_EQ(v.store().RutaProyecto(), copia);
    EXPECT_EQ(v.store().archivos().proyecto, proyecto);
    EXPECT_EQ(panel(1)->text(), proyecto);
    // The working copy keeps the edit and the project file lacks it, so the rebuild neither
    // reloaded from the project nor saved into it.
    EXPECT_EQ(contenido(copia), editada);
    EXPECT_NE(contenido(proyecto), editada);
    EXPECT_TRUE(accion("Save")->isEnabled());
    EXPECT_TRUE(accion("Delete")->isEnabled());
    EXPECT_TRUE(accion("Lazo3")->isEnabled());
    EXPECT_TRUE(boton("centpc")->isEnabled());
    EXPECT_EQ(v.windowTitle(), texto(1000, kItalian));
    EXPECT_EQ(guion_.preguntasPerdida, 1); // the rebuild asks nothing
}

TEST_F(VentanaTest, LanguageChangeWithoutProjectLeavesNoneOpen)
{
    Inicio &v = arrancar();
    accion("Polish")->trigger();
    EXPECT_FALSE(v.store().isProjectOpen());
    EXPECT_FALSE(accion("Save")->isEnabled());
    EXPECT_EQ(habilitados(), kSiempreHabilitados);
}

TEST_F(VentanaTest, ClosingWithUnsavedChangesAsksAndHonoursTheAnswer)
{
    Inicio &v = arrancar();
    proyectoAbierto();
    // programaTerminado is expected only when a close goes through.
    QSignalSpy fin(&v, &Inicio::programaTerminado);
    v.setSaved(false);

    // The first answer refuses to lose changes: the close fails and the project stays loaded.
    guion_.perdida << false;
    EXPECT_FALSE(v.close());
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.store().unloadCancelled());
    EXPECT_TRUE(v.store().isProjectOpen());
    EXPECT_EQ(fin.count(), 0);

    // The second answer accepts: the window hides, the cancel flag clears and the program ends
    // once.
    guion_.perdida << true;
    EXPECT_TRUE(v.close());
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(v.store().unloadCancelled());
    EXPECT_EQ(fin.count(), 1);
    EXPECT_EQ(guion_.preguntasPerdida, 2);
}

// A saved project closes without any question, is unloaded, and ends the program.
TEST_F(VentanaTest, ClosingWhenSavedAsksNothing)
{
    Inicio &v = arrancar();
    proyectoAbierto();
    QSignalSpy fin(&v, &Inicio::programaTerminado);
    EXPECT_TRUE(v.close());
    EXPECT_EQ(guion_.preguntasPerdida, 0);
    EXPECT_FALSE(v.store().isProjectOpen());
    EXPECT_EQ(fin.count(), 1);
}

TEST_F(VentanaTest, CloseQuestionIsTheRealMessageBoxWithCancelAsDefault)
{
    // The real question box appears. Its default must be Cancel, and clicking Cancel keeps the
    // window open.
    Inicio &v = arrancar(true);
    v.setSaved(false);
    QMessageBox::StandardButton porDefecto = QMessageBox::NoButton;
    QString titulo, mensaje;
    AlAbrirseModal pregunta([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        porDefecto = box->standardButton(box->defaultButton());
        titulo = box->windowTitle();
        mensaje = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(v.close());
    EXPECT_TRUE(pregunta.visto());
    EXPECT_EQ(porDefecto, QMessageBox::Cancel);
    EXPECT_EQ(titulo, AppTitle());
    EXPECT_EQ(mensaje, texto(1195, kEnglish));
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.store().unloadCancelled());
}

// ArchSalir follows the same question path as closing the window. Each trigger uses up one queued
// answer.
TEST_F(VentanaTest, ExitAsksOnceWhenUnsavedAndEndsTheProgram)
{
    Inicio &v = arrancar();
    QSignalSpy fin(&v, &Inicio::programaTerminado);
    v.setSaved(false);
    guion_.perdida << false;
    accion("ArchSalir")->trigger();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(fin.count(), 0);

    guion_.perdida << true;
    accion("ArchSalir")->trigger();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(fin.count(), 1);
    EXPECT_EQ(guion_.preguntasPerdida, 2);
}

// Each section command must emit editorSolicitado once, carrying its editor kind and loop number.
// Editors that are not loops get loop 0.
TEST_F(VentanaTest, SectionCommandsOpenTheirEditorsFromMenuAndToolbarAlike)
{
    Inicio &v = arrancar();
    proyectoAbierto();
    QSignalSpy editores(&v, &Inicio::editorSolicitado);
    using E = Inicio::Editor;
    struct Caso {
        const char *menu;
        const char *boton;
        E editor;
        int lazo;
    };
    const Caso casos[] = {
        {"ZonasTextos", "zonas", E::TxtZonas, 0},   {"Lazo1", "lazo1", E::DirLazos, 1},
        {"Lazo2", "lazo2", E::DirLazos, 2},         {"Lazo3", "lazo3", E::DirLazos, 3},
        {"Lazo4", "lazo4", E::DirLazos, 4},         {"Lazo5", "lazo5", E::DirLazos, 5},
        {"Ssirenas", "sirena", E::SalSirenas, 0},   {"Sreles", "reles", E::SalReles, 0},
        {"Sextinciones", "extinguishing", E::SalExtinciones, 0},
        {"EvConfig", "eventos", E::EvlLogicos, 0},  {"GeneralEvents", "gen_events", E::GeneralEventsDlg, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.menu);
        // accion() and boton() return the same QAction (see the next test), so each pair triggers
        // it twice and checks that the second trigger emits again.
        for (QAction *a : {accion(c.menu), boton(c.boton)}) {
            editores.clear();
            a->trigger();
            ASSERT_EQ(editores.count(), 1);
            EXPECT_EQ(editores[0][0].value<E>(), c.editor);
            EXPECT_EQ(editores[0][1].toInt(), c.lazo);
        }
    }
}

TEST_F(VentanaTest, EachToolbarButtonIsItsMenuEntry)
{
    arrancar();
    const std::pair<const char *, const char *> pares[] = {
        {"nuevo", "ArchNuevo"}, {"abrir", "ArchAbrir"}, {"save", "Save"}, {"zonas", "ZonasTextos"},
        {"lazo1", "Lazo1"}, {"lazo2", "Lazo2"}, {"lazo3", "Lazo3"}, {"lazo4", "Lazo4"}, {"lazo5", "Lazo5"},
        {"sirena", "Ssirenas"}, {"reles", "Sreles"}, {"extinguishing", "Sextinciones"},
        {"eventos", "EvConfig"}, {"gen_events", "GeneralEvents"}, {"pccent", "ComEnviar"}, {"centpc", "ComRecibir"},
    };
    for (const auto &[clave, entrada] : pares)
        EXPECT_EQ(boton(clave), accion(entrada)) << clave;
    // The menus show texts only.
    EXPECT_FALSE(accion("Lazo1")->isIconVisibleInMenu());
    EXPECT_FALSE(accion("Lazo1")->icon().isNull());
}

TEST_F(VentanaTest, SendAndReceiveOpenTheTransferOptionsInTheirDirection)
{
    arrancar();
    proyectoAbierto();
    accion("ComEnviar")->trigger();
    boton("pccent")->trigger();
    accion("ComRecibir")->trigger();
    boton("centpc")->trigger();
    // transferencia_.llamadas records each direction argument in call order: false for send, true
    // for receive.
    EXPECT_EQ(transferencia_.llamadas, (QList<bool>{false, false, true, true}));
}

TEST_F(VentanaTest, TransferOptionsFormTakesItsDirectionAndTheGeneralEventsBlock)
{
    arrancar();
    const QString viejo = tmp_.filePath(QStringLiteral("viejo.vr7"));
    // A project without the general events block must come out with its checkbox unchecked and
    // disabled in both directions.
    ASSERT_TRUE(fixtures::makeProjectWithoutGeneralEvents(viejo));
    abrir(viejo);
    ASSERT_TRUE(ventana_->genEventsBlocked());

    FormularioSeleccion formulario(ventana_->store());
    for (const bool recibir : {false, true}) {
        QString titulo;
        bool marcado = true, habilitado = true;
        AlAbrirseModal form([&](QWidget *w) {
            titulo = w->windowTitle();
            auto *ck = w->findChild<QCheckBox *>(QStringLiteral("ckGeneralEvents"));
            ASSERT_NE(ck, nullptr);
            marcado = ck->isChecked();
            habilitado = ck->isEnabled();
            // Clicking Cancelar closes the modal so that mostrar() returns.
            w->findChild<QPushButton *>(QStringLiteral("Cancelar"))->click();
        });
        formulario.mostrar(recibir, ventana_.get());
        EXPECT_TRUE(form.visto());
        // Text 1026 titles the send form and 1027 the receive form.
        EXPECT_EQ(titulo, texto(recibir ? 1027 : 1026, kEnglish));
        EXPECT_FALSE(marcado);
        EXPECT_FALSE(habilitado);
    }
    const QString nuevo = config() + QStringLiteral("/Nuevo.vr7");
    ASSERT_TRUE(fixtures::copyTemplate(nuevo));
    abrir(nuevo);
    // Built without being shown, since the checkbox state is set at construction for a project
    // that has the block.
    Seleccion form(ventana_->store(), ventana_.get());
    EXPECT_TRUE(form.findChild<QCheckBox *>(QStringLiteral("ckGeneralEvents"))->isEnabled());
}

TEST_F(VentanaTest, FlashorIsStartedByItsPathInTheProgramFolder)
{
    arrancar();
    accion("FLASHOR")->trigger();
    // iniciados_ records the path that would be started: the program folder plus "/flashor".
    EXPECT_EQ(iniciados_, QStringList{programa_ + QStringLiteral("/flashor")});
}

TEST_F(VentanaTest, FlashorReallyStartsAndAMissingOneIsIgnored)
{
    // The last two services are left empty, unlike in arrancar(), and this test expects a real
    // process start. The first trigger, before the script exists, must show nothing.
    ventana_ = std::make_unique<Inicio>(varnel::ProgramFolder(programa_), ServiciosInicio{&guion_, &transferencia_, {}, {}});
    // Not there yet: nothing is shown.
    ventana_->menuBar()->findChild<QAction *>(QStringLiteral("FLASHOR"))->trigger();
    EXPECT_TRUE(guion_.mensajes.isEmpty());

    const QString marca = tmp_.filePath(QStringLiteral("started"));
    QFile script(programa_ + QStringLiteral("/flashor"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script only creates the marker file, so the file's existence proves the program ran.
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marca).toUtf8());
    script.close();
    // The owner-execute bit is needed: a file without it is refused, as the last test shows.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ventana_->menuBar()->findChild<QAction *>(QStringLiteral("FLASHOR"))->trigger();
    QElapsedTimer espera;
    espera.start();
    // Polls for up to 10 s, handling events in 50 ms slices while the started program runs.
    while (!QFileInfo::exists(marca) && espera.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QFileInfo::exists(marca));
}

TEST_F(VentanaTest, AboutBoxShowsTheVersionInTheCurrentLanguage)
{
    // The minor and revision numbers are written next to each other after the dot: (3,0,8) gives
    // "3.08" and (10,12,0) gives "10.120". The suffix stays the same.
    EXPECT_EQ(textoVersion(3, 0, 8), QStringLiteral("Cendra-CONFIG v3.08-223"));
    EXPECT_EQ(textoVersion(10, 12, 0), QStringLiteral("Cendra-CONFIG v10.120-223"));

    // "2" selects Italian, so the title and the OK caption must come from the Italian texts.
    seccion()->setValue(QStringLiteral("Idioma"), QStringLiteral("2"));
    arrancar();
    QString titulo, version, ok;
    AlAbrirseModal caja([&](QWidget *w) {
        titulo = w->windowTitle();
        version = w->findChild<QLabel *>(QStringLiteral("lblVersion"))->text();
        auto *boton = w->findChild<QPushButton *>(QStringLiteral("cmdOK"));
        ok = boton->text();
        EXPECT_TRUE(boton->isDefault());
        boton->click();
    });
    accion("AyudaAcercaDe")->trigger();
    EXPECT_TRUE(caja.visto());
    EXPECT_EQ(titulo, texto(1000, kItalian));
    EXPECT_EQ(version, QStringLiteral("Cendra-CONFIG v3.08-223"));
    EXPECT_EQ(ok, texto(1043, kItalian));
}

TEST_F(VentanaTest, LogoComesFromTheCurrentFolderWhenThere)
{
    const QString anterior = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp_.path()));
    arrancar();
    const QSize incorporado = ventana_->findChild<QLabel *>(QStringLiteral("igLogo"))->size();

    // A 37×23 image differs from the built-in logo, so the label's size shows which one was
    // loaded.
    QImage bmp(37, 23, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    ASSERT_TRUE(bmp.save(tmp_.filePath(QStringLiteral("logo.bmp")), "BMP"));
    ventana_.reset();
    arrancar();
    EXPECT_EQ(ventana_->findChild<QLabel *>(QStringLiteral("igLogo"))->size(), QSize(37, 23));
    EXPECT_NE(incorporado, QSize(37, 23));
    // The test restores the working folder so that later tests do not look for a logo in the
    // temporary folder.
    QDir::setCurrent(anterior);
}

TEST(CarpetaPrograma, GetsOneTrailingSlash)
{
    // conBarra adds a '/' only when the path lacks one, so "/" and an already slashed path come
    // back unchanged.
    EXPECT_EQ(ProjectStore::conBarra(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(ProjectStore::conBarra(QStringLiteral("/opt/varnel")), QStringLiteral("/opt/varnel/"));
    EXPECT_EQ(ProjectStore::conBarra(QStringLiteral("/opt/varnel/")), QStringLiteral("/opt/varnel/"));
}

// Only an executable file named by its absolute path is started; a bare name would be looked
// up on the search path.
TEST(IniciarPrograma, RefusesWhatIsNoExecutableFileByAbsolutePath)
{
    QTemporaryDir dir;
    const QString texto = dir.filePath(QStringLiteral("texto"));
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    // Bare names, relative paths, an empty path, a file without execute permission, a folder and a
    // missing file must all be refused.
    const QString rechazados[] = {
        QStringLiteral("sh"), QStringLiteral("./sh"), QStringLiteral("bin/sh"), QString(),
        texto, dir.path(), dir.filePath(QStringLiteral("falta")),
    };
    for (const QString &r : rechazados)
        EXPECT_FALSE(varnel::startProgram(r)) << qPrintable(r);
}
