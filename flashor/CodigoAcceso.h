#pragma once
// The access code of the upgrade wizard. The settings keep only a salted verifier of it
// (setting "AccessCode" of Flashor's section); without one, the built-in code stands.
#include <QString>

namespace flashor {

inline constexpr char kClaveAjustes[] = "Software\\VARNEL\\flashor\\Settings";
inline constexpr char kAjusteCodigo[] = "AccessCode";

// True when `codigo` is the access code.
bool codigoAccesoValido(const QString &codigo);
// Stores the verifier of a new code. False when the settings cannot be written.
bool fijarCodigoAcceso(const QString &codigo);

} // namespace flashor
