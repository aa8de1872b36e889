// Loop devices moved between the project and the panel simulator: block layout on both
// models, round trips of every loop, address 0, progress, cancel, failed blocks and errors.
#include "LinkFixture.h"
#include "TiposElemento.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <ostream>

using namespace comunicaciones;
using varnel::HostError;
using varnel::sim::Fault;

namespace {

// One row of Elementos as the loop transfer sees it.
struct Dispositivo {
    // The defaults are a template row as lazo() reads it back, so Dispositivo() equals any row
    // that no transfer has touched. The receive tests rely on this to show that a failed,
    // cancelled or refused block stored nothing.
    QString texto = QString(20, ' ');
    int zona = 1;
    int tipo = 0;
    QString txtTipo = QStringLiteral("No Usado");
    int evento = 0;
    int pre = 0;
    int alarma = 0;
    int evento2 = 0;
    int esquema = 1;
    int accion = 0;
    bool evacuacion = false;
    bool virtual_ = false;
    // A defaulted comparison checks every field. When it fails, PrintTo shows the whole row, so
    // the field that differs can be seen.
    bool operator==(const Dispositivo &) const = default;
};

void PrintTo(const Dispositivo &d, std::ostream *os)
{
    QString texto = d.texto;
    // A received zero record keeps its NUL characters in the text. Escaping them makes such a row
    // visible in a failure message, where it would otherwise look empty.
    texto.replace(QChar(0), QStringLiteral("\\0"));
    *os << '"' << texto.toStdString() << "\" zona " << d.zona << " tipo " << d.tipo << " ("
        << d.txtTipo.toStdString() << ") evento " << d.evento << " pre " << d.pre << " alarma " << d.alarma
        << " evento2 " << d.evento2 << " esquema " << d.esquema << " accion " << d.accion << " evac "
        << d.evacuacion << " virtual " << d.virtual_;
}

// Statements on the project through a connection of the test's own, closed after use.
class Proyecto {
public:
    // Each Proyecto uses its own connection name, so it never takes over the control's connection
    // or another Proyecto's.
    explicit Proyecto(const QString &path) : name_(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        // Every statement of this object runs in one transaction, committed only in the
        // destructor. The tests therefore end a Proyecto's scope before the control reads what it
        // wrote.
        db.transaction();
    }
    ~Proyecto()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_);
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

    // The values are bound by position, in the order of the placeholders. An ASSERT failure here
    // returns from this helper only, and the calling test goes on.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // lazo counts from 1, as the Lazo column does. The control's methods take the index one lower,
    // so rows written to loop 4 are moved by CargarLazos(3).
    void escribir(int lazo, int direccion, const Dispositivo &d)
    {
        exec(QStringLiteral("UPDATE Elementos SET TxtPunto=?, Zona=?, Tipo=?, TxtTipo=?, Evento=?, "
                            "Pre_alarma=?, Alarma=?, Evento2=?, Esquema=?, Accion=?, Con_Evacuacion=?, "
                            "SalidaVirtual=? WHERE Lazo=? AND Direccion=?"),
             {d.texto, d.zona, d.tipo, d.txtTipo, d.evento, d.pre, d.alarma, d.evento2, d.esquema, d.accion,
              d.evacuacion, d.virtual_, lazo, direccion});
    }

    // The rows of loop number lazo (1 to 5), by address; index 0 is address 1.
    QList<Dispositivo> lazo(int lazo)
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        q.prepare(QStringLiteral("SELECT * FROM Elementos WHERE Lazo=? ORDER BY Direccion"));
        q.addBindValue(lazo);
        EXPECT_TRUE(q.exec());
        // The column may be missing, as ProjectWithoutVirtualOutputsStillMovesItsLoops arranges.
        // Without it, virtual_ reads false and the rest of the row still loads.
        const bool conVirtual = q.record().indexOf(QStringLiteral("SalidaVirtual")) >= 0;
        QList<Dispositivo> out;
        while (q.next()) {
            auto v = [&q](const char *f) { return q.value(QString::fromLatin1(f)); };
            Dispositivo d;
            d.texto = v("TxtPunto").toString();
            d.zona = v("Zona").toInt();
            d.tipo = v("Tipo").toInt();
            d.txtTipo = v("TxtTipo").toString();
            d.evento = v("Evento").toInt();
            d.pre = v("Pre_alarma").toInt();
            d.alarma = v("Alarma").toInt();
            d.evento2 = v("Evento2").toInt();
            d.esquema = v("Esquema").toInt();
            d.accion = v("Accion").toInt();
            d.evacuacion = v("Con_Evacuacion").toBool();
            d.virtual_ = conVirtual && v("SalidaVirtual").toBool();
            out << d;
        }
        return out;
    }

private:
    QString name_;
};

QByteArray hex(const char *text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces in the literals
    // only group bytes.
    return QByteArray::fromHex(text);
}

