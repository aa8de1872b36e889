// The property page through its widgets, on a control of its own.
#include "PaginaGeneral.h"
#include "VrConf.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using linkor::General;
using linkor::VrConf;

namespace {

class PaginaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conf_.setConfPort(3);
        conf_.setTcpIp(false);
        conf_.setIp(QStringLiteral("10.0.0.5"));
        conf_.setPort(1001);
        pagina_.setControl(&conf_);
        pagina_.show();
    }
    // Boxes are looked up by object name among all of the page's descendants, so the tests depend
    // on the names the page gives its widgets.
    QLineEdit *caja(const char *nombre) { return pagina_.findChild<QLineEdit *>(QLatin1String(nombre)); }
    QCheckBox *chkNet() { return pagina_.findChild<QCheckBox *>(QStringLiteral("chkNet")); }
    // Clicks the box where it is drawn.
    void marcarRed() { QTest::mouseClick(chkNet(), Qt::LeftButton, {}, QPoint(8, chkNet()->height() / 2)); }
    // Types over a box's text as a user does.
    void escribir(const char *nombre, const QString &texto)
    {
        QLineEdit *e = caja(nombre);
        // Selecting all and pressing Delete empties the box by keyboard, so the typed text goes
        // through the box's own length limit and change signals as a user's would.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }
    // Applies the page; each message box that comes up is described and answered.
    bool aplicar()
    {
        QTimer vigia;
        // Any message box apply() opens runs its own modal loop, which keeps firing this timer;
        // the lambda records the box and accepts it, so apply() can go on and return.
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                mensajes_ << caja->windowTitle() + QStringLiteral(" | ") + caja->text();
                // Every box is expected to be a plain one: no icon and OK as its only button.
                EXPECT_EQ(caja->icon(), QMessageBox::NoIcon);
                EXPECT_EQ(caja->standardButtons(), QMessageBox::Ok);
                caja->accept();
            }
        });
        vigia.start(5);
        const bool ok = pagina_.apply();
        vigia.stop();
        return ok;
    }

    // Declared before the page, so the page that was bound to it is destroyed first.
    VrConf conf_;
    General pagina_;
    // One "title | text" line per message box answered, in the order they came up.
    QStringList mensajes_;
};

const QString kMensaje = QStringLiteral("Norix700 Config. | Error: Puerto no válido o parámetros incorrectos");

} // namespace

