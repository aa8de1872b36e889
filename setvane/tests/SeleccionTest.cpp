// The transfer options form: corrections, connection mode, what it saves and what it keeps.
#include "TransferPrueba.h"

#include <QFocusEvent>
#include <QMessageBox>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// Uses EXPECT_NE rather than ASSERT_NE because gtest's fatal assertions only work in functions
// returning void; a missing box is reported with its name and the null pointer is still returned.
QLineEdit *caja(QWidget &w, const char *nombre)
{
    auto *e = w.findChild<QLineEdit *>(QLatin1String(nombre));
    EXPECT_NE(e, nullptr) << nombre;
    return e;
}

// Same lookup for check boxes.
QCheckBox *casilla(QWidget &w, const char *nombre)
{
    auto *c = w.findChild<QCheckBox *>(QLatin1String(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

// Without the clip, each Start ends in the transfer window's message at once: no link opens.
class SeleccionTest : public TransferTest {
protected:
    // Runs after the base SetUp has copied control.fvr into the program folder and deletes that
    // copy, so the order of these two calls matters.
    void SetUp() override
    {
        TransferTest::SetUp();
        QFile::remove(programa_ + QStringLiteral("/control.fvr"));
    }
};

} // namespace

TEST_F(SeleccionTest, StartCorrectsTheNumbersAndSavesWhatTheyRoundTo)
{
    // One typed value: the box, the text put in it, the settings key it saves under and the value
    // expected there.
    struct Caso {
        const char *caja;
        const char *escrito;
        const char *clave;
        const char *guardado;
    };
    // Central and the serial port become 1 for zero, negatives, non-numbers and ".5", and the port
    // is capped at 16 ("20" gives 16). The TCP port accepts blanks and an exponent (" 1e3 " gives
    // 1000), halves go to the even neighbour in these cases (2.5 gives 2, 3.5 gives 4), and a
    // value out of range such as "70000" or "-3" saves 0.
    const Caso casos[] = {
        {"TxtDirCentral", "0", "Central", "1"},    {"TxtDirCentral", "-5", "Central", "1"},
        {"TxtDirCentral", "x", "Central", "1"},    {"TxtDirCentral", ".5", "Central", "1"},
        {"TxtDirCentral", "9.", "Central", "9"},   {"TxtDirCentral", "99", "Central", "99"},
        {"TxtPuerto", "20", "Puerto", "16"},       {"TxtPuerto", "0", "Puerto", "1"},
        {"TxtPuerto", "x", "Puerto", "1"},         {"TxtPuerto", "7", "Puerto", "7"},
        {"TcpPort", "x", "IpPort", "0"},           {"TcpPort", "0", "IpPort", "0"},
        {"TcpPort", "-3", "IpPort", "0"},          {"TcpPort", "0.5", "IpPort", "0"},
        {"TcpPort", "0.6", "IpPort", "0"},         {"TcpPort", "2.5", "IpPort", "2"},
        {"TcpPort", "3.5", "IpPort", "4"},         {"TcpPort", " 1e3 ", "IpPort", "1000"},
        {"TcpPort", "40000", "IpPort", "40000"},   {"TcpPort", "70000", "IpPort", "0"},
        {"TcpPort", "65535", "IpPort", "65535"},
    };
    // A new form for each case, so a value corrected by one case does not carry into the next; the
    // message list is cleared so each case must end in exactly one message.
    for (const Caso &c : casos) {
        // Failures name the box and what was typed, since one test covers every case.
        SCOPED_TRACE(std::string(c.caja) + "=" + c.escrito);
        vigilante_.mensajes.clear();
        auto form = formulario(false);
        caja(*form, c.caja)->setText(QLatin1String(c.escrito));
        // Start saves the corrected values before it finds the clip missing, so both the file and
        // the message can be checked.
        iniciar(*form);
        EXPECT_EQ(guardado(c.clave), QLatin1String(c.guardado));
        EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrFaltanComponentes});
    }
    // The last Central and TCP port cases were "99" and "65535", so Start also updates the
    // settings in memory, not only the file.
    EXPECT_EQ(ajustes().IpPort, 65535);
    EXPECT_EQ(ajustes().Central, 99);
}