// A panel record of 29 bytes.
QByteArray registro(const QByteArray &texto, int zona, int codigo, int accion, int evento, int b26, int b27,
                    int b28)
{
    // The text is padded or cut to exactly 20 bytes. After a zero byte come zone, code and action,
    // then the event high byte first (300 gives 0x01, 0x2C), then three raw bytes: 29 bytes in
    // all.
    QByteArray r = texto.leftJustified(20, ' ').left(20);
    r += char(0);
    r += char(zona);
    r += char(codigo);
    r += char(accion);
    r += char(evento >> 8);
    r += char(evento & 0xFF);
    r += char(b26);
    r += char(b27);
    r += char(b28);
    return r;
}

QByteArray bytes(std::initializer_list<int> values)
{
    // Each value is cut to one byte. The block addresses used with this helper stay within 0 to
    // 255.
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// Together with the next constant, these are the hresults the receive error cases expect, paired
// there with numbers 6 and 9.
constexpr std::uint32_t kOverflow = 0x800A0006u;
constexpr std::uint32_t kSubscript = 0x800A0009u;
constexpr std::uint32_t kGenerico = linkor::VrConf::kErrorGenerico;

// The detector and the module of the byte examples.
Dispositivo detectorEjemplo()
{
    // This row is written at address 1, below 128, so the pre-alarm and alarm thresholds are among
    // the bytes the send lays out.
    Dispositivo d;
    d.texto = QStringLiteral("ABC") + QString(17, ' ');
    d.zona = 5;
    d.tipo = 20;
    d.accion = 3;
    d.evento = 300;
    d.pre = 60;
    d.alarma = 70;
    return d;
}
// These are the 29 bytes the send must produce for detectorEjemplo. The loop test expects them at
// both address 0 and address 1 of the first block.
const QByteArray kDetectorEjemplo = hex("414243 2020202020202020202020202020202020 00 05 01 02 012C 3C 46 00");

Dispositivo moduloEjemplo()
{
    Dispositivo d;
    d.texto = QStringLiteral("Rele planta 2").leftJustified(20, ' ');
    d.tipo = 60;
    // A fully set action byte combined with evacuacion true and virtual_ false comes back as 0xFD:
    // (0xFF & ~3) | 1 | 0.
    d.accion = 0xFF;
    d.evacuacion = true;
    d.evento2 = 999;
    d.esquema = 1;
    d.pre = 40; // a module sends no thresholds
    d.alarma = 50;
    return d;
}
} // namespace

struct Lazos : LinkFixture {
    QList<QList<short>> paquetes; // Min, Max, Valor of each event
    int cancelarEn = -1;

    Lazos()
    {
        // The handler is connected once, for the life of the fixture, so every transfer records
        // its progress. The default cancelarEn of -1 never matches, since each value is at least
        // the size of a block. With cancelarEn 8 on model 700, the run cancels after its first
        // block.
        QObject::connect(&conf, &linkor::VrConf::Paquetes, [this](short min, short max, short valor, bool &cancel) {
            paquetes.append({min, max, valor});
            cancel = valor == cancelarEn;
        });
    }

    // Opens the link and reads the model, so that each use starts from a known one.
    void abrir(bool modelo701)
    {
        // Closing and reopening starts the control afresh. The model text is then set before the
        // version read, so esModelo701 follows it.
        conf.setConfOpen(false);
        conf.setConfOpen(true);
        panel.setModelText(modelo701 ? "Norix-701 2.16" : "Norix-700 2.16");
        QString cadena;
        QVariant vers, tipo;
        ASSERT_TRUE(conf.GetVersionStringEx(cadena, vers, tipo));
        ASSERT_EQ(conf.esModelo701(), modelo701);
        // Both logs are cleared, so requestCount, received and wire count only the transfer under
        // test and not the model read.
        panel.clearLog();
        pipe.b()->clearWritten();
    }

    // A new project from the template under the open control.
    void proyectoNuevo()
    {
        // The control is closed before the file is overwritten and reopened afterwards, so it
        // never keeps a connection to the replaced database.
        conf.setConfOpen(false);
        ASSERT_TRUE(varnel::fixtures::copyTemplate(database));
        conf.setConfOpen(true);
    }

    // Besides collecting the values, this checks that every progress event reported a range of 0
    // to 256.
    QList<short> valores() const
    {
        QList<short> out;
        for (const auto &p : paquetes) {
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 256);
            out << p[2];
        }
        return out;
    }
};

// --- the blocks on the wire ----------------------------------------------------------

struct Modelo {
    bool m701;
    int n;      // records a block
    // This is the distance between record starts in the request data: 29 on model 700, where
    // records are packed, and 32 on model 701.
    int hueco;  // record slot in the reply
    int comando;
};

// Names the case in test listings, instead of the parameter's bytes.
void PrintTo(const Modelo &m, std::ostream *os)
{
    *os << (m.m701 ? "model 701" : "model 700") << ", " << m.n << " records a block";
}

