#pragma once
// The two checks that make a download trustworthy: the RSA signature of a signed blob
// ("[" hexadecimal signature "]" payload) and the HMAC fingerprint of an archive.
#include <QByteArray>
#include <QString>

namespace updateCrypto {

// Splits the blob as the feed's format lays it out and verifies the signature (RSA
// PKCS#1 v1.5 over SHA-256 of the payload bytes as stored) with the key, the hexadecimal
// text of a DER SubjectPublicKeyInfo. The payload is set before any check; on failure
// `errorMessage` says why.
bool validateSignedData(const QByteArray& blob, const QByteArray& keyHex, QByteArray& payload, QString& errorMessage);

// The key of the archive fingerprints, shared with whoever publishes the feed. The
// application sets it from its Info.plist ("KUUpdateFingerprintKey"); without one no
// fingerprint can be made, so no archive passes.
void setFingerprintKey(const QByteArray& key);
QByteArray fingerprintKey();

// The archive fingerprint: HMAC-SHA256 with the fingerprint key, in Base64 with a line
// break after every 76 characters. The file is read in pieces, so memory stays flat.
bool fileFingerprint(const QString& path, QString& fingerprint, QString& errorText);
// The same over bytes in memory (for the publishing side and tests).
QString bytesFingerprint(const QByteArray& bytes);

}
