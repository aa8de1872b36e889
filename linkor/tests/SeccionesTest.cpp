// Zone texts, general events and the panel's own outputs: their blocks byte by byte, and
// their values sent to the panel simulator and read back.
#include "AnsiCodePage.h"
#include "SeccionesFixture.h"

#include <functional>

using namespace secciones;
using varnel::HostError;

namespace {
// Gives the text that printf('Zona %-15d') stores: "Zona " plus the number, padded with blanks to
// 20. For example, 7 gives "Zona 7" followed by 14 blanks.
QString zona(int n)
{
    return QStringLiteral("Zona %1").arg(n).leftJustified(20, u' ');
}

// Reads the zone texts in zone order, one per row.
QStringList textosZonas(const Secciones &s)
{
    QStringList out;
    for (const QVariantList &f : s.filas(QStringLiteral("SELECT txtzona FROM Zonas ORDER BY Zona")))
        out << f[0].toString();
    return out;
}

// Reads the general event values in EvNum order.
QList<int> eventosGenerales(const Secciones &s)
{
    QList<int> out;
    for (const QVariantList &f : s.filas(QStringLiteral("SELECT Value FROM GeneralEvents ORDER BY EvNum")))
        out << f[0].toInt();
    return out;
}
} // namespace

// ---- zone texts -------------------------------------------------------------------

TEST_F(Secciones, ZoneBlocksCarryTwentyBytesForEachZone)
{
    // Zone 12 gets 25 characters; its record must carry only the first 20.
    ejecutar({"UPDATE Zonas SET txtzona = printf('Zona %-15d', Zona)",
              "UPDATE Zonas SET txtzona = 'ABCDEFGHIJKLMNOPQRSTUVWXY' WHERE Zona = 12"});
    ASSERT_TRUE(conf.CargarZonas());
    const auto w = escritos();
    ASSERT_EQ(w.size(), 10);
    for (int b = 0; b < 10; ++b) {
        // Header byte 4 is the data size, 210. That is an 8-byte prefix plus 10 zones of 20 bytes.
        EXPECT_EQ(byte(w[b].header, 4), 210);
        // Command 150 is what frames() counts as a write.
        EXPECT_EQ(byte(w[b].header, 6), 150);
        ASSERT_EQ(w[b].data.size(), 210);
        EXPECT_TRUE(w[b].dataOk);
        // The prefix is the section number 1, then the first and last zero-based zone of the
        // block, then zeros. For block 3 that is 1, 30, 39.
        QByteArray prefijo(8, 0);
        prefijo[0] = 1;
        prefijo[1] = char(10 * b);
        prefijo[2] = char(10 * b + 9);
        EXPECT_EQ(w[b].data.left(8), prefijo);
        for (int k = 0; k < 10; ++k) {
            // Zone numbers start at 1. Record k of block b is zone 10b + k + 1, at data offset 8 +
            // 20k.
            const int z = 10 * b + k + 1;
            const QByteArray expected = z == 12 ? QByteArray("ABCDEFGHIJKLMNOPQRST") : zona(z).toLatin1();
            EXPECT_EQ(w[b].data.mid(8 + 20 * k, 20), expected) << "zone " << z;
        }
        // Each block raises Paquetes with Min 0 and Max 100. Valor counts the zones sent so far:
        // 10, 20, up to 100.
        EXPECT_EQ(progreso[b], QList<short>({0, 100, short(10 * b + 10)}));
    }
}