class LazosPorModelo : public Lazos, public ::testing::WithParamInterface<Modelo> {};

// On model 700 a block holds 8 records of 29 bytes. On model 701 it holds 4 records, each in a
// 32-byte slot.
INSTANTIATE_TEST_SUITE_P(Modelos, LazosPorModelo,
                         ::testing::Values(Modelo{false, 8, 29, kEscribir}, Modelo{true, 4, 32, kEscribir701}),
                         [](const auto &info) { return info.param.m701 ? "m701" : "m700"; });

TEST_P(LazosPorModelo, SendLaysOutEveryBlockOfTheLoop)
{
    const Modelo m = GetParam();
    Dispositivo modulo200;
    // An event of 65535 is above 32767. It can be sent, but the receive further down blanks this
    // block, so the value is not read back.
    modulo200.evento = 65535;
    modulo200.evento2 = 0x1234;
    modulo200.esquema = 100;
    {
        // The scope commits the three rows before abrir lets the control read them.
        Proyecto p(database);
        p.escribir(4, 1, detectorEjemplo());
        p.escribir(4, 130, moduloEjemplo());
        p.escribir(4, 200, modulo200);
    }
    abrir(m.m701);
    ASSERT_TRUE(conf.CargarLazos(3));

    // The send covers addresses 0 to 255 in one request per block: 32 requests on model 700 and 64
    // on model 701.
    const int bloques = 256 / m.n;
    ASSERT_EQ(panel.requestCount(), bloques);
    QList<short> esperados;
    for (int b = 0; b < bloques; ++b) {
        const auto &f = panel.received()[b];
        const int primera = b * m.n;
        SCOPED_TRACE(primera);
        EXPECT_TRUE(f.headerOk && f.dataOk);
        // This header byte equals 242, the same as the data size asserted below.
        EXPECT_EQ(std::uint8_t(f.header[4]), 242);
        EXPECT_EQ(std::uint8_t(f.header[6]), m.comando);
        if (b > 0) { // one new sequence number a block
            // The sequence number goes up by one for each block and wraps from 255 to 1, never to
            // 0. For example, 254 is followed by 255, and 255 by 1.
            EXPECT_EQ(std::uint8_t(f.header[7]), std::uint8_t(panel.received()[b - 1].header[7]) % 255 + 1);
        }
        ASSERT_EQ(f.data.size(), 242);
        // Each request starts with 0, the loop index 3, the block's first and last address, and
        // four zeros. For example, the block starting at 12 on model 701 ends at 15.
        EXPECT_EQ(f.data.left(8), bytes({0, 3, primera, primera + m.n - 1, 0, 0, 0, 0}));
        if (m.m701) {
            // On model 701 the records start at 8, 40, 72 and 104. The three bytes after each of
            // the first three 29-byte records (at 37, 69 and 101) must be zero. So must the 107
            // bytes after the last record, from 133 to 239.
            for (int hueco : {37, 69, 101})
                EXPECT_EQ(f.data.mid(hueco, 3), QByteArray(3, '\0')) << hueco;
            EXPECT_EQ(f.data.mid(133, 107), QByteArray(107, '\0'));
        }
        // The progress value after a block is the address just past it: 8, 16, up to 256 on model
        // 700.
        esperados << short(primera + m.n);
    }
    EXPECT_EQ(valores(), esperados);

    // Addresses 0 and 1 both carry the first row.
    ASSERT_FALSE(panel.received().isEmpty());
    const QByteArray primero = panel.received()[0].data;
    EXPECT_EQ(primero.mid(8, 29), kDetectorEjemplo);
    // Address 1 sits one slot after address 0, at 8 + hueco.
    EXPECT_EQ(primero.mid(8 + m.hueco, 29), kDetectorEjemplo);

    // The block is direccion / n and the offset is 8 + (direccion % n) * hueco. For address 130 on
    // model 700, that is block 16 at offset 66; on model 701, block 32 at offset 72.
    auto registroDe = [&](int direccion) {
        return panel.received()[direccion / m.n].data.mid(8 + (direccion % m.n) * m.hueco, 29);
    };
    const QByteArray r130 = registroDe(130);
    EXPECT_EQ(r130.mid(20, 9), hex("00 01 0E FD 0000 03E7 00"));
    const QByteArray r200 = registroDe(200);
    EXPECT_EQ(r200.mid(23, 6), hex("00 FFFF 1234 63"));
    // A row of the template: blank text, zone 1, not in use (255), everything else 0.
    EXPECT_EQ(registroDe(2), QByteArray(20, ' ') + hex("00 01 FF 00 0000 00 00 00"));
    EXPECT_EQ(registroDe(255), QByteArray(20, ' ') + hex("00 01 FF 00 0000 0000 00"));

    // The module comes back as it went, with no thresholds. An event above 32767 does
    // not come back: that block is blanked first.
    panel.setBlock({0, 3, 200, 200 + m.n - 1}, QByteArray(232, '\0'));
    // A fresh project means every row checked after the receive came from the panel, not from the
    // rows sent.
    proyectoNuevo();
    paquetes.clear();
    panel.clearLog();
    ASSERT_TRUE(conf.DescargaLazos(3));
    EXPECT_EQ(valores(), esperados);
    ASSERT_EQ(panel.requestCount(), bloques);
    for (int b = 0; b < bloques; ++b) {
        EXPECT_EQ(std::uint8_t(panel.received()[b].header[6]), m.m701 ? kLeer701 : kLeer);
        EXPECT_EQ(panel.received()[b].data.left(4), bytes({0, 3, b * m.n, b * m.n + m.n - 1}));
    }
    // A module comes back without its thresholds. The flags are folded into the action byte, and
    // the type name is looked up again from the code.
    Dispositivo esperado = moduloEjemplo();
    esperado.accion = 0xFD;
    esperado.pre = 0;
    esperado.alarma = 0;
    esperado.txtTipo = QStringLiteral("Rele LT");
    // Index 129 is address 130, because index 0 is address 1.
    EXPECT_EQ(Proyecto(database).lazo(4)[129], esperado);
}

