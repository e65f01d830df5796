/*
 * Tests the update archive checks. A fingerprint is made only when a key is configured, and it
 * equals the keyed HMAC of the bytes whether they are given in memory or read from a file.
 * validateDownloadedFile tries its tests in a fixed order and reports the first one that fails. A
 * valid file leaves the error string untouched.
 */
#include "update/ArchiveDownload.h"
#include "update/UpdateCrypto.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The key the build configures by default, which the publishing side shares.
const bool kDefaultFingerprintKeySet =
    (updateCrypto::setFingerprintKey("Kelvane.Nocturo.archive-fingerprint.v1+2026/ok"), true);

TEST(ArchiveFingerprint, WithoutAConfiguredKeyNoFingerprintIsMade)
{
    // The configured key is saved and put back at the end so the later tests still fingerprint;
    // EXPECT failures do not return early, so the restore always runs.
    const QByteArray configured = updateCrypto::fingerprintKey();
    updateCrypto::setFingerprintKey({});
    QTemporaryDir dir;
    QFile file(dir.filePath("a.pkg"));
    file.open(QIODevice::WriteOnly);
    file.write("package bytes");
    file.close();
    QString fingerprint;
    QString error;
    EXPECT_FALSE(updateCrypto::fileFingerprint(file.fileName(), fingerprint, error));
    EXPECT_EQ(error, QStringLiteral("No key for the update fingerprints is configured."));
    // Without a key, the in-memory form yields an empty string rather than an error.
    EXPECT_TRUE(updateCrypto::bytesFingerprint("package bytes").isEmpty());
    updateCrypto::setFingerprintKey(configured);
}

TEST(ArchiveFingerprint, IsHmacSha256OfTheBytesInBase64)
{
    // Reading the flag forces the static initializer that set the key to have run before the
    // fingerprint below.
    ASSERT_TRUE(kDefaultFingerprintKeySet);
    // Computed independently with Python's hmac module and the published key.
    EXPECT_EQ(updateCrypto::bytesFingerprint("nocturo archive"), "+Z6qlcgzAuusMDBB/ydICbOnn29sgnv6qi8lvc6wgko=");
    QTemporaryDir dir;
    QFile file(dir.filePath("a.pkg"));
    file.open(QIODevice::WriteOnly);
    const QByteArray large(3 * 1024 * 1024 + 17, 'z');  // several reads
    file.write(large);
    file.close();
    QString fingerprint, error;
    ASSERT_TRUE(updateCrypto::fileFingerprint(file.fileName(), fingerprint, error));
    // The file is read in pieces but must give the same fingerprint as the whole buffer.
    EXPECT_EQ(fingerprint, updateCrypto::bytesFingerprint(large));
}

TEST(ArchiveVerification, TheFirstFailingTestGivesTheReason)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return QFileInfo(file.fileName());
    };
    const QByteArray body = "package bytes";
    // The expectation is the 13 bytes of body and their fingerprint; "long.pkg" has 14 bytes and
    // fails on size, while "other.pkg" has 13 bytes of 'x' and fails only on content, which shows
    // size is tested before content.
    const ArchiveExpectation expected{static_cast<std::uint64_t>(body.size()), updateCrypto::bytesFingerprint(body)};
    const QFileInfo good = write("good.pkg", body);
    const QFileInfo unreadable = write("locked.pkg", body);
    // Only the owner's write bit is left, so opening for reading fails; the check is skipped for
    // root, which can read the file regardless.
    QFile::setPermissions(unreadable.absoluteFilePath(), QFile::WriteOwner);
    struct Case {
        const char* name;
        std::optional<QFileInfo> file;
        ArchiveExpectation expected;
        bool valid;
        QString error;
    };
    ArchiveExpectation upper = expected;
    upper.fingerprint = expected.fingerprint.toLower();
    // Errors name the file by its file name, except a missing file, which is named by its full
    // path; a lowercased fingerprint still matches.
    const Case cases[] = {
        {"good", good, expected, true, "unchanged"},
        {"fingerprint in other letter case", good, upper, true, "unchanged"},
        {"nil", std::nullopt, expected, false, "Downloaded file is invalid"},
        {"missing", QFileInfo(dir.filePath("gone.pkg")), expected, false,
         "\"" + dir.filePath("gone.pkg") + "\" doesn't exist."},
        {"empty", write("empty.pkg", {}), expected, false, "\"empty.pkg\" is empty."},
        {"other size", write("long.pkg", body + "!"), expected, false,
         "\"long.pkg\" is not the same file size as we were expecting."},
        {"other content", write("other.pkg", QByteArray(body.size(), 'x')), expected, false,
         "\"other.pkg\" does not match the contents that we were expecting."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error = "unchanged";
        EXPECT_EQ(validateDownloadedFile(c.file, c.expected, error), c.valid);
        EXPECT_EQ(error, c.error);
    }
    if (::geteuid() != 0) {
        QString error;
        EXPECT_FALSE(validateDownloadedFile(unreadable, expected, error));
        EXPECT_EQ(error, "Unable to read the contents of \"locked.pkg\" as the permissions prevent us from doing so.");
    }
}

}
