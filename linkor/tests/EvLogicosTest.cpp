// Logic events: five 26-byte records a block, the condition texts a receive writes, the
// cancel event that older projects lack, and the error a receive shows once it saved a row.
#include "SeccionesFixture.h"

using namespace secciones;
using varnel::HostError;

namespace {
// The columns of a logic event in the order fila() builds expected rows.
const QString kCampos = QStringLiteral(
    "Condicion, TxtCondicion, Evento1, Evento2, Evento3, Evento4, Evento5, Evento6, Evento7, Evento8, "
    "Evento9, Evento10, Delay, Nuevo_evento, Evento_cancelacion");

struct Ev {
    int condicion = 0;
    QList<int> eventos = QList<int>(10, 0);
    int delay = 0;
    int nuevo = 0;
    int cancelacion = 0;
};

QByteArray palabra(int v)
{
    // Words are high byte first: 905 becomes 03 89.
    return QByteArray(1, char(v >> 8)) + char(v & 0xFF);
}

// The record a panel holds for an event.
QByteArray registro(const Ev &e, int delayByte)
{
    // A 26-byte record: condition byte, delay byte, ten event words, new event word and cancel
    // event word. The delay byte is passed apart because the panel keeps the delay in tenths.
    QByteArray r(1, char(e.condicion));
    r += char(delayByte);
    for (int v : e.eventos)
        r += palabra(v);
    return r + palabra(e.nuevo) + palabra(e.cancelacion);
}

QString texto(int condicion)
{
    // Codes 0, 1 and 2 give ----, OR and AND. Any other code gives an empty text.
    return QStringList({"----", "OR", "AND"}).value(condicion, QStringLiteral(""));
}

// The row of a logic event, with the text a receive would give it.
void fijar(Secciones &s, int evLogico, const Ev &e)
{
    // The values bind in SET order, with the event number last for the WHERE.
    QVariantList valores{e.condicion, texto(e.condicion)};
    for (int v : e.eventos)
        valores << v;
    valores << e.delay << e.nuevo << e.cancelacion << evLogico;
    s.ejecutar(QStringLiteral("UPDATE Ev_Logicos SET Condicion = ?, TxtCondicion = ?, Evento1 = ?, Evento2 = ?, Evento3 = ?, "
                              "Evento4 = ?, Evento5 = ?, Evento6 = ?, Evento7 = ?, Evento8 = ?, Evento9 = ?, "
                              "Evento10 = ?, Delay = ?, Nuevo_evento = ?, Evento_cancelacion = ? WHERE Ev_logico = ?"),
               valores);
}

QVariantList fila(const Ev &e, const QString &texto)
{
    QVariantList out{e.condicion, texto};
    for (int v : e.eventos)
        out << v;
    return out << e.delay << e.nuevo << e.cancelacion;
}

// Distinct values for logic event k (0 to 19).
Ev distinto(int k)
{
    Ev e;
    // For k = 7 this gives condition 1, events 700 to 709, delay 70, new event 507 and cancel
    // event 907. Delays are multiples of 10, so delay / 10 is exact.
    e.condicion = k % 3;
    for (int n = 0; n < 10; ++n)
        e.eventos[n] = 100 * k + n;
    e.delay = 10 * k;
    e.nuevo = 500 + k;
    e.cancelacion = 900 + k;
    return e;
}

} // namespace

struct EvLogicos : Secciones {
    QList<QVariantList> eventos() const
    {
        return filas(QStringLiteral("SELECT %1 FROM Ev_Logicos ORDER BY Ev_logico").arg(kCampos));
    }
    void todos(const std::function<Ev(int)> &valores)
    {
        // Row k + 1 gets valores(k), for rows 1 to 20.
        for (int k = 0; k < 20; ++k)
            fijar(*this, k + 1, valores(k));
    }
};

