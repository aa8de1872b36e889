// Manoeuvres: one block a manoeuvre, a mode and a time byte a zone, and the model 701
// walk that passes over the zones such a panel lacks.
#include "SeccionesFixture.h"

using namespace secciones;
using varnel::HostError;

namespace {
// A value for every row that tells the rows apart.
const QString kValores = QStringLiteral(
    "UPDATE Maniobras SET Modo = (Maniobra + Zona) % 9, Tiempo = 10 * ((Maniobra * Zona) % 61)");

// Gives the Modo that kValores sets for manoeuvre m and zone z, so expectations can be computed
// without reading the table. For example, m = 3 and z = 77 give 80 % 9 = 8.
int modo(int m, int z)
{
    return (m + z) % 9;
}

// Gives the Tiempo that kValores sets. It is always a multiple of ten between 0 and 600, so
// dividing by ten gives the exact time byte. For example, m = 2 and z = 40 give 80 % 61 = 19, so
// Tiempo is 190 and the byte is 19.
int tiempo(int m, int z)
{
    return 10 * ((m * z) % 61);
}

// Modo and Tiempo of every row, in key order.
QList<QVariantList> maniobras(const Secciones &s)
{
    // The ORDER BY lets lists taken before and after a send and a receive be compared row for row.
    return s.filas(QStringLiteral("SELECT Maniobra, Zona, Modo, Tiempo FROM Maniobras ORDER BY Maniobra, Zona"));
}
} // namespace

using Maniobras = Secciones;