TEST_F(Secciones, ZoneTextsComeBackAsTheyWereSent)
{
    const QChar nul(0);
    const QStringList casos = {
        QStringLiteral("ABCDEFGHIJKLMNO     "),                  // trailing blanks are kept
        QStringLiteral("ABCDEFGHIJKLMNO") + QString(5, nul),     // and so are NULs
        QStringLiteral("Ñandú café ¿sí? ºª£ "),                  // the code page's upper half
        QString(20, u' '),
        QStringLiteral("!\"#$%&'()*+,-./:;<=>"),
    };
    ejecutar({"UPDATE Zonas SET txtzona = printf('Zona %-15d', Zona)"});
    for (int i = 0; i < casos.size(); ++i)
        ejecutar(QStringLiteral("UPDATE Zonas SET txtzona = ? WHERE Zona = ?"), {casos[i], i + 1});
    const QStringList enviados = textosZonas(*this);
    ASSERT_TRUE(conf.CargarZonas());
    ASSERT_FALSE(escritos().isEmpty());
    // Zone 2 is the second record, at offset 28. Its 15 letters end at offset 43, so the five NULs
    // go out as zero bytes.
    EXPECT_EQ(escritos().first().data.mid(8 + 20 + 15, 5), QByteArray(5, '\0'));

    // Every row is overwritten, so only the read can restore the texts.
    ejecutar({"UPDATE Zonas SET txtzona = 'x'"});
    ASSERT_TRUE(conf.DescargaZonas());
    const QStringList recibidos = textosZonas(*this);
    for (int i = 0; i < casos.size(); ++i)
        EXPECT_EQ(recibidos[i], casos[i]) << i;
    EXPECT_EQ(recibidos, enviados);
}

TEST_F(Secciones, EveryPanelByteOfAZoneTextComesBackUnchanged)
{
    // Runs under three ANSI code pages. The blocks below hold every byte value, so a byte that one
    // code page can't map back would show up as a changed byte on the send.
    for (const int codePage : {1252, 1251, 1250}) {
        varnel::setAnsiCodePage(codePage);
        reiniciar();
        QList<QByteArray> bloques;
        for (int b = 0; b < 10; ++b) {
            QByteArray records;
            for (int k = 0; k < 200; ++k)
                records += char((200 * b + k) % 256);
            bloques << records;
            panel.setBlock({1, 10 * b, 10 * b + 9, 0}, records);
        }
        // Receive, then send back. The bytes sent must equal the bytes the panel gave.
        ASSERT_TRUE(conf.DescargaZonas());
        ASSERT_TRUE(conf.CargarZonas());
        const auto w = escritos();
        ASSERT_EQ(w.size(), 10);
        for (int b = 0; b < 10; ++b)
            EXPECT_EQ(w[b].data.mid(8, 200).toHex(' '), bloques[b].toHex(' ')) << "code page " << codePage;
    }
    // Puts back 1252 so the tests that follow run under it.
    varnel::setAnsiCodePage(1252);
}

TEST_F(Secciones, ZoneTextShorterThanTwentyStopsTheSendBeforeItsBlock)
{
    // "Zona 35" has 7 characters. Zone 35 is in block 3 (zones 31 to 40), so blocks 0 to 2 go and
    // then the send stops with error 5.
    ejecutar({"UPDATE Zonas SET txtzona = 'Zona 35' WHERE Zona = 35"});
    EXPECT_EQ(hostErrorNumber([&] { conf.CargarZonas(); }), 5);
    EXPECT_EQ(panel.requestCount(), 3);
    EXPECT_EQ(progreso.size(), 3);
}

TEST_F(Secciones, Model701LeavesZonesFiftyOneToAHundredAlone)
{
    ejecutar({"UPDATE Zonas SET txtzona = printf('Zona %-15d', Zona)"});
    // The model is read from the panel's version text. After it, only 50 zones are exchanged.
    modelo("Norix-701 2.16");
    for (int b = 0; b < 10; ++b)
        panel.setBlock({1, 10 * b, 10 * b + 9, 0}, QByteArray(200, char('A' + b)));
    ASSERT_TRUE(conf.DescargaZonas());
    const QStringList z = textosZonas(*this);
    ASSERT_EQ(z.size(), 100);
    // Zones 1 to 50 take the letters A to E. Zones 51 to 100 keep their local text.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(z[i], i < 50 ? QString(20, QChar(u'A' + i / 10)) : zona(i + 1)) << i;
    ASSERT_EQ(progreso.size(), 5);
    // With 50 zones, Max is 50 and the walk ends at Valor 50 after five blocks.
    EXPECT_EQ(progreso.last(), QList<short>({0, 50, 50}));
    ASSERT_FALSE(lecturas().isEmpty());
    // The last read asks for section 1, zones 0x28 to 0x31, which are 40 to 49.
    EXPECT_EQ(lecturas().last().data.left(4), hex("01 28 31 00"));
}

