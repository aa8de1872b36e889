// Whole transfers against panels that answer late, never echo, or send stray frames: no row is
// ever stored under another block's key, no block reaches the panel under another block's
// selector, and a True result means that every block moved as it should.
#include "EventWait.h"
#include "SeccionesFixture.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <map>

using varnel::HostError;
using varnel::sim::Fault;

namespace {

// The header wait where replies come late, in ms. A reply that comes at once is in the
// control's input in the same pass of the event loop as the request reaches the panel, so no
// wait of any length runs out before it; a late one is due on a timer the panel starts only
// after the control started its wait, so a wait shorter than the lateness runs out first
// however slowly the loop turns.
constexpr int kCabecera = 20;
// Where every reply comes late, each attempt waits out the header wait: a shorter one keeps
// the run short, and replies come half of it after it ends, while the next attempt waits.
constexpr int kCabeceraBreve = 8;
// Where replies come a little late but within the wait: the wait is a bound only a fault
// reaches, so that no attempt fails for want of time on any machine.
constexpr int kSinPrisa = 20000;

// One section of a transfer: its two methods and the rows it moves, keys first.
struct Tramo {
    const char *nombre;
    std::function<bool(linkor::VrConf &)> recibir;
    std::function<bool(linkor::VrConf &)> enviar;
    const char *filas;
};

const QList<Tramo> &tramos()
{
    static const QList<Tramo> t = {
        {"zones", [](linkor::VrConf &c) { return c.DescargaZonas(); }, [](linkor::VrConf &c) { return c.CargarZonas(); },
         "SELECT Zona, txtzona FROM Zonas ORDER BY Zona"},
        {"general events", [](linkor::VrConf &c) { return c.GetGeneralEvents(); },
         [](linkor::VrConf &c) { return c.SetGeneralEvents(); }, "SELECT EvNum, Value FROM GeneralEvents ORDER BY EvNum"},
        {"panel outputs", [](linkor::VrConf &c) { return c.DescargaLocales(); },
         [](linkor::VrConf &c) { return c.CargarLocales(); }, "SELECT * FROM Locales ORDER BY id"},
        {"loop 1", [](linkor::VrConf &c) { return c.DescargaLazos(0); }, [](linkor::VrConf &c) { return c.CargarLazos(0); },
         "SELECT * FROM Elementos WHERE Lazo = 1 ORDER BY Direccion"},
        {"logic events", [](linkor::VrConf &c) { return c.DescargaEvLogicos(); },
         [](linkor::VrConf &c) { return c.CargarEvLogicos(); }, "SELECT * FROM Ev_Logicos ORDER BY Ev_logico"},
        {"manoeuvres", [](linkor::VrConf &c) { return c.DescargaManiobras(); },
         [](linkor::VrConf &c) { return c.CargarManiobras(); }, "SELECT * FROM Maniobras ORDER BY Maniobra, Zona"},
    };
    return t;
}

// Rows that differ from block to block, so that a row of another block shows.
const QStringList kDistintas = {
    "UPDATE Zonas SET txtzona = printf('Zona %-15d', Zona)",
    "UPDATE GeneralEvents SET Value = 100 + 7 * EvNum",
    "UPDATE Locales SET Esquema = id + 2, Evento1 = id + 10, Evento2 = id + 20",
    "UPDATE Elementos SET txtPunto = printf('P%03d-%-15d', Direccion, Lazo), Zona = Direccion % 90 + 1, "
    "evento = Direccion WHERE Lazo = 1",
    "UPDATE Ev_Logicos SET Evento1 = 3 * Ev_logico, nuevo_evento = 500 + Ev_logico, Condicion = Ev_logico % 3",
    "UPDATE Maniobras SET Modo = (Maniobra / 25 + Zona) % 5, Tiempo = (Maniobra % 25) * 10",
};

struct Modo {
    bool m701;
    bool recibir;
};

// How late the panel answers in a case: every reply this much, and over it the replies to
// the first requests of the transfer these, in order.
struct Retrasos {
    int todas = 0;
    QList<int> primeras;
};

std::string nombre(const Modo &m)
{
    return std::string(m.m701 ? "model 701, " : "model 700, ") + (m.recibir ? "receive" : "send");
}

void PrintTo(const Modo &m, std::ostream *os)
{
    *os << nombre(m);
}

// Reports Qt's warning that a database connection was removed while in use.
class VigilaConexiones {
public:
    VigilaConexiones() { anterior_ = qInstallMessageHandler(&VigilaConexiones::manejar); avisos().clear(); }
    ~VigilaConexiones() { qInstallMessageHandler(anterior_); }
    static QStringList &avisos()
    {
        static QStringList a;
        return a;
    }

private:
    static void manejar(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
    {
        if (texto.contains(QLatin1String("still in use")))
            avisos() << texto;
        if (tipo != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, texto)));
    }
    QtMessageHandler anterior_;
};

} // namespace

