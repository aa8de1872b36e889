/*
 * Builds the modal new-project dialog: a label, a name field limited to kMaxNombreProyecto
 * characters, and OK and Cancel buttons, laid out at a fixed size. OK keeps the typed name without
 * its surrounding spaces and accepts. Cancel clears the name and rejects, and Escape or the close
 * box reject without touching it.
 */
#include "NvoProyecto.h"

#include "ProjectStore.h"
#include "TraducirFormulario.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace setvane {

NvoProyecto::NvoProyecto(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("NvoProyecto"));
    setProperty(kTextIdProperty, kStrTituloNuevo);
    setModal(true);

    auto *etiqueta = new QLabel(this);
    etiqueta->setObjectName(QStringLiteral("Label1"));
    etiqueta->setProperty(kTextIdProperty, kStrNombreProyecto);

    NomProyecto_ = new QLineEdit(this);
    NomProyecto_->setObjectName(QStringLiteral("NomProyecto"));
    NomProyecto_->setMaxLength(kMaxNombreProyecto);
    NomProyecto_->setMinimumWidth(320);
    // The label's mnemonic moves the focus to the name field.
    etiqueta->setBuddy(NomProyecto_);

    Aceptar_ = new QPushButton(this);
    Aceptar_->setObjectName(QStringLiteral("Aceptar"));
    Aceptar_->setProperty(kTextIdProperty, kStrAceptar);
    // Enter in the name field presses OK, and Cancel never becomes the default, even while it has
    // the focus.
    Aceptar_->setDefault(true);
    Aceptar_->setAutoDefault(true);

    Cancelar_ = new QPushButton(this);
    Cancelar_->setObjectName(QStringLiteral("Cancelar"));
    Cancelar_->setProperty(kTextIdProperty, kStrCancelar);
    Cancelar_->setAutoDefault(false);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(Aceptar_);
    botones->addWidget(Cancelar_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(etiqueta);
    layout->addWidget(NomProyecto_);
    layout->addLayout(botones);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Aceptar_, &QPushButton::clicked, this, [this] {
        Aceptar_->setEnabled(false);
        // This is the only place the name is set, so any way of rejecting leaves it as it was,
        // which is empty for a fresh dialog.
        nombre_ = ProjectStore::sinEspacios(NomProyecto_->text());
        accept();
    });
    connect(Cancelar_, &QPushButton::clicked, this, [this] {
        Cancelar_->setEnabled(false);
        nombre_.clear();
        reject();
    });

    // Runs last, once the dialog and every widget carry their kTextIdProperty.
    TraducirFormulario(this);
}

} // namespace setvane