// ---- general events ---------------------------------------------------------------

TEST_F(Secciones, GeneralEventBlocksCarryTheValuesWrittenSoFar)
{
    // Events 0 to 3 become 100, 200, 300 and 400.
    ejecutar({"UPDATE GeneralEvents SET Value = 100 * (EvNum + 1)"});
    ASSERT_TRUE(conf.SetGeneralEvents());
    const auto w = escritos();
    // One block per event, four in all.
    ASSERT_EQ(w.size(), 4);
    // Each block carries all four value slots, high byte first. Events not yet sent are zero.
    // Block 2 is 0x0064=100, 0x00c8=200, 0x012c=300, then 0.
    const char *esperados[] = {"00 64 00 00 00 00 00 00", "00 64 00 c8 00 00 00 00", "00 64 00 c8 01 2c 00 00",
                               "00 64 00 c8 01 2c 01 90"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(byte(w[i].header, 4), 40);
        ASSERT_EQ(w[i].data.size(), 40);
        EXPECT_TRUE(w[i].dataOk);
        // The prefix is section 5, then the event's index, then six zeros.
        EXPECT_EQ(w[i].data.left(8), QByteArray(1, 5) + char(i) + QByteArray(6, 0));
        EXPECT_EQ(w[i].data.mid(8, 8), hex(esperados[i]));
        // The data after the four values is zero.
        EXPECT_EQ(w[i].data.mid(16, 22), QByteArray(22, 0));
        EXPECT_EQ(progreso[i], QList<short>({0, 4, short(i + 1)}));
        // The panel stores each event as its block arrives.
        EXPECT_EQ(panel.generalEvent(i), 100 * (i + 1));
    }

    reiniciar();
    // A second send picks up the new value: 999 is 0x03e7, high byte first.
    ejecutar({"UPDATE GeneralEvents SET Value = 999 WHERE EvNum = 0"});
    ASSERT_TRUE(conf.SetGeneralEvents());
    ASSERT_FALSE(escritos().isEmpty());
    EXPECT_EQ(escritos().first().data.mid(8, 2), hex("03 e7"));
}

TEST_F(Secciones, GeneralEventReadTakesOnlyItsOwnTwoBytes)
{
    // Each reply is full of other numbers; event i is read from data bytes 2i and 2i + 1.
    for (int i = 0; i < 4; ++i) {
        // Every other byte is 0x7f, so reading any byte but event i's own two would give a
        // different value.
        QByteArray records(8, char(0x7f));
        records[2 * i] = char(0);
        records[2 * i + 1] = char(10 + i);
        panel.setBlock({5, i, 0, 0}, records);
    }
    ASSERT_TRUE(conf.GetGeneralEvents());
    EXPECT_EQ(eventosGenerales(*this), QList<int>({10, 11, 12, 13}));
    const auto r = lecturas();
    ASSERT_EQ(r.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[i].data.left(8), QByteArray(1, 5) + char(i) + QByteArray(6, 0));
}

TEST_F(Secciones, GeneralEventsComeBackAsTheyWereSent)
{
    // The cases cross the byte boundary (255, 256) and reach 32767, the highest value accepted.
    const QList<QList<int>> casos = {{0, 1, 255, 256}, {999, 32767, 4096, 65}};
    for (const QList<int> &valores : casos) {
        for (int i = 0; i < 4; ++i)
            ejecutar(QStringLiteral("UPDATE GeneralEvents SET Value = ? WHERE EvNum = ?"), {valores[i], i});
        ASSERT_TRUE(conf.SetGeneralEvents());
        // Overwritten before the read, so the values must come from the panel.
        ejecutar({"UPDATE GeneralEvents SET Value = 7"});
        ASSERT_TRUE(conf.GetGeneralEvents());
        EXPECT_EQ(eventosGenerales(*this), valores);
    }
    // A later send that stops after event 0 changes only event 0 in the panel.
    ejecutar({"UPDATE GeneralEvents SET Value = 5"});
    // Cancel at Valor 1 stops after event 0's block. That makes one write on top of the eight from
    // the two cases.
    cancelarEn = 1;
    ASSERT_TRUE(conf.SetGeneralEvents());
    EXPECT_EQ(escritos().size(), 9);
    cancelarEn = -1;
    ASSERT_TRUE(conf.GetGeneralEvents());
    // The panel still holds events 1 to 3 from the second case: 32767, 4096 and 65.
    EXPECT_EQ(eventosGenerales(*this), QList<int>({5, 32767, 4096, 65}));
}

