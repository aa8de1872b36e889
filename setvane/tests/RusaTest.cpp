// The Russian interface's transfer: the conversion routines, and sends and receives through
// TMP.RUS against the panel simulator.
#include "TransferPrueba.h"

#include "CodePage.h"
#include "ConversionRusa.h"
#include "CopiaArchivo.h"

#include <QDir>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// Encodes a text into code page 1251 bytes through varnel::encodeCodePage, so the conversion
// routines' output can be compared byte for byte with what the panel holds.
QByteArray cp1251(const QString &texto)
{
    return varnel::encodeCodePage(texto, 1251);
}

const QString kPrivet = QString::fromUtf8("ПРИВЕТ");
// The six letters of kPrivet as the panel stores them, followed by 14 spaces that bring the field
// to the 20 characters the conversion routines always produce.
const QByteArray kPrivetPanel = QByteArray::fromHex("A850A5424554") + QByteArray(14, ' ');

class RusaTest : public TransferTest {
protected:
    // The base setup runs first, then the interface is set to Russian, which is what sends a
    // transfer through TMP.RUS; tmpRus_ is that file's path in the configuration folder, checked
    // after each transfer.
    void SetUp() override
    {
        TransferTest::SetUp();
        setIdioma(kRussian);
        tmpRus_ = config() + QStringLiteral("/TMP.RUS");
    }
    void TearDown() override
    {
        // Clears any copy-failure hook a test installed before the base teardown, so a failing
        // copy cannot carry over into the next test.
        setFalloCopiaParaPruebas({});
        TransferTest::TearDown();
    }
    // Point texts of a loop and zone texts, as stored.
    void textos(int lazo, const QString &punto, const QString &zona)
    {
        // Every address of the loop gets the same point text, and every zone of the project gets
        // the same zone text; both texts go into the SQL as they are, so they must hold no quote.
        ejecutar({QStringLiteral("UPDATE Elementos SET TxtPunto = '%1' WHERE Lazo = %2").arg(punto).arg(lazo),
                  QStringLiteral("UPDATE Zonas SET txtzona = '%1'").arg(zona)});
    }
    QString punto(int lazo, int direccion) const
    {
        // Stored point text of one address, or an empty string when no row matches.
        return filas(QStringLiteral("SELECT TxtPunto FROM Elementos WHERE Lazo = %1 AND Direccion = %2").arg(lazo).arg(direccion))
            .value(0).value(0).toString();
    }
    // First column of the first row as an integer, or 0 when the query returns nothing; used with
    // COUNT queries.
    int cuantos(const QString &sql) const { return filas(sql).value(0).value(0).toInt(); }
    // Whether some block the panel holds, of the type, carries the bytes.
    bool enBloques(int tipo, const QByteArray &bytes) const
    {
        // Looks through every block the simulator received; a match anywhere inside a block's
        // bytes counts.
        for (auto it = panel_.blocks().begin(); it != panel_.blocks().end(); ++it)
            if (it.key().type == tipo && it.value().contains(bytes))
                return true;
        return false;
    }

    QString tmpRus_;
};

} // namespace

TEST(ConversionRusa, RoutinesMapThroughThePanelSetAndPad)
{
    // Sending turns the six letters into the six bytes of kPrivetPanel and pads the field to 20
    // with spaces.
    EXPECT_EQ(cp1251(ACaracteresCentral(kPrivet)), kPrivetPanel);
    // A round trip gives back the letters plus the 14 spaces of padding.
    EXPECT_EQ(DeCaracteresCentral(ACaracteresCentral(kPrivet)), kPrivet + QString(14, QLatin1Char(' ')));
    const QString veinte = QString::fromUtf8("АБВГДЕЖЗИЙКЛМНОПРСТУ").left(20);
    // A 20-letter text fills the field exactly: it is neither padded nor cut, and it comes back
    // unchanged.
    EXPECT_EQ(ACaracteresCentral(veinte).size(), 20);
    EXPECT_EQ(DeCaracteresCentral(ACaracteresCentral(veinte)), veinte);
    // Empty input gives 20 spaces in either direction.
    EXPECT_EQ(ACaracteresCentral(QString()), QString(20, QLatin1Char(' ')));
    EXPECT_EQ(DeCaracteresCentral(QString()), QString(20, QLatin1Char(' ')));
    // Outside code page 1251, and the ones the panel cannot show.
    EXPECT_EQ(ACaracteresCentral(QString::fromUtf8("中ā")), QStringLiteral("??") + QString(18, QLatin1Char(' ')));
    // These four are in code page 1251 but the panel cannot show them, so each one also becomes a
    // question mark.
    EXPECT_EQ(ACaracteresCentral(QString::fromUtf8("Ёё\\~")).left(4), QStringLiteral("????"));
    // Latin letters the panel shares come back Cyrillic.
    EXPECT_EQ(DeCaracteresCentral(ACaracteresCentral(QStringLiteral("Acy"))).left(3), QString::fromUtf8("Асу"));
}

