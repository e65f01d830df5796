/*
 * Checks how signed update feeds are parsed and how a release is chosen from them, against a fixed
 * machine: x86_64, system 14.5.0, and a running build of 2026-11-01 00:00 GMT. examine builds that
 * FeedContext from data signed with the test key and lets a case change one field. It collects the
 * log lines and the "title; message" errors that findMatchingRecord reports. The tests cover the
 * signed blob and the checks that reject a whole document before any record is read. They also
 * cover the per-record checks with their logged reasons, the notes merged into the offered record,
 * and acceptDownloadedFeed's rule for replacing a cached feed.
 */
#include "FeedSigning.h"

#include "fw/Date.h"
#include "kit/KIVRelativeDates.h"
#include "update/UpdateCrypto.h"
#include "update/UpdateFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kBundle = QStringLiteral("com.kelvane.nocturo");

// Reads the SQL text as a GMT moment and returns its total seconds; examine uses it for the
// running build date, which each record's "b" must exceed.
double gmtSeconds(const QString& sql)
{
    fw::Date date;
    KIV::setSQLDateTimeAtGMT(date, sql);
    date.setGMTOffset(0);
    return date.TotalSeconds();
}

// Passes every check in examine's context: type 3 is published, x86_64 is listed, the build date
// is after 2026-11-01, and the minimum system 13.0 is below 14.5. "c" 1000 and "s" 3000 appear in
// the notes as 1.0 kB and 3.0 kB.
QJsonObject goodRecord(const QString& hash = QStringLiteral("hash-1"))
{
    return QJsonObject{{"h", hash},
                       {"v", "1.6.0"},
                       {"i", "# New"},
                       {"t", 3},
                       {"a", QJsonArray{"x86_64", "arm64"}},
                       {"d", "2026-12-01 10:00:00"},
                       {"b", "2026-12-01 09:00:00"},
                       {"m", "13.0"},
                       {"u", "https://example.invalid/nocturo-1.6.0.pkg"},
                       {"c", 1000},
                       {"s", 3000}};
}

QJsonObject feedOf(const QJsonArray& items)
{
    return QJsonObject{{"bundleIdentifier", kBundle}, {"f", 9}, {"items", items}};
}

// record is set only when a record is offered; errors holds one "title; message" entry per
// reported error.
struct Outcome {
    std::optional<QJsonObject> record;
    QStringList log;
    QStringList errors;
};

Outcome examine(const QByteArray& data, const std::function<void(FeedContext&)>& adjust = {})
{
    FeedContext context;
    context.updateData = data;
    context.signingPublicKey = updatetest::publicKeyHex();
    context.appBundleIdentifier = kBundle;
    context.systemCPUArchitecture = QStringLiteral("x86_64");
    context.systemOperatingVersion = {14, 5, 0};
    context.buildDateTotalSeconds = gmtSeconds(QStringLiteral("2026-11-01 00:00:00"));
    // Runs after the defaults, so a case overrides just the fields it names.
    if (adjust)
        adjust(context);
    Outcome outcome;
    FeedReporting report{[&](const QString& line) { outcome.log.append(line); },
                         [&](const QString& title, const QString& message) { outcome.errors.append(title + "; " + message); }};
    outcome.record = findMatchingRecord(context, report);
    return outcome;
}