// Model 700 writes one 210-byte block under command 150 for each of the 100 manoeuvres. Each block
// is an eight-byte address followed by a mode and time pair for each of the 100 zones. Progress is
// reported once per block as {0, 100, done}.
TEST_F(Maniobras, Model700MovesEveryRowOfTheTable)
{
    ejecutar({kValores});
    const auto enviadas = maniobras(*this);
    ASSERT_TRUE(conf.CargarManiobras());
    const auto w = escritos();
    ASSERT_EQ(w.size(), 100);
    ASSERT_EQ(progreso.size(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(byte(w[i].header, 4), 210);
        EXPECT_EQ(byte(w[i].header, 6), 150);
        ASSERT_EQ(w[i].data.size(), 210);
        EXPECT_TRUE(w[i].dataOk);
        // The address is 2, then the zero-based manoeuvre, then six zeros. This is the same order
        // as the block keys {2, i, 0, 0} that the other cases give to panel.setBlock.
        EXPECT_EQ(w[i].data.left(8), QByteArray(1, 2) + char(i) + QByteArray(6, 0));
        for (int z = 1; z <= 100; ++z) {
            // Zone z's pair starts at byte 8 + 2(z - 1), so zone 100 takes bytes 206 and 207.
            ASSERT_EQ(byte(w[i].data, 8 + 2 * (z - 1)), modo(i + 1, z)) << i << " " << z;
            ASSERT_EQ(byte(w[i].data, 9 + 2 * (z - 1)), tiempo(i + 1, z) / 10) << i << " " << z;
        }
        EXPECT_EQ(progreso[i], QList<short>({0, 100, short(i + 1)}));
    }

    reiniciar();
    // The table is zeroed first, so any row that comes back equal to what was sent must have been
    // stored by the receive.
    ejecutar({"UPDATE Maniobras SET Modo = 0, Tiempo = 0"});
    ASSERT_TRUE(conf.DescargaManiobras());
    EXPECT_EQ(maniobras(*this), enviadas);
    const auto r = lecturas();
    ASSERT_EQ(r.size(), 100);
    // The thirty-eighth read asks for manoeuvre index 0x25, which is 37, under command 151.
    EXPECT_EQ(r[37].data.left(8), hex("02 25 00 00 00 00 00 00"));
    EXPECT_EQ(byte(r[37].header, 6), 151);
    ASSERT_FALSE(progreso.isEmpty());
    EXPECT_EQ(progreso.last(), QList<short>({0, 100, 100}));
}

// Each case sets one zone of manoeuvre 1: case k goes to zone k + 1. The time is sent in tens,
// rounded half to even. So 15 gives 1.5 and rounds to 2, 25 gives 2.5 and rounds to 2, and 35
// gives 3.5 and rounds to 4. A value of -5 gives -0.5 and rounds to 0. On receive the byte is
// multiplied by ten.
TEST_F(Maniobras, TimeGoesOutInTensOfSecondsRoundedHalfToEven)
{
    struct Caso {
        int tiempo, byte, vuelta;
    };
    const Caso casos[] = {{0, 0, 0},   {5, 0, 0},     {15, 2, 20},     {25, 2, 20},     {35, 4, 40},
                          {600, 60, 600}, {2554, 255, 2550}, {-5, 0, 0}, {14, 1, 10}, {16, 2, 20}};
    const int n = int(std::size(casos));
    for (int k = 0; k < n; ++k)
        ejecutar(QStringLiteral("UPDATE Maniobras SET Modo = 3, Tiempo = ? WHERE Maniobra = 1 AND Zona = ?"),
                 {casos[k].tiempo, k + 1});
    // Cancelling after the first manoeuvre is enough here, because only manoeuvre 1's rows carry
    // the cases.
    cancelarEn = 1;
    ASSERT_TRUE(conf.CargarManiobras());
    ASSERT_FALSE(escritos().isEmpty());
    const QByteArray bloque = escritos().first().data;
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(byte(bloque, 9 + 2 * k), casos[k].byte) << casos[k].tiempo;

    ASSERT_TRUE(conf.DescargaManiobras());
    const auto f = filas(QStringLiteral("SELECT Modo, Tiempo FROM Maniobras WHERE Maniobra = 1 ORDER BY Zona"));
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(f[k], QVariantList({3, casos[k].vuelta})) << casos[k].tiempo;

    // The whole range of a received time byte.
    reiniciar();
    // A received block holds only the zone pairs, 200 bytes for 100 zones. Zone 1 therefore gets
    // mode 8 and time byte 255, which is stored as 2550.
    panel.setBlock({2, 0, 0, 0}, hex("08 ff") + QByteArray(198, 0));
    ASSERT_TRUE(conf.DescargaManiobras());
    EXPECT_EQ(filas(QStringLiteral("SELECT Modo, Tiempo FROM Maniobras WHERE Maniobra = 1 AND Zona = 1"))
                  .value(0),
              QVariantList({8, 2550}));
}

// Model 701 moves only manoeuvres 1 to 40 and zones 1 to 50, under commands 160 and 161.
TEST_F(Maniobras, Model701MovesFortyManoeuvresOfFiftyZones)
{
    ejecutar({kValores});
    const auto enviadas = maniobras(*this);
    modelo("Norix-701 2.16");
    ASSERT_TRUE(conf.CargarManiobras());
    const auto w = escritos();
    ASSERT_EQ(w.size(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(byte(w[i].header, 4), 210);
        EXPECT_EQ(byte(w[i].header, 6), 160);
        ASSERT_EQ(w[i].data.size(), 210);
        EXPECT_TRUE(w[i].dataOk);
        EXPECT_EQ(byte(w[i].data, 1), i);
        for (int z = 1; z <= 50; ++z) {
            ASSERT_EQ(byte(w[i].data, 8 + 2 * (z - 1)), modo(i + 1, z)) << i << " " << z;
            ASSERT_EQ(byte(w[i].data, 9 + 2 * (z - 1)), tiempo(i + 1, z) / 10) << i << " " << z;
        }
        // After zone 50's pair, which ends at byte 107, the other fifty pairs go out as zeros.
        EXPECT_EQ(w[i].data.mid(108, 100), QByteArray(100, 0)) << i;
    }
    ASSERT_FALSE(progreso.isEmpty());
    EXPECT_EQ(progreso.last(), QList<short>({0, 40, 40}));

    reiniciar();
    ejecutar({"UPDATE Maniobras SET Modo = 7, Tiempo = 70"});
    ASSERT_TRUE(conf.DescargaManiobras());
    ASSERT_EQ(lecturas().size(), 40);
    EXPECT_EQ(byte(lecturas().first().header, 6), 161);
    const auto recibidas = maniobras(*this);
    for (int r = 0; r < recibidas.size(); ++r) {
        const int m = recibidas[r][0].toInt();
        const int z = recibidas[r][1].toInt();
        // Rows outside manoeuvres 1 to 40 and zones 1 to 50 are never reached by the receive, so
        // they keep the 7 and 70 set just before it.
        const QVariantList esperada = m <= 40 && z <= 50 ? enviadas[r] : QVariantList({m, z, 7, 70});
        ASSERT_EQ(recibidas[r], esperada) << m << " " << z;
    }
}

TEST_F(Maniobras, OnlyModel701HasTheShorterWalk)
{
    struct Caso {
        const char *texto;
        int bloques, zonas;
    };
    // Only the model number decides the walk. The 702 and 705 panels walk like the 700.
    for (const Caso c : {Caso{"Norix-702 2.16", 100, 100}, Caso{"Norix-705 2.16", 100, 100},
                         Caso{"Norix-701 2.16", 40, 50}}) {
        modelo(c.texto);
        // Cleared so that progreso.last() comes from this model's send and not from the previous
        // case.
        progreso.clear();
        ASSERT_TRUE(conf.CargarManiobras());
        EXPECT_EQ(escritos().size(), c.bloques) << c.texto;
        ASSERT_FALSE(progreso.isEmpty()) << c.texto;
        EXPECT_EQ(progreso.last(), QList<short>({0, short(c.bloques), short(c.bloques)})) << c.texto;
        reiniciar();
        ejecutar({"UPDATE Maniobras SET Modo = 1"});
        // Blocks with no stored contents read back as 200 zero bytes.
        panel.setUnknownBlockSize(200);
        ASSERT_TRUE(conf.DescargaManiobras());
        // Blocks never written read as zeros; the rows they reach say how far the walk went.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Maniobras WHERE Modo = 0")).toInt(),
                  c.bloques * c.zonas)
            << c.texto;
        reiniciar();
    }
}

// Cancelling still returns true. The manoeuvres before the cancel point have been moved, and none
// after it.
TEST_F(Maniobras, CancelStopsAfterThatManoeuvre)
{
    ejecutar({kValores});
    cancelarEn = 5;
    EXPECT_TRUE(conf.CargarManiobras());
    EXPECT_EQ(panel.requestCount(), 5);
    EXPECT_TRUE(panel.hasBlock({2, 4, 0, 0}));
    EXPECT_FALSE(panel.hasBlock({2, 5, 0, 0}));

    reiniciar();
    ejecutar({"UPDATE Maniobras SET Modo = 0, Tiempo = 0"});
    panel.setUnknownBlockSize(200);
    cancelarEn = 2;
    EXPECT_TRUE(conf.DescargaManiobras());
    EXPECT_EQ(panel.requestCount(), 2);
    // The two manoeuvres read before the cancel bring back what the send wrote. Manoeuvre 1's rows
    // get (1 + Zona) % 9 again, and everything past manoeuvre 2 stays zero.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Maniobras WHERE Maniobra = 1 AND Modo = (1 + Zona) % 9"))
                  .toInt(),
              100);
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(Modo) FROM Maniobras WHERE Maniobra > 2")).toInt(), 0);
}

