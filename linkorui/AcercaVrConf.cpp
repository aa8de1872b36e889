/*
 * Builds and shows the component's about box. textoVersion formats the version line, logoVrConf
 * paints the logo for a given device pixel ratio, and the Acerca constructor lays out the whole
 * form from the numbered texts. showEvent centres the box on its screen each time it is shown.
 * ShowAboutBox builds a new parentless box on the stack for each call and runs it modally, so
 * nothing changed in one showing carries into the next.
 */
#include "AcercaVrConf.h"

#include "TextosLinkor.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace linkor {

QString textoVersion(const VersionComponente &version)
{
    // The build field is left out and each number is written in plain decimal, so {3, 10, 4, 7}
    // gives the version prefix followed by "3.10.7".
    return textoLinkor(kTxtVersion) + QStringLiteral("%1.%2.%3").arg(version.mayor).arg(version.menor).arg(version.revision);
}

QPixmap logoVrConf(qreal ratio)
{
    const QSize logico(64, 48);
    // The pixmap holds logico * ratio physical pixels (128 x 96 at ratio 2). The device pixel
    // ratio makes Qt treat it as 64 x 48, so all drawing below uses logical coordinates.
    QPixmap logo(logico * ratio);
    logo.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so it is cleared before painting.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    // A panel with its display, and a link leaving it.
    const QRectF panel(4, 6, 34, 36);
    p.setPen(QPen(QColor(60, 60, 70), 1.5));
    p.setBrush(QColor(200, 40, 40));
    p.drawRoundedRect(panel, 4, 4);
    p.setBrush(QColor(230, 240, 230));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.drawRect(QRectF(9, 11, 24, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 60));
    // Three dots at x = 12, 20 and 28, all on y = 32 in the lower half of the panel.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(12 + i * 8, 32), 2.5, 2.5);
    QPainterPath enlace;
    enlace.moveTo(38, 24);
    enlace.cubicTo(46, 24, 46, 14, 54, 14);
    p.setPen(QPen(QColor(40, 90, 170), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(enlace);
    p.setPen(QPen(QColor(40, 90, 170), 2));
    // Angles are in sixteenths of a degree: each arc starts at 30° and spans 120°. Both rectangles
    // are centred on (55, 11), just above the link's end at (54, 14), so the two arcs are
    // concentric.
    p.drawArc(QRectF(50, 6, 10, 10), 30 * 16, 120 * 16);
    p.drawArc(QRectF(47, 3, 16, 16), 30 * 16, 120 * 16);
    return logo;
}

Acerca::Acerca(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Acerca"));
    // CustomizeWindowHint drops the default decorations, leaving only the title and close button,
    // with no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    const QString titulo = textoLinkor(kTxtTituloAplicacion);
    setWindowTitle(textoLinkor(kTxtAcercaDe) + titulo);

    auto *picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    // The logo is drawn for the widget's pixel ratio at construction time. The fixed label size
    // below matches its logical size.
    picIcon->setPixmap(logoVrConf(devicePixelRatioF()));
    picIcon->setFixedSize(64, 48);
    auto *lblTitle = new QLabel(titulo, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont grande = lblTitle->font();
    grande.setBold(true);
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    lblTitle->setFont(grande);
    auto *lblVersion = new QLabel(textoVersion(kVersionVrConf), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    auto *frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *enFrame = new QVBoxLayout(frame1);
    enFrame->setSpacing(1);
    for (int i = 0; i < kLineasFabricante; ++i) {
        auto *l = new QLabel(textoLinkor(kTxtFabricante + i), frame1);
        // The lines are named Label0 and then Label6 to Label9 (for i = 1 to 4), because Label5 is
        // used for the rights line.
        l->setObjectName(QStringLiteral("Label%1").arg(i == 0 ? 0 : i + 5));
        enFrame->addWidget(l);
    }
    auto *label5 = new QLabel(textoLinkor(kTxtDerechos), this);
    label5->setObjectName(QStringLiteral("Label5"));

    auto *cmdOK = new QPushButton(textoLinkor(kTxtAceptar), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, it is pressed by Return.
    cmdOK->setDefault(true);
    // Esc reaches the dialog's reject(), which closes it as this button does.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *cabecera = new QVBoxLayout;
    cabecera->addWidget(lblTitle);
    cabecera->addWidget(lblVersion);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(picIcon, 0, Qt::AlignTop);
    arriba->addSpacing(8);
    arriba->addLayout(cabecera, 1);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(label5, 1);
    abajo->addWidget(cmdOK);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(frame1);
    todo->addLayout(abajo);
    // A fixed size makes the minimum and maximum sizes equal.
    setFixedSize(kTamanoAcerca);
}

void Acerca::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // screen() can be null before the window is placed, so the primary screen is used instead. The
    // top-left is moved so that the dialog's centre sits on the centre of the available area.
    if (const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
}

void ShowAboutBox()
{
    // The box has no parent and lives only for this call; exec blocks until it is closed.
    Acerca caja;
    caja.exec();
}

} // namespace linkor