struct Integridad : Secciones {
    QString plantilla; // the rows before a receive
    QMap<QString, QList<QVariantList>> antes, referencia;
    QMap<varnel::sim::BlockKey, QByteArray> bloquesReferencia;
    QList<Tramo> transferencia = tramos();

    Integridad()
    {
        conf.setTiempos({400, 300, kCabecera, kCabecera});
        plantilla = dir.path() + QStringLiteral("/plantilla.tmp");
        EXPECT_TRUE(varnel::fixtures::copyTemplate(plantilla));
    }

    void abrir(bool m701)
    {
        conf.setConfOpen(false);
        conf.setConfOpen(true);
        modelo(m701 ? "Norix-701 2.16" : "Norix-700 2.16");
    }
    void proyecto(bool distinto)
    {
        conf.setConfOpen(false);
        ASSERT_TRUE(varnel::fixtures::copyTemplate(database));
        if (distinto)
            ejecutar(kDistintas);
    }
    QMap<QString, QList<QVariantList>> todasLasFilas() const
    {
        QMap<QString, QList<QVariantList>> out;
        for (const Tramo &t : transferencia)
            out[t.nombre] = filas(QString::fromLatin1(t.filas));
        return out;
    }
    // Runs the sections in order until one fails; true when all returned True.
    bool transferir(bool recibir)
    {
        for (const Tramo &t : transferencia) {
            bool ok = false;
            try {
                ok = recibir ? t.recibir(conf) : t.enviar(conf);
            } catch (const HostError &) {
                ok = false;
            }
            if (!ok)
                return false;
        }
        return true;
    }
    // What a clean transfer gives on this model: the blocks a send leaves in the panel, and
    // the rows a receive of them stores into a fresh project. The same for every case of a
    // model and set of sections, so made once in a run.
    void prepararReferencia(bool m701)
    {
        struct Hecha {
            QMap<QString, QList<QVariantList>> antes, referencia;
            QMap<varnel::sim::BlockKey, QByteArray> bloques;
        };
        static std::map<std::pair<bool, qsizetype>, Hecha> hechas;
        const auto clave = std::pair(m701, transferencia.size());
        if (const auto h = hechas.find(clave); h != hechas.end()) {
            antes = h->second.antes;
            referencia = h->second.referencia;
            bloquesReferencia = h->second.bloques;
            // As a made one leaves it: a fresh project, open on a control that read the model.
            proyecto(false);
            abrir(m701);
            return;
        }
        proyecto(true);
        abrir(m701);
        panel.clearBlocks();
        ASSERT_TRUE(transferir(false));
        bloquesReferencia = panel.blocks();
        proyecto(false);
        antes = todasLasFilas();
        abrir(m701);
        ASSERT_TRUE(transferir(true));
        referencia = todasLasFilas();
        for (const Tramo &t : transferencia)
            ASSERT_NE(referencia[t.nombre], antes[t.nombre]) << t.nombre;
        if (!HasFailure())
            hechas[clave] = {antes, referencia, bloquesReferencia};
    }
    void panelConReferencia()
    {
        for (auto it = bloquesReferencia.cbegin(); it != bloquesReferencia.cend(); ++it)
            panel.setBlock(it.key(), it.value());
    }
    // A fresh project on model 700, and a panel that holds what a clean send left in it.
    void recepcionNueva()
    {
        proyecto(false);
        abrir(false);
        panelConReferencia();
    }
    // Lets the replies of the transfer that are still under way arrive: the panel carries out
    // each delayed request, and its reply reaches the control's input, before the rows and
    // blocks are looked at.
    void esperarRetrasadas()
    {
        ASSERT_TRUE(varnel::EventWait(20000).until([&] { return panel.delayedReplies() == 0; }));
        QCoreApplication::processEvents();
    }
    // Each row as it was or as the clean receive stored it; all of them so when `completo`.
    void comprobarFilas(bool completo, const std::string &caso)
    {
        const auto ahora = todasLasFilas();
        for (const Tramo &t : transferencia) {
            const auto &a = ahora[t.nombre];
            ASSERT_EQ(a.size(), referencia[t.nombre].size()) << caso << " " << t.nombre;
            for (int i = 0; i < a.size(); ++i) {
                if (completo) {
                    EXPECT_EQ(a[i], referencia[t.nombre][i]) << caso << " " << t.nombre << " row " << i;
                } else {
                    EXPECT_TRUE(a[i] == referencia[t.nombre][i] || a[i] == antes[t.nombre][i])
                        << caso << " " << t.nombre << " row " << i << " holds another block's data";
                }
            }
        }
    }
    // Each block the panel holds is the one sent under its selector; all are there when `completo`.
    void comprobarBloques(bool completo, const std::string &caso)
    {
        for (auto it = panel.blocks().cbegin(); it != panel.blocks().cend(); ++it) {
            if (it.key().type == 255)
                continue;
            EXPECT_TRUE(bloquesReferencia.contains(it.key())) << caso;
            EXPECT_EQ(it.value(), bloquesReferencia.value(it.key()))
                << caso << " block " << it.key().type << "," << it.key().p1 << "," << it.key().p2;
        }
        if (completo) {
            EXPECT_EQ(panel.blocks().size(), bloquesReferencia.size()) << caso;
        }
    }
    // One faulty transfer in the direction given, from the state a clean one starts from.
    bool ejecutarCaso(const Modo &m, const std::function<void()> &averias, const std::string &caso,
                      const Retrasos &retrasos = {})
    {
        proyecto(!m.recibir);
        abrir(m.m701);
        if (!m.recibir)
            panel.clearBlocks();
        else
            panelConReferencia();
        averias();
        panel.setReplyDelay(retrasos.todas);
        panel.queueDelays(retrasos.primeras);
        // A block reported as sent is in the panel, as it was sent.
        int enFalta = 0;
        const auto vigia = QObject::connect(&conf, &linkor::VrConf::Paquetes, [&](short, short, short, bool &) {
            if (m.recibir || panel.received().isEmpty())
                return;
            const QByteArray d = panel.received().last().data;
            const varnel::sim::BlockKey clave{secciones::byte(d, 0), secciones::byte(d, 1), secciones::byte(d, 2),
                                              secciones::byte(d, 3)};
            if (panel.block(clave) != bloquesReferencia.value(clave))
                ++enFalta;
        });
        const bool ok = transferir(m.recibir);
        QObject::disconnect(vigia);
        EXPECT_EQ(enFalta, 0) << caso << ": blocks acknowledged before the panel had them";
        panel.setReplyDelay(0);
        esperarRetrasadas();
        if (m.recibir)
            comprobarFilas(ok, caso);
        else
            comprobarBloques(ok, caso);
        return ok;
    }
};

