// The transfer window driven through the options form against the panel simulator: what
// moves, in what order, what the project holds afterwards, and how each failure ends.
#include "TransferPrueba.h"

#include "DatosTransfer.h"
#include "MemoryLink.h"
#include "TextoPanel.h"
#include "TcpPanelServer.h"
#include "UmbralesDetector.h"

#include <QDir>
#include <QMessageBox>
#include <QMovie>
#include <QProgressBar>
#include <QTcpServer>

using namespace setvane;
using namespace setvane::prueba;

namespace {

namespace U = UmbralesDetector;

// Section names as the simulator logs them, in the order a full send or receive asks for them.
// pedidas() is compared with this list, so its order is the order of the requests.
const QStringList kTodas = {"modelo", "zonas", "salidas", "lazo0", "lazo1", "lazo2", "lazo3", "lazo4",
                            "maniobras", "logicos", "generales"};

// Values a user could give, different in every row and from the template's.
const QStringList kEdiciones = {
    QStringLiteral("UPDATE Elementos SET TxtPunto = printf('P%d.%d', Lazo, Direccion), "
                   "Zona = (3 * Direccion + Lazo) % 100 + 1, Evento = 2 * Direccion + Lazo"),
    QStringLiteral("UPDATE Elementos SET Tipo = 10 * (Direccion % 4), Pre_alarma = (Direccion + Lazo) % 150, "
                   "Alarma = (3 * Direccion) % 256, Accion = (6 * Direccion) % 256 WHERE Direccion < 128"),
    QStringLiteral("UPDATE Elementos SET Tipo = 40 + 10 * (Direccion % 9), Evento2 = Direccion + 600 + Lazo, "
                   "Esquema = Direccion % 90 + 2, Con_Evacuacion = (Direccion / 3) % 2, "
                   "SalidaVirtual = Direccion % 2, Accion = (8 * Direccion) % 256 + (Direccion / 3) % 2 + "
                   "2 * (Direccion % 2) WHERE Direccion >= 128"),
    QStringLiteral("UPDATE Zonas SET txtzona = printf('Zona %d', Zona)"),
    QStringLiteral("UPDATE GeneralEvents SET Value = 40 * EvNum + 9"),
    QStringLiteral("UPDATE Locales SET Esquema = id + 5, Evento1 = 9 * id + 2, Evento2 = 800 - id, "
                   "Con_Evacuacion = (id + 1) % 2, Modo_Inicial_Normal = id % 2"),
    QStringLiteral("UPDATE Maniobras SET Modo = (2 * Maniobra + Zona) % 9, Tiempo = 10 * ((Maniobra + 3 * Zona) % 61)"),
    QStringLiteral("UPDATE Ev_Logicos SET Condicion = Ev_logico % 3, "
                   "TxtCondicion = CASE Ev_logico % 3 WHEN 0 THEN '----' WHEN 1 THEN 'OR' ELSE 'AND' END, "
                   "Evento1 = Ev_logico + 3, Evento2 = Ev_logico + 4, Evento3 = 200, Evento4 = 301, "
                   "Evento5 = 402, Evento6 = 503, Evento7 = 604, Evento8 = 705, Evento9 = 806, "
                   "Evento10 = 990 - Ev_logico, Delay = 10 * (Ev_logico % 50), Nuevo_evento = 600 + Ev_logico, "
                   "Evento_cancelacion = 950 - Ev_logico"),
};

// What the panel carries of each table, in a fixed order.
const QStringList kPanel = {
    QStringLiteral("SELECT Lazo, Direccion, TxtPunto, Zona, Tipo, Evento, Pre_alarma, Alarma, Evento2, Esquema, "
                   "Accion, Con_Evacuacion, SalidaVirtual FROM Elementos ORDER BY Lazo, Direccion"),
    QStringLiteral("SELECT * FROM Zonas ORDER BY Zona"),
    QStringLiteral("SELECT * FROM GeneralEvents ORDER BY EvNum"),
    QStringLiteral("SELECT * FROM Locales ORDER BY id"),
    QStringLiteral("SELECT * FROM Maniobras ORDER BY Maniobra, Zona"),
    QStringLiteral("SELECT * FROM Ev_Logicos ORDER BY Ev_logico"),
};

// Uses the same ORDER BY as the Tipo query in the first test, so row i of both result lists is the
// same element. Columns 2 onward are the six stored threshold values that test compares.
const QString kConvertidos = QStringLiteral(
    "SELECT Lazo, Direccion, PrealarmRange, AlarmRange, ConvertedPrealarm, ConvertedAlarm, ConvertedPrealarmRange, "
    "ConvertedAlarmRange FROM Elementos ORDER BY Lazo, Direccion");

// Joins each value's string form with '|' so a whole row compares in one EXPECT_EQ and reads
// clearly on failure. A null QVariant gives an empty field, so "||0|0||" means two empty texts,
// two zeros and two empty texts.
std::string textos(const QVariantList &valores)
{
    QStringList out;
    for (const QVariant &v : valores)
        out << v.toString();
    return out.join(QLatin1Char('|')).toStdString();
}

// Same join for plain strings, so expected rows built from literals match the format of
// textos(QVariantList).
std::string textos(const QStringList &valores)
{
    return valores.join(QLatin1Char('|')).toStdString();
}

} // namespace