TEST_F(EvLogicos, RecordGoesOutAndComesBackByteForByte)
{
    Ev e;
    e.condicion = 2;
    e.eventos[0] = 999;
    e.delay = 600;
    e.nuevo = 300;
    e.cancelacion = 1;
    fijar(*this, 1, e);
    ASSERT_TRUE(conf.CargarEvLogicos());
    // Condition 2, delay 600 sent as 0x3c (60 tenths), event 999 as 03 e7, nine zero events (18
    // bytes), then 300 as 01 2c and cancel event 1. The record follows the 8-byte prefix.
    const QByteArray esperado = hex("02 3c 03 e7") + QByteArray(18, 0) + hex("01 2c 00 01");
    ASSERT_FALSE(escritos().isEmpty());
    EXPECT_EQ(escritos().first().data.mid(8, 26).toHex(' '), esperado.toHex(' '));

    ejecutar({"UPDATE Ev_Logicos SET Condicion = 0, TxtCondicion = '', Evento1 = 0, Delay = 0, Nuevo_evento = 0, "
              "Evento_cancelacion = 0"});
    panel.setBlock({4, 0, 4, 0}, esperado + registro(Ev{}, 0).repeated(4));
    ASSERT_TRUE(conf.DescargaEvLogicos());
    ASSERT_FALSE(eventos().isEmpty());
    // The delay comes back as 60 tenths, that is 600, and the text is rebuilt from code 2.
    EXPECT_EQ(eventos().first(), fila(e, "AND"));
}

TEST_F(EvLogicos, FourBlocksOfFiveEventsEachWay)
{
    todos(distinto);
    ASSERT_TRUE(conf.CargarEvLogicos());
    const auto w = escritos();
    ASSERT_EQ(w.size(), 4);
    for (int b = 0; b < 4; ++b) {
        // Header byte 4 carries the 140-byte block length, and byte 6 the send command 150. A
        // receive uses 151.
        EXPECT_EQ(byte(w[b].header, 4), 140);
        EXPECT_EQ(byte(w[b].header, 6), 150);
        ASSERT_EQ(w[b].data.size(), 140);
        EXPECT_TRUE(w[b].dataOk);
        // The prefix is type 4, the block's first and last event, and five zero bytes: block 3
        // gives 04 0f 13.
        EXPECT_EQ(w[b].data.left(8), QByteArray(1, 4) + char(5 * b) + char(5 * b + 4) + QByteArray(5, 0));
        for (int k = 0; k < 5; ++k) {
            const Ev e = distinto(5 * b + k);
            EXPECT_EQ(w[b].data.mid(8 + 26 * k, 26), registro(e, e.delay / 10)) << 5 * b + k;
        }
        EXPECT_EQ(progreso[b], QList<short>({0, 20, short(5 * b + 5)}));
    }

    const auto enviados = eventos();
    reiniciar();
    todos([](int) { return Ev{}; });
    ASSERT_TRUE(conf.DescargaEvLogicos());
    EXPECT_EQ(eventos(), enviados);
    const auto r = lecturas();
    ASSERT_EQ(r.size(), 4);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(byte(r[b].header, 6), 151);
        // A read request's data is type, first event, last event and 0.
        EXPECT_EQ(r[b].data.left(4), QByteArray(1, 4) + char(5 * b) + char(5 * b + 4) + char(0));
        EXPECT_EQ(progreso[b], QList<short>({0, 20, short(5 * b + 5)}));
    }
}

TEST_F(EvLogicos, EdgeValuesComeBackAsSent)
{
    struct Caso {
        int condicion, evento, delay, nuevo, cancelacion;
        int delayByte, delayVuelta;
    };
    // delayByte is the delay in tenths, rounded with halves to even: 15 gives 2, 25 gives 2, 5
    // gives 0, 35 gives 4. delayVuelta is that byte times 10, so 25 comes back as 20. 2550 and 255
    // are the largest delay and condition that fit.
    const Caso casos[] = {
        {0, 0, 0, 0, 0, 0, 0},          {1, 32767, 2550, 32767, 32767, 255, 2550},
        {2, 255, 15, 256, 999, 2, 20},  {2, 256, 25, 1, 65, 2, 20},
        {1, 999, 5, 0, 0, 0, 0},        {0, 1, 35, 12345, 2, 4, 40},
        {255, 0, 600, 0, 0, 60, 600},
    };
    const int n = int(std::size(casos));
    auto ev = [&](int k) {
        const Caso &c = casos[k % n];
        Ev e;
        e.condicion = c.condicion;
        e.eventos.fill(c.evento);
        // The last event takes k, so no two rows are equal.
        e.eventos[9] = k;
        e.delay = c.delay;
        e.nuevo = c.nuevo;
        e.cancelacion = c.cancelacion;
        return e;
    };
    todos(ev);
    ASSERT_TRUE(conf.CargarEvLogicos());
    const auto w = escritos();
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(byte(w[k / 5].data, 9 + 26 * (k % 5)), casos[k % n].delayByte) << k;

    todos([](int) { return Ev{}; });
    ASSERT_TRUE(conf.DescargaEvLogicos());
    const auto r = eventos();
    for (int k = 0; k < 20; ++k) {
        Ev e = ev(k);
        e.delay = casos[k % n].delayVuelta;
        EXPECT_EQ(r[k], fila(e, texto(e.condicion))) << k;
    }
}