TEST(SignedBlob, SplitsAtTheFirstBracketsAndVerifiesThePayloadAsStored)
{
    // The payload itself holds a "]", so it comes back whole only if the blob is split at the
    // first closing bracket, the signature's.
    const QByteArray payload = "{\"a\": [1, \"]\"]}";
    const QByteArray good = updatetest::signedBlob(payload);
    struct Case {
        const char* name;
        QByteArray blob;
        QByteArray key;
        bool valid;
        QByteArray payload;
        QString error;
    };
    QByteArray tampered = good;
    // Changes one byte near the end of the payload after signing.
    tampered[tampered.size() - 2] = '2';
    // out receives the part after the first "]" even when verification fails, and the whole blob
    // when no bracket pair is found. A key that is not an RSA key gives its own error before any
    // verification.
    const Case cases[] = {
        {"good", good, updatetest::publicKeyHex(), true, payload, {}},
        {"payload changed", tampered, updatetest::publicKeyHex(), false, tampered.mid(tampered.indexOf(']') + 1),
         "Data verification failed"},
        {"other key", good, updatetest::publicKeyHex(true), false, payload, "Data verification failed"},
        {"no closing bracket", "[abc", updatetest::publicKeyHex(), false, "[abc", "Data verification failed"},
        {"no opening bracket", "abc]payload", updatetest::publicKeyHex(), false, "abc]payload",
         "Data verification failed"},
        {"key is no RSA key", good, "00ff", false, payload, "TALN Key failed to validate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out;
        QString error;
        EXPECT_EQ(updateCrypto::validateSignedData(c.blob, c.key, out, error), c.valid);
        EXPECT_EQ(out, c.payload);
        EXPECT_EQ(error, c.error);
    }
}

TEST(FeedDocument, AFaultyFeedShowsItsErrorAndOffersNothing)
{
    auto payload = [](const QJsonObject& feed) { return updatetest::signedFeed(feed); };
    QJsonObject noBundle = feedOf({goodRecord()});
    noBundle.remove("bundleIdentifier");
    QJsonObject otherApp = feedOf({goodRecord()});
    otherApp["bundleIdentifier"] = "com.example.other";
    QJsonObject format8 = feedOf({goodRecord()});
    format8["f"] = 8;
    QJsonObject noItems = feedOf({});
    noItems.remove("items");
    QByteArray tampered = payload(feedOf({goodRecord()}));
    // The version text changes after signing, so verification fails.
    tampered.replace("1.6.0", "6.6.6");
    struct Case {
        const char* name;
        QByteArray data;
        QString error;
    };
    // Errors are compared by prefix, so any text the parser adds after "Failed to process update
    // Data; " does not matter.
    const Case cases[] = {
        {"tampered", tampered, "Failed to validate update data; Data verification failed"},
        {"no JSON", updatetest::signedBlob("{nope"), "Failed to process update Data; "},
        {"no bundle identifier", payload(noBundle), "Invalid update data found; Missing \"bundleIdentifier\" key"},
        {"other application", payload(otherApp), "Invalid update data found; Not for this application"},
        {"format 8", payload(format8),
         "Invalid update data found; Data format is different than what we're expecting. f:\"8\"."},
        {"no items", payload(noItems), "Invalid update data found; Missing the \"Items\" key"},
        {"empty items", payload(feedOf({})), "Invalid update data found; No Item records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = examine(c.data);
        EXPECT_FALSE(outcome.record);
        ASSERT_EQ(outcome.errors.size(), 1);
        EXPECT_TRUE(outcome.errors.first().startsWith(c.error)) << outcome.errors.first().toStdString();
        // Each of these fails before the records are read, so no item line is logged.
        EXPECT_FALSE(outcome.log.join("\n").contains("Item 1")) << "no record is looked at";
    }
    QJsonObject upper = feedOf({goodRecord()});
    upper["bundleIdentifier"] = kBundle.toUpper();
    upper["f"] = "9";
    EXPECT_TRUE(examine(payload(upper)).record) << "letter case and a format given as text";
}

TEST(ChoiceOfRelease, EachCheckRejectsAndLogsItsReason)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        std::function<void(FeedContext&)> context;
        QString line;  // expected among the log lines of item 1
        bool offered;
    };
    // without and set build the record changes: one removes a key, the other stores a value under
    // it.
    auto without = [](const char* key) { return [key](QJsonObject& r) { r.remove(key); }; };
    auto set = [](const char* key, QJsonValue value) { return [key, value](QJsonObject& r) { r[key] = value; }; };
    // Types 0 and 1 are never offered, and type 2 only with showPrereleases. Architectures compare
    // without letter case. The build date must be later than the running one, and the running
    // build later than "dmb". "m" may equal the system version, while an "x" equal to it is
    // rejected. An archive size "c" needs an expanded size "s". A hash that matches
    // ignoreUpdateID, letter case aside, is skipped only when silent.
    const Case cases[] = {
        {"no hash", without("h"), {}, "Item 1 reject: no hash / UUID", false},
        {"no version", without("v"), {}, "Item 1 reject: no version number", false},
        {"no notes", without("i"), {}, "Item 1 reject: no change information", false},
        {"no type", without("t"), {}, "Item 1 reject: missing type info", false},
        {"unpublished", set("t", 0), {}, "Item 1 reject: Unpublished", false},
        {"private testing", set("t", 1), {}, "Item 1 reject: Private Testing", false},
        {"prerelease not enrolled", set("t", 2), {}, "Item 1 reject: Not enrolled in public testing.", false},
        {"prerelease enrolled", set("t", 2), [](FeedContext& c) { c.showPrereleases = true; }, "Item 1 available", true},
        {"no architectures", without("a"), {}, "Item 1 is missing it's architecture tag", false},
        {"architectures as text", set("a", "x86_64"), {}, "Item 1 architecture tag is in the wrong format", false},
        {"no matching architecture", set("a", QJsonArray{}), {},
         "Item 1 reject: no matching architecture \"x86_64\" in []", false},
        {"architecture in capitals", set("a", QJsonArray{"X86_64"}), {}, "Item 1 available", true},
        {"no release date", without("d"), {}, "Item 1 reject: no release date.", false},
        {"no build date", without("b"), {}, "Item 1 reject: missing Build Date.", false},
        {"build equal to the running one", set("b", "2026-11-01 00:00:00"), {},
         "Item 1 reject: build date is older: 2026-11-01 00:00:00", false},
        {"minimum build reached", set("dmb", "2026-11-01 00:00:00"), {},
         "Item 1 reject: app build date is older than date of minimum build.", false},
        {"minimum build below", set("dmb", "2026-10-01 00:00:00"), {}, "Item 1 buildDate: 2026-10-01 00:00:00", true},
        {"no minimum system", without("m"), {}, "Item 1 reject: missing Minimum OS Version", false},
        {"system too old", set("m", "14.6"), {}, "Item 1 reject: minimum OS Version 14.6 < 14.5.0", false},
        {"system exactly the minimum", set("m", "14.5"), {}, "Item 1 available", true},
        {"system at the maximum", set("x", "14.5"), {}, "Item 1 reject: maximum OS Version 14.5 < 14.5.0", false},
        {"archive without expanded size", without("s"), {}, "Item 1 reject: archive size without expanded size", false},
        {"ignored while silent", {},
         [](FeedContext& c) {
             c.silent = true;
             c.ignoreUpdateID = "HASH-1";
         },
         "The current item is set to be ignored and we're operating siltently, so we're ignoring it.", false},
        {"ignored but asked for", {}, [](FeedContext& c) { c.ignoreUpdateID = "hash-1"; }, "Item 1 available", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject record = goodRecord();
        if (c.change)
            c.change(record);
        const Outcome outcome = examine(updatetest::signedFeed(feedOf({record})), c.context);
        EXPECT_TRUE(outcome.log.contains(c.line)) << outcome.log.join("\n").toStdString();
        EXPECT_EQ(outcome.record.has_value(), c.offered);
        // Rejected records are only logged; none of them is reported as an error.
        EXPECT_TRUE(outcome.errors.isEmpty());
    }
}

TEST(ChoiceOfRelease, TheFirstAcceptedRecordCarriesTheNotesOfAll)
{
    // Record 2 is older and has no "u"; record 3 repeats record 1's hash in capitals, so hashes
    // compare without letter case.
    QJsonObject second = goodRecord("hash-2");
    second["v"] = "1.5.9";
    second["i"] = "Older";
    second.remove("u");
    QJsonObject duplicate = goodRecord("HASH-1");
    const Outcome outcome = examine(updatetest::signedFeed(feedOf({goodRecord(), second, duplicate})));
    ASSERT_TRUE(outcome.record);
    // The first accepted record is the one offered, even though later ones are still examined.
    EXPECT_EQ(outcome.record->value("v").toString(), "1.6.0");
    EXPECT_TRUE(outcome.log.contains("Item 3 has the same hash as item 1"));
    const QStringList lines = outcome.record->value("i").toString().split('\n');
    EXPECT_EQ(lines.first(), "# New");
    EXPECT_EQ(lines.at(2), "^ https://example.invalid/nocturo-1.6.0.pkg");
    EXPECT_TRUE(lines.at(3).startsWith("^ Available "));
    // 4.0 kB is the archive's 1000 bytes plus the expanded 3000, counted in units of 1000.
    EXPECT_EQ(lines.at(4), "^ Requires macOS 13.0, 4.0 kB of free space (archive: 1.0 kB, expanded: 3.0 kB)");
    EXPECT_EQ(lines.at(5), "^ Supported architectures [\"x86_64\",\"arm64\"]. Current architecture: x86_64");
    // The duplicate adds nothing: after the first record's lines come only a "---" separator and
    // record 2's notes.
    EXPECT_EQ(lines.mid(6), (QStringList{"---", "Older"})) << "a record without \"u\" adds its notes alone";
}

TEST(FeedReplacement, OnlyAnOpeningFeedThatDoesNotGoBackReplacesTheCache)
{
    QTemporaryDir dir;
    // The QFile closes when the lambda returns, so the bytes are on disk before the returned
    // QFileInfo is read.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return QFileInfo(file.fileName());
    };
    QJsonObject older = goodRecord("old");
    // Built on 2026-11-15, before the cached feed's 2026-12-01 record, so a feed holding only this
    // record goes back in time.
    older["b"] = "2026-11-15 00:00:00";
    const QFileInfo cached = write("cached", updatetest::signedFeed(feedOf({goodRecord()})));
    QByteArray tampered = updatetest::signedFeed(feedOf({goodRecord()}));
    // Changed after signing, so the fresh copy fails verification.
    tampered.replace("hash-1", "hash-X");
    QJsonObject otherApp = feedOf({goodRecord()});
    otherApp["bundleIdentifier"] = "com.example.other";
    struct Case {
        const char* name;
        QByteArray fresh;
        bool accepted;
    };
    const Case cases[] = {
        {"same feed", updatetest::signedFeed(feedOf({goodRecord()})), true},
        {"tampered", tampered, false},
        {"other application", updatetest::signedFeed(otherApp), false},
        {"replayed older feed", updatetest::signedFeed(feedOf({older})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // acceptDownloadedFeed takes the fresh file, the cached one, the key and the bundle
        // identifier; an identical feed counts as not going back.
        EXPECT_EQ(acceptDownloadedFeed(write("fresh", c.fresh), cached, updatetest::publicKeyHex(), kBundle), c.accepted);
    }
}

}