TEST_F(Secciones, ARefusedSaveIsTheGenericErrorOnlyAfterAStoredBlock)
{
    // One trigger refuses updates of event 1 only; the other refuses every zone update.
    ejecutar({"CREATE TRIGGER refused BEFORE UPDATE ON GeneralEvents WHEN NEW.EvNum = 1 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END",
              "CREATE TRIGGER refusedZones BEFORE UPDATE ON Zonas BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    conf.setConfOpen(false);
    conf.setConfOpen(true);
    panel.setBlock({5, 0, 0, 0}, hex("00 01"));
    panel.setBlock({1, 0, 9, 0}, QByteArray(200, 'z'));
    // Event 0 is saved, then event 1 is refused. After that first save the error reaches the host
    // as the generic error.
    EXPECT_EQ(hresultOf([&] { conf.GetGeneralEvents(); }), linkor::VrConf::kErrorGenerico);
    // Now event 0 is refused as well, so no save comes before the failure.
    ejecutar({"DROP TRIGGER refused",
              "CREATE TRIGGER refused BEFORE UPDATE ON GeneralEvents BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    conf.setConfOpen(false);
    conf.setConfOpen(true);
    // With no row saved, the hresult is the facility 0x800A0000 combined with the error's own
    // number, UpdateFailed.
    EXPECT_EQ(hresultOf([&] { conf.GetGeneralEvents(); }), 0x800A0000u | linkor::Recordset::UpdateFailed);
    // Zones keep the error's own number.
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaZonas(); }), linkor::Recordset::UpdateFailed);
}

// ---- panel outputs ----------------------------------------------------------------

namespace {
struct Salida {
    // The five Locales fields one panel output record carries.
    QVariant esquema, evento1, evento2, evacuacion, normal;
};
} // namespace

TEST_F(Secciones, PanelOutputRecordsAsTheyGoOut)
{
    struct Caso {
        Salida fila;
        const char *record;
    };
    // The record is five big-endian pairs. First is Esquema minus one (1 gives 00 00, 100 gives 00
    // 63, 256 gives 00 ff). Next is 00 00 when Modo_Inicial_Normal is 1, and 00 01 when it is 0.
    // Then come Evento1 and Evento2 (300 gives 01 2c, 65535 gives ff ff), and last is 00 01 for a
    // nonzero Con_Evacuacion, with -1 included.
    const Caso casos[] = {
        {{1, 300, 0, 1, 1}, "00 00 00 00 01 2c 00 00 00 01"},
        {{1, 300, 0, 1, 0}, "00 00 00 01 01 2c 00 00 00 01"},
        {{100, 999, 65535, 0, 1}, "00 63 00 00 03 e7 ff ff 00 00"},
        {{256, 0, 256, -1, 0}, "00 ff 00 01 00 00 01 00 00 01"},
    };
    for (int k = 0; k < 4; ++k) {
        const Salida &s = casos[k].fila;
        ejecutar(QStringLiteral("UPDATE Locales SET Esquema = ?, Evento1 = ?, Evento2 = ?, Con_Evacuacion = ?, "
                                "Modo_Inicial_Normal = ? WHERE id = ?"),
                 {s.esquema, s.evento1, s.evento2, s.evacuacion, s.normal, k});
    }
    ASSERT_TRUE(conf.CargarLocales());
    const auto w = escritos();
    ASSERT_EQ(w.size(), 1);
    // Header byte 4 gives the data size, 50.
    EXPECT_EQ(byte(w[0].header, 4), 50);
    EXPECT_EQ(byte(w[0].header, 6), 150);
    ASSERT_EQ(w[0].data.size(), 50);
    EXPECT_TRUE(w[0].dataOk);
    // Section 3, then zeros.
    EXPECT_EQ(w[0].data.left(8), hex("03 00 00 00 00 00 00 00"));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(w[0].data.mid(8 + 10 * k, 10).toHex(' '), hex(casos[k].record).toHex(' ')) << k;
    // The single block still raises one Paquetes with Max and Valor both 100.
    EXPECT_EQ(progreso, QList<QList<short>>({{0, 100, 100}}));
}

TEST_F(Secciones, PanelOutputRecordsAsTheyComeIn)
{
    struct Caso {
        const char *record;
        Salida esperada;
    };
    // Esquema is byte 1 plus one (04 gives 5, fe gives 255). Modo_Inicial_Normal is 1 only when
    // byte 3 is zero. Evento1 is bytes 4 and 5 and Evento2 bytes 6 and 7, high byte first.
    // Con_Evacuacion is 1 for byte 9 values 01 and ff, and 0 for 00 and 02.
    const Caso casos[] = {
        {"00 04 00 00 00 00 03 e7 00 01", {5, 0, 999, 1, 1}},
        {"ff 00 ff 02 00 01 00 02 ff 02", {1, 1, 2, 0, 0}}, // bytes 0, 2 and 8 are not read
        {"00 63 00 01 7f ff 00 00 00 00", {100, 32767, 0, 0, 0}},
        {"00 fe 00 00 00 00 00 00 00 ff", {255, 0, 0, 0, 1}},
    };
    QByteArray records;
    for (const Caso &c : casos)
        records += hex(c.record);
    panel.setBlock({3, 0, 0, 0}, records);
    ASSERT_TRUE(conf.DescargaLocales());
    const auto f = filas(QStringLiteral(
        "SELECT Esquema, Evento1, Evento2, Con_Evacuacion, Modo_Inicial_Normal, Num, Tipo FROM Locales ORDER BY id"));
    ASSERT_EQ(f.size(), 4);
    // Num and Tipo are not in the record, so the read leaves them as the template has them.
    const QList<QVariantList> sinTocar = {{1, 6}, {2, 6}, {1, 8}, {2, 8}};
    for (int k = 0; k < 4; ++k) {
        const Salida &e = casos[k].esperada;
        EXPECT_EQ(f[k], QVariantList({e.esquema, e.evento1, e.evento2, e.evacuacion, e.normal}) + sinTocar[k]) << k;
    }
    ASSERT_FALSE(lecturas().isEmpty());
    EXPECT_EQ(lecturas().first().data.left(8), hex("03 00 00 00 00 00 00 00"));
    EXPECT_EQ(progreso, QList<QList<short>>({{0, 100, 100}}));
}

TEST_F(Secciones, PanelOutputsIgnoreCancelAndFollowTheModel)
{
    // Cancel on the only progress event changes nothing: each call returns true after its one
    // request.
    cancelarEn = 100;
    EXPECT_TRUE(conf.CargarLocales());
    EXPECT_TRUE(conf.DescargaLocales());
    EXPECT_EQ(panel.requestCount(), 2);

    // Under this model the write uses command 160 and the read 161, still with 50 data bytes for
    // the write.
    modelo("Norix-701 2.16");
    ASSERT_TRUE(conf.CargarLocales());
    ASSERT_TRUE(conf.DescargaLocales());
    ASSERT_EQ(panel.requestCount(), 2);
    EXPECT_EQ(byte(panel.received()[0].header, 6), 160);
    EXPECT_EQ(panel.received()[0].data.size(), 50);
    EXPECT_EQ(byte(panel.received()[1].header, 6), 161);
}

TEST_F(Secciones, PanelOutputValuesThatAreNoBytesSendNothing)
{
    struct Caso {
        const char *campo;
        QVariant valor;
        int error;
    };
    // Esquema is sent minus one, so 0 and 258 fall outside a byte. The 256 of the earlier test
    // gives ff. The event values must lie from 0 to 65535.
    const Caso casos[] = {
        {"Esquema", 0, HostError::Overflow},        {"Esquema", 258, HostError::Overflow},
        {"Evento1", -1, HostError::Overflow},       {"Evento2", 65536, HostError::Overflow},
        {"Esquema", QVariant(), linkor::InvalidUseOfNull}, {"Evento2", QVariant(), linkor::InvalidUseOfNull},
        {"Evento1", "abc", linkor::TypeMismatch},
    };
    // Rebuilds Locales with columns that declare no type, so SQLite keeps each value as given,
    // 'abc' included.
    cambiarEsquema({"CREATE TABLE Copia AS SELECT * FROM Locales", "DROP TABLE Locales",
                    "CREATE TABLE Locales (id INTEGER PRIMARY KEY, Num, Tipo, Esquema, Evento1, Evento2, "
                    "Con_Evacuacion, Modo_Inicial_Normal)",
                    "INSERT INTO Locales SELECT * FROM Copia", "DROP TABLE Copia"});
    for (const Caso &c : casos) {
        ejecutar(QStringLiteral("UPDATE Locales SET Esquema = 1, Evento1 = 0, Evento2 = 0"), {});
        // Only the row with id 2 gets the bad value. The others are valid.
        ejecutar(QStringLiteral("UPDATE Locales SET %1 = ? WHERE id = 2").arg(QLatin1String(c.campo)), {c.valor});
        reiniciar();
        EXPECT_EQ(hostErrorNumber([&] { conf.CargarLocales(); }), c.error) << c.campo << " " << c.valor.toString().toStdString();
        // The bad value is found while the record is built, before any request.
        EXPECT_EQ(panel.requestCount(), 0);
    }

    // An empty yes/no field counts as yes.
    ejecutar(QStringLiteral("UPDATE Locales SET Esquema = 1, Evento1 = 0, Evento2 = 0, Con_Evacuacion = NULL, "
                            "Modo_Inicial_Normal = NULL"),
             {});
    reiniciar();
    ASSERT_TRUE(conf.CargarLocales());
    ASSERT_FALSE(escritos().isEmpty());
    // NULL in both yes/no fields gives 00 00 for the normal mode and 00 01 for evacuation, as 1
    // does in each.
    EXPECT_EQ(escritos().first().data.mid(8, 10), hex("00 00 00 00 00 00 00 00 00 01"));
}

TEST_F(Secciones, PanelOutputRepliesThatCannotBeStored)
{
    // A valid record: Esquema 10, Evento1 7, Evento2 8, Con_Evacuacion 1, and Modo_Inicial_Normal
    // 1.
    const QByteArray bueno = hex("00 09 00 00 00 07 00 08 00 01");
    struct Caso {
        QByteArray records;
        int error;
    };
    // The one block is stored whole or not at all: no row takes the reply's values.
    const Caso casos[] = {
        {bueno + bueno + hex("00 ff 00 00 00 00 00 00 00 00") + bueno, HostError::Overflow}, // manoeuvre 256
        {bueno + hex("00 01 00 00 80 00 00 00 00 00") + bueno + bueno, HostError::Overflow}, // 32768
        {bueno + bueno + bueno + bueno.left(5), linkor::DatosBloque::SubscriptOutOfRange},   // 35 bytes
    };
    // Each case starts from Esquema 1 and Evento1 0 in every row, so any value taken from the
    // reply would show.
    for (const Caso &c : casos) {
        ejecutar({"UPDATE Locales SET Esquema = 1, Evento1 = 0"});
        panel.setBlock({3, 0, 0, 0}, c.records);
        EXPECT_EQ(hostErrorNumber([&] { conf.DescargaLocales(); }), c.error);
        const auto f = filas(QStringLiteral("SELECT Esquema, Evento1 FROM Locales ORDER BY id"));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(f[k], QVariantList({1, 0})) << k;
    }
}

TEST_F(Secciones, FewerThanFourPanelOutputRows)
{
    // Leaves three rows for a reply of four records.
    ejecutar({"DELETE FROM Locales WHERE id = 3"});
    panel.setBlock({3, 0, 0, 0}, hex("00 04 00 00 00 00 00 00 00 00").repeated(4));
    // The fourth record finds no row and nothing of the block is kept; all three rows keep Esquema
    // 1.
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaLocales(); }), linkor::Recordset::NoCurrentRecord);
    // Nothing of the block is stored.
    EXPECT_EQ(filas(QStringLiteral("SELECT Esquema FROM Locales ORDER BY id")),
              QList<QVariantList>({{1}, {1}, {1}}));
    reiniciar();
    // The send also needs four rows, and fails before making any request.
    EXPECT_EQ(hostErrorNumber([&] { conf.CargarLocales(); }), linkor::Recordset::NoCurrentRecord);
    EXPECT_EQ(panel.requestCount(), 0);
}