struct IntegridadModo : Integridad, ::testing::WithParamInterface<Modo> {};

INSTANTIATE_TEST_SUITE_P(Todos, IntegridadModo,
                         ::testing::Values(Modo{false, true}, Modo{false, false}, Modo{true, true}, Modo{true, false}),
                         [](const auto &info) {
                             return std::string(info.param.m701 ? "M701" : "M700") +
                                    (info.param.recibir ? "Receive" : "Send");
                         });

TEST_P(IntegridadModo, EveryReplyJustAfterTheHeaderWait)
{
    const Modo m = GetParam();
    // Manoeuvres run on the same walk as zones; they are left out to keep the run short.
    transferencia.removeLast();
    prepararReferencia(m.m701);
    conf.setTiempos({400, 300, kCabeceraBreve, kCabeceraBreve});
    // Falls as it falls: every result is checked, not which one comes.
    ejecutarCaso(m, [] {}, nombre(m), {kCabeceraBreve + kCabeceraBreve / 2, {}});
}

TEST_P(IntegridadModo, OneLateReplyAtARandomBlock)
{
    const Modo m = GetParam();
    prepararReferencia(m.m701);
    // Twenty seeded runs, five for each model and direction.
    const int primera = 1 + 5 * (2 * int(m.m701) + int(m.recibir));
    int completas = 0;
    for (int semilla = primera; semilla < primera + 5; ++semilla) {
        QRandomGenerator azar(static_cast<quint32>(semilla));
        // The requests of a transfer after the model read: 151 on model 700, 118 on 701.
        const int peticion = int(azar.bounded(m.m701 ? 118 : 151));
        const std::string caso = nombre(m) + ", seed " + std::to_string(semilla) + ", request " + std::to_string(peticion);
        // It comes once the wait for it has run out, while the retry or a later request is
        // awaited, or while nothing waits.
        completas += ejecutarCaso(m, [] {}, caso, {0, QList<int>(peticion, 0) << kCabecera * 7 / 6});
    }
    // The late reply costs the attempt it missed, and at most the one it lands in: the retries
    // bring the block.
    EXPECT_EQ(completas, 5);
}

