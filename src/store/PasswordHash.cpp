/*
 * Hashes and verifies login secrets with libsodium's crypto_pwhash string functions, sending the
 * slow call through the runner installed by setSecretWorkRunner() when there is one. Before
 * hashing or verifying, libsodium is initialised. An empty secret or an empty stored value is
 * settled before libsodium is reached.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <exception>
#include <sodium.h>
#include <stdexcept>

namespace tavenor::store {

namespace {
void initSodium() {
    // A function-local static, so sodium_init() runs only once; if it failed, every later call
    // throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

SecretWorkRunner& installedRunner() {
    static SecretWorkRunner runner;
    return runner;
}

// Runs the slow part through the runner on the main thread; an error is raised where the
// caller is, not on the worker thread.
void runSlow(const std::function<void()>& slow) {
    const QCoreApplication* app = QCoreApplication::instance();
    const SecretWorkRunner& runner = installedRunner();
    // The runner is used only on the main thread of a running application; anywhere else, or with
    // no runner set, the work runs inline.
    if (!runner || !app || QThread::currentThread() != app->thread()) {
        slow();
        return;
    }
    std::exception_ptr error;
    // The work writes rc and error in the caller's frame by reference, so the runner must have
    // finished it before it returns.
    runner([&] {
        try {
            slow();
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (error)
        std::rethrow_exception(error);
}
} // namespace

void setSecretWorkRunner(SecretWorkRunner runner) { installedRunner() = std::move(runner); }

QString hashSecret(const QString& secret) {
    if (secret.isEmpty())
        return {};
    initSodium();
    const QByteArray utf8 = secret.toUtf8();
    // crypto_pwhash_STRBYTES holds the whole NUL-terminated hash string; that string is ASCII, so
    // fromLatin1 below reads it as is.
    char out[crypto_pwhash_STRBYTES];
    int rc = 0;
    runSlow([&] {
        rc = crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                               crypto_pwhash_OPSLIMIT_INTERACTIVE,
                               crypto_pwhash_MEMLIMIT_INTERACTIVE);
    });
    if (rc != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isSecretHash(const QString& stored) {
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool verifySecret(const QString& stored, const QString& secret) {
    if (stored.isEmpty())
        return secret.isEmpty();
    // A stored value that is not a hash, such as a secret in clear text, never matches.
    if (!isSecretHash(stored))
        return false;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = secret.toUtf8();
    // Starts at -1, so the secret is refused unless the verify call actually ran and returned
    // success.
    int rc = -1;
    runSlow([&] {
        rc = crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                      static_cast<unsigned long long>(utf8.size()));
    });
    return rc == 0;
}

bool isFactoryPassword(const QString& stored) {
    return verifySecret(stored, QString::fromLatin1(kFactoryPassword));
}

} // namespace tavenor::store