TEST_F(EvLogicos, ConditionTextComesFromTheCodeAlone)
{
    // An unknown code gets no text, whatever the event before it got.
    const int codigos[] = {0, 1, 2, 7, 2, 255, 1, 0, 3, 3, 2, 2, 9, 0, 0, 1, 1, 2, 200, 0};
    QByteArray records;
    for (int c : codigos) {
        Ev e;
        e.condicion = c;
        records += registro(e, 0);
    }
    for (int b = 0; b < 4; ++b)
        panel.setBlock({4, 5 * b, 5 * b + 4, 0}, records.mid(130 * b, 130));
    ASSERT_TRUE(conf.DescargaEvLogicos());
    const auto f = filas(QStringLiteral("SELECT Condicion, TxtCondicion FROM Ev_Logicos ORDER BY Ev_logico"));
    ASSERT_EQ(f.size(), 20);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(f[k], QVariantList({codigos[k], texto(codigos[k])})) << k;
}

TEST_F(EvLogicos, CancelAndFailedBlocksKeepWhatMoved)
{
    todos(distinto);
    // With Cancel set on the progress of the first block, the send stops after it returns true.
    // Only one block went out, so the block for events 5 to 9 never reached the panel.
    cancelarEn = 5;
    EXPECT_TRUE(conf.CargarEvLogicos());
    EXPECT_EQ(escritos().size(), 1);
    EXPECT_FALSE(panel.hasBlock({4, 5, 9, 0}));

    // Receive: cancel after the first block leaves events 5 to 19 as they were.
    reiniciar();
    todos([](int) { return Ev{}; });
    EXPECT_TRUE(conf.DescargaEvLogicos());
    auto r = eventos();
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(r[k], k < 5 ? fila(distinto(k), texto(distinto(k).condicion)) : fila(Ev{}, "----")) << k;

    // A read that fails on the third block: the first ten rows take the panel's values.
    reiniciar();
    cancelarEn = -1;
    for (int b = 0; b < 4; ++b) {
        QByteArray records;
        for (int k = 0; k < 5; ++k)
            records += registro(distinto(5 * b + k), distinto(5 * b + k).delay / 10);
        panel.setBlock({4, 5 * b, 5 * b + 4, 0}, records);
    }
    todos([](int) { return Ev{}; });
    using varnel::sim::Fault;
    // The third block's exchanges all fail. The receive returns false after two progress events,
    // and the ten rows it stored stay, since each block commits on its own.
    panel.queueFaults({Fault::None, Fault::None, Fault::Silent, Fault::Silent, Fault::Silent, Fault::Silent});
    EXPECT_FALSE(conf.DescargaEvLogicos());
    EXPECT_EQ(progreso.size(), 2);
    r = eventos();
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(r[k], k < 10 ? fila(distinto(k), texto(distinto(k).condicion)) : fila(Ev{}, "----")) << k;
}

TEST_F(EvLogicos, RowsAfterTheTwentiethAreLeftAlone)
{
    // Rows 21 to 25 lie past the 20 the walk covers. Neither the send nor the receive moves them.
    ejecutar({"INSERT INTO Ev_Logicos (Ev_logico, Condicion, Evento1) SELECT Ev_logico + 20, 1, 77 FROM Ev_Logicos "
              "WHERE Ev_logico <= 5"});
    todos(distinto);
    ASSERT_TRUE(conf.CargarEvLogicos());
    EXPECT_EQ(escritos().size(), 4);
    todos([](int) { return Ev{}; });
    ASSERT_TRUE(conf.DescargaEvLogicos());
    const auto r = eventos();
    ASSERT_EQ(r.size(), 25);
    EXPECT_EQ(r[19], fila(distinto(19), texto(distinto(19).condicion)));
    for (int k = 20; k < 25; ++k)
        EXPECT_EQ(r[k].mid(0, 3), QVariantList({1, "----", 77})) << k;
}