// Every loop of a varied project goes to the panel and comes back into a new project.
TEST_P(LazosPorModelo, RoundTripOfAllFiveLoopsGivesBackTheRows)
{
    const auto tabla = TiposElemento::Tabla();
    QList<QList<Dispositivo>> esperados(5);
    {
        Proyecto p(database);
        for (int lazo = 1; lazo <= 5; ++lazo) {
            for (int a = 1; a <= 255; ++a) {
                Dispositivo d;
                // The types cycle through the table by address plus loop, so each loop mixes every
                // kind of device.
                const auto &tipo = tabla[(a + lazo) % tabla.size()];
                d.texto = QStringLiteral("L%1 punto %2").arg(lazo).arg(a).leftJustified(20, QLatin1Char('.'));
                d.tipo = tipo.tipo;
                d.txtTipo = QStringLiteral("?");
                // Each value stays in the range the send accepts: zone below 256, events below
                // 32768 and schemes from 1 to 255.
                d.zona = (a * 7 + lazo) % 256;
                d.evento = (a * 131 + lazo * 17) % 32768;
                d.accion = (a * 13 + lazo) % 256;
                d.pre = (a * 3 + lazo) % 256;
                d.alarma = (a * 5 + lazo) % 256;
                d.evento2 = (a * 257 + lazo) % 32768;
                d.esquema = 1 + (a + lazo) % 255;
                d.evacuacion = a % 2;
                d.virtual_ = (a / 2) % 2;
                switch (a) {
                case 3: d.texto = QStringLiteral("ABCDEFGHIJKLMNOPQRST"); break;   // all 20 characters
                case 4: d.texto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"); break; // the 20 first go
                case 5: d.texto = QString::fromUtf8("Señal ñ Ü é ß").leftJustified(20, ' '); break;
                case 6: d.tipo = 55; break;     // no such type: sent as not in use
                case 7: d.evento = 32767; break;
                case 140: d.evento2 = 32767; d.esquema = 255; break;
                }
                p.escribir(lazo, a, d);

                Dispositivo e = d;
                e.texto = d.texto.left(20);
                // The expected type is the one the type table maps the code to, together with its
                // name. Code 55 is not in the table and comes back as not in use.
                std::int16_t codigo = TiposElemento::IndiceTipo(std::int16_t(d.tipo));
                TiposElemento::NombreTipo(codigo, e.txtTipo);
                e.tipo = codigo;
                // Below address 128 a row is a detector: bit 0 of the action is cleared and the
                // module fields return to their defaults. From 128 up the flags become the two low
                // action bits and the thresholds are dropped. For example, action 0x0F with
                // evacuation gives 0x0D.
                if (a < 128) {
                    e.accion &= 0xFE;
                    e.evento2 = 0;
                    e.esquema = 1;
                    e.evacuacion = false;
                    e.virtual_ = false;
                } else {
                    e.accion = (d.accion & ~3) | (d.evacuacion ? 1 : 0) | (d.virtual_ ? 2 : 0);
                    e.pre = 0;
                    e.alarma = 0;
                }
                esperados[lazo - 1] << e;
            }
        }
    }
    abrir(GetParam().m701);
    for (short lazo = 0; lazo < 5; ++lazo)
        ASSERT_TRUE(conf.CargarLazos(lazo));
    // Five loops are sent, 256 / n blocks each: 160 requests on model 700 and 320 on model 701.
    EXPECT_EQ(panel.requestCount(), 5 * 256 / GetParam().n);

    proyectoNuevo();
    for (short lazo = 0; lazo < 5; ++lazo)
        ASSERT_TRUE(conf.DescargaLazos(lazo));
    Proyecto p(database);
    for (int lazo = 1; lazo <= 5; ++lazo) {
        const QList<Dispositivo> filas = p.lazo(lazo);
        // Only addresses 1 to 255 have rows; the address 0 record has no row to go to.
        ASSERT_EQ(filas.size(), 255);
        for (int a = 1; a <= 255; ++a)
            EXPECT_EQ(filas[a - 1], esperados[lazo - 1][a - 1]) << "loop " << lazo << " address " << a;
    }
}

