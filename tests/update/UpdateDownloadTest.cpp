// The feed sync and the archive download against a server on 127.0.0.1: whatever the
// server sends that is refused, the cached feed keeps its bytes and nothing appears at the
// archive's final path.
#include "FeedSigning.h"
#include "support/LocalHttpServer.h"
#include "support/TempHome.h"

#include "kit/KIVFileOperations.h"
#include "update/ArchiveDownload.h"
#include "update/TALNFileSync.h"
#include "update/UpdateCrypto.h"
#include "update/UpdateFeed.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using Response = testsupport::LocalHttpServer::Response;
// The bundle identifier the feeds are built for, which acceptDownloadedFeed is told to expect; a
// feed naming another one is refused.
const QString kDownloadBundle = QStringLiteral("com.kelvane.nocturo");

// Turns the event loop until the condition holds; the deadline only guards a hang.
bool waitUntil(const std::function<bool()>& condition)
{
    // Each processEvents turn runs for at most 20 ms, so the condition is rechecked often while
    // downloads progress.
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checked once more after the loop: a timeout yields false, which the callers' ASSERT_TRUE
    // turns into a failed case instead of a hang.
    return condition();
}

// The record's hash, release date and build date all derive from build, so one string sets a
// feed's age, and the hash text starts with "h-2026" for the tampering below.
QJsonObject syncRelease(const QString& build)
{
    return {{"h", "h-" + build}, {"v", "1.6"}, {"i", "notes"}, {"t", 3}, {"a", QJsonArray{"x86_64"}},
            {"d", build}, {"b", build}, {"m", "13"}};
}