// ---- the run as a whole ------------------------------------------------------------

TEST_F(TransferTest, ProjectSentAndReceivedIntoAFreshCopyKeepsEveryValueThePanelCarries)
{
    // Applies the edits first, so every row differs from the template. A round trip that dropped
    // or mixed a column would then show in the comparison.
    ejecutar(kEdiciones);
    transferir(false);
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    EXPECT_EQ(pedidas(), kTodas);
    EXPECT_TRUE(ventana_->isSaved()); // a send changes nothing the user made
    // Snapshot of what the panel carries after the send, one entry per kPanel query. It is
    // compared table by table after the receive.
    QList<QList<QVariantList>> enviadas;
    for (const QString &t : kPanel)
        enviadas << filas(t);

    // Into a fresh copy of the template.
    ASSERT_TRUE(fixtures::copyTemplate(copia_));
    // Clears the simulator log so pedidas() reports only the requests made by the receive.
    panel_.clearLog();
    transferir(true);
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    EXPECT_EQ(pedidas(), kTodas);
    // The receive wrote into the project, so the saved flag has to drop.
    EXPECT_FALSE(ventana_->isSaved());
    // Every table read back must equal the snapshot taken after the send. The query text is
    // streamed so a failure names the table.
    for (int i = 0; i < kPanel.size(); ++i)
        EXPECT_EQ(filas(kPanel[i]), enviadas[i]) << kPanel[i].toStdString();

    // Texts padded; thresholds recomputed for the detectors that have them.
    for (const QVariantList &f : filas(QStringLiteral("SELECT TxtPunto FROM Elementos UNION ALL SELECT txtzona FROM Zonas")))
        EXPECT_EQ(f[0].toString().size(), varnel::kLongitudTextoPanel) << f[0].toString().toStdString();
    // Keys are the only Tipo values the second edit can give, 10 * (Direccion % 4). at() below
    // throws for any other type that reaches the lookup, so rows typed by the third edit must all
    // be skipped first.
    const std::map<int, std::array<const char *, 4>> rangos = {
        {0, {"255<255<255", "255<255<255", "250<250<250", "250<250<250"}},
        {10, {"55<60<64", "60<70<70", "95<100<104", "100<110<110"}},
        {20, {"29<31<44", "30<39<45", "90<94<120", "92<110<122"}},
        {30, {"45<45<54", "55<55<55", "90<90<108", "110<110<110"}},
    };
    // Same row order as kConvertidos, so tipos[i] describes the element in convertidos[i].
    const auto tipos = filas(QStringLiteral("SELECT Tipo, Pre_alarma, Alarma FROM Elementos ORDER BY Lazo, Direccion"));
    const auto convertidos = filas(kConvertidos);
    // Counts rows that took the recomputed branch, so the final check shows the comparisons were
    // not vacuous.
    int recalculadas = 0;
    for (int i = 0; i < convertidos.size(); ++i) {
        const QVariantList &c = convertidos[i];
        const int direccion = c[1].toInt(), tipo = tipos[i][0].toInt(), pre = tipos[i][1].toInt(), al = tipos[i][2].toInt();
        SCOPED_TRACE(QStringLiteral("loop %1 address %2").arg(c[0].toInt()).arg(direccion).toStdString());
        // Rows past the last detector address, or with both thresholds zero, are not recomputed.
        // Their range texts stay empty and their converted values stay 0.
        if (direccion > kUltimaDireccionDetector || (pre == 0 && al == 0)) {
            EXPECT_EQ(textos(c.mid(2)), "||0|0||");
            continue;
        }
        ++recalculadas;
        // Worked example, at address 5: the edits give Tipo 10*(5%4) = 10 and Alarma (3*5)%256 =
        // 15. The expected row is then "55<60<64|60<70<70|" followed by ConvertirUmbral(10, pre),
        // ConvertirUmbral(10, 15) and "|95<100<104|100<110<110".
        const auto &r = rangos.at(tipo);
        // The middle two values come from UmbralesDetector::ConvertirUmbral itself, so this checks
        // that the stored conversions agree with that function. The four range texts are fixed per
        // type.
        EXPECT_EQ(textos(c.mid(2)), textos(QStringList{r[0], r[1], QString::number(U::ConvertirUmbral(tipo, pre)),
                                                       QString::number(U::ConvertirUmbral(tipo, al)), r[2], r[3]}));
    }
    // More than 500 recomputed rows guards against a query or a condition that quietly skips
    // nearly every element.
    EXPECT_GT(recalculadas, 500);
}