TEST_F(EvLogicos, ProjectWithoutTheCancelEvent)
{
    todos(distinto);
    // Without the column, each record's last word, at offset 24, goes out as 00 00. The other
    // fields still go out and come back as before.
    cambiarEsquema({"ALTER TABLE Ev_Logicos DROP COLUMN Evento_cancelacion"});
    ASSERT_TRUE(conf.CargarEvLogicos());
    const auto w = escritos();
    ASSERT_EQ(w.size(), 4);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(w[k / 5].data.mid(8 + 26 * (k % 5) + 24, 2), QByteArray(2, 0)) << k;

    const QString sinCancelacion = QString(kCampos).remove(QStringLiteral(", Evento_cancelacion"));
    const auto enviados = filas(QStringLiteral("SELECT %1 FROM Ev_Logicos ORDER BY Ev_logico").arg(sinCancelacion));
    ejecutar({"UPDATE Ev_Logicos SET Condicion = 0, Evento1 = 0, Delay = 0, Nuevo_evento = 0"});
    ASSERT_TRUE(conf.DescargaEvLogicos());
    EXPECT_EQ(filas(QStringLiteral("SELECT %1 FROM Ev_Logicos ORDER BY Ev_logico").arg(sinCancelacion)), enviados);
}

TEST_F(EvLogicos, OnlyTheCancelEventToleratesAValueThatIsNoNumber)
{
    todos(distinto);
    // Row 7 is the second record of block 1, so its cancel event sits at 8 + 26 + 24. Row 6, first
    // in the block, still sends distinto(5)'s 905.
    ejecutar({"UPDATE Ev_Logicos SET Evento_cancelacion = 'abc' WHERE Ev_logico = 7"});
    ASSERT_TRUE(conf.CargarEvLogicos());
    EXPECT_EQ(escritos()[1].data.mid(8 + 26 + 24, 2), QByteArray(2, 0));
    EXPECT_EQ(escritos()[1].data.mid(8 + 24, 2), palabra(905));

    struct Caso {
        const char *sql;
        int error;
    };
    // Each bad value is in row 7, in the second block, and throws before that block is sent, so
    // the panel saw one request. The ranges are 0..255 for the condition, whole words for events,
    // and 0..255 tenths for the delay. 2555 is 255.5 tenths, which rounds to 256, and -6 is -0.6,
    // which rounds to -1.
    const Caso casos[] = {
        {"UPDATE Ev_Logicos SET Evento3 = 'abc' WHERE Ev_logico = 7", linkor::TypeMismatch},
        {"UPDATE Ev_Logicos SET Evento_cancelacion = 70000 WHERE Ev_logico = 7", HostError::Overflow},
        {"UPDATE Ev_Logicos SET Evento_cancelacion = -1 WHERE Ev_logico = 7", HostError::Overflow},
        {"UPDATE Ev_Logicos SET Condicion = 256 WHERE Ev_logico = 7", HostError::Overflow},
        {"UPDATE Ev_Logicos SET Delay = 2555 WHERE Ev_logico = 7", HostError::Overflow},
        {"UPDATE Ev_Logicos SET Delay = -6 WHERE Ev_logico = 7", HostError::Overflow},
        {"UPDATE Ev_Logicos SET Evento10 = -1 WHERE Ev_logico = 7", HostError::Overflow},
        {"UPDATE Ev_Logicos SET Nuevo_evento = 65536 WHERE Ev_logico = 7", HostError::Overflow},
    };
    for (const Caso &c : casos) {
        todos(distinto);
        ejecutar({c.sql});
        reiniciar();
        EXPECT_EQ(hostErrorNumber([&] { conf.CargarEvLogicos(); }), c.error) << c.sql;
        EXPECT_EQ(panel.requestCount(), 1) << c.sql; // the first block only
    }
}

