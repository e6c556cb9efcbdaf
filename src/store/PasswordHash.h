#pragma once
// Secrets of the login (the password and the recovery answer) are kept only as Argon2id hashes
// in libsodium's string format ("$argon2id$v=19$m=…"). An empty stored value means "no
// password": it is kept empty, not hashed, so an empty field still logs in.

#include <QString>
#include <functional>

namespace tavenor::store {

inline constexpr char kFactoryPassword[] = "654321";

// Hash of a secret; the empty text stays empty.
QString hashSecret(const QString& secret);
// Whether `secret` matches `stored`. An empty stored value matches only the empty secret.
bool verifySecret(const QString& stored, const QString& secret);
// Whether a stored value is a hash (and not a secret left in the clear by an older program).
bool isSecretHash(const QString& stored);
// The factory password "654321" verifies against the stored hash.
bool isFactoryPassword(const QString& stored);

// Hashing and checking take the better part of a second by design. Called on the application's
// main thread they run through this runner when one is set: the windows set one that runs the
// work on a thread of its own and keeps the window painting meanwhile. Without one (tools,
// other threads) they run where they are called.
using SecretWorkRunner = std::function<void(const std::function<void()>& work)>;
void setSecretWorkRunner(SecretWorkRunner runner);

} // namespace tavenor::store