// --- receive ---------------------------------------------------------------------------

TEST_F(Lazos, ReceiveDropsAddressZeroAndStoresByAddressLayout)
{
    panel.setUnknownBlockSize(232);
    QByteArray b0;
    // This address 0 record carries values found in no other row, so if any of them shows up in a
    // stored row, address 0 was not dropped.
    b0 += registro("ADDRESS ZERO", 99, 1, 0xFF, 999, 9, 9, 9);
    // Code 200 is unknown and is stored as type 0, "No Usado". At an address below 128, the action
    // byte 0x07 is kept whole.
    b0 += registro("Detector", 12, 200, 0x07, 0x7FFF, 10, 20, 0x77); // unknown code, flag bits set
    // The first four text bytes, including a NUL and a byte above 127, replace the start of a
    // normal record. The check below expects them kept one character per byte.
    b0 += QByteArray("A\0B\xE9", 4) + registro("", 3, 2, 0, 0, 0, 0, 0).mid(4);
    b0 += QByteArray(29 * 5, '\0');
    // Loop index 1 is stored as Lazo 2, which is why the rows are read back from loop 2.
    panel.setBlock({0, 1, 0, 7}, b0);
    // At address 128 this record is a module. Bytes 26 and 27 form Evento2 0x7FFF, and byte 28
    // plus one gives scheme 255. The action's bit 1 sets virtual_.
    QByteArray b16 = registro("Modulo", 7, 12, 0x02, 5, 0x7F, 0xFF, 254) + QByteArray(29 * 7, '\0');
    panel.setBlock({0, 1, 128, 135}, b16);
    Dispositivo otroLazo = detectorEjemplo();
    {
        Proyecto p(database);
        // A row in another loop, which the receive must leave as it is.
        p.escribir(1, 1, otroLazo);
    }
    abrir(false);
    ASSERT_TRUE(conf.DescargaLazos(1));

    Proyecto p(database);
    const QList<Dispositivo> filas = p.lazo(2);
    ASSERT_EQ(filas.size(), 255);
    Dispositivo d1;
    d1.texto = QStringLiteral("Detector").leftJustified(20, ' ');
    d1.zona = 12;
    d1.tipo = 0;
    d1.txtTipo = QStringLiteral("No Usado");
    d1.accion = 0x07;
    d1.evento = 0x7FFF;
    d1.pre = 10;
    d1.alarma = 20;
    EXPECT_EQ(filas[0], d1);
    EXPECT_EQ(filas[1].texto, QString::fromLatin1("A\0B\xE9", 4) + QString(16, ' '));
    // Code 2 comes back as type 30, the one the type table gives.
    EXPECT_EQ(filas[1].tipo, 30);
    EXPECT_EQ(filas[1].txtTipo, QStringLiteral("Termico"));
    // The zero records of the panel: 20 NUL characters, kept as they came.
    EXPECT_EQ(filas[2].texto, QString(20, QChar(0)));
    EXPECT_EQ(filas[2].tipo, 10);
    Dispositivo m128;
    m128.texto = QStringLiteral("Modulo").leftJustified(20, ' ');
    m128.zona = 7;
    m128.tipo = 80;
    m128.txtTipo = QStringLiteral("Sirena");
    m128.accion = 0x02;
    m128.evento = 5;
    m128.evento2 = 0x7FFF;
    m128.esquema = 255;
    m128.virtual_ = true;
    EXPECT_EQ(filas[127], m128);
    // Only loop 2 changed.
    EXPECT_EQ(p.lazo(1)[0], otroLazo);
    EXPECT_EQ(p.lazo(3)[0], Dispositivo());
}

