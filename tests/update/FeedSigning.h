#pragma once
// The publisher's side of the feed for tests: an RSA key made once per run, signed feeds
// and archive fingerprints.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace updatetest {

// The hexadecimal DER SubjectPublicKeyInfo of the run's signing key (or of a second,
// unrelated key).
QByteArray publicKeyHex(bool otherKey = false);
// "[" signature "]" payload, signed with the run's key.
QByteArray signedBlob(const QByteArray& payload);
QByteArray signedFeed(const QJsonObject& feed);

}