// The serial port box corrects itself when it loses focus, with the same rules as Start; both
// number boxes hold at most two characters.
TEST_F(SeleccionTest, LeavingTheSerialPortCorrectsIt)
{
    auto form = formulario(false);
    QLineEdit *puerto = caja(*form, "TxtPuerto");
    EXPECT_EQ(puerto->maxLength(), 2);
    EXPECT_EQ(caja(*form, "TxtDirCentral")->maxLength(), 2);
    for (const auto &[escrito, corregido] : {std::pair{"20", "16"}, {"0", "1"}, {"x", "1"}, {"-1", "1"}, {"12", "12"}}) {
        puerto->setText(QLatin1String(escrito));
        // A synthetic focus-out sent straight to the box, so no window needs real keyboard focus.
        QFocusEvent salida(QEvent::FocusOut);
        QApplication::sendEvent(puerto, &salida);
        EXPECT_EQ(puerto->text(), QLatin1String(corregido)) << escrito;
    }
}

TEST_F(SeleccionTest, LoadShowsTheCurrentValuesAndEveryBoxTicked)
{
    Ajustes &a = ajustes();
    a.Central = 7;
    a.Puerto = 4;
    a.IpPort = 40001;
    a.Ip = QStringLiteral("10.1.2.3");
    a.Telefono = QStringLiteral("555 12");
    a.AT = QStringLiteral("ATDP");
    // Both modes load the same values; only the title differs, 1027 for receive and 1026 for send.
    for (const bool recibir : {false, true}) {
        auto form = formulario(recibir);
        EXPECT_EQ(form->windowTitle(), texto(recibir ? 1027 : 1026, kEnglish));
        EXPECT_EQ(caja(*form, "TxtDirCentral")->text(), QStringLiteral("7"));
        EXPECT_EQ(caja(*form, "TxtPuerto")->text(), QStringLiteral("4"));
        EXPECT_EQ(caja(*form, "TcpPort")->text(), QStringLiteral("40001"));
        EXPECT_EQ(caja(*form, "IpAddr")->text(), QStringLiteral("10.1.2.3"));
        EXPECT_EQ(caja(*form, "Telefono")->text(), QStringLiteral("555 12"));
        EXPECT_EQ(caja(*form, "ATSeq")->text(), QStringLiteral("ATDP"));
        // Every section box is ticked on load, whatever was chosen before, and the form's own
        // query agrees with each box.
        for (const SeccionTransfer s : kSeccionesTransfer) {
            EXPECT_TRUE(casilla(*form, casillaSeccion(s))->isChecked()) << casillaSeccion(s);
            EXPECT_TRUE(form->marcada(s));
        }
        // Plain serial.
        EXPECT_FALSE(casilla(*form, "ckTCP")->isChecked());
        EXPECT_FALSE(casilla(*form, "ckModem")->isChecked());
        EXPECT_TRUE(casilla(*form, "ckTCP")->isEnabled());
        EXPECT_TRUE(casilla(*form, "ckModem")->isEnabled());
        // With neither mode ticked only the serial port box is enabled among the connection boxes.
        EXPECT_FALSE(caja(*form, "Telefono")->isEnabled());
        EXPECT_FALSE(caja(*form, "IpAddr")->isEnabled());
        EXPECT_TRUE(caja(*form, "TxtPuerto")->isEnabled());
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("Warning"))->text(), texto(1192, kEnglish));
        // Start is the default button, so Enter in any box starts the transfer.
        EXPECT_TRUE(form->findChild<QPushButton *>(QStringLiteral("Iniciar"))->isDefault());
    }
}

// Both modes stored at once: the form opens in TCP/IP only, disabling the modem box and its
// fields.
TEST_F(SeleccionTest, BothModesStoredOpensInTcpIpAndStartSavesTheModemOff)
{
    Ajustes &a = ajustes();
    a.TcpIp = true;
    a.Modem = true;
    auto form = formulario(false);
    EXPECT_TRUE(casilla(*form, "ckTCP")->isChecked());
    EXPECT_FALSE(casilla(*form, "ckModem")->isChecked());
    EXPECT_FALSE(casilla(*form, "ckModem")->isEnabled());
    EXPECT_FALSE(caja(*form, "Telefono")->isEnabled());
    EXPECT_FALSE(caja(*form, "ATSeq")->isEnabled());
    EXPECT_TRUE(caja(*form, "IpAddr")->isEnabled());
    EXPECT_TRUE(caja(*form, "TcpPort")->isEnabled());
    EXPECT_FALSE(caja(*form, "TxtPuerto")->isEnabled());
    // The modem flag is already cleared in memory at load, before Start is clicked.
    EXPECT_FALSE(a.Modem);
    iniciar(*form);
    // Start then writes the corrected pair to the file.
    EXPECT_EQ(guardado("TcpIp"), QStringLiteral("1"));
    EXPECT_EQ(guardado("Modem"), QStringLiteral("0"));
}