TEST_F(PaginaTest, BindingShowsTheControlsValues)
{
    EXPECT_EQ(pagina_.windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(caja("txtConfPort")->text(), QStringLiteral("3"));
    EXPECT_EQ(caja("txtIP")->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(caja("txtPort")->text(), QStringLiteral("1001"));
    EXPECT_FALSE(chkNet()->isChecked());
    EXPECT_TRUE(caja("txtConfPort")->isEnabled());
    EXPECT_FALSE(pagina_.cambiada());
    EXPECT_EQ(pagina_.findChild<QGroupBox *>(QStringLiteral("frmSerie"))->title(), QStringLiteral("Serie"));
    EXPECT_EQ(pagina_.findChild<QGroupBox *>(QStringLiteral("frmTcp"))->title(), QStringLiteral("TCP/IP "));
    EXPECT_EQ(chkNet()->text(), QStringLiteral("Activar TCP/IP"));
    for (const auto &[etiqueta, texto] : {std::pair{"lbConfPort", "&ConfPort:"}, {"lbIP", "&IP:"}, {"lbPort", "&Port:"}})
        EXPECT_EQ(pagina_.findChild<QLabel *>(QLatin1String(etiqueta))->text(), QLatin1String(texto));
    // A control on TCP/IP shows the serial port disabled.
    VrConf red;
    red.setTcpIp(true);
    pagina_.setControl(&red);
    EXPECT_TRUE(chkNet()->isChecked());
    EXPECT_FALSE(caja("txtConfPort")->isEnabled());
}

TEST_F(PaginaTest, TheBoxesTakeAtMostTheirLengths)
{
    // Each case types too much into one box: the serial port keeps 2 characters, the address 15
    // and the port 6, so "12345678" in txtPort leaves "123456".
    const std::tuple<const char *, const char *, const char *> casos[] = {
        {"txtConfPort", "12345", "12"},
        {"txtIP", "192.168.100.200.7", "192.168.100.200"},
        {"txtPort", "12345678", "123456"},
    };
    for (const auto &[nombre, tecleado, queda] : casos) {
        escribir(nombre, QLatin1String(tecleado));
        EXPECT_EQ(caja(nombre)->text(), QLatin1String(queda)) << nombre;
    }
}

TEST_F(PaginaTest, EditingMarksThePageChanged)
{
    for (const char *nombre : {"txtConfPort", "txtIP", "txtPort"}) {
        // A page of its own for each box, so the changed state one edit leaves cannot carry into
        // the next.
        General pagina;
        pagina.setControl(&conf_);
        QSignalSpy cambios(&pagina, &General::changed);
        QTest::keyClicks(pagina.findChild<QLineEdit *>(QLatin1String(nombre)), QStringLiteral("1"));
        EXPECT_GE(cambios.count(), 1) << nombre;
        EXPECT_TRUE(pagina.cambiada()) << nombre;
    }
}

TEST_F(PaginaTest, TickingTcpIpDisablesTheSerialPortAtOnceAndApplySetsIt)
{
    QSignalSpy cambios(&pagina_, &General::changed);
    marcarRed();
    EXPECT_TRUE(chkNet()->isChecked());
    EXPECT_FALSE(caja("txtConfPort")->isEnabled());
    // Ticking emits changed exactly once, yet the control keeps TcpIp off until the page is
    // applied.
    EXPECT_EQ(cambios.count(), 1);
    EXPECT_FALSE(conf_.TcpIp());

    EXPECT_TRUE(aplicar());
    EXPECT_TRUE(conf_.TcpIp());
    EXPECT_FALSE(caja("txtConfPort")->isEnabled());

    // Unticking and applying turns TcpIp off again and re-enables the serial port box, with no
    // message box on the way.
    marcarRed();
    EXPECT_TRUE(aplicar());
    EXPECT_FALSE(conf_.TcpIp());
    EXPECT_TRUE(caja("txtConfPort")->isEnabled());
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(PaginaTest, ABadSerialPortSaysSoOnceAndTheOtherStepsStillApply)
{
    QSignalSpy avisos(&conf_, &VrConf::PropertyChanged);
    // "ab" is not a number, so applying fails with one message; the serial port keeps 3 and its
    // box is refilled with it, while address, port and TCP/IP are still written.
    escribir("txtConfPort", QStringLiteral("ab"));
    escribir("txtIP", QStringLiteral("10.0.0.9"));
    escribir("txtPort", QStringLiteral("2002"));
    marcarRed();
    EXPECT_FALSE(aplicar());
    EXPECT_EQ(mensajes_, QStringList{kMensaje});
    EXPECT_EQ(conf_.ConfPort(), 3);
    EXPECT_EQ(conf_.Ip(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(conf_.Port(), 2002);
    EXPECT_TRUE(conf_.TcpIp());
    EXPECT_EQ(caja("txtConfPort")->text(), QStringLiteral("3"));
    EXPECT_EQ(caja("txtIP")->text(), QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(chkNet()->isChecked());
    // Only the puts that went through were announced.
    QStringList nombres;
    for (const QList<QVariant> &a : avisos)
        nombres << a[0].toString();
    EXPECT_EQ(nombres, (QStringList{"Ip", "Port", "TcpIp"}));
}

TEST_F(PaginaTest, PortsTheControlAcceptsApplyAndOthersFailAndRefill)
{
    struct Caso {
        const char *caja;
        const char *texto;
        bool aplica;
    };
    // Port 70000 and -1 are refused, 0 and 40000 taken; serial port 7 is taken and 0 refused;
    // empty and non-numeric text fails in both boxes.
    const Caso casos[] = {
        {"txtPort", "70000", false}, {"txtPort", "40000", true}, {"txtPort", "0", true},   {"txtPort", "ab", false},
        {"txtPort", "", false},      {"txtPort", "-1", false},   {"txtConfPort", "7", true}, {"txtConfPort", "0", false},
        {"txtConfPort", "", false},  {"txtConfPort", "-", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + c.texto);
        // The values before this case: a refused one must leave the control at them and refill its
        // box with them.
        const int puerto = conf_.Port();
        const short serie = conf_.ConfPort();
        // A spy per case, so only this apply's announcements are counted.
        QSignalSpy avisos(&conf_, &VrConf::PropertyChanged);
        mensajes_.clear();
        escribir(c.caja, QLatin1String(c.texto));
        EXPECT_EQ(aplicar(), c.aplica);
        EXPECT_EQ(mensajes_.size(), c.aplica ? 0 : 1);
        const bool tcp = QByteArray(c.caja) == "txtPort";
        if (c.aplica) {
            EXPECT_EQ(tcp ? conf_.Port() : conf_.ConfPort(), QString::fromLatin1(c.texto).toInt());
            // A taken value gives four announcements, a refused one three: the refused property's
            // put is the one left out.
            EXPECT_EQ(avisos.count(), 4);
        } else {
            EXPECT_EQ(conf_.Port(), puerto);
            EXPECT_EQ(conf_.ConfPort(), serie);
            EXPECT_EQ(caja(c.caja)->text(), QString::number(tcp ? puerto : serie));
            EXPECT_EQ(avisos.count(), 3);
        }
    }
}