TEST_P(IntegridadModo, APanelThatNeverEchoesWorksAsBefore)
{
    const Modo m = GetParam();
    prepararReferencia(m.m701);
    pipe.b()->clearWritten();
    conf.setTiempos({400, 300, kSinPrisa, kSinPrisa});
    ASSERT_TRUE(ejecutarCaso(m, [] {}, nombre(m)));
    const QByteArray conEco = wire();
    for (const int secuencia : {0, 77}) {
        pipe.b()->clearWritten();
        panel.setReplySequence(secuencia);
        EXPECT_TRUE(ejecutarCaso(m, [] {}, nombre(m) + ", replies under " + std::to_string(secuencia)));
        EXPECT_EQ(wire(), conEco) << secuencia;
    }
}

TEST_P(IntegridadModo, AStrayFrameBeforeTheReplyIsDroppedOnAnEchoingLink)
{
    const Modo m = GetParam();
    prepararReferencia(m.m701);
    conf.setTiempos({400, 300, kSinPrisa, kSinPrisa});
    ASSERT_TRUE(ejecutarCaso(m, [] {}, nombre(m)));
    const int peticiones = panel.requestCount();
    // The model read and the first block have echoed; strays come before two later replies,
    // which the panel sends a little later.
    const int primera = 5, segunda = m.m701 ? 60 : 90;
    QList<Fault> averias(segunda + 1, Fault::None);
    averias[primera] = averias[segunda] = Fault::StaleBefore;
    QList<int> retrasos(segunda + 1, 0);
    retrasos[primera] = retrasos[segunda] = 20;
    panel.clearLog();
    EXPECT_TRUE(ejecutarCaso(m, [&] { panel.queueFaults(averias); }, nombre(m) + ", strays", {0, retrasos}));
    EXPECT_EQ(panel.requestCount(), peticiones); // each reply was taken at the first attempt
}

// ---- short replies ---------------------------------------------------------------------------

