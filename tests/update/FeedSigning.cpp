/*
 * Plays the publisher's side of the update feed in tests. Two unrelated RSA-2048 keys are made on
 * first use and kept for the whole run. The public half of either is given as hex DER. Payloads
 * are signed with the first key using SHA-256 and framed as a hex signature in brackets followed
 * by the payload.
 */
#include "FeedSigning.h"

#include <QJsonDocument>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace updatetest {

namespace {

EVP_PKEY* makeKey()
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 2048);
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
    return key;
}

EVP_PKEY* runKey(bool other)
{
    // Function-local statics make each key once, on first call, and every later call reuses it.
    static EVP_PKEY* key = makeKey();
    static EVP_PKEY* otherKey = makeKey();
    return other ? otherKey : key;
}

}

QByteArray publicKeyHex(bool otherKey)
{
    unsigned char* der = nullptr;
    // With der null, i2d_PUBKEY allocates the buffer itself, which is why it is released with
    // OPENSSL_free.
    const int length = i2d_PUBKEY(runKey(otherKey), &der);
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(der), length).toHex();
    OPENSSL_free(der);
    return hex;
}

QByteArray signedBlob(const QByteArray& payload)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, runKey(false));
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(payload.constData());
    // The first call, with no buffer, only reports the signature length, 256 bytes for a 2048-bit
    // key; the second writes the signature and sets the final length.
    EVP_DigestSign(ctx, nullptr, &length, data, static_cast<size_t>(payload.size()));
    QByteArray signature(static_cast<qsizetype>(length), '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                   static_cast<size_t>(payload.size()));
    EVP_MD_CTX_free(ctx);
    return '[' + signature.toHex() + ']' + payload;
}

QByteArray signedFeed(const QJsonObject& feed)
{
    // The signature covers exactly these indented JSON bytes, so a verifier must check the payload
    // as received, not a re-serialized one.
    return signedBlob(QJsonDocument(feed).toJson());
}

}
