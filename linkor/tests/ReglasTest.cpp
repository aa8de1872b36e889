// Rules every section shares, shown on the zone texts and the general events: pairing of
// records and rows, progress and cancel, failed blocks, and errors to the host.
#include "LinkFixture.h"

#include <QSqlQuery>

using varnel::HostError;
using varnel::sim::Fault;

namespace {
struct Llamadas {
    QList<QList<short>> valores; // Min, Max, Valor of each event
};

// Texts of the zones as the database holds them.
QStringList zonas(const QString &database)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "zonas-read");
        db.setDatabaseName(database);
        db.open();
        QSqlQuery q("SELECT txtzona FROM Zonas ORDER BY Zona", db);
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("zonas-read");
    return out;
}

QByteArray textos(int first, int n, char letter)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += QByteArray(letter + QByteArray::number(first + i)).leftJustified(20, ' ');
    return out;
}

std::uint32_t hresultOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const HostError &e) {
        return e.hresult();
    }
    return 0;
}
} // namespace

struct Reglas : LinkFixture {
    Llamadas llamadas;
    int cancelarEn = -1;
    Reglas()
    {
        QObject::connect(&conf, &linkor::VrConf::Paquetes, [this](short min, short max, short valor, bool &cancel) {
            llamadas.valores.append({min, max, valor});
            cancel = valor == cancelarEn;
        });
        for (int b = 0; b < 10; ++b)
            panel.setBlock({1, b * 10, b * 10 + 9, 0}, textos(b * 10 + 1, 10, 'P'));
        conf.setConfOpen(true);
    }
};

TEST_F(Reglas, ReadPairsRecordsWithRowsAndReportsProgress)
{
    ASSERT_TRUE(conf.DescargaZonas());
    const QStringList z = zonas(database);
    ASSERT_EQ(z.size(), 100);
    EXPECT_EQ(z[0], QString("P1                  "));
    EXPECT_EQ(z[99], QString("P100                "));
    ASSERT_EQ(llamadas.valores.size(), 10);
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(llamadas.valores[b], QList<short>({0, 100, short(10 * b + 10)}));
}

TEST_F(Reglas, CancelStopsAfterThatBlockAndReturnsTrue)
{
    cancelarEn = 30;
    EXPECT_TRUE(conf.DescargaZonas());
    EXPECT_EQ(panel.requestCount(), 3);
    const QStringList z = zonas(database);
    EXPECT_EQ(z[29], QString("P30                 "));
    EXPECT_EQ(z[30], QString(20, ' ')); // later rows untouched

    panel.clearLog();
    cancelarEn = 100; // on the last block: still True
    EXPECT_TRUE(conf.CargarZonas());
    EXPECT_EQ(panel.requestCount(), 10);
}

TEST_F(Reglas, FailedBlockStopsTheWalkWithEarlierRowsKept)
{
    panel.queueFaults({Fault::None, Fault::None, Fault::Silent, Fault::Silent, Fault::Silent, Fault::Silent});
    EXPECT_FALSE(conf.DescargaZonas());
    const QStringList z = zonas(database);
    EXPECT_EQ(z[19], QString("P20                 "));
    EXPECT_EQ(z[20], QString(20, ' '));
    EXPECT_EQ(llamadas.valores.size(), 2); // no event for the failed block

    panel.clearLog();
    panel.queueFaults({Fault::None, Fault::Silent, Fault::Silent, Fault::Silent, Fault::Silent});
    EXPECT_FALSE(conf.CargarZonas());
    EXPECT_EQ(panel.requestCount(), 5);
}

TEST_F(Reglas, ReplyTooShortForItsRecordsStoresNothingOfItsBlock)
{
    panel.setBlock({1, 20, 29, 0}, textos(21, 10, 'S').left(150));
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaZonas(); }), linkor::DatosBloque::SubscriptOutOfRange);
    const QStringList z = zonas(database);
    EXPECT_EQ(z[19], QString("P20                 ")); // earlier blocks stay stored
    for (int i = 20; i < 30; ++i)
        EXPECT_EQ(z[i], QString(20, ' ')) << i;
}