TEST_F(Integridad, ShortReplyWithAGoodCrcStoresNothingOfItsBlock)
{
    struct Caso {
        const char *nombre;
        int tramo;      // in tramos()
        int bloque;     // the block whose reply is short
        int filasBloque; // rows a block stores (a loop's first block one less)
        std::uint32_t hresult;
    };
    const std::uint32_t propio = 0x800A0000u | linkor::DatosBloque::SubscriptOutOfRange;
    const std::uint32_t generico = linkor::VrConf::kErrorGenerico;
    const Caso casos[] = {
        {"zones, block 3", 0, 3, 10, propio},
        {"zones, block 0", 0, 0, 10, propio},
        {"logic events, block 2", 4, 2, 5, generico},
        {"logic events, block 0", 4, 0, 5, propio},
        {"loop, block 2", 3, 2, 8, generico},
        {"loop, block 0", 3, 0, 8, propio},
    };
    prepararReferencia(false);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const Tramo &t = tramos()[c.tramo];
        recepcionNueva();
        panel.queueFaults(QList<Fault>(c.bloque, Fault::None) << Fault::ShortRecords);
        try {
            t.recibir(conf);
            ADD_FAILURE() << "no error";
        } catch (const HostError &e) {
            EXPECT_EQ(e.hresult(), c.hresult);
            EXPECT_EQ(e.number(), c.hresult == generico ? -2147221503 : linkor::DatosBloque::SubscriptOutOfRange);
        }
        const auto ahora = filas(QString::fromLatin1(t.filas));
        // The loop's address 0 has no row: its first block stores one row less.
        const int inicio = c.bloque * c.filasBloque - (c.tramo == 3 && c.bloque > 0 ? 1 : 0);
        const int fin = inicio + c.filasBloque - (c.tramo == 3 && c.bloque == 0 ? 1 : 0);
        for (int i = 0; i < ahora.size(); ++i) {
            const auto &esperado = i < inicio ? referencia[t.nombre][i] : antes[t.nombre][i];
            EXPECT_EQ(ahora[i], esperado) << "row " << i << (i < inicio ? " (earlier block)" : i < fin ? " (short block)" : "");
        }
    }
}

// ---- a close during a walk ---------------------------------------------------------------------

TEST_F(Integridad, ACloseDuringAWalkWaitsForTheCallToEnd)
{
    struct Caso {
        const char *nombre;
        int tramo;
        int filasBloque;
        bool enEspera; // during the wait for block 2, else from the handler of block 2
    };
    const Caso casos[] = {
        {"zones, from the handler", 0, 10, false}, {"zones, during a wait", 0, 10, true},
        {"loop, from the handler", 3, 8, false},   {"loop, during a wait", 3, 8, true},
        {"logic events, from the handler", 4, 5, false}, {"logic events, during a wait", 4, 5, true},
    };
    prepararReferencia(false);
    VigilaConexiones vigila;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const Tramo &t = tramos()[c.tramo];
        recepcionNueva();
        int bloque = 0;
        const auto conexion = QObject::connect(&conf, &linkor::VrConf::Paquetes, [&](short, short, short, bool &) {
            ++bloque;
            if (!c.enEspera && bloque == 3)
                conf.setConfOpen(false);
            if (c.enEspera && bloque == 2)
                QTimer::singleShot(kCabecera / 3, [&] { conf.setConfOpen(false); });
        });
        if (c.enEspera)
            panel.queueFaults({Fault::None, Fault::None, Fault::Silent, Fault::Silent});
        const bool resultado = t.recibir(conf);
        QObject::disconnect(conexion);
        EXPECT_EQ(resultado, !c.enEspera); // a cancel after block 2, or a failed exchange
        EXPECT_FALSE(conf.ConfOpen());
        EXPECT_FALSE(conf.intercambio().BaseDatos().isValid());
        EXPECT_TRUE(VigilaConexiones::avisos().isEmpty()) << VigilaConexiones::avisos().join('\n').toStdString();

        EXPECT_EQ(valor(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const int guardados = c.enEspera ? 2 : 3;
        const int filasGuardadas = guardados * c.filasBloque - (c.tramo == 3 ? 1 : 0);
        const auto ahora = filas(QString::fromLatin1(t.filas));
        for (int i = 0; i < ahora.size(); ++i)
            EXPECT_EQ(ahora[i], i < filasGuardadas ? referencia[t.nombre][i] : antes[t.nombre][i]) << "row " << i;
    }
}
