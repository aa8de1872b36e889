#pragma once
// Passwords and access codes are stored only as salted verifiers, never in clear:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>"
// The check derives the key again from the typed text and compares in constant time.
#include <QString>

namespace varnel {

inline constexpr int kPasswordIterations = 100000;

// A verifier of `secret` with a fresh random salt, made with passwordIterations() rounds.
QString makePasswordVerifier(const QString &secret);
// The same with the rounds given.
QString makePasswordVerifier(const QString &secret, int iterations);
// True when `secret` matches `verifier`. A malformed verifier matches nothing.
bool checkPasswordVerifier(const QString &secret, const QString &verifier);

// The rounds of new verifiers: kPasswordIterations unless lowered. The test programs lower
// it, since they make many verifiers; a verifier carries its own count, so every stored one
// is checked with the rounds it was made with whatever this says.
int passwordIterations();
void setPasswordIterations(int iterations);

} // namespace varnel