TEST_F(Lazos, ReceiveErrorsKeepTheirNumberUntilABlockIsStored)
{
    struct Caso {
        const char *nombre;
        bool m701;
        int direccion;   // where the bad record sits
        QByteArray datos; // records of the block holding it
        std::uint32_t hresult;
        int numero;
    };
    // Event 0x8000 is one above 32767, the largest the receive stores.
    const QByteArray evento8000 = registro("x", 1, 0, 0, 0x8000, 0, 0, 0);
    const QByteArray bueno = registro("ok", 1, 1, 0, 1, 0, 0, 0);
    const int generico = static_cast<int>(kGenerico);
    // The case with 40 bytes of data ends before the address 1 record, which spans bytes 29 to 57.
    // The one-byte-short cases lack one byte of the 232 needed on model 700 and of the 125 needed
    // on model 701.
    const QList<Caso> casos = {
        {"reply too short for address 1", false, 0, QByteArray(40, 'a'), kSubscript, 9},
        {"reply one byte short, model 700", false, 8, QByteArray(231, 'a'), kGenerico, generico},
        {"reply one byte short, model 701", true, 8, QByteArray(124, 'a'), kGenerico, generico},
        {"event of 0x8000 at address 0", false, 0, evento8000 + QByteArray(203, '\0'), kOverflow, 6},
        {"event of 0x8000 at address 1", false, 0, bueno + evento8000 + QByteArray(174, '\0'), kOverflow, 6},
        // the first block is stored whole or not at all: a row saved before the error in it
        // does not count
        {"event of 0x8000 at address 2", false, 0, bueno + bueno + evento8000 + QByteArray(145, '\0'), kOverflow, 6},
        {"event 2 of 0x8000 in a module", false, 128, registro("m", 1, 12, 0, 0, 0x80, 0, 0) + QByteArray(203, '\0'),
         kGenerico, generico},
        {"manoeuvre 256 in a module", false, 128, registro("m", 1, 12, 0, 0, 0, 0, 255) + QByteArray(203, '\0'),
         kGenerico, generico},
        {"first row refused by the table", false, 0, bueno + registro("z", 77, 0, 0, 0, 0, 0, 0) + QByteArray(174, '\0'),
         0x800A0000u | linkor::Recordset::UpdateFailed, linkor::Recordset::UpdateFailed},
    };
    // The trigger makes any update that sets zone 77 fail, which reaches the Recordset
    // UpdateFailed path.
    Proyecto(database).exec(QStringLiteral("CREATE TRIGGER zona77 BEFORE UPDATE ON Elementos WHEN NEW.Zona = 77 "
                                           "BEGIN SELECT RAISE(ABORT, 'zone 77 refused'); END"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int n = c.m701 ? 4 : 8;
        // This is the first address of the block holding the bad record: address 8 with 4 records
        // per block gives 8, and 128 gives 128 on both models.
        const int primera = c.direccion / n * n;
        panel.setUnknownBlockSize(232);
        panel.setBlock({0, 0, primera, primera + n - 1}, c.datos);
        abrir(c.m701);
        try {
            conf.DescargaLazos(0);
            ADD_FAILURE() << "no error";
        } catch (const HostError &e) {
            EXPECT_EQ(e.hresult(), c.hresult);
            EXPECT_EQ(e.number(), c.numero);
            EXPECT_FALSE(e.description().isEmpty()); // the cause stays readable
        }
        // The block is zeroed so that the next case does not meet this case's bad record.
        panel.setBlock({0, 0, primera, primera + n - 1}, QByteArray(232, '\0'));
    }
}

TEST_F(Lazos, RepliesJustLongEnoughForTheirRecordsAreRead)
{
    for (bool m701 : {false, true}) {
        // These are the shortest sizes that still cover the records: 8 × 29 = 232 on model 700,
        // and 3 × 32 + 29 = 125 on model 701.
        panel.setUnknownBlockSize(m701 ? 125 : 232);
        abrir(m701);
        EXPECT_TRUE(conf.DescargaLazos(4)) << m701;
    }
}

TEST_F(Lazos, ProjectWithoutVirtualOutputsStillMovesItsLoops)
{
    Dispositivo modulo = moduloEjemplo();
    Dispositivo otro = moduloEjemplo();
    {
        Proyecto p(database);
        p.escribir(1, 128, modulo);
        p.escribir(1, 129, otro);
        // 'sí' reads as no Boolean, so row 129 is sent with its virtual bit clear.
        p.exec(QStringLiteral("UPDATE Elementos SET SalidaVirtual='sí' WHERE Lazo=1 AND Direccion=129"));
    }
    abrir(false);
    // A value that reads as no Boolean sends bit 1 clear.
    ASSERT_TRUE(conf.CargarLazos(0));
    // Block 16 holds addresses 128 to 135. Address 129 is the second record, and byte 23 of a
    // record is its action byte. The result is 0xFF with bit 1 cleared and bit 0 set for
    // evacuation.
    EXPECT_EQ(std::uint8_t(panel.received()[16].data[8 + 29 + 23]), 0xFD);

    conf.setConfOpen(false);
    {
        Proyecto p(database);
        // With the column gone, the send must still lay out the action byte, now as if virtual_
        // were false.
        p.exec(QStringLiteral("ALTER TABLE Elementos DROP COLUMN SalidaVirtual"));
    }
    abrir(false);
    ASSERT_TRUE(conf.CargarLazos(0));
    EXPECT_EQ(std::uint8_t(panel.received()[16].data[8 + 23]), 0xFD);

    // The action bits 0x03 store evacuation true. There is no virtual column to store bit 1 in,
    // and the action is stored as 3. Code 13 comes back as type 70.
    panel.setBlock({0, 0, 128, 135}, registro("V", 4, 13, 0x03, 0, 0, 0, 0) + QByteArray(203, '\0'));
    ASSERT_TRUE(conf.DescargaLazos(0));
    const Dispositivo d = Proyecto(database).lazo(1)[127];
    EXPECT_EQ(d.accion, 3);
    EXPECT_TRUE(d.evacuacion);
    EXPECT_EQ(d.tipo, 70);
    EXPECT_EQ(d.zona, 4);
}

// --- send errors ---------------------------------------------------------------------------

TEST_F(Lazos, SendErrorsStopBeforeAnyByteOfTheirBlock)
{
    struct Caso {
        const char *campo;
        QVariant valor;
        int direccion;
        int numero;
    };
    const QList<Caso> casos = {
        {"TxtPunto", QStringLiteral("ABC"), 20, 5},  // shorter than 20 characters
        {"Zona", 256, 20, 6},
        {"Evento", -1, 20, 6},
        {"Evento", 65536, 20, 6},
        {"Pre_alarma", 300, 20, 6},
        {"Esquema", 0, 130, 6},
        {"Accion", 256, 130, 6},
        {"Evento2", 70000, 250, 6},
    };
    abrir(false);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.valor.toString().toStdString());
        // Each case starts from a fresh template, so one case's bad value never carries over to
        // the next.
        conf.setConfOpen(false);
        ASSERT_TRUE(varnel::fixtures::copyTemplate(database));
        Proyecto(database).exec(QStringLiteral("UPDATE Elementos SET %1=? WHERE Lazo=1 AND Direccion=?")
                                    .arg(QLatin1String(c.campo)),
                                {c.valor, c.direccion});
        abrir(false);
        EXPECT_EQ(hostErrorNumber([&] { conf.CargarLazos(0); }), c.numero);
        // Every block before the one holding the bad row is sent whole. Address 20 gives two
        // blocks, 130 gives 16 and 250 gives 31.
        const int antes = c.direccion / 8;
        EXPECT_EQ(panel.requestCount(), antes);
        // Each sent block takes 252 bytes on the wire, so nothing of the failing block went out.
        EXPECT_EQ(wire().size(), antes * 252);
    }
}