TEST_F(RusaTest, ASendPutsPanelCodesOnTheWireAndLeavesTheWorkingCopyAlone)
{
    // Loop 1's point texts and every zone text are set to kPrivet, so block types 0 and 1 must
    // both carry the panel bytes after the send.
    textos(1, kPrivet, kPrivet);
    const QByteArray antes = contenido(copia_);
    transferir(false);
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    EXPECT_TRUE(enBloques(0, kPrivetPanel));
    EXPECT_TRUE(enBloques(1, kPrivetPanel));
    // The send converts without touching the working copy: its bytes stay the same, TMP.RUS is
    // gone afterward and the window stays saved.
    EXPECT_EQ(contenido(copia_), antes);
    EXPECT_FALSE(QFileInfo::exists(tmpRus_));
    EXPECT_TRUE(ventana_->isSaved());

    // Back into a fresh copy.
    ASSERT_TRUE(fixtures::copyTemplate(copia_));
    // Receiving into a fresh template copy brings the texts back converted and padded to 20, in
    // all 100 zones, and marks the window unsaved.
    transferir(true);
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    EXPECT_EQ(punto(1, 1), kPrivet + QString(14, QLatin1Char(' ')));
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Zonas WHERE txtzona = '%1'").arg(kPrivet + QString(14, QLatin1Char(' ')))), 100);
    EXPECT_FALSE(ventana_->isSaved());
    EXPECT_FALSE(QFileInfo::exists(tmpRus_));
}

TEST_F(RusaTest, BeAtEitherEndSurvivesTheTrip)
{
    // Б comes first in one text and last in the other; after the trip they are padded to 20, with
    // 17 and 16 spaces.
    const QString inicio = QString::fromUtf8("Бык"), fin = QString::fromUtf8("клуБ");
    textos(1, inicio, fin);
    transferir(false);
    ASSERT_TRUE(fixtures::copyTemplate(copia_));
    transferir(true);
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    // Address 9 and zone 3 stand for any address and zone, because textos wrote the same text to
    // all of them.
    EXPECT_EQ(punto(1, 9), inicio + QString(17, QLatin1Char(' ')));
    EXPECT_EQ(filas(QStringLiteral("SELECT txtzona FROM Zonas WHERE Zona = 3")).value(0).value(0).toString(),
              fin + QString(16, QLatin1Char(' ')));
}

TEST_F(RusaTest, AReceiveFromAModel701LeavesWhatItDoesNotCarry)
{
    const QString zuk = QString::fromUtf8("Жук");
    const QString zukRelleno = zuk + QString(17, QLatin1Char(' ')); // filled, never converted
    const QString privet = kPrivet + QString(14, QLatin1Char(' '));
    // With this model text the receive carries only loops 1 and 2 and zones 1 to 50, as the counts
    // below show.
    panel_.setModelText("Norix-701 V2.12");
    textos(1, kPrivet, kPrivet);
    textos(2, kPrivet, kPrivet);
    transferir(false);
    // After the send, every stored text becomes Жук, so the receive shows what it overwrote:
    // carried entries come back as padded kPrivet, and the rest keep Жук padded to 20 and not
    // converted.
    ejecutar({QStringLiteral("UPDATE Elementos SET TxtPunto = '%1'").arg(zuk),
              QStringLiteral("UPDATE Zonas SET txtzona = '%1'").arg(zuk)});
    transferir(true);
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    // Loops 3 to 5, at 255 addresses each, keep the local text.
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE Lazo >= 3 AND TxtPunto = '%1'").arg(zukRelleno)), 3 * 255);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE Lazo <= 2 AND TxtPunto = '%1'").arg(privet)), 2 * 255);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Zonas WHERE Zona > 50 AND txtzona = '%1'").arg(zukRelleno)), 50);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Zonas WHERE Zona <= 50 AND txtzona = '%1'").arg(privet)), 50);
}