TEST_F(TransferTest, AProjectBeforeSchemaVersionOneIsNotRecomputed)
{
    ejecutar(kEdiciones);
    transferir(false);
    // Version 0 in DB_Properties, plus marker values in two columns that the recomputation writes.
    // Any recomputation during the receive would overwrite the markers.
    ejecutar({QStringLiteral("UPDATE DB_Properties SET Value = '0' WHERE Name = 'DB_VERSION'"),
              QStringLiteral("UPDATE Elementos SET ConvertedPrealarm = 7, AlarmRange = 'kept'")});
    transferir(true);
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    // The UPDATE had no WHERE clause, and the check expects all 5 * 255 Elementos rows still to
    // carry both markers, so no row was recomputed.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE ConvertedPrealarm = 7 AND AlarmRange = 'kept'"))
                  .value(0).value(0).toInt(), 5 * 255);
    // The received sections still wrote into the project, so the flag drops even though nothing
    // was recomputed.
    EXPECT_FALSE(ventana_->isSaved());
}

TEST_F(TransferTest, EveryBoxUntickedReadsOnlyTheModelAndClosesQuietly)
{
    // The box name of every section. Passing all of them to transferir unticks every section.
    QStringList todas;
    for (const SeccionTransfer s : kSeccionesTransfer)
        todas << QLatin1String(casillaSeccion(s));
    const QByteArray antes = contenido(copia_);
    // Both directions behave the same. The model read is the one request made before the sections,
    // so it is all that happens.
    for (const bool recibir : {false, true}) {
        panel_.clearLog();
        transferir(recibir, todas);
        EXPECT_TRUE(vigilante_.mensajes.isEmpty());
        EXPECT_EQ(pedidas(), QStringList{"modelo"});
    }
    EXPECT_TRUE(ventana_->isSaved());
    // Byte comparison of the project file shows that neither direction wrote anything.
    EXPECT_EQ(contenido(copia_), antes);
}

