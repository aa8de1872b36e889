// The about box: texts, keys and a fresh form at every showing.
#include "AcercaVrConf.h"
#include "RepeatedNumbers.h"
#include "TextosLinkor.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace linkor;

namespace {

// Runs ShowAboutBox and acts on the box it shows; false when no box came up.
bool mostrar(const std::function<void(Acerca &)> &accion)
{
    bool visto = false;
    // ShowAboutBox blocks in exec, so a timer polls every 5 ms from inside the modal event loop
    // until the box is the active modal widget.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto *a = qobject_cast<Acerca *>(QApplication::activeModalWidget())) {
            // The timer is stopped before the action, so the action runs once even if it processes
            // events.
            vigia.stop();
            visto = true;
            accion(*a);
        }
    });
    vigia.start(5);
    ShowAboutBox();
    // This stops the timer in case the box was never seen.
    vigia.stop();
    return visto;
}

} // namespace

TEST(AcercaVrConf, ShowsTitleAndVersionAndClosesWithEnterOrEsc)
{
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Escape}) {
        QString titulo, version, nombre;
        QSize icono;
        bool fija = false;
        // The owner starts non-null, so the null check below passes only if the callback actually
        // read the parent.
        QWidget *owner = reinterpret_cast<QWidget *>(1);
        EXPECT_TRUE(mostrar([&](Acerca &a) {
            titulo = a.windowTitle();
            nombre = a.findChild<QLabel *>(QStringLiteral("lblTitle"))->text();
            version = a.findChild<QLabel *>(QStringLiteral("lblVersion"))->text();
            // deviceIndependentSize divides by the pixel ratio, so the expected size is 64 x 48 on
            // any screen.
            icono = a.findChild<QLabel *>(QStringLiteral("picIcon"))->pixmap().deviceIndependentSize().toSize();
            owner = a.parentWidget();
            fija = a.minimumSize() == a.maximumSize() && !(a.windowFlags() & Qt::WindowMinMaxButtonsHint);
            EXPECT_TRUE(a.findChild<QPushButton *>(QStringLiteral("cmdOK"))->isDefault());
            // Return presses the default button (accept) and Escape reaches reject. Either one
            // ends exec, which lets mostrar return.
            QTest::keyClick(&a, tecla);
        }));
        EXPECT_EQ(titulo, QStringLiteral("Acerca de Norix700 Config."));
        EXPECT_EQ(nombre, QStringLiteral("Norix700 Config."));
        EXPECT_EQ(version, QStringLiteral("Versión 2.0.1"));
        EXPECT_EQ(icono, QSize(64, 48));
        EXPECT_EQ(owner, nullptr);
        EXPECT_TRUE(fija);
    }
}

TEST(AcercaVrConf, EveryShowingBuildsANewForm)
{
    EXPECT_TRUE(mostrar([](Acerca &a) {
        // The first box is altered before closing. The second showing must still show the original
        // version text, which only a newly built form would do.
        a.findChild<QLabel *>(QStringLiteral("lblVersion"))->setText(QStringLiteral("tocado"));
        a.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    }));
    QString version;
    EXPECT_TRUE(mostrar([&](Acerca &a) {
        version = a.findChild<QLabel *>(QStringLiteral("lblVersion"))->text();
        a.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    }));
    EXPECT_EQ(version, QStringLiteral("Versión 2.0.1"));
}

TEST(AcercaVrConf, TheVersionDropsTheBuildAndLeadingZeros)
{
    EXPECT_EQ(textoVersion({2, 0, 0, 1}), QStringLiteral("Versión 2.0.1"));
    // The build field (4) is dropped and 10 keeps no leading zero.
    EXPECT_EQ(textoVersion({3, 10, 4, 7}), QStringLiteral("Versión 3.10.7"));
    EXPECT_EQ(textoVersion({10, 5, 0, 12}), QStringLiteral("Versión 10.5.12"));
}

TEST(AcercaVrConf, TheLogoIsDrawnSharpAtTwiceTheSize)
{
    const QPixmap doble = logoVrConf(2.0);
    // At ratio 2 the backing pixmap is 128 x 96 physical pixels.
    EXPECT_EQ(doble.size(), QSize(128, 96));
    EXPECT_EQ(doble.deviceIndependentSize().toSize(), QSize(64, 48));
}

// The table keeps one text per number: none may be given twice.
TEST(TextosLinkor, CadaNumeroUnaVez)
{
    // A non-empty list is required so the duplicate check below cannot pass on an empty table.
    EXPECT_FALSE(numerosTextosLinkor().isEmpty());
    EXPECT_EQ(varnel::test::repeatedNumbers(numerosTextosLinkor()), QList<int>());
}