TEST_F(Maniobras, FailedBlockReturnsFalseWithEarlierManoeuvresMoved)
{
    for (int i = 0; i < 5; ++i)
        panel.setBlock({2, i, 0, 0}, QByteArray(200, char(1)));
    panel.queueFaults({varnel::sim::Fault::None, varnel::sim::Fault::None, varnel::sim::Fault::None,
                       varnel::sim::Fault::Silent, varnel::sim::Fault::Silent, varnel::sim::Fault::Silent,
                       varnel::sim::Fault::Silent});
    EXPECT_FALSE(conf.DescargaManiobras());
    EXPECT_EQ(progreso.size(), 3);
    // Three manoeuvres were read before the silent exchanges: 3 × 100 rows.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Maniobras WHERE Modo = 1 AND Tiempo = 10")).toInt(), 300);
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(Modo) FROM Maniobras WHERE Maniobra > 3")).toInt(), 0);
}

TEST_F(Maniobras, ValuesThatAreNoBytesStopTheSendAtTheirManoeuvre)
{
    struct Caso {
        const char *campo;
        QVariant valor;
        int error;
    };
    // A time becomes a byte only up to 2554. The value 2555 rounds to 256 and -6 rounds to -1, so
    // both overflow, as do modes outside 0 to 255. A text time fails its conversion. Each bad
    // value is in manoeuvre 3, so the two requests counted below are manoeuvres 1 and 2.
    const Caso casos[] = {
        {"Tiempo", 2555, HostError::Overflow}, {"Tiempo", -6, HostError::Overflow},
        {"Modo", 256, HostError::Overflow},    {"Modo", -1, HostError::Overflow},
        {"Tiempo", "abc", linkor::TypeMismatch},
    };
    for (const Caso &c : casos) {
        ejecutar({"UPDATE Maniobras SET Modo = 0, Tiempo = 0"});
        ejecutar(QStringLiteral("UPDATE Maniobras SET %1 = ? WHERE Maniobra = 3 AND Zona = 77").arg(QLatin1String(c.campo)),
                 {c.valor});
        reiniciar();
        EXPECT_EQ(hostErrorNumber([&] { conf.CargarManiobras(); }), c.error) << c.campo;
        EXPECT_EQ(panel.requestCount(), 2) << c.campo;
    }
}

