/*
 * Verifies signed feed data with an RSA public key and computes keyed HMAC-SHA256 fingerprints of
 * files and byte arrays through OpenSSL's EVP interfaces. The fingerprint key lives in one
 * function-local static, set through setFingerprintKey and read by newFingerprintContext for every
 * fingerprint, so a key must be set before any fingerprint can be made. OpenSSL objects are held
 * in unique_ptrs sharing one deleter type. The error queue is cleared around verification so that
 * a failure reports its own cause.
 */
#include "update/UpdateCrypto.h"

#include <QFile>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string_view>

namespace {

// Shared with whoever publishes the feed's "h" values; configured, never built in.
QByteArray& fingerprintKeyStore()
{
    // A function-local static, so it starts empty and is created on first use by any caller.
    static QByteArray key;
    return key;
}

// Size of the read buffer fileFingerprint feeds to the MAC, one mebibyte at a time.
constexpr qint64 kFingerprintChunk = 1 << 20;

struct MacDeleter {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

std::unique_ptr<EVP_MAC_CTX, MacDeleter> newFingerprintContext()
{
    // Fetched from the default library context for each fingerprint and freed on return; the
    // caller keeps only the context.
    std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac)
        return nullptr;
    std::unique_ptr<EVP_MAC_CTX, MacDeleter> ctx(EVP_MAC_CTX_new(mac.get()));
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    const QByteArray& key = fingerprintKeyStore();
    // An empty key yields no context, so no fingerprint can be computed without a configured key.
    if (!ctx || key.isEmpty() ||
        EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()), params) != 1)
        return nullptr;
    return ctx;
}

QString finishFingerprint(EVP_MAC_CTX* ctx)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (EVP_MAC_final(ctx, out, &length, sizeof out) != 1)
        return {};
    // SHA-256 gives 32 bytes, which is 44 Base64 characters, so the result is a single line and
    // the 76-character breaks never trigger.
    const QByteArray base64 = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length)).toBase64();
    QString text;
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += QString::fromLatin1(base64.mid(i, 76));
    }
    return text;
}

QString cryptographyError()
{
    // Takes the oldest queued error and clears the rest, so a later call doesn't report a stale
    // one.
    const unsigned long code = ERR_get_error();
    char message[256] = {};
    ERR_error_string_n(code, message, sizeof message);
    ERR_clear_error();
    return QStringLiteral("Cryptography error \"%1\" : \"%2\".").arg(code).arg(QString::fromLatin1(message));
}

}

namespace updateCrypto {

void setFingerprintKey(const QByteArray& key)
{
    // Replaces any earlier key; setting an empty key stops fingerprints from being made.
    fingerprintKeyStore() = key;
}

QByteArray fingerprintKey()
{
    return fingerprintKeyStore();
}

bool validateSignedData(const QByteArray& blob, const QByteArray& keyHex, QByteArray& payload, QString& errorMessage)
{
    QByteArray signatureText;
    // The signature is the text between the first '[' and the first ']'; e.g. "[a1b2]{...}" gives
    // signature a1b2 and payload {...}.
    const qsizetype close = blob.indexOf(']');
    if (close < 0) {
        // No ']' means no signature: the whole blob is the payload and the signature text stays
        // empty.
        payload = blob;
    } else {
        const qsizetype open = blob.indexOf('[');  // -1 when none: the text starts at 0
        signatureText = blob.mid(open + 1, close - open - 1);
        const QByteArray bracketed = '[' + signatureText + ']';
        payload = blob;
        // Only the first occurrence of the bracketed signature is cut, wherever it stands; the
        // rest of the blob is verified byte for byte.
        const qsizetype at = payload.indexOf(bracketed);
        if (at >= 0)
            payload.remove(at, bracketed.size());
    }

    // Cleared first so that cryptographyError reports an error from this call.
    ERR_clear_error();
    // fromHex skips characters that aren't hexadecimal digits.
    const QByteArray der = QByteArray::fromHex(keyHex);
    const auto* derData = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, MacDeleter> key(d2i_PUBKEY(nullptr, &derData, der.size()));
    // Only RSA keys of at least 2048 bits are accepted; a 1024-bit RSA key or a non-RSA key fails
    // here with a fixed message.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key.get()) < 2048) {
        ERR_clear_error();
        errorMessage = QStringLiteral("TALN Key failed to validate");
        return false;
    }
    const QByteArray signature = QByteArray::fromHex(signatureText);
    std::unique_ptr<EVP_MD_CTX, MacDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        errorMessage = cryptographyError();
        return false;
    }
    const int verified = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                          static_cast<size_t>(signature.size()),
                                          reinterpret_cast<const unsigned char*>(payload.constData()),
                                          static_cast<size_t>(payload.size()));
    // A failed verify can leave entries on the error queue; they are dropped because the message
    // given is fixed.
    ERR_clear_error();
    if (verified != 1) {
        errorMessage = QStringLiteral("Data verification failed");
        return false;
    }
    return true;
}

bool fileFingerprint(const QString& path, QString& fingerprint, QString& errorText)
{
    QFile file(path);
    // The file is opened before the key check, so an unreadable file is reported even when no key
    // is set.
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = QStringLiteral("Unable to read the file: %1 %2").arg(static_cast<int>(file.error())).arg(file.errorString());
        return false;
    }
    if (fingerprintKeyStore().isEmpty()) {
        errorText = QStringLiteral("No key for the update fingerprints is configured.");
        return false;
    }
    auto ctx = newFingerprintContext();
    if (!ctx) {
        errorText = cryptographyError();
        return false;
    }
    QByteArray buffer(kFingerprintChunk, Qt::Uninitialized);
    for (;;) {
        // read returns 0 at end of file, which ends the loop, and -1 on error, which fails with
        // the file's error text.
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0) {
            errorText = QStringLiteral("Unable to read the file: %1 %2").arg(static_cast<int>(file.error())).arg(file.errorString());
            return false;
        }
        if (read == 0)
            break;
        EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(buffer.constData()), static_cast<size_t>(read));
    }
    fingerprint = finishFingerprint(ctx.get());
    return true;
}

// Returns an empty string when no key is set or the context can't be made.
QString bytesFingerprint(const QByteArray& bytes)
{
    auto ctx = newFingerprintContext();
    if (!ctx)
        return {};
    EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    return finishFingerprint(ctx.get());
}

}