TEST_F(Lazos, ModuleManoeuvreByteIsRoundedAfterTheSubtraction)
{
    // The manoeuvre less one is rounded half to even as a whole: 1.5 gives 0.5 and so 0,
    // where rounding the manoeuvre first would give 1.
    struct Caso {
        double esquema;
        int byte;
    };
    // Cases in pairs of scheme and byte. 1.5 − 1 = 0.5 rounds to 0, 3.5 − 1 = 2.5 rounds to 2, and
    // 2.4 − 1 = 1.4 rounds to 1. A scheme of 256 gives 255.
    const Caso casos[] = {{1, 0}, {1.5, 0}, {2.5, 2}, {3.5, 2}, {2.4, 1}, {2.6, 2}, {100, 99}, {256, 255}};
    {
        Proyecto p(database);
        // Case k is at address 128 + k, so all eight cases lie in block 16.
        for (int k = 0; k < int(std::size(casos)); ++k)
            p.exec(QStringLiteral("UPDATE Elementos SET Esquema=? WHERE Lazo=1 AND Direccion=?"),
                   {casos[k].esquema, 128 + k});
    }
    abrir(false);
    ASSERT_TRUE(conf.CargarLazos(0));
    const QByteArray bloque = panel.received()[16].data; // addresses 128 to 135
    for (int k = 0; k < int(std::size(casos)); ++k)
        EXPECT_EQ(std::uint8_t(bloque[8 + 29 * k + 28]), casos[k].byte) << casos[k].esquema;
}

