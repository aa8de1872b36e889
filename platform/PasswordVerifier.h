#pragma once
// Passwords and access codes are stored only as salted verifiers, never in clear:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>"
// The check derives the key again from the typed text and compares in constant time.
#include <QString>

namespace varnel {

inline constexpr int kPasswordIterations = 100000;

// A verifier of `secret` with a fresh random salt.
QString makePasswordVerifier(const QString &secret, int iterations = kPasswordIterations);
// True when `secret` matches `verifier`. A malformed verifier matches nothing.
bool checkPasswordVerifier(const QString &secret, const QString &verifier);

} // namespace varnel