TEST_F(Reglas, FewerRowsThanRecordsEndsWithAnError)
{
    ASSERT_TRUE(varnel::fixtures::execute(database, {"DELETE FROM Zonas WHERE Zona > 95"}));
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaZonas(); }), linkor::Recordset::NoCurrentRecord);
    const QStringList z = zonas(database);
    ASSERT_EQ(z.size(), 95);
    EXPECT_EQ(z[89], QString("P90                 "));
    EXPECT_EQ(z[94], QString(20, ' ')); // the last block had no row for its sixth record

    panel.clearLog();
    EXPECT_EQ(hostErrorNumber([&] { conf.CargarZonas(); }), linkor::Recordset::NoCurrentRecord);
    EXPECT_EQ(panel.requestCount(), 9);

    ASSERT_TRUE(varnel::fixtures::execute(database, {"DELETE FROM Zonas"}));
    panel.clearLog();
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaZonas(); }), linkor::Recordset::NoCurrentRecord);
    EXPECT_EQ(panel.requestCount(), 0);
}

TEST_F(Reglas, ValueThatIsNoByteSendsNothingOfItsBlock)
{
    struct Case { const char *value; int number; };
    for (const Case c : {Case{"70000", HostError::Overflow}, Case{"-1", HostError::Overflow},
                         Case{"NULL", linkor::InvalidUseOfNull}, Case{"'abc'", linkor::TypeMismatch}}) {
        conf.setConfOpen(false);
        ASSERT_TRUE(varnel::fixtures::execute(database, {"DROP TABLE GeneralEvents",
            "CREATE TABLE GeneralEvents (EvNum INTEGER PRIMARY KEY, Value INTEGER)",
            "INSERT INTO GeneralEvents VALUES (0, 5), (2, 7), (3, 8)",
            QString("INSERT INTO GeneralEvents VALUES (1, %1)").arg(c.value)}));
        conf.setConfOpen(true);
        panel.clearLog();
        EXPECT_EQ(hostErrorNumber([&] { conf.SetGeneralEvents(); }), c.number) << c.value;
        EXPECT_EQ(panel.requestCount(), 1) << c.value; // block 0 only: nothing of block 1
    }
}

TEST_F(Reglas, AnAnswerAlreadyDueCountsWhenTheWaitStartsPastItsDeadline)
{
    // A loaded machine can hold the control up between a request and its wait for longer than
    // the wait: the wait then starts with no time left, while the panel's answer is due in the
    // event loop. Waits of no time at all are that case: each block goes once and is taken.
    conf.setTiempos({400, 300, 0, 0});
    panel.clearLog();
    EXPECT_TRUE(conf.DescargaZonas());
    EXPECT_EQ(panel.requestCount(), 10);
    EXPECT_EQ(zonas(database).value(99).toStdString(), "P100                ");
    panel.clearLog();
    EXPECT_TRUE(conf.CargarZonas());
    EXPECT_EQ(panel.requestCount(), 10);
}

TEST_F(Reglas, GeneralEventsHideErrorNumbersOnceARowIsSaved)
{
    panel.setBlock({5, 0, 0, 0}, QByteArray::fromHex("0064"));
    panel.setBlock({5, 1, 0, 0}, QByteArray::fromHex("0064 00c8"));
    panel.setBlock({5, 2, 0, 0}, QByteArray::fromHex("0064 00c8 8000")); // above 32767
    EXPECT_EQ(hresultOf([&] { conf.GetGeneralEvents(); }), linkor::VrConf::kErrorGenerico);
    // Before the first save an error keeps its own number.
    panel.setBlock({5, 0, 0, 0}, QByteArray::fromHex("ff00"));
    EXPECT_EQ(hresultOf([&] { conf.GetGeneralEvents(); }), 0x800A0006u);
    // Zones keep their numbers throughout.
    panel.setBlock({1, 10, 19, 0}, QByteArray(10, 'x'));
    EXPECT_EQ(hresultOf([&] { conf.DescargaZonas(); }), 0x800A0009u);
}

TEST_F(Reglas, ProjectWithoutGeneralEventsFailsBeforeAnyExchange)
{
    conf.setConfOpen(false);
    ASSERT_TRUE(varnel::fixtures::makeProjectWithoutGeneralEvents(database));
    conf.setConfOpen(true);
    EXPECT_EQ(hostErrorNumber([&] { conf.GetGeneralEvents(); }), linkor::Recordset::TableNotFound);
    EXPECT_EQ(hostErrorNumber([&] { conf.SetGeneralEvents(); }), linkor::Recordset::TableNotFound);
    EXPECT_EQ(panel.requestCount(), 0);
}

TEST_F(Reglas, SectionCallsNeedAnOpenLink)
{
    conf.setConfOpen(false);
    EXPECT_NE(hostErrorNumber([&] { conf.DescargaZonas(); }), 0);
    EXPECT_NE(hostErrorNumber([&] { conf.CargarZonas(); }), 0);
    EXPECT_EQ(panel.requestCount(), 0);
}
