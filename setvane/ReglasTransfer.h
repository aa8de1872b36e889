#pragma once
// The rules of a transfer run that do not depend on its window: the sections in the order
// both directions visit them, their boxes, status texts and control methods, which sections a
// panel's model and firmware take, and the repeater check.
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>

namespace linkor {
class VrConf;
}

namespace setvane {

enum class SeccionTransfer {
    Zonas,
    Salidas,
    Lazo1,
    Lazo2,
    Lazo3,
    Lazo4,
    Lazo5,
    Maniobras,
    EvLogicos,
    EventosGenerales,
};

inline constexpr std::array<SeccionTransfer, 10> kSeccionesTransfer = {
    SeccionTransfer::Zonas,    SeccionTransfer::Salidas,   SeccionTransfer::Lazo1,
    SeccionTransfer::Lazo2,    SeccionTransfer::Lazo3,     SeccionTransfer::Lazo4,
    SeccionTransfer::Lazo5,    SeccionTransfer::Maniobras, SeccionTransfer::EvLogicos,
    SeccionTransfer::EventosGenerales,
};

// The box of the options form that ticks the section.
const char *casillaSeccion(SeccionTransfer seccion);
// Status text while the section moves, by direction.
int textoSeccion(SeccionTransfer seccion, bool recibir);
// The loop of a loop section, 1 to 5; 0 for the others.
int lazoDeSeccion(SeccionTransfer seccion);

// What the options form tells the run: which boxes are ticked at the moment it asks.
class CasillasTransfer {
public:
    virtual ~CasillasTransfer() = default;
    virtual bool marcada(SeccionTransfer seccion) const = 0;
    bool algunLazo() const;
};

// The panel as the model read gave it.
struct ModeloPanel {
    QString cadena; // the control's 80-character model text
    QVariant nVers;
    QVariant nTipo;
};

// A repeater's model text carries "R0" to "R4"; the configuration cannot move to or from it.
bool esRepetidor(const QString &cadena);
// Whether the panel's model and firmware take the section. Versions compare as whole
// hundredths, model numbers as numbers.
bool seccionAdmitida(SeccionTransfer seccion, const ModeloPanel &modelo);
// The model text as it is shown: up to its first NUL, without trailing blanks.
QString textoModelo(const QString &cadena);

// Calls the section's method of the control in the direction given.
bool moverSeccion(linkor::VrConf &conf, SeccionTransfer seccion, bool recibir);

// For every section whose method a run called, the last progress value the control reported
// for it (0 before the first).
using SeccionesMovidas = QMap<SeccionTransfer, int>;

} // namespace setvane