TEST_F(Secciones, FailedPanelOutputExchangeChangesNothing)
{
    using varnel::sim::Fault;
    ejecutar({"UPDATE Locales SET Esquema = 9"});
    panel.setBlock({3, 0, 0, 0}, hex("00 04 00 00 00 00 00 00 00 00").repeated(4));
    // Every request of the receive goes unanswered.
    panel.queueFaults(QList<Fault>(4, Fault::Silent));
    EXPECT_FALSE(conf.DescargaLocales());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Locales WHERE Esquema = 9")).toInt(), 4);

    panel.queueFaults(QList<Fault>(4, Fault::Silent));
    EXPECT_FALSE(conf.CargarLocales());
    // After both calls the panel has seen eight requests, none answered.
    EXPECT_EQ(panel.requestCount(), 8);
    // The panel's block stays as it was, and no Paquetes is raised without a completed block.
    EXPECT_EQ(panel.block({3, 0, 0, 0}), hex("00 04 00 00 00 00 00 00 00 00").repeated(4));
    EXPECT_TRUE(progreso.isEmpty());
}

// ---- decoding before the row ------------------------------------------------------

TEST_F(Secciones, ShortReplyAtAMissingRowFailsAsAShortReply)
{
    // The last row is gone and the reply stops inside the record meant for it: the record
    // is decoded before the row is edited, so the reply's shortness is what the host sees.
    struct Caso {
        const char *nombre;
        const char *borrar;
        int tamano;                  // records of the blocks not set below
        varnel::sim::BlockKey clave; // the block whose reply is cut
        int corto;                   // its record bytes
        // Runs the section's receive on the control.
        std::function<bool(linkor::VrConf &)> recibir;
        // The hresult the host must see.
        std::uint32_t hresult;
    };
    // The hresult of the short-reply error under its own number.
    const std::uint32_t propio = 0x800A0000u | linkor::DatosBloque::SubscriptOutOfRange;
    // Each reply stops inside the record meant for the deleted row. The zone block 90 to 99 has 9
    // of its 10 records of 20 bytes. Event 3's bytes 6 and 7 are missing. Panel output record 3,
    // at bytes 30 to 39, stops at 35. The logic event block 15 to 19 is cut from 130 to 120 bytes.
    const Caso casos[] = {
        {"zones", "DELETE FROM Zonas WHERE Zona = 100", 200, {1, 90, 99, 0}, 180,
         [](linkor::VrConf &c) { return c.DescargaZonas(); }, propio},
        {"general events", "DELETE FROM GeneralEvents WHERE EvNum = 3", 8, {5, 3, 0, 0}, 6,
         [](linkor::VrConf &c) { return c.GetGeneralEvents(); }, linkor::VrConf::kErrorGenerico},
        {"panel outputs", "DELETE FROM Locales WHERE id = 3", 40, {3, 0, 0, 0}, 35,
         [](linkor::VrConf &c) { return c.DescargaLocales(); }, propio},
        {"logic events", "DELETE FROM Ev_Logicos WHERE Ev_logico = 20", 130, {4, 15, 19, 0}, 120,
         [](linkor::VrConf &c) { return c.DescargaEvLogicos(); }, linkor::VrConf::kErrorGenerico},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        conf.setConfOpen(false);
        // Each case starts from a fresh template, with only its one row deleted.
        ASSERT_TRUE(varnel::fixtures::copyTemplate(database));
        ejecutar({QString::fromLatin1(c.borrar)});
        conf.setConfOpen(true);
        reiniciar();
        // Blocks not set here answer with this many record bytes.
        panel.setUnknownBlockSize(c.tamano);
        panel.setBlock(c.clave, QByteArray(c.corto, 0));
        try {
            c.recibir(conf);
            ADD_FAILURE() << "no error";
        } catch (const HostError &e) {
            EXPECT_EQ(e.hresult(), c.hresult);
            // The number follows the hresult: either the short-reply error's own number or the
            // generic error.
            EXPECT_EQ(e.number(), c.hresult == propio ? linkor::DatosBloque::SubscriptOutOfRange
                                                      : static_cast<int>(linkor::VrConf::kErrorGenerico));
        }
    }
}