TEST_F(TransferTest, CaptionShowsTheAddressJustSavedAndTheFormIsReadyAgainWithItsTicks)
{
    // The simulator answers at address 7, which matches the text typed into TxtDirCentral below.
    panel_.setAddress(7);
    auto form = formulario(false);
    form->findChild<QLineEdit *>(QStringLiteral("TxtDirCentral"))->setText(QStringLiteral("7"));
    // Box names count loops from 1, while the logged section names count from 0. Leaving only
    // ckSalidas and ckLazo1 ticked makes the run ask for salidas and lazo0.
    marcar(*form, "ckLazo2", false);
    for (const char *c : {"ckLazo3", "ckLazo4", "ckLazo5", "ckZonas", "ckManiobras", "ckEvLog", "ckGeneralEvents"})
        marcar(*form, c, false);
    QList<bool> botonesDurante;
    // Runs when the transfer window appears. It records whether the form's two buttons are enabled
    // while the run is going.
    vigilante_.alMostrarTransfer = [&](Transfer &) {
        for (const char *b : {"Iniciar", "Cancelar"})
            botonesDurante << form->findChild<QPushButton *>(QLatin1String(b))->isEnabled();
    };
    iniciar(*form);
    // The caption is text 1172 with the address appended.
    EXPECT_EQ(vigilante_.titulosTransfer, QStringList{texto(1172, kEnglish) + QStringLiteral("7")});
    EXPECT_EQ(vigilante_.titulosTransfer.value(0), QStringLiteral("Communicating with Panel: 7"));
    EXPECT_EQ(botonesDurante, (QList<bool>{false, false}));
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    EXPECT_EQ(pedidas(), (QStringList{"modelo", "salidas", "lazo0"}));
    // Both buttons are enabled again once the run has ended.
    for (const char *b : {"Iniciar", "Cancelar"})
        EXPECT_TRUE(form->findChild<QPushButton *>(QLatin1String(b))->isEnabled()) << b;
    // The ticks the user set are still on the form after the run.
    EXPECT_TRUE(form->marcada(SeccionTransfer::Lazo1));
    EXPECT_FALSE(form->marcada(SeccionTransfer::Lazo2));
    EXPECT_FALSE(form->marcada(SeccionTransfer::Zonas));
    // And it can run again.
    panel_.clearLog();
    iniciar(*form);
    EXPECT_EQ(pedidas(), (QStringList{"modelo", "salidas", "lazo0"}));
}

// ---- model and firmware gates ----------------------------------------------------

TEST_F(TransferTest, TheModelAndFirmwareDecideWhichSectionsMove)
{
    struct Caso {
        const char *modelo;
        QStringList secciones;
    };
    // Sections that every listed model moves.
    const QStringList base = {"modelo", "zonas", "salidas", "lazo0"};
    // Only the model text changes between cases. For example, "Norix-701 V2.13" loses lazo1, which
    // both V2.12 and "V2.13 L2" move. Norix-700 gains lazo2 to lazo4 at V1.95 and logicos at
    // V1.97.
    const Caso casos[] = {
        {"Norix-701 V2.12", base + QStringList{"lazo1", "maniobras", "logicos"}},
        {"Norix-701 V2.13", base + QStringList{"maniobras", "logicos"}},
        {"Norix-701 V2.13 L2", base + QStringList{"lazo1", "maniobras", "logicos"}},
        {"Norix-700 V1.94", base + QStringList{"lazo1", "maniobras"}},
        {"Norix-700 V1.95", base + QStringList{"lazo1", "lazo2", "lazo3", "lazo4", "maniobras"}},
        {"Norix-700 V1.97", base + QStringList{"lazo1", "lazo2", "lazo3", "lazo4", "maniobras", "logicos"}},
        {"Norix-700 V2.16", kTodas},
        {"Norix-702 V2.16", base + QStringList{"maniobras", "logicos", "generales"}},
        {"Norix-702 V2.16 L2", base + QStringList{"lazo1", "maniobras", "logicos", "generales"}},
    };
    // The log is cleared per case, so pedidas() covers only that model's send.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modelo);
        panel_.setModelText(c.modelo);
        panel_.clearLog();
        transferir(false);
        EXPECT_TRUE(vigilante_.mensajes.isEmpty());
        EXPECT_EQ(pedidas(), c.secciones);
    }
}

TEST_F(TransferTest, ARepeaterIsRefusedAfterTheModelRead)
{
    // A model text that the run rejects as soon as the model has been read.
    panel_.setModelText("Norix-700 R3 V2.16");
    const QByteArray antes = contenido(copia_);
    for (const bool recibir : {false, true}) {
        panel_.clearLog();
        vigilante_.mensajes.clear();
        transferir(recibir);
        // Each direction gives exactly one warning. Nothing past the model is requested, and the
        // file and the saved flag are untouched.
        EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrRepetidor});
        EXPECT_EQ(pedidas(), QStringList{"modelo"});
        EXPECT_EQ(contenido(copia_), antes) << (recibir ? "receive" : "send");
        EXPECT_TRUE(ventana_->isSaved());
    }
    // Titles and icons accumulate over both runs, so there is one of each per direction.
    EXPECT_EQ(vigilante_.titulos, (QStringList{AppTitle(), AppTitle()}));
    EXPECT_EQ(vigilante_.iconos, (QList<int>{int(QMessageBox::Warning), int(QMessageBox::Warning)}));
}