TEST_F(Lazos, MissingRowsAreAnErrorInBothDirections)
{
    abrir(false);
    // No row at all for an index beyond the five loops: nothing goes on the line.
    EXPECT_EQ(hostErrorNumber([&] { conf.CargarLazos(7); }), linkor::Recordset::NoCurrentRecord);
    EXPECT_EQ(hostErrorNumber([&] { conf.DescargaLazos(7); }), linkor::Recordset::NoCurrentRecord);
    EXPECT_EQ(panel.requestCount(), 0);

    conf.setConfOpen(false);
    // Addresses 101 to 255 of loop 1 lose their rows.
    Proyecto(database).exec(QStringLiteral("DELETE FROM Elementos WHERE Lazo=1 AND Direccion>100"));
    abrir(false);
    EXPECT_EQ(hostErrorNumber([&] { conf.CargarLazos(0); }), linkor::Recordset::NoCurrentRecord);
    // Blocks 0 to 11 cover addresses 0 to 95, all of which have rows. Block 12 covers 96 to 103,
    // where 101 to 103 have no row, so it fails before anything is sent.
    EXPECT_EQ(panel.requestCount(), 12); // addresses 0 to 95

    panel.clearLog();
    panel.setUnknownBlockSize(232);
    for (int b = 0; b < 32; ++b)
        panel.setBlock({0, 0, 8 * b, 8 * b + 7}, QByteArray(232, 'r'));
    try {
        conf.DescargaLazos(0);
        ADD_FAILURE() << "no error";
    } catch (const HostError &e) {
        EXPECT_EQ(e.hresult(), kGenerico);
        EXPECT_EQ(e.number(), static_cast<int>(kGenerico));
    }
    // The receive asks for block 12 too, then fails to store it because three of its rows are
    // missing.
    EXPECT_EQ(panel.requestCount(), 13);
    const QList<Dispositivo> filas = Proyecto(database).lazo(1);
    ASSERT_EQ(filas.size(), 100);
    EXPECT_EQ(filas[94].texto, QString(20, 'r')); // address 95, in the last whole block
    // Index 95 is address 96. It stays as the template had it, because block 12 is stored whole or
    // not at all.
    EXPECT_EQ(filas[95], Dispositivo());         // the block without rows for all its records
    EXPECT_EQ(filas[99], Dispositivo());
}

// --- failed blocks and cancel ------------------------------------------------------------------

TEST_F(Lazos, FailedThirdBlockEndsWithFalseAndKeepsWhatMoved)
{
    panel.setUnknownBlockSize(232);
    for (int b = 0; b < 32; ++b)
        panel.setBlock({0, 2, 8 * b, 8 * b + 7}, QByteArray(232, 'r'));
    abrir(false);
    // The third block gets no reply on four attempts. The two extra entries are not reached,
    // because the run gives up first.
    const QList<Fault> terceroFalla = {Fault::None, Fault::None, Fault::Silent, Fault::Silent, Fault::Silent,
                                       Fault::Silent};
    panel.queueFaults(terceroFalla);
    EXPECT_FALSE(conf.DescargaLazos(2));
    // Only the two blocks that moved reported progress: 8 and 16.
    EXPECT_EQ(valores(), QList<short>({8, 16}));
    const QList<Dispositivo> filas = Proyecto(database).lazo(3);
    // Index 14 is address 15, the last address of block 1. Address 16 opens the failed block.
    EXPECT_EQ(filas[14].texto, QString(20, 'r'));
    EXPECT_EQ(filas[15], Dispositivo());

    paquetes.clear();
    panel.clearLog();
    panel.queueFaults(terceroFalla);
    EXPECT_FALSE(conf.CargarLazos(4));
    EXPECT_EQ(valores(), QList<short>({8, 16}));
    EXPECT_EQ(panel.requestCount(), 6); // two blocks, then four tries of the third
    // Block 1 reached the panel. Block 3 was never sent, because the run stopped at block 2.
    EXPECT_TRUE(panel.hasBlock({0, 4, 8, 15}));
    EXPECT_FALSE(panel.hasBlock({0, 4, 24, 31}));
}

TEST_F(Lazos, CancelEndsTheRunWithTrueAfterThatBlock)
{
    struct Caso {
        bool m701;
        bool enviar;
        int cancelarEn;
        int bloques;
    };
    const QList<Caso> casos = {
        {false, false, 8, 1}, {false, true, 8, 1}, {true, false, 12, 3}, {true, true, 256, 64}, {false, false, 256, 32},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(::testing::Message() << c.m701 << " " << c.enviar << " " << c.cancelarEn);
        conf.setConfOpen(false);
        ASSERT_TRUE(varnel::fixtures::copyTemplate(database));
        panel.setUnknownBlockSize(232);
        const int n = c.m701 ? 4 : 8;
        for (int b = 0; b < 256 / n; ++b)
            panel.setBlock({0, 0, n * b, n * b + n - 1}, QByteArray(232, 'c'));
        abrir(c.m701);
        cancelarEn = c.cancelarEn;
        paquetes.clear();
        // A cancelled run still returns true. The test checks only that nothing is requested after
        // the block that cancelled.
        EXPECT_TRUE(c.enviar ? conf.CargarLazos(0) : conf.DescargaLazos(0));
        EXPECT_EQ(panel.requestCount(), c.bloques);
        EXPECT_EQ(paquetes.size(), c.bloques);
        if (!c.enviar) {
            const QList<Dispositivo> filas = Proyecto(database).lazo(1);
            // For example, one block on model 700 stores 8 − 1 = 7 rows, and three blocks on model
            // 701 store 11.
            const int guardadas = c.bloques * n - 1; // address 0 has no row
            EXPECT_EQ(filas[guardadas - 1].texto, QString(20, 'c'));
            // When every block moved, 32 × 8 − 1 = 255 rows are stored, and no row follows to
            // check.
            if (guardadas < 255) {
                EXPECT_EQ(filas[guardadas], Dispositivo());
            }
        }
    }
}
