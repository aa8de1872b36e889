/*
 * Property page that edits a VrConf control's serial port, TCP/IP switch, host and TCP port.
 * setControl stores the control and llenar copies its properties into the fields. User edits set
 * cambiada_ and emit changed. apply writes each field back through the control's setters, wrapping
 * each one so that a HostError from one does not stop the rest. After any failure it shows one
 * message and reloads the texts from the control. Checking TCP/IP disables the serial port field,
 * both on click and after filling or applying. With no control, filling and applying do nothing.
 */
#include "PaginaGeneral.h"

#include "Numero.h"
#include "TextosLinkor.h"
#include "VrConf.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <functional>
#include <limits>

namespace linkor {

namespace {

QLineEdit *caja(QWidget *parent, const char *nombre, const QString &texto, int longitud)
{
    auto *e = new QLineEdit(texto, parent);
    e->setObjectName(QLatin1String(nombre));
    // The maximum length only limits typing: 2 characters for ConfPort, 15 for a dotted IPv4
    // address and 6 for the TCP port.
    e->setMaxLength(longitud);
    return e;
}

QLabel *etiqueta(QWidget *parent, const char *nombre, int texto, QWidget *companero)
{
    auto *l = new QLabel(textoLinkor(texto), parent);
    l->setObjectName(QLatin1String(nombre));
    // The buddy lets the & mnemonic in the label text move focus to the field.
    l->setBuddy(companero);
    return l;
}

// A text read as a whole number within [minimo, maximo], or nothing.
std::optional<qint64> entero(const QString &texto, qint64 minimo, qint64 maximo)
{
    // When leerNumero yields no value, nothing is returned.
    const auto n = varnel::leerNumero(QStringView(texto));
    if (!n)
        return std::nullopt;
    // The range check is made after enteroMasCercano, so the bounds apply to the converted
    // integer.
    const qint64 v = varnel::enteroMasCercano(*n);
    if (v < minimo || v > maximo)
        return std::nullopt;
    return v;
}

// Runs one put; false when the control refused it.
bool poner(const std::function<void()> &put)
{
    // Only HostError is caught; any other exception leaves apply.
    try {
        put();
        return true;
    } catch (const varnel::HostError &) {
        return false;
    }
}

} // namespace

General::General(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("General"));
    setWindowTitle(textoLinkor(kTxtGeneral));

    auto *frmSerie = new QGroupBox(textoLinkor(kTxtSerie), this);
    frmSerie->setObjectName(QStringLiteral("frmSerie"));
    txtConfPort_ = caja(frmSerie, "txtConfPort", QString(), 2);
    auto *enSerie = new QGridLayout(frmSerie);
    enSerie->addWidget(etiqueta(frmSerie, "lbConfPort", kTxtConfPort, txtConfPort_), 0, 0);
    enSerie->addWidget(txtConfPort_, 0, 1);
    enSerie->setColumnStretch(2, 1);

    auto *frmTcp = new QGroupBox(textoLinkor(kTxtTcp), this);
    frmTcp->setObjectName(QStringLiteral("frmTcp"));
    chkNet_ = new QCheckBox(textoLinkor(kTxtActivarTcp), frmTcp);
    chkNet_->setObjectName(QStringLiteral("chkNet"));
    txtIP_ = caja(frmTcp, "txtIP", QStringLiteral("127.0.0.1"), 15);
    txtPort_ = caja(frmTcp, "txtPort", QStringLiteral("1000"), 6);
    auto *enTcp = new QGridLayout(frmTcp);
    enTcp->addWidget(chkNet_, 0, 0, 1, 3);
    enTcp->addWidget(etiqueta(frmTcp, "lbIP", kTxtIp, txtIP_), 1, 0);
    enTcp->addWidget(txtIP_, 1, 1);
    enTcp->addWidget(etiqueta(frmTcp, "lbPort", kTxtPuerto, txtPort_), 2, 0);
    enTcp->addWidget(txtPort_, 2, 1);
    enTcp->setColumnStretch(2, 1);

    // The IP field fits the widest dotted address plus 16 pixels. The TCP port field gets half
    // that width and the serial port field a third.
    const int ancho = fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 16;
    txtIP_->setFixedWidth(ancho);
    txtPort_->setFixedWidth(ancho / 2);
    txtConfPort_->setFixedWidth(ancho / 3);

    auto *todo = new QVBoxLayout(this);
    todo->addWidget(frmSerie);
    todo->addWidget(frmTcp);
    todo->addStretch();
    resize(kTamanoGeneral);

    // textEdited fires only for user edits, not for setText, so filling from the control does not
    // mark the page changed.
    for (QLineEdit *e : {txtConfPort_, txtIP_, txtPort_})
        connect(e, &QLineEdit::textEdited, this, &General::marcarCambiada);
    // clicked is not emitted by setChecked, so llenar's setChecked neither marks the page nor
    // re-enters here.
    connect(chkNet_, &QCheckBox::clicked, this, [this](bool marcada) {
        txtConfPort_->setEnabled(!marcada);
        marcarCambiada();
    });
}

void General::marcarCambiada()
{
    cambiada_ = true;
    emit changed();
}

void General::setControl(VrConf *control)
{
    control_ = control;
    llenar();
}

void General::llenar()
{
    if (!control_)
        return;
    rellenarTextos();
    chkNet_->setChecked(control_->TcpIp());
    txtConfPort_->setEnabled(!control_->TcpIp());
}

void General::rellenarTextos()
{
    // These setText calls do not emit textEdited, so cambiada_ is left unchanged.
    txtConfPort_->setText(QString::number(control_->ConfPort()));
    txtIP_->setText(control_->Ip());
    txtPort_->setText(QString::number(control_->Port()));
}

bool General::apply()
{
    // With no control there is nothing to write, which counts as success.
    if (!control_)
        return true;
    VrConf &c = *control_;
    bool ok = true;
    // Every step runs, whatever the ones before it did.
    const auto puerto = entero(txtConfPort_->text(), std::numeric_limits<short>::min(), std::numeric_limits<short>::max());
    // Each step is written before "&& ok" so that it runs even after an earlier failure. Text
    // outside the short range, such as "abc" or "40000", skips the setter and sets ok to false.
    ok = (puerto && poner([&] { c.setConfPort(short(*puerto)); })) && ok;
    ok = poner([&] { c.setIp(txtIP_->text()); }) && ok;
    const auto tcp = entero(txtPort_->text(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ok = (tcp && poner([&] { c.setPort(int(*tcp)); })) && ok;
    const bool red = chkNet_->isChecked();
    ok = poner([&] { c.setTcpIp(red); }) && ok;
    // The enabled state is read back from the control, so it follows what the control accepted
    // rather than the checkbox.
    txtConfPort_->setEnabled(!c.TcpIp());
    if (!ok) {
        QMessageBox caja(QMessageBox::NoIcon, textoLinkor(kTxtTituloAplicacion), textoLinkor(kTxtErrorAplicar),
                         QMessageBox::Ok, this);
        caja.exec();
        // Only the three texts are restored; the checkbox keeps what the user set.
        rellenarTextos();
    }
    // The flag is cleared even when a step failed.
    cambiada_ = false;
    return ok;
}

} // namespace linkor