// ---- failures, cancel, progress ------------------------------------------------------

TEST_F(TransferTest, SilenceFromALoopBlockOnEndsTheRunWithOneMessageAndNoAfterwork)
{
    // Sends first so the panel holds the project's values. The markers then show which rows the
    // receive overwrote.
    transferir(false);
    ejecutar({QStringLiteral("UPDATE Elementos SET ConvertedPrealarm = 7, TxtPunto = 'corto'")});
    panel_.clearLog();
    // Makes the simulator go silent partway through a loop. The count below shows how far the
    // receive got.
    silencioDesdeLaDireccion16(1);
    transferir(true);
    EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrSinComunicacion});
    // lazo1 was requested but never completed, and no section after it was asked for.
    EXPECT_EQ(pedidas(), (QStringList{"modelo", "zonas", "salidas", "lazo0", "lazo1"}));
    // Loop 1 and the first two blocks of loop 2 came (addresses 1 to 15); no recomputation and no
    // filling followed.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE TxtPunto <> 'corto'")).value(0).value(0).toInt(),
              255 + 15);
    // No row lost its marker, so the recomputation did not run after the failure.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE ConvertedPrealarm <> 7")).value(0).value(0).toInt(), 0);
    EXPECT_FALSE(ventana_->isSaved()); // the sections before the failure were written
}

TEST_F(TransferTest, CancelAtTheFirstProgressOfLoopOneStopsThereAndStillFinishesTheReceive)
{
    ejecutar(kEdiciones);
    transferir(false);
    // Markers that the receive and its recomputation should overwrite.
    ejecutar({QStringLiteral("UPDATE Elementos SET TxtPunto = 'x', ConvertedPrealarm = 7")});
    // Two ways to stop the run: the Cancel button and the window's close box.
    for (const bool cerrarVentana : {false, true}) {
        SCOPED_TRACE(cerrarVentana ? "close box" : "Cancel");
        panel_.clearLog();
        QList<short> valores;
        bool cerradaDurante = false;
        bool hecho = false;
        // Hooks the packet signal of each transfer window. valores collects the progress value of
        // every packet.
        vigilante_.alMostrarTransfer = [&](Transfer &t) {
            QObject::connect(&t.VrConfig(), &linkor::VrConf::Paquetes, &t, [&](short, short, short valor, bool &) {
                valores << valor;
                // After the outputs, the click comes while loop 1's first block is under way, so
                // the first progress of loop 1 answers the cancel.
                if (!hecho && t.findChild<QLabel *>(QStringLiteral("lbTitulo"))->text() == texto(1152, kEnglish)) {
                    hecho = true;
                    // singleShot(0) defers the action until control returns to the event loop. The
                    // cancel therefore arrives while loop 1's block is under way, not inside the
                    // signal handler. By then the label reads text 1153.
                    QTimer::singleShot(0, &t, [&] {
                        EXPECT_EQ(t.findChild<QLabel *>(QStringLiteral("lbTitulo"))->text(), texto(1153, kEnglish));
                        if (cerrarVentana) {
                            t.close();
                            // Records whether close() hid the window. The test expects it to stay
                            // visible while the run winds down.
                            cerradaDurante = !t.isVisible();
                        } else {
                            t.findChild<QPushButton *>(QStringLiteral("Cancelar"))->click();
                        }
                    });
                }
            });
        };
        transferir(true);
        // Clears the hook, since it captures locals of this iteration by reference.
        vigilante_.alMostrarTransfer = nullptr;
        EXPECT_FALSE(cerradaDurante);
        EXPECT_TRUE(vigilante_.mensajes.isEmpty());
        // lazo0 was requested and nothing after it.
        EXPECT_EQ(pedidas(), (QStringList{"modelo", "zonas", "salidas", "lazo0"}));
        // Zones 10 blocks, outputs 1, then the first block of loop 1.
        ASSERT_EQ(valores.size(), 12);
        // 12 values: ten zone blocks, one output block, then loop 1's first block. That last value
        // is 8, one loop step for this model.
        EXPECT_EQ(valores.last(), 8);
        // Recomputed and filled all the same.
        EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE TxtPunto = 'x'")).value(0).value(0).toInt(), 0);
        // Every detector row with thresholds was recomputed despite the cancel.
        EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE ConvertedPrealarm = 7 AND Direccion <= 125 "
                                       "AND (Pre_alarma <> 0 OR Alarma <> 0)")).value(0).value(0).toInt(), 0);
        // 255 - 125 = 130 addresses per loop above 125, times five loops, keep the marker.
        EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE ConvertedPrealarm = 7")).value(0).value(0).toInt(),
                  5 * 130); // the module rows
        // Restores the markers for the second iteration.
        ejecutar({QStringLiteral("UPDATE Elementos SET TxtPunto = 'x', ConvertedPrealarm = 7")});
    }
}