// Each click writes the mode into the settings in memory at once; while one mode is ticked the
// other box is disabled, and unticking re-enables it.
TEST_F(SeleccionTest, ModeBoxesExcludeEachOtherAndChangeTheCurrentModeAtOnce)
{
    auto form = formulario(false);
    QCheckBox *tcp = casilla(*form, "ckTCP");
    QCheckBox *modem = casilla(*form, "ckModem");
    modem->click();
    EXPECT_TRUE(ajustes().Modem);
    EXPECT_FALSE(tcp->isEnabled());
    EXPECT_TRUE(caja(*form, "Telefono")->isEnabled());
    EXPECT_TRUE(caja(*form, "TxtPuerto")->isEnabled());
    EXPECT_FALSE(caja(*form, "IpAddr")->isEnabled());
    modem->click();
    EXPECT_FALSE(ajustes().Modem);
    EXPECT_TRUE(tcp->isEnabled());
    EXPECT_FALSE(caja(*form, "Telefono")->isEnabled());
    tcp->click();
    EXPECT_TRUE(ajustes().TcpIp);
    EXPECT_FALSE(modem->isEnabled());
    EXPECT_FALSE(caja(*form, "TxtPuerto")->isEnabled());
    EXPECT_TRUE(caja(*form, "TcpPort")->isEnabled());
    tcp->click();
    EXPECT_FALSE(ajustes().TcpIp);
    EXPECT_TRUE(modem->isEnabled());
    EXPECT_TRUE(caja(*form, "TxtPuerto")->isEnabled());
    EXPECT_FALSE(caja(*form, "TcpPort")->isEnabled());
}

// The file's contents before the form opens, to prove Cancel writes nothing.
TEST_F(SeleccionTest, CancelSavesNothingButTheModeStaysForTheNextOpening)
{
    const QString antes = contenido(seccion()->fileName());
    {
        auto form = formulario(true);
        casilla(*form, "ckModem")->click();
        caja(*form, "TxtDirCentral")->setText(QStringLiteral("42"));
        auto *cancelar = form->findChild<QPushButton *>(QStringLiteral("Cancelar"));
        cancelar->click();
        // Cancel disables itself once clicked and the dialog ends rejected.
        EXPECT_FALSE(cancelar->isEnabled());
        EXPECT_EQ(form->result(), int(QDialog::Rejected));
    }
    EXPECT_EQ(contenido(seccion()->fileName()), antes);
    // The modem click reached the memory settings but not the file.
    EXPECT_EQ(guardado("Modem"), QStringLiteral("0"));
    // The 42 typed before Cancel never reached the settings.
    EXPECT_EQ(ajustes().Central, 1);
    auto form = formulario(true);
    // A new form shows the modem mode kept in memory, while the address box shows the unchanged 1.
    EXPECT_TRUE(casilla(*form, "ckModem")->isChecked());
    EXPECT_FALSE(casilla(*form, "ckTCP")->isEnabled());
    EXPECT_EQ(caja(*form, "TxtDirCentral")->text(), QStringLiteral("1"));
}

// An older project lacking general events, opened in place of the fixture's project.
TEST_F(SeleccionTest, ProjectWithoutGeneralEventsCannotMoveThem)
{
    const QString viejo = config() + QStringLiteral("/Viejo.vr7");
    ASSERT_TRUE(fixtures::makeProjectWithoutGeneralEvents(viejo));
    abrir(viejo);
    auto form = formulario(false);
    EXPECT_FALSE(casilla(*form, "ckGeneralEvents")->isChecked());
    // The box is both unticked and disabled, so that section cannot be sent or received.
    EXPECT_FALSE(casilla(*form, "ckGeneralEvents")->isEnabled());
    EXPECT_FALSE(form->marcada(SeccionTransfer::EventosGenerales));
}

// Exercises the menu commands rather than the fixture's formulario helper.
TEST_F(SeleccionTest, TheSendAndReceiveCommandsOpenTheRealForm)
{
    // The main window with its own options form.
    ventana_ = std::make_unique<Inicio>(varnel::ProgramFolder(programa_), ServiciosInicio{&guion_, nullptr, {}, {}});
    // The new window needs a project open before the commands can run.
    proyectoAbierto();
    for (const char *orden : {"ComEnviar", "ComRecibir"}) {
        QString titulo;
        // Runs when the modal form shows: records its title, then cancels it so the triggered
        // command returns.
        AlAbrirseModal form([&](QWidget *w) {
            titulo = w->windowTitle();
            w->findChild<QPushButton *>(QStringLiteral("Cancelar"))->click();
        });
        accion(orden)->trigger();
        EXPECT_TRUE(form.visto());
        // ComEnviar opens with title 1026, ComRecibir with 1027.
        EXPECT_EQ(titulo, texto(qstrcmp(orden, "ComEnviar") == 0 ? 1026 : 1027, kEnglish));
    }
}
