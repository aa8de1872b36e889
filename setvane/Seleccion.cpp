#include "Seleccion.h"

#include "ProjectStore.h"
#include "StringTable.h"
#include "TraducirFormulario.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace setvane {

Seleccion::Seleccion(const ProjectStore &store, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Seleccion"));
    setModal(true);

    auto *generales = new QCheckBox(this);
    generales->setObjectName(QStringLiteral("ckGeneralEvents"));
    generales->setProperty(kTextIdProperty, kStrEventosGenerales);
    // A project without the general events table cannot move them.
    generales->setChecked(!store.genEventsBlocked());
    generales->setEnabled(!store.genEventsBlocked());

    auto *cancelar = new QPushButton(this);
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    cancelar->setProperty(kTextIdProperty, kStrCancelarTransfer);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(generales);
    layout->addLayout(botones);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TraducirFormulario(this);
}

void Seleccion::ModoDescarga(bool recibir)
{
    recibir_ = recibir;
    if (const auto t = text(recibir ? kStrRecibir : kStrEnviar))
        setWindowTitle(*t);
}

void FormularioSeleccion::mostrar(bool recibir, QWidget *owner)
{
    Seleccion form(store_, owner);
    form.ModoDescarga(recibir);
    form.exec();
}

} // namespace setvane