TEST_F(TransferTest, ProgressBarFollowsTheLoopBlocksOfEachModel)
{
    // Loop step per model: 8 for Norix-700 and 4 for Norix-701.
    for (const auto &[modelo, paso] : {std::pair{"Norix-700 V2.16", 8}, std::pair{"Norix-701 V2.12", 4}}) {
        SCOPED_TRACE(modelo);
        panel_.setModelText(modelo);
        QList<QList<int>> barra;
        bool animada = true;
        QList<QMovie::MovieState> estados;
        // At each packet this records the bar's minimum, maximum and value, and whether the
        // animation is running.
        vigilante_.alMostrarTransfer = [&](Transfer &t) {
            auto *pb = t.findChild<QProgressBar *>(QStringLiteral("pbBarra"));
            auto *clip = t.findChild<QWidget *>(QStringLiteral("Animation"));
            QMovie *movie = clip->findChild<QMovie *>();
            QObject::connect(movie, &QMovie::stateChanged, &t, [&](QMovie::MovieState s) { estados << s; });
            QObject::connect(&t.VrConfig(), &linkor::VrConf::Paquetes, &t, [&, pb, movie](short, short, short, bool &) {
                barra << QList<int>{pb->minimum(), pb->maximum(), pb->value()};
                animada = animada && movie->state() == QMovie::Running;
            });
        };
        // Only ckLazo1 stays ticked, so only one loop's blocks move the bar.
        transferir(false, {"ckZonas", "ckSalidas", "ckLazo2", "ckLazo3", "ckLazo4", "ckLazo5", "ckManiobras", "ckEvLog",
                           "ckGeneralEvents"});
        vigilante_.alMostrarTransfer = nullptr;
        QList<QList<int>> esperada;
        // With step 8 this expects 8, 16, ..., 256 (32 entries). With step 4 it expects 64
        // entries. Each entry has the range 0 to 256.
        for (int v = paso; v <= 256; v += paso)
            esperada << QList<int>{0, 256, v};
        EXPECT_EQ(barra, esperada);
        EXPECT_TRUE(animada);
        // The movie started when the window showed and ended stopped.
        EXPECT_EQ(estados.value(0), QMovie::Running);
        ASSERT_FALSE(estados.isEmpty());
        EXPECT_EQ(estados.last(), QMovie::NotRunning);
    }
}

// ---- opening -----------------------------------------------------------------------

TEST_F(TransferTest, AMissingClipEndsTheRunBeforeAnyLink)
{
    // Without the clip file the run must stop before any link is opened.
    QFile::remove(programa_ + QStringLiteral("/control.fvr"));
    transferir(false);
    EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrFaltanComponentes});
    // A file that is no clip is missing all the same.
    QFile basura(programa_ + QStringLiteral("/control.fvr"));
    // 300 bytes of 'x', which is not a clip.
    ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
    basura.write(QByteArray(300, 'x'));
    basura.close();
    transferir(true);
    EXPECT_EQ(vigilante_.mensajes, (QList<int>{kStrFaltanComponentes, kStrFaltanComponentes}));
    // Over both runs the simulator received nothing.
    EXPECT_EQ(panel_.requestCount(), 0);
    EXPECT_TRUE(ventana_->isSaved());
}

