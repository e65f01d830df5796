// The update feed reader on arbitrary bytes: the signed-blob split, the signature check
// and, through a key made for the run that signs the input, the JSON examination of
// every record.
#include "update/UpdateFeed.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>

namespace {

// One 2048-bit RSA key, made on the first call and then returned for the rest of the run.
EVP_PKEY* fuzzKey()
{
    static EVP_PKEY* key = [] {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
        EVP_PKEY* made = nullptr;
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 2048);
        EVP_PKEY_keygen(ctx, &made);
        EVP_PKEY_CTX_free(ctx);
        return made;
    }();
    return key;
}

QByteArray fuzzKeyHex()
{
    // i2d_PUBKEY allocates the buffer when der is null; OPENSSL_free below releases it.
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(fuzzKey(), &der);
    // The key as DER public-key info in lowercase hex, the form the reader is handed as
    // signingPublicKey.
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(der), length).toHex();
    OPENSSL_free(der);
    return hex;
}

QByteArray signedForFuzzing(const QByteArray& payload)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, fuzzKey());
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(payload.constData());
    // With a null buffer this call only reports the signature's maximum size; the second call
    // writes it and sets the real length.
    EVP_DigestSign(ctx, nullptr, &length, data, static_cast<size_t>(payload.size()));
    QByteArray signature(static_cast<qsizetype>(length), '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                   static_cast<size_t>(payload.size()));
    EVP_MD_CTX_free(ctx);
    // The hex signature in square brackets ahead of the payload, so that the reader's split finds
    // a signature made by the run's key for any input.
    return '[' + signature.toHex() + ']' + payload;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Computed once; every input is checked against the same key.
    static const QByteArray key = fuzzKeyHex();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Both callbacks drop their messages.
    FeedReporting quiet{[](const QString&) {}, [](const QString&, const QString&) {}};
    // Each input runs twice: as given, so the split and the signature check meet arbitrary bytes,
    // and signed, so it passes the check and reaches the record examination.
    for (const QByteArray& feed : {input, signedForFuzzing(input)}) {
        FeedContext context;
        context.updateData = feed;
        context.signingPublicKey = key;
        context.appBundleIdentifier = QStringLiteral("com.kelvane.nocturo");
        context.systemCPUArchitecture = QStringLiteral("x86_64");
        context.systemOperatingVersion = {14, 5, 0};
        findMatchingRecord(context, quiet);
    }
    return 0;
}
