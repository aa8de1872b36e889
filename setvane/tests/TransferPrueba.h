#pragma once
// Shared ground of the transfer tests: the main window with an open project, the transfer
// clip in the program folder, the panel simulator behind a pseudo-terminal named by the
// ports file, and every message box answered and recorded.
#include "PanelSimulator.h"
#include "PtyLink.h"
#include "Transfer.h"
#include "VentanaPrueba.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << (v.isNull() ? std::string("NULL") : v.toString().toStdString());
}

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace setvane::prueba {

// Answers message boxes with their button and records them; hands each transfer window to
// the test when it shows, before its run starts.
class Vigilante : public QObject {
public:
    QList<int> mensajes;     // base ids of the boxes shown, in order (-1: a text of no id)
    QStringList titulos;     // their titles
    QList<int> iconos;
    std::function<void(Transfer &)> alMostrarTransfer;
    QStringList titulosTransfer;

    bool eventFilter(QObject *objeto, QEvent *event) override;
};

class TransferTest : public VentanaTest {
protected:
    static constexpr int kPuerto = 3;
    static constexpr int kSoloUnFallo = 20000; // ms: a wait for what comes

    void SetUp() override;
    void TearDown() override;

    // The options form over the main window, as the send or receive command loads it.
    std::unique_ptr<Seleccion> formulario(bool recibir);
    // Clicks Start on the form: runs one transfer; returns when its window has closed.
    void iniciar(Seleccion &form);
    // One transfer with every box as the form loads it, but the ones given unticked.
    void transferir(bool recibir, const QStringList &sinMarcar = {});
    static void marcar(Seleccion &form, const char *casilla, bool marcado);
    // The panel falls silent from the first read or write of loop `lazo` (0 to 4) at
    // address 16 on. The run's waits for a header after the block before it only ever run out,
    // so they are made short.
    void silencioDesdeLaDireccion16(int lazo);

    // Names of the sections the simulator was asked for, in order, retries folded:
    // "modelo", "zonas", "salidas", "lazo0" ... "lazo4", "maniobras", "logicos", "generales".
    QStringList pedidas() const;
    // Rows of a query on the working copy.
    QList<QVariantList> filas(const QString &sql) const;
    void ejecutar(const QStringList &sentencias) const;
    void setPortDevice(int puerto, const QString &dispositivo) const;

    QString copia_; // the working copy of the open project
    Vigilante vigilante_;
    std::unique_ptr<varnel::PtyLink> pty_;
    varnel::sim::PanelSimulator panel_;
};

} // namespace setvane::prueba