TEST_F(TransferTest, APortNamingNoDeviceCannotBeOpened)
{
    // A device path that does not exist in the temporary folder.
    setPortDevice(kPuerto, tmp_.filePath(QStringLiteral("no-such-tty")));
    transferir(true);
    EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrPuertoNoAbre});
    EXPECT_EQ(panel_.requestCount(), 0);
    EXPECT_TRUE(ventana_->isSaved());
}

TEST_F(TransferTest, TcpIpNeedsAPortAndASerialRunDoesNot)
{
    varnel::sim::TcpPanelServer servidor(&panel_);
    ASSERT_TRUE(servidor.listen());
    // Port 0 with TCP ticked is refused with kStrPuertoNoAbre, and the server sees no connection.
    ajustes().IpPort = 0;
    ajustes().Ip = QStringLiteral("127.0.0.1");
    {
        // The form is scoped so it is destroyed before the next run.
        auto form = formulario(false);
        form->findChild<QCheckBox *>(QStringLiteral("ckTCP"))->click();
        iniciar(*form);
    }
    EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrPuertoNoAbre});
    EXPECT_EQ(servidor.connectionCount(), 0);

    // The same port setting on the serial line.
    vigilante_.mensajes.clear();
    // The same port 0 on the serial line: the run goes through, because the port setting matters
    // only for TCP.
    ajustes().TcpIp = false;
    transferir(false, {"ckLazo2", "ckLazo3", "ckLazo4", "ckLazo5"});
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    // The fourth request is lazo0, so the run got past the model, the zones and the outputs.
    EXPECT_EQ(pedidas().value(3), QStringLiteral("lazo0"));
}

TEST_F(TransferTest, OverLoopbackTcpARunSendsAndReceives)
{
    ejecutar(kEdiciones);
    varnel::sim::TcpPanelServer servidor(&panel_);
    ASSERT_TRUE(servidor.listen());
    // Detached from the serial side, so only the TCP server reaches the simulator.
    panel_.detach();
    ajustes().Ip = QStringLiteral("127.0.0.1");
    setPortDevice(kPuerto, tmp_.filePath(QStringLiteral("no-such-tty"))); // the serial line is not used
    const QStringList algunas = {"ckLazo2", "ckLazo3", "ckLazo4", "ckLazo5", "ckManiobras", "ckEvLog"};
    {
        auto form = formulario(false);
        form->findChild<QCheckBox *>(QStringLiteral("ckTCP"))->click();
        form->findChild<QLineEdit *>(QStringLiteral("TcpPort"))->setText(QString::number(servidor.port()));
        for (const QString &c : algunas)
            marcar(*form, qPrintable(c), false);
        iniciar(*form);
    }
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    // With loops 2 to 5, maniobras and logicos unticked, the run still moves zones, outputs, the
    // first loop and generales.
    EXPECT_EQ(pedidas(), (QStringList{"modelo", "zonas", "salidas", "lazo0", "generales"}));
    // The port typed in the form is saved to the settings.
    EXPECT_EQ(guardado("IpPort"), QString::number(servidor.port()));
    // With ORDER BY Lazo, Direccion, LIMIT 255 takes the first loop's rows. These are compared
    // with the zones after the receive.
    const auto enviadas = filas(kPanel[0] + QStringLiteral(" LIMIT 255")) + filas(kPanel[1]);
    // Fresh template, so only what comes back over TCP can restore the edited values.
    ASSERT_TRUE(fixtures::copyTemplate(copia_));
    transferir(true, algunas);
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    EXPECT_EQ(filas(kPanel[0] + QStringLiteral(" LIMIT 255")) + filas(kPanel[1]), enviadas);
    // One connection per run.
    EXPECT_EQ(servidor.connectionCount(), 2);
}