// Wraps one record in a feed; the cases vary the bundle identifier and the format, where 9 is
// accepted and 10 refused.
QJsonObject syncFeed(const QString& bundle, int format, const QString& build)
{
    return {{"bundleIdentifier", bundle}, {"f", format}, {"items", QJsonArray{syncRelease(build)}}};
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST(SignedDownloads, RefusedFeedsAndArchivesLeaveTheGoodCopyAndNoFinalFile)
{
    testsupport::TempHome home;
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());

    // The good copy, built on 2026-12-01: feeds built on 2026-12-05 count as newer, and one built
    // on 2026-11-20 as a replay.
    const QByteArray cachedFeed = updatetest::signedFeed(syncFeed(kDownloadBundle, 9, "2026-12-01 00:00:00"));
    const QByteArray archive(200 * 1024, 'p');
    // The archive is 200 × 1024 = 204800 bytes, and expected holds that size and its fingerprint.
    // The wrong-fingerprint case sends the same size filled with 'q', so only the fingerprint
    // differs.
    const ArchiveExpectation expected{static_cast<std::uint64_t>(archive.size()), updateCrypto::bytesFingerprint(archive)};
    QByteArray tamperedFeed = updatetest::signedFeed(syncFeed(kDownloadBundle, 9, "2026-12-05 00:00:00"));
    // The text is changed after signing, so the signature no longer covers the bytes served.
    tamperedFeed.replace("h-2026", "h-2099");

    enum Target { Feed, Archive };
    struct Case {
        const char* name;
        Target target;
        Response response;
        bool otherKey = false;
        bool refused = true;
        // Whether a GET must reach the server; only a remote date equal to the stored one ("A")
        // skips the download.
        bool expectGet = true;
    };
    // Only "newer feed" and "archive" are accepted. In the truncated cases the fourth Response
    // field carries the full size while the body is cut short. "feed too large" sends
    // kMaximumFeedSize + 1 bytes, one over the limit the sync is given.
    const Case cases[] = {
        {"newer feed", Feed, {200, updatetest::signedFeed(syncFeed(kDownloadBundle, 9, "2026-12-05 00:00:00")), "B"}, false, false},
        {"tampered feed", Feed, {200, tamperedFeed, "B"}},
        {"feed for the wrong key", Feed, {200, updatetest::signedFeed(syncFeed(kDownloadBundle, 9, "2026-12-05 00:00:00")), "B"}, true},
        {"other bundle identifier", Feed, {200, updatetest::signedFeed(syncFeed("com.example.other", 9, "2026-12-05 00:00:00")), "B"}},
        {"format not 9", Feed, {200, updatetest::signedFeed(syncFeed(kDownloadBundle, 10, "2026-12-05 00:00:00")), "B"}},
        {"replayed older feed", Feed, {200, updatetest::signedFeed(syncFeed(kDownloadBundle, 9, "2026-11-20 00:00:00")), "B"}},
        {"feed truncated", Feed, {200, cachedFeed.left(100), "B", cachedFeed.size()}},
        {"feed too large", Feed, {200, QByteArray(kMaximumFeedSize + 1, ' '), "B"}},
        {"feed 404", Feed, {404, "missing", "B"}},
        {"feed unchanged", Feed, {200, "never fetched", "A"}, false, false, false},
        {"archive", Archive, {200, archive}, false, false},
        {"archive of the wrong size", Archive, {200, archive + "x"}},
        {"archive of the wrong size, no length", Archive, {200, archive + "x", {}, -1, true}},
        {"archive with the wrong fingerprint", Archive, {200, QByteArray(archive.size(), 'q')}},
        {"archive truncated", Archive, {200, archive.left(1000), {}, archive.size()}},
        {"archive 404", Archive, {404, "missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir folder(home.path());
        folder.mkpath("case");
        folder.cd("case");
        server.requests.clear();
        server.serve("/nocturo1x.kuuf", c.response);
        server.serve("/nocturo.pkg", c.response);

        if (c.target == Feed) {
            const QString cachedPath = folder.filePath("nocturo1x.kuuf");
            QFile out(cachedPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(cachedFeed);
            out.close();
            // Marks the cache as the server's "A" version; responses dated "B" count as changed
            // and are downloaded.
            ASSERT_TRUE(KIV::xattrSet(cachedPath, TALNFileSync::kRemoteDateAttribute, "A"));

            TALNFileSync sync;
            sync.URL = server.url("/nocturo1x.kuuf");
            sync.maximumBodySize = kMaximumFeedSize;
            const QByteArray key = updatetest::publicKeyHex(c.otherKey);
            // The downloaded file is judged against sync.localFile, the cached copy, with the
            // case's key and the expected bundle identifier.
            sync.onValidateFile = [&](const QFileInfo& file) {
                return acceptDownloadedFeed(file, sync.localFile, key, kDownloadBundle);
            };
            bool complete = false;
            sync.onComplete = [&] { complete = true; };
            sync.syncWithFile(QFileInfo(cachedPath));
            ASSERT_TRUE(waitUntil([&] { return complete; }));
            // The cached bytes change only when a download was made and accepted.
            EXPECT_EQ(readFileBytes(cachedPath) == cachedFeed, c.refused || !c.expectGet);
            EXPECT_EQ(sync.connectionStatus, c.refused ? TALNFileSync::failed : TALNFileSync::current);
            if (!c.refused && c.expectGet)
                EXPECT_EQ(KIV::xattrGet(cachedPath, TALNFileSync::kRemoteDateAttribute), QByteArray("B"));
        } else {
            const QString finalPath = folder.filePath("nocturo.pkg");
            ArchiveDownload download;
            bool ended = false;
            QString failure;
            download.onFailed = [&](const QString& title, const QString& message) {
                failure = title + "; " + message;
                ended = true;
            };
            download.onFileReceived = [&](const QString&, const QFileInfo&) { ended = true; };
            download.start(server.url("/nocturo.pkg"), QFileInfo(finalPath), expected);
            ASSERT_TRUE(waitUntil([&] { return ended; }));
            EXPECT_EQ(failure.isEmpty(), !c.refused) << failure.toStdString();
            // A refused archive must leave nothing at the final path, whichever check refused it.
            EXPECT_EQ(QFileInfo::exists(finalPath), !c.refused);
            // An accepted archive records the URL it came from in the xdg.origin.url attribute.
            if (!c.refused)
                EXPECT_EQ(KIV::xattrGet(finalPath, "xdg.origin.url"), server.url("/nocturo.pkg").toUtf8());
        }
        bool sawGet = false;
        for (const auto& request : server.requests)
            sawGet = sawGet || request.method == "GET";
        EXPECT_EQ(sawGet, c.expectGet);
        const QStringList left = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Hidden entries count too: a feed case leaves only the cached file and an archive case
        // only the accepted archive, so no partial or temporary file may remain.
        const int expectedEntries = c.target == Feed ? 1 : (c.refused ? 0 : 1);
        EXPECT_EQ(left.size(), expectedEntries) << left.join(", ").toStdString();
        folder.removeRecursively();
    }
}

}

namespace {

TEST(FeedSync, AStoredDateGoneBeforeTheHeadAnswersLeadsToADownload)
{
    testsupport::TempHome home;
    testsupport::LocalHttpServer server;
    const QByteArray fresh = updatetest::signedFeed(syncFeed(kDownloadBundle, 9, "2026-12-05 00:00:00"));
    // The server's date "A" equals the stored one, so with the cache in place nothing would be
    // fetched.
    server.serve("/nocturo1x.kuuf", {200, fresh, "A"});
    const QString cachedPath = QDir(home.path()).filePath("nocturo1x.kuuf");
    QFile out(cachedPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("old");
    out.close();
    ASSERT_TRUE(KIV::xattrSet(cachedPath, TALNFileSync::kRemoteDateAttribute, "A"));

    TALNFileSync sync;
    sync.URL = server.url("/nocturo1x.kuuf");
    // Every file is accepted, so the result depends only on whether a GET is made.
    sync.onValidateFile = [](const QFileInfo&) { return true; };
    bool complete = false;
    sync.onComplete = [&] { complete = true; };
    sync.syncWithFile(QFileInfo(cachedPath));
    QFile::remove(cachedPath);  // gone before the HEAD's answer arrives
    ASSERT_TRUE(waitUntil([&] { return complete; })) << "the sync ends, not stuck at its start";
    // A cached file that is missing when the answer comes counts as out of date despite the
    // matching date, and the fresh feed is written.
    EXPECT_EQ(sync.connectionStatus, TALNFileSync::current);
    EXPECT_EQ(readFileBytes(cachedPath), fresh);
}

}
