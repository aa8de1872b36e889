/*
 * Builds the modal about box: a logo label, a group box holding the centred version string, and an
 * OK button that accepts the dialog. The window title and the button get no literal text: each
 * carries a string id in `kTextIdProperty`, and `TraducirFormulario` is called once every widget
 * exists.
 */
#include "Acerca.h"

#include "NvoProyecto.h"
#include "StringTable.h"
#include "TraducirFormulario.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace setvane {

QString textoVersion(int mayor, int menor, int revision)
{
    // With the constants 3, 0 and 8 and the compilation number, the version reads "v3.08-223"
    // after the program name.
    return QStringLiteral("Cendra-CONFIG v%1.%2%3-%4").arg(mayor).arg(menor).arg(revision).arg(kNumeroCompilacion);
}

Acerca::Acerca(const QPixmap &logo, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Acerca"));
    setProperty(kTextIdProperty, kStrAppTitle);
    setModal(true);

    auto *imagen = new QLabel(this);
    imagen->setObjectName(QStringLiteral("Image1"));
    imagen->setPixmap(logo);
    imagen->setScaledContents(true);
    // The pixmap is stretched to exactly 300 by 120 whatever its own size, because scaled contents
    // is on.
    imagen->setFixedSize(300, 120);

    auto *marco = new QGroupBox(this);
    marco->setObjectName(QStringLiteral("Frame1"));
    auto *version = new QLabel(textoVersion(kVersionMayor, kVersionMenor, kVersionRevision), marco);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    auto *marcoLayout = new QVBoxLayout(marco);
    marcoLayout->addWidget(version);

    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setProperty(kTextIdProperty, kStrAceptar);
    ok->setDefault(true);
    // Escape closes the box as the button does: it is the cancel button too.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imagen, 0, Qt::AlignHCenter);
    layout->addWidget(marco);
    layout->addLayout(botones);
    // The dialog takes the layout's size hint and cannot be resized, which matches the fixed-size
    // window hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TraducirFormulario(this);
}

} // namespace setvane
