/*
 * Implements the shared transfer fixture and its helpers. SetUp builds, in order, the clip in the
 * program folder, long transfer waits, the started main window with its project, a pseudo-terminal
 * with the panel simulator on its master side, the ports file naming its slave for COM3, and
 * finally the watcher on the whole application; TearDown undoes these in reverse. Vigilante sees
 * every Show event, answers message boxes and records them, and passes each Transfer window to the
 * test's hook. The other helpers drive the Seleccion form, read back the frames the simulator
 * received and query the working copy through SQLite.
 */
#include "TransferPrueba.h"

#include "DatosTransfer.h"

#include <QApplication>
#include <QMessageBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace setvane::prueba {

bool Vigilante::eventFilter(QObject *objeto, QEvent *event)
{
    // Always returns false, so every event still reaches its object.
    if (event->type() != QEvent::Show)
        return false;
    if (auto *caja = qobject_cast<QMessageBox *>(objeto)) {
        int id = -1;
        // First id whose text in the current language equals the box text; -1 when none does.
        for (int b = kFirstBaseId; b <= kLastBaseId && id < 0; ++b)
            if (text(b) == caja->text())
                id = b;
        mensajes << id;
        titulos << caja->windowTitle();
        iconos << int(caja->icon());
        // Queued with the box as context, so the click comes after the box has shown and entered
        // its loop, and is dropped if the box is destroyed first.
        QTimer::singleShot(0, caja, [caja] { caja->button(QMessageBox::Ok)->click(); });
    } else if (auto *t = qobject_cast<Transfer *>(objeto)) {
        titulosTransfer << t->windowTitle();
        if (alMostrarTransfer)
            alMostrarTransfer(*t);
    }
    return false;
}

void TransferTest::SetUp()
{
    // The base fixture first prepares the program folder that the clip is copied into.
    VentanaTest::SetUp();
    ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/control.fvr"),
                            programa_ + QStringLiteral("/control.fvr")));
    // The simulator answers through the kernel (a pseudo-terminal, loopback TCP): the waits
    // for a carrier, a connection and a reply that come are bounds only a fault reaches. A case
    // whose panel falls silent shortens them itself.
    setTiemposTransfer({kSoloUnFallo, kSoloUnFallo, kSoloUnFallo, kSoloUnFallo});
    arrancar();
    proyectoAbierto();
    copia_ = config() + QStringLiteral("/Obra.tmp");
    // The serial port of the settings is pointed at COM3, which the ports file maps to the
    // pseudo-terminal below.
    ajustes().Puerto = kPuerto;
    pty_ = std::make_unique<varnel::PtyLink>();
    panel_.attach(pty_.get());
    setPortDevice(kPuerto, pty_->slavePath());
    // Installed last, so no box shown during the setup above is answered or recorded.
    qApp->installEventFilter(&vigilante_);
}

void TransferTest::TearDown()
{
    // The watcher goes first so nothing shown during teardown is recorded; the simulator is
    // detached before the pseudo-terminal it uses is destroyed.
    qApp->removeEventFilter(&vigilante_);
    panel_.detach();
    pty_.reset();
    setTiemposTransfer({});
    VentanaTest::TearDown();
}

void TransferTest::setPortDevice(int puerto, const QString &dispositivo) const
{
    // The value is written to the ports file when `ports` goes out of scope.
    QSettings ports(tmp_.filePath(QStringLiteral("config/Varnel/Ports.ini")), QSettings::IniFormat);
    ports.setValue(QStringLiteral("COM%1").arg(puerto), dispositivo);
}

std::unique_ptr<Seleccion> TransferTest::formulario(bool recibir)
{
    // Parented to the main window but owned by the returned pointer.
    auto form = std::make_unique<Seleccion>(ventana_->store(), ventana_.get());
    form->ModoDescarga(recibir);
    return form;
}

void TransferTest::iniciar(Seleccion &form)
{
    form.findChild<QPushButton *>(QStringLiteral("Iniciar"))->click();
}

void TransferTest::marcar(Seleccion &form, const char *casilla, bool marcado)
{
    auto *c = form.findChild<QCheckBox *>(QLatin1String(casilla));
    ASSERT_NE(c, nullptr) << casilla;
    c->setChecked(marcado);
}

void TransferTest::transferir(bool recibir, const QStringList &sinMarcar)
{
    auto form = formulario(recibir);
    for (const QString &c : sinMarcar)
        marcar(*form, qPrintable(c), false);
    iniciar(*form);
}

void TransferTest::silencioDesdeLaDireccion16(int lazo)
{
    // Connected with the simulator as context, so the handler ends with it; each call inspects
    // only the newest frame.
    QObject::connect(&panel_, &varnel::sim::PanelSimulator::frameReceived, &panel_, [this, lazo] {
        const auto &f = panel_.received().last();
        // Only loop frames of this loop with an address byte: type 0, then the loop, then the
        // address.
        if (f.data.size() <= 2 || quint8(f.data[0]) != 0 || quint8(f.data[1]) != lazo)
            return;
        const int direccion = quint8(f.data[2]);
        if (direccion >= 16) {
            panel_.setSilent(true);
            return;
        }
        // The block before the silence is awaited already, with the wait it began with, and is
        // answered; every header awaited after it never comes, so those waits are short.
        if (direccion >= 8) {
            // The running transfer is the active modal window; from address 8 its header wait
            // drops to 20 ms.
            if (auto *t = qobject_cast<Transfer *>(QApplication::activeModalWidget())) {
                linkor::VrConf::Tiempos tiempos = t->VrConfig().tiempos();
                tiempos.cabecera = 20;
                t->VrConfig().setTiempos(tiempos);
            }
        }
    });
}

QStringList TransferTest::pedidas() const
{
    QStringList out;
    for (const auto &f : panel_.received()) {
        // Frames with a bad header or fewer than two bytes name no section.
        if (!f.headerOk || f.data.size() < 2)
            continue;
        const int tipo = quint8(f.data[0]);
        const int p1 = quint8(f.data[1]);
        QString s;
        switch (tipo) {
        case 255: s = QStringLiteral("modelo"); break;
        case 0: s = QStringLiteral("lazo%1").arg(p1); break;
        case 1: s = QStringLiteral("zonas"); break;
        case 2: s = QStringLiteral("maniobras"); break;
        case 3: s = QStringLiteral("salidas"); break;
        case 4: s = QStringLiteral("logicos"); break;
        case 5: s = QStringLiteral("generales"); break;
        default: s = QStringLiteral("tipo%1").arg(tipo); break;
        }
        // Only repeats in a row are folded: "lazo0", "lazo0", "zonas" gives "lazo0", "zonas",
        // while a section asked for again later appears again.
        if (out.isEmpty() || out.last() != s)
            out << s;
    }
    return out;
}

QList<QVariantList> TransferTest::filas(const QString &sql) const
{
    QList<QVariantList> out;
    // A unique connection name per call, so it cannot clash with any other open connection.
    const QString nombre = QStringLiteral("prueba-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(copia_);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.setForwardOnly(true);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        const int columnas = q.record().count(); // a record is made anew at each call
        while (q.next()) {
            QVariantList fila;
            fila.reserve(columnas);
            for (int i = 0; i < columnas; ++i)
                fila << q.value(i);
            out << fila;
        }
    }
    QSqlDatabase::removeDatabase(nombre);
    return out;
}

void TransferTest::ejecutar(const QStringList &sentencias) const
{
    // The failure message joins the statements with ';'.
    ASSERT_TRUE(fixtures::execute(copia_, sentencias)) << sentencias.join(u';').toStdString();
}

} // namespace setvane::prueba