// ---- finding rows ------------------------------------------------------------------------

namespace {
// Ten zone texts, "Z" plus the number padded to 20, starting at zone primera.
QByteArray textosZonas(int primera)
{
    QByteArray out;
    for (int z = primera; z < primera + 10; ++z)
        out += QByteArray("Z" + QByteArray::number(z)).leftJustified(20, ' ');
    return out;
}
} // namespace

TEST_F(Secciones, RowsAreFoundByTheirIdWhateverTheColumnsAreCalled)
{
    for (const char *columna : {"rowid", "_rowid_"}) {
        SCOPED_TRACE(columna);
        // In SQLite, a declared column named rowid or _rowid_ takes that name over from the row
        // id. Here it holds 1 in every row, so a lookup by that name would land on the wrong row.
        // The second pass adds _rowid_ on top of rowid and uses texts offset by 100.
        cambiarEsquema({QStringLiteral("ALTER TABLE Zonas ADD COLUMN %1 INTEGER DEFAULT 1").arg(QLatin1String(columna))});
        for (int b = 0; b < 10; ++b)
            panel.setBlock({1, 10 * b, 10 * b + 9, 0}, textosZonas(10 * b + 1 + (columna[0] == '_' ? 100 : 0)));
        ASSERT_TRUE(conf.DescargaZonas());
        const auto f = filas(QStringLiteral("SELECT Zona, txtzona FROM Zonas ORDER BY Zona"));
        ASSERT_EQ(f.size(), 100);
        for (int z = 1; z <= 100; ++z)
            EXPECT_EQ(f[z - 1][1].toString().trimmed(), QStringLiteral("Z%1").arg(z + (columna[0] == '_' ? 100 : 0)));
    }
}

