/*
 * Checks an entered access code against a stored salted verifier, falling back to the built-in
 * verifier when the settings hold none or cannot be read. It also stores the verifier of a new
 * code. Only verifiers, never codes, pass between these functions and the settings.
 */
#include "CodigoAcceso.h"

#include "HostError.h"
#include "PasswordVerifier.h"
#include "SettingsStore.h"

#include <QSettings>

namespace flashor {

namespace {
// The verifier of the built-in code; the code itself is kept nowhere.
constexpr char kVerificadorPorDefecto[] =
    "pbkdf2-sha256$100000$3pt/pNRKM0+OoTLV8as0vg==$3E3vK11FTiSCq4EViutZxeJR2d+QxKRlyuWy0+A9Duo=";
} // namespace

bool codigoAccesoValido(const QString &codigo)
{
    QString verificador = QString::fromLatin1(kVerificadorPorDefecto);
    try {
        const auto ajustes = varnel::openPrivateKey(QLatin1String(kClaveAjustes), varnel::KeyAccess::Read);
        // The built-in verifier is the fallback of value(), so an absent AccessCode setting also
        // leaves it in force.
        verificador = ajustes->value(QLatin1String(kAjusteCodigo), verificador).toString();
    } catch (const varnel::HostError &) {
        // an unreadable store leaves the default
    }
    return varnel::checkPasswordVerifier(codigo, verificador);
}

bool fijarCodigoAcceso(const QString &codigo)
{
    try {
        const auto ajustes = varnel::openPrivateKey(QLatin1String(kClaveAjustes), varnel::KeyAccess::Write);
        // Returns false as well when writeSettings reports a failure without throwing.
        return varnel::writeSettings(*ajustes, {{QLatin1String(kAjusteCodigo), varnel::makePasswordVerifier(codigo)}});
    } catch (const varnel::HostError &) {
        return false;
    }
}

} // namespace flashor
