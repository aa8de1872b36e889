// The panel's model and version text, and what the model read changes in later exchanges.
#include "LinkFixture.h"

#include <QSqlQuery>

#include <cmath>

using varnel::HostError;

namespace {
struct Lectura {
    bool ok = false;
    int error = 0;
    QString cadena = QStringLiteral("previous");
    QVariant nvers, ntipo;
};

Lectura leer(linkor::VrConf &conf, bool ex)
{
    Lectura r;
    try {
        r.ok = ex ? conf.GetVersionStringEx(r.cadena, r.nvers, r.ntipo)
                  : conf.DescargaModelo(r.cadena, r.nvers, r.ntipo);
    } catch (const HostError &e) {
        r.error = e.number();
    }
    return r;
}
} // namespace

using Modelo = LinkFixture;

TEST_F(Modelo, TextRulesOfBothMethods)
{
    conf.setConfOpen(true);
    struct Case {
        QByteArray text;
        double versModelo; int tipoModelo; int errorModelo; // DescargaModelo
        double versEx; int tipoEx; int errorEx;             // GetVersionStringEx
    };
    const Case cases[] = {
        {"Norix-700 2.16", 2.16, 700, 0, 2.16, 700, 0},
        {"Norix-701 V2.16", 1.9, 701, 0, 2.16, 701, 0},   // a letter before the version
        {"Norix-70X 1.95", 1.95, 700, 0, 1.95, 700, 0},   // model digits that are no number
        {"Norix-702 V1.97", 1.9, 702, 0, 1.97, 702, 0},
        {"ABCDE701 2.16", 2.16, 701, 0, 2.16, 701, 0},    // no series word: slice from position 6
        {" 2.16 Norix-701", 2.16, 701, 0, 2.16, 701, 0},  // model digits run into the padding
        {"Norix-7 2.16", 2.16, 700, 0, 2.16, 700, 0},     // "7 2." is no number
        {"2.16 Norix-701", 0, 0, 5, 2.16, 701, 0},        // point at position 2
        {".16 Norix-701", 0, 0, 5, 0, 0, 5},              // point at position 1
        {"Norix-701 version 2", 0, 0, 5, 0, 0, 5},        // no point at all
        {"", 0, 0, 5, 0, 0, 5},                           // an empty text
    };
    for (const Case &c : cases) {
        panel.setBlock({255, 0, 0, 0}, c.text);
        for (bool ex : {false, true}) {
            // A known state first, to see that a failing read leaves it.
            panel.setBlock({255, 0, 0, 0}, "Norix-555 5.55");
            ASSERT_TRUE(leer(conf, false).ok);
            panel.setBlock({255, 0, 0, 0}, c.text);
            const Lectura r = leer(conf, ex);
            const double vers = ex ? c.versEx : c.versModelo;
            const int tipo = ex ? c.tipoEx : c.tipoModelo;
            const int error = ex ? c.errorEx : c.errorModelo;
            const std::string what = c.text.toStdString() + (ex ? " (Ex)" : "");
            // Cadena is set from the text even when the call then fails.
            QString expected = QString::fromLatin1(c.text);
            expected += QString(80 - expected.size(), QChar(0));
            EXPECT_EQ(r.cadena, expected) << what;
            EXPECT_EQ(r.error, error) << what;
            if (error) {
                EXPECT_FALSE(r.nvers.isValid()) << what;
                EXPECT_EQ(conf.NTipo().toInt(), 555) << what;
                EXPECT_DOUBLE_EQ(conf.NVers().toDouble(), 5.55) << what;
                continue;
            }
            EXPECT_TRUE(r.ok) << what;
            EXPECT_NEAR(r.nvers.toDouble(), vers, 1e-9) << what;
            EXPECT_EQ(r.ntipo.toInt(), tipo) << what;
            EXPECT_EQ(conf.NTipo(), r.ntipo) << what;
            EXPECT_EQ(conf.NVers(), r.nvers) << what;
        }
    }
}

TEST_F(Modelo, TextLongerThanEightyIsAnErrorBeforeCadena)
{
    conf.setConfOpen(true);
    panel.setBlock({255, 0, 0, 0}, QByteArray(81, 'x') + "Norix-701 2.16");
    for (bool ex : {false, true}) {
        const Lectura r = leer(conf, ex);
        EXPECT_NE(r.error, 0);
        EXPECT_EQ(r.cadena, QString("previous"));
        EXPECT_FALSE(conf.NTipo().isValid());
    }
    // Exactly 80 characters is fine.
    panel.setBlock({255, 0, 0, 0}, "Norix-701 2.16" + QByteArray(66, ' '));
    EXPECT_TRUE(leer(conf, true).ok);
}

TEST_F(Modelo, FailedExchangeLeavesArgumentsAndState)
{
    conf.setConfOpen(true);
    panel.setSilent(true);
    Lectura r = leer(conf, true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.cadena, QString("previous"));
    EXPECT_FALSE(r.nvers.isValid());
    EXPECT_FALSE(conf.NTipo().isValid());
}

TEST_F(Modelo, Model701SwitchesCommandsAndZoneCount)
{
    conf.setConfOpen(true);
    // A new control reads and writes as model 700.
    EXPECT_TRUE(conf.CargarZonas());
    EXPECT_EQ(panel.requestCount(), 10);
    ASSERT_FALSE(panel.received().isEmpty());
    EXPECT_EQ(static_cast<std::uint8_t>(panel.received().last().header[6]), 150);

    panel.clearLog();
    panel.setModelText("Norix-701 2.16");
    QString cadena;
    QVariant nvers, ntipo;
    ASSERT_TRUE(conf.GetVersionStringEx(cadena, nvers, ntipo));
    ASSERT_FALSE(panel.received().isEmpty());
    EXPECT_EQ(static_cast<std::uint8_t>(panel.received().last().header[6]), 151); // read before it knew
    EXPECT_TRUE(conf.esModelo701());

    panel.clearLog();
    EXPECT_TRUE(conf.CargarZonas());
    ASSERT_EQ(panel.requestCount(), 5);
    for (const auto &f : panel.received())
        EXPECT_EQ(static_cast<std::uint8_t>(f.header[6]), 160);
    panel.clearLog();
    EXPECT_TRUE(conf.DescargaZonas());
    ASSERT_EQ(panel.requestCount(), 5);
    for (const auto &f : panel.received())
        EXPECT_EQ(static_cast<std::uint8_t>(f.header[6]), 161);
    EXPECT_EQ(panel.received().last().data.left(4), QByteArray::fromHex("01 28 31 00"));

    // The state outlives opening and closing.
    conf.setConfOpen(false);
    conf.setConfOpen(true);
    EXPECT_TRUE(conf.esModelo701());
}