TEST_F(EvLogicos, ReceiveErrorsKeepTheirNumberUntilABlockIsStored)
{
    // Errors in the first block keep their number: nothing of that block is stored.
    QByteArray records = registro(Ev{}, 0).repeated(5);
    // The high byte of the first record's cancel word, making 32768. It fails in the first block,
    // so it keeps its own number.
    records[24] = char(0x80); // the first event's cancel event: 32768
    panel.setBlock({4, 0, 4, 0}, records);
    EXPECT_EQ(hresultOf([&] { conf.DescargaEvLogicos(); }), 0x800A0006u);

    records = registro(Ev{}, 0).repeated(5);
    // The high byte of the second record's first event word.
    records[26 + 2] = char(0xff); // the second event's first event
    panel.setBlock({4, 0, 4, 0}, records);
    EXPECT_EQ(hresultOf([&] { conf.DescargaEvLogicos(); }), 0x800A0006u);

    // One byte short of the 130 that five records need, so decoding the fifth record fails.
    panel.setBlock({4, 0, 4, 0}, registro(Ev{}, 0).repeated(4) + QByteArray(25, 0)); // 129 bytes
    EXPECT_EQ(hresultOf([&] { conf.DescargaEvLogicos(); }), 0x800A0009u);

    // Once the first block is stored, the same errors in the second are the generic one.
    panel.setBlock({4, 0, 4, 0}, registro(Ev{}, 0).repeated(5));
    // The first block stores cleanly, so the same bad value in the second block reaches the host
    // as the generic number.
    panel.setBlock({4, 5, 9, 0}, records);
    EXPECT_EQ(hresultOf([&] { conf.DescargaEvLogicos(); }), linkor::VrConf::kErrorGenerico);
    // The second block is made good again for the steps that follow.
    panel.setBlock({4, 5, 9, 0}, registro(Ev{}, 0).repeated(5));

    // A save refused by the database, on the very first row.
    ejecutar({"UPDATE Ev_Logicos SET Delay = 3000 WHERE Ev_logico = 20"});
    cambiarEsquema({"CREATE TRIGGER refused BEFORE UPDATE ON Ev_Logicos BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    // The trigger refuses the first row of the first block, so no block is stored and the update
    // failure keeps its own number.
    EXPECT_EQ(hresultOf([&] { conf.DescargaEvLogicos(); }), 0x800A0000u | linkor::Recordset::UpdateFailed);
    // A send never hides a number.
    EXPECT_EQ(hresultOf([&] { conf.CargarEvLogicos(); }), 0x800A0006u);
}

TEST_F(EvLogicos, Model701ChangesOnlyTheCommands)
{
    todos(distinto);
    // The fixture's model text makes the control see model 701.
    modelo("Norix-701 2.16");
    ASSERT_TRUE(conf.CargarEvLogicos());
    ASSERT_TRUE(conf.DescargaEvLogicos());
    const auto w = escritos();
    const auto r = lecturas();
    ASSERT_EQ(w.size(), 4);
    ASSERT_EQ(r.size(), 4);
    for (int b = 0; b < 4; ++b) {
        // The commands become 160 and 161, while the length and the request data stay as for other
        // models.
        EXPECT_EQ(byte(w[b].header, 6), 160);
        EXPECT_EQ(byte(w[b].header, 4), 140);
        EXPECT_EQ(byte(r[b].header, 6), 161);
        EXPECT_EQ(r[b].data.left(4), QByteArray(1, 4) + char(5 * b) + char(5 * b + 4) + char(0));
    }
}

TEST_F(EvLogicos, AnEmptyCancelEventIsNotTakenForAMissingOne)
{
    // Only a field the project lacks, or a value that is no number, sends 00 00; an empty
    // value stops the send before its block, as an empty value of any other field does.
    cambiarEsquema({"CREATE TABLE Copia AS SELECT * FROM Ev_Logicos", "DROP TABLE Ev_Logicos",
                    "CREATE TABLE Ev_Logicos (Ev_logico INTEGER PRIMARY KEY, Condicion, TxtCondicion, Evento1, "
                    "Evento2, Evento3, Evento4, Evento5, Evento6, Evento7, Evento8, Evento9, Evento10, Delay, "
                    "Nuevo_evento, Evento_cancelacion)",
                    "INSERT INTO Ev_Logicos SELECT * FROM Copia", "DROP TABLE Copia"});
    todos(distinto);
    ejecutar({"UPDATE Ev_Logicos SET Evento_cancelacion = NULL WHERE Ev_logico = 12"});
    // Row 12 is in the third block, so the first two blocks went out before the NULL stopped the
    // send.
    EXPECT_EQ(hostErrorNumber([&] { conf.CargarEvLogicos(); }), linkor::InvalidUseOfNull);
    EXPECT_EQ(panel.requestCount(), 2); // blocks of events 0 to 9 only
}