TEST_F(TransferTest, TheModemDialsThroughTheSimulatorAndSaysSo)
{
    // In-memory line: the b end is published for the "mem:modem" device, and the a end goes to the
    // simulator.
    varnel::MemoryPipe linea;
    varnel::MemoryPorts::publish(QStringLiteral("modem"), linea.b());
    panel_.detach();
    panel_.attach(linea.a());
    panel_.setModem(true, &linea);
    setPortDevice(kPuerto, QStringLiteral("mem:modem"));
    // The number passes into the dial string as typed, commas and blanks included: "ATDT0,555
    // 12\r".
    ajustes().Telefono = QStringLiteral("0,555 12");
    ajustes().Modem = true;
    QStringList modem;
    vigilante_.alMostrarTransfer = [&](Transfer &t) {
        // Takes the modem label at the first packet only.
        QObject::connect(&t.VrConfig(), &linkor::VrConf::Paquetes, &t, [&, &t = t](short, short, short, bool &) {
            if (modem.isEmpty())
                modem << t.findChild<QLabel *>(QStringLiteral("lbModem"))->text();
        });
    };
    transferir(false, {"ckLazo2", "ckLazo3", "ckLazo4", "ckLazo5"});
    EXPECT_TRUE(vigilante_.mensajes.isEmpty());
    EXPECT_EQ(panel_.modemInput(), QByteArray("ATDT0,555 12\r"));
    // The label shows the number in parentheses once connected.
    EXPECT_EQ(modem, QStringList{QStringLiteral("Connection by Modem : ( 0,555 12 )")});
    EXPECT_EQ(pedidas().mid(0, 4), (QStringList{"modelo", "zonas", "salidas", "lazo0"}));
}

TEST_F(TransferTest, AModemWithoutCarrierEndsTheRunBeforeAnySection)
{
    varnel::MemoryPipe linea;
    varnel::MemoryPorts::publish(QStringLiteral("mudo"), linea.b());
    panel_.detach(); // nobody answers the dial
    setPortDevice(kPuerto, QStringLiteral("mem:mudo"));
    setTiemposTransfer({40, 300, 120, 120}); // the carrier wait runs out
    ajustes().Modem = true;
    ajustes().Telefono = QStringLiteral("112");
    QString llamando;
    vigilante_.alMostrarTransfer = [&](Transfer &t) {
        // While the dial is on the line.
        QObject::connect(linea.a(), &varnel::Link::readyRead, &t, [&, &t = t] {
            llamando = t.findChild<QLabel *>(QStringLiteral("lbModem"))->text();
        });
    };
    transferir(true);
    // The run stops with kStrSinModem and keeps the saved flag.
    EXPECT_EQ(vigilante_.mensajes, QList<int>{kStrSinModem});
    EXPECT_EQ(llamando, QStringLiteral("Calling To... ( 112 )"));
    // The dial command is the only thing written to the line.
    EXPECT_EQ(linea.b()->written(), QByteArray("ATDT112\r"));
    EXPECT_TRUE(ventana_->isSaved());
}

// Pictures of the options form and of the transfer window during a run, for looking at them:
// written only when VARNEL_GRAB_DIR names a folder.
TEST_F(TransferTest, GrabWindows)
{
    const QString carpeta = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR is not set";
    // Each language with the suffix used in the file names.
    const std::pair<int, const char *> idiomas[] = {{int(kEnglish), "en"}, {int(kRussian), "ru"}};
    for (const auto &[idioma, sufijo] : idiomas) {
        setIdioma(idioma);
        const QString s = QString::fromLatin1(sufijo);
        auto form = formulario(idioma == kRussian);
        form->show();
        // Lets the form lay out and paint before the grab.
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QDir(carpeta).filePath(QStringLiteral("Seleccion_%1.png").arg(s))));
        bool hecha = false;
        vigilante_.alMostrarTransfer = [&](Transfer &t) {
            QObject::connect(&t.VrConfig(), &linkor::VrConf::Paquetes, &t, [&, &t = t](short, short, short valor, bool &) {
                if (!hecha && valor == 128) { // halfway through loop 1
                    hecha = true;
                    // Lets the window repaint the current progress before the grab.
                    QApplication::processEvents();
                    EXPECT_TRUE(t.grab().save(QDir(carpeta).filePath(QStringLiteral("Transfer_%1.png").arg(s))));
                }
            });
        };
        iniciar(*form);
        vigilante_.alMostrarTransfer = nullptr;
        // Shows the hook fired, meaning loop 1 reached the value 128.
        EXPECT_TRUE(hecha);
    }
}