TEST_F(Secciones, AnUpdateThatReachesNoRowIsAnError)
{
    for (int b = 0; b < 10; ++b)
        panel.setBlock({1, 10 * b, 10 * b + 9, 0}, textosZonas(10 * b + 1));
    // Someone else deletes a row of the third block while the walk is between blocks.
    QObject::connect(&conf, &linkor::VrConf::Paquetes, [this](short, short, short valor, bool &) {
        if (valor == 20)
            ejecutar("DELETE FROM Zonas WHERE Zona = ?", {25});
    });
    // Storing zone 25 reaches no row, and that fails with UpdateFailed.
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaZonas(); }), linkor::Recordset::UpdateFailed);
    const auto f = filas(QStringLiteral("SELECT Zona, txtzona FROM Zonas ORDER BY Zona"));
    // Zone 20 keeps its received text. Indexes 20 to 28 are zones 21 to 24 and 26 to 30: the whole
    // third block stays blank, not only the missing row.
    ASSERT_EQ(f.size(), 99);
    EXPECT_EQ(f[19][1].toString().trimmed(), QStringLiteral("Z20"));
    for (int i = 20; i < 29; ++i)
        EXPECT_EQ(f[i][1].toString(), QString(20, ' ')) << "zone " << f[i][0].toInt();
}