TEST_F(Maniobras, RowsPairWithEntriesByPositionInKeyOrder)
{
    // Rows stored out of order are still walked by manoeuvre and zone; a missing row moves
    // every later entry up by one, and the walk runs out of rows in its last manoeuvre.
    cambiarEsquema({"CREATE TABLE Copia AS SELECT * FROM Maniobras ORDER BY Maniobra DESC, Zona DESC",
                    "DELETE FROM Maniobras", "INSERT INTO Maniobras SELECT * FROM Copia", "DROP TABLE Copia"});
    ejecutar({kValores, "DELETE FROM Maniobras WHERE Maniobra = 1 AND Zona = 50"});
    EXPECT_EQ(hostErrorNumber([&] { conf.CargarManiobras(); }), linkor::Recordset::NoCurrentRecord);
    const auto w = escritos();
    ASSERT_EQ(w.size(), 99);
    // Zone 49 still holds its own row. Zone 50 takes the row of zone 51, because zone 50's row is
    // missing.
    EXPECT_EQ(byte(w[0].data, 8 + 2 * 48), modo(1, 49));
    EXPECT_EQ(byte(w[0].data, 8 + 2 * 49), modo(1, 51));
    // The shift carries across manoeuvres. Manoeuvre 1's zone 100 takes manoeuvre 2's zone 1, and
    // manoeuvre 2's zone 100 takes manoeuvre 3's zone 1.
    EXPECT_EQ(byte(w[0].data, 8 + 2 * 99), modo(2, 1));
    EXPECT_EQ(byte(w[1].data, 9 + 2 * 99), tiempo(3, 1) / 10);
}

TEST_F(Maniobras, Model701RunsOutOfRowsWhilePassingOverZones)
{
    // 3960 rows: the last manoeuvre's 50 zones are there, but not the 50 rows after them.
    ejecutar({kValores, "DELETE FROM Maniobras WHERE Maniobra > 40 OR (Maniobra = 40 AND Zona > 60)"});
    modelo("Norix-701 2.16");
    EXPECT_EQ(hostErrorNumber([&] { conf.CargarManiobras(); }), linkor::Recordset::NoCurrentRecord);
    // The row shortage shows up while the fortieth block is being built, so only 39 blocks are
    // written.
    EXPECT_EQ(escritos().size(), 39);

    reiniciar();
    ejecutar({"UPDATE Maniobras SET Modo = 5"});
    panel.setUnknownBlockSize(200);
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaManiobras(); }), linkor::Recordset::NoCurrentRecord);
    EXPECT_EQ(lecturas().size(), 40);
    // The fortieth manoeuvre's rows were stored before the walk ran out.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Maniobras WHERE Maniobra = 40 AND Modo = 0")).toInt(), 50);
}

TEST_F(Maniobras, ReplyShorterThanItsEntriesStoresNothingOfItsManoeuvre)
{
    ejecutar({"UPDATE Maniobras SET Modo = 5"});
    panel.setUnknownBlockSize(200);
    panel.setBlock({2, 1, 0, 0}, QByteArray(150, char(1)));
    // A 150-byte reply holds 75 pairs, fewer than the 100 zones need. Manoeuvre 1 has been stored
    // with zeros, manoeuvre 2 stores nothing, and the other 9900 rows keep mode 5.
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaManiobras(); }), linkor::DatosBloque::SubscriptOutOfRange);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Maniobras WHERE Maniobra = 1 AND Modo = 0")).toInt(), 100);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Maniobras WHERE Modo = 1")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Maniobras WHERE Modo = 5")).toInt(), 10000 - 100);
}