TEST_F(RusaTest, ACancelOrAFailureConvertsOnlyTheBlocksThatCame)
{
    const QString zuk = QString::fromUtf8("Жук");
    const QString zukRelleno = zuk + QString(17, QLatin1Char(' ')); // filled, never converted
    const QString privet = kPrivet + QString(14, QLatin1Char(' '));
    textos(1, kPrivet, kPrivet);
    transferir(false);

    // A cancel at the first progress of loop 1: addresses 1 to 7 came.
    ejecutar({QStringLiteral("UPDATE Elementos SET TxtPunto = '%1'").arg(zuk)});
    // hecho makes the cancel happen only once, at the first progress signal that arrives while the
    // title label shows text(1152).
    bool hecho = false;
    vigilante_.alMostrarTransfer = [&](Transfer &t) {
        QObject::connect(&t.VrConfig(), &linkor::VrConf::Paquetes, &t, [&, &t = t](short, short, short, bool &) {
            if (!hecho && t.findChild<QLabel *>(QStringLiteral("lbTitulo"))->text() == text(1152)) {
                hecho = true;
                // The click is queued on a zero timer, so the cancel runs from the event loop and
                // not inside the progress signal handler.
                QTimer::singleShot(0, &t, [&t] { t.findChild<QPushButton *>(QStringLiteral("Cancelar"))->click(); });
            }
        });
    };
    transferir(true);
    vigilante_.alMostrarTransfer = nullptr;
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    // Addresses 1 to 7 arrived before the cancel and are converted; every other address of the 5 ×
    // 255 keeps Жук padded.
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE Lazo = 1 AND Direccion < 8 AND TxtPunto = '%1'").arg(privet)), 7);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE TxtPunto = '%1'").arg(zukRelleno)), 5 * 255 - 7);

    // A failure inside loop 1: the blocks before it are converted, and one message.
    ejecutar({QStringLiteral("UPDATE Elementos SET TxtPunto = '%1'").arg(zuk)});
    // The simulator stops answering from address 16, so addresses 1 to 15 of loop 1 arrive before
    // the failure.
    silencioDesdeLaDireccion16(0);
    transferir(true);
    EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrSinComunicacion});
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE Lazo = 1 AND Direccion < 16 AND TxtPunto = '%1'").arg(privet)), 15);
    // After a failure the texts that were not received stay exactly as Жук, with no padding,
    // unlike after a cancel.
    EXPECT_EQ(cuantos(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE TxtPunto = '%1'").arg(zuk)), 5 * 255 - 15); // no filling
    EXPECT_FALSE(QFileInfo::exists(tmpRus_));
}

TEST_F(RusaTest, AFailedCopyBackKeepsTheWorkingCopy)
{
    textos(1, kPrivet, kPrivet);
    transferir(false);
    const QByteArray antes = contenido(copia_);
    // Only the copy back onto the working copy fails. That gives one kStrPuertoNoAbre message, an
    // unchanged working copy, a window still saved, and TMP.RUS left on disk.
    setFalloCopiaParaPruebas([this](const QString &destino) { return destino == copia_; });
    transferir(true);
    EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrPuertoNoAbre});
    EXPECT_EQ(contenido(copia_), antes);
    EXPECT_TRUE(ventana_->isSaved());
    EXPECT_TRUE(QFileInfo::exists(tmpRus_)); // the deletion did not run either; the next run replaces it
    setFalloCopiaParaPruebas({});
    // With the hook cleared, the next receive replaces the leftover TMP.RUS and removes it at the
    // end.
    transferir(true);
    EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrPuertoNoAbre});
    EXPECT_FALSE(QFileInfo::exists(tmpRus_));
}

TEST_F(RusaTest, AFailedPreparationOpensNoLink)
{
    // A folder at TMP.RUS's path makes the preparation fail. Both directions then report
    // kStrFaltanComponentes once, the simulator receives no request and the working copy stays as
    // it was.
    ASSERT_TRUE(QDir().mkpath(tmpRus_)); // a folder in the copy's place
    const QByteArray antes = contenido(copia_);
    for (const bool recibir : {false, true}) {
        vigilante_.mensajes.clear();
        transferir(recibir);
        EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrFaltanComponentes});
    }
    EXPECT_EQ(panel_.requestCount(), 0);
    EXPECT_EQ(contenido(copia_), antes);
}
