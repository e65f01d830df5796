/*
 * Opens a signed update feed and picks the update that applies to the running system.
 * openFeedDocument guards every use, checking the size limit, the signature, a JSON object, a
 * matching bundleIdentifier, format 9 and a non-empty items array. findMatchingRecord then tests
 * each item against rules for hash, version, type, architecture, build dates, OS range and sizes,
 * logging every reason an item fails. It returns the first item that passes, with the notes of all
 * passing items merged into its "i". feedOpens and acceptDownloadedFeed use the same guard to
 * decide whether a downloaded feed may replace the cached one.
 */
#include "update/UpdateFeed.h"

#include "fw/Date.h"
#include "fw/Text.h"
#include "kit/KIVDurations.h"
#include "kit/KIVRelativeDates.h"
#include "update/UpdateCrypto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QMap>

namespace {

const QString kFeedLogHead = QStringLiteral("KUUpdateEngineV9.findMatchingRecord");
const QString kInvalidFeed = QStringLiteral("Invalid update data found");

std::int64_t feedInteger(const QJsonValue& value)
{
    if (value.isString())
        return static_cast<std::int64_t>(fw::Val(value.toString()));
    return static_cast<std::int64_t>(value.toDouble());
}

// A date of the feed, read as GMT; nothing when the text is no SQL date-time.
std::optional<fw::Date> feedDate(const QJsonValue& value)
{
    fw::Date date;
    try {
        // The text is read as GMT; anything the parser refuses throws, which becomes an empty
        // result.
        KIV::setSQLDateTimeAtGMT(date, value.toString());
    } catch (const fw::UnsupportedFormatException&) {
        return std::nullopt;
    }
    return date;
}

double gmtTotalSeconds(const fw::Date& date)
{
    // Copies with a zero offset so that every comparison and log line uses offset 0, whatever
    // offset the original carries.
    fw::Date copy = date;
    copy.setGMTOffset(0);
    return copy.TotalSeconds();
}

QString gmtSQLDateTime(const fw::Date& date)
{
    fw::Date copy = date;
    copy.setGMTOffset(0);
    return copy.SQLDateTime();
}

QString compactJson(const QJsonValue& value)
{
    // Arrays and objects come back as compact JSON text, e.g. ["arm64","x86_64"]; a string comes
    // back as itself and any other value as empty text.
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return value.toString();
}

QString versionText(const OperatingSystemVersion& v)
{
    // {14, 2, 1} gives 14.2.1, used in rejection logs.
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch);
}

// The document of a verified payload, or the title and message of what is wrong with it.
struct OpenedFeed {
    QJsonObject document;
    QString title;
    QString message;
    QString logLine;
};

bool openFeedDocument(const QByteArray& signedFeed, const QByteArray& key, const QString& bundleIdentifier,
                      OpenedFeed& opened)
{
    QByteArray payload;
    QString error;
    // The size is checked before the signature, so an oversized blob is never verified or parsed.
    if (signedFeed.size() > kMaximumFeedSize) {
        opened.title = QStringLiteral("Failed to validate update data");
        opened.message = QStringLiteral("The update data is larger than %1 bytes").arg(kMaximumFeedSize);
        return false;
    }
    if (!updateCrypto::validateSignedData(signedFeed, key, payload, error)) {
        opened.title = QStringLiteral("Failed to validate update data");
        opened.message = error;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        opened.title = QStringLiteral("Failed to process update Data");
        opened.message = parseError.error != QJsonParseError::NoError
                             ? QString::number(parseError.error) + QLatin1Char(' ') + parseError.errorString()
                             : QStringLiteral("%1 the document is no JSON object").arg(QJsonParseError::IllegalValue);
        return false;
    }
    const QJsonObject feed = document.object();
    // Every failure from here on shares this title.
    opened.title = kInvalidFeed;
    if (!feed.contains(QStringLiteral("bundleIdentifier"))) {
        opened.message = QStringLiteral("Missing \"bundleIdentifier\" key");
        return false;
    }
    const QString feedIdentifier = feed.value(QStringLiteral("bundleIdentifier")).toString();
    // A mismatch also logs both identifiers for diagnosis.
    if (!fw::eq(feedIdentifier, bundleIdentifier)) {
        opened.logLine = kFeedLogHead + QStringLiteral(" bID:\"") + bundleIdentifier + QStringLiteral("\" dfbID:\"") +
                         feedIdentifier + QStringLiteral("\".");
        opened.message = QStringLiteral("Not for this application");
        return false;
    }
    if (!feed.contains(QStringLiteral("f"))) {
        opened.message = QStringLiteral("Missing the \"format\" key");
        return false;
    }
    const QJsonValue format = feed.value(QStringLiteral("f"));
    // The number 9 and the text "9" both pass.
    if (feedInteger(format) != 9) {
        const QString shown = format.isString() ? format.toString() : QString::number(format.toDouble());
        opened.message = QStringLiteral("Data format is different than what we're expecting. f:\"") + shown +
                         QStringLiteral("\".");
        return false;
    }
    if (!feed.contains(QStringLiteral("items"))) {
        opened.message = QStringLiteral("Missing the \"Items\" key");
        return false;
    }
    const QJsonValue items = feed.value(QStringLiteral("items"));
    if (!items.isArray()) {
        opened.message = QStringLiteral("The \"items\" key holds no list of records");
        return false;
    }
    if (items.toArray().isEmpty()) {
        opened.message = QStringLiteral("No Item records");
        return false;
    }
    // The title is cleared on success and the whole feed object is handed back.
    opened.document = feed;
    opened.title.clear();
    return true;
}

}

OperatingSystemVersion makeOperatingSystemVersion(const QString& text)
{
    // Missing fields are 0, so "14.2" gives {14, 2, 0}.
    const QStringList fields = text.split(QLatin1Char('.'));
    auto field = [&](int i) -> std::int64_t {
        return i < fields.size() ? static_cast<std::int64_t>(fw::Val(fields.at(i))) : 0;
    };
    return {field(0), field(1), field(2)};
}

bool operatingSystemIsAtLeast(const OperatingSystemVersion& current, const OperatingSystemVersion& required)
{
    auto packed = [](const OperatingSystemVersion& v) {
        // Each field is padded to two digits and keeps only its last two, so 13.4.1 packs as
        // 130401 and 12.0.0 as 120000, compared as plain integers.
        auto two = [](std::int64_t n) { return (QStringLiteral("00") + QString::number(n)).right(2); };
        return (two(v.major) + two(v.minor) + two(v.patch)).toLongLong();
    };
    return packed(current) >= packed(required);
}

bool feedOpens(const QByteArray& signedFeed, const QByteArray& signingPublicKey, const QString& appBundleIdentifier,
               double& newestBuild)
{
    OpenedFeed opened;
    // Reset first, so a feed that fails to open reports 0.
    newestBuild = 0;
    if (!openFeedDocument(signedFeed, signingPublicKey, appBundleIdentifier, opened))
        return false;
    for (const QJsonValue& item : opened.document.value(QStringLiteral("items")).toArray()) {
        // Unreadable build dates are skipped; the result is the latest build in seconds, used to
        // rank two feeds.
        if (const auto build = feedDate(item.toObject().value(QStringLiteral("b"))))
            newestBuild = std::max(newestBuild, gmtTotalSeconds(*build));
    }
    return true;
}

std::optional<QJsonObject> findMatchingRecord(const FeedContext& context, const FeedReporting& report)
{
    report.addToLog(kFeedLogHead);
    OpenedFeed opened;
    if (!openFeedDocument(context.updateData, context.signingPublicKey, context.appBundleIdentifier, opened)) {
        // Only a bundle identifier mismatch fills logLine.
        if (!opened.logLine.isEmpty())
            report.addToLog(opened.logLine);
        report.displayError(opened.title, opened.message);
        return std::nullopt;
    }

    const QString running = versionText(context.systemOperatingVersion);
    QMap<QString, int> hashes;  // folded hash → number of the first record that carried it
    QList<QJsonObject> accepted;
    const QJsonArray items = opened.document.value(QStringLiteral("items")).toArray();
    // Items are numbered from 1 in the log, in feed order, e.g. "Item 3 reject: ...".
    for (int index = 0; index < items.size(); ++index) {
        const int n = index + 1;
        const QString item = QStringLiteral("Item ") + QString::number(n);
        auto log = [&](const QString& text) { report.addToLog(item + text); };
        if (!items.at(index).isObject()) {
            log(QStringLiteral(" reject: not a record"));
            continue;
        }
        const QJsonObject record = items.at(index).toObject();
        bool rejected = false;
        // reject only sets a flag, so one item logs every rule it breaks rather than stopping at
        // the first.
        auto reject = [&](const QString& text) {
            log(text);
            rejected = true;
        };

        if (!record.contains(QStringLiteral("h"))) {
            reject(QStringLiteral(" reject: no hash / UUID"));
        } else {
            // Hashes are compared case-folded, so AB12 and ab12 collide. The first item keeps its
            // hash even if it is rejected for another reason, and every later item with that hash
            // is rejected.
            const QString folded = record.value(QStringLiteral("h")).toString().toCaseFolded();
            if (hashes.contains(folded))
                reject(QStringLiteral(" has the same hash as item ") + QString::number(hashes.value(folded)));
            else
                hashes.insert(folded, n);
        }
        if (!record.contains(QStringLiteral("v")))
            reject(QStringLiteral(" reject: no version number"));
        if (!record.contains(QStringLiteral("i")))
            reject(QStringLiteral(" reject: no change information"));
        if (!record.contains(QStringLiteral("t"))) {
            reject(QStringLiteral(" reject: missing type info"));
        } else {
            // Types 0 and 1 are never offered and type 2 only with showPrereleases; any other
            // value passes this rule.
            const std::int64_t type = feedInteger(record.value(QStringLiteral("t")));
            if (type == 0)
                reject(QStringLiteral(" reject: Unpublished"));
            else if (type == 1)
                reject(QStringLiteral(" reject: Private Testing"));
            else if (type == 2 && !context.showPrereleases)
                reject(QStringLiteral(" reject: Not enrolled in public testing."));
        }
        if (!record.contains(QStringLiteral("a"))) {
            reject(QStringLiteral(" is missing it's architecture tag"));
        } else {
            const QJsonValue architectures = record.value(QStringLiteral("a"));
            if (!architectures.isArray()) {
                reject(QStringLiteral(" architecture tag is in the wrong format"));
            } else {
                bool found = false;
                for (const QJsonValue& entry : architectures.toArray()) {
                    // Only string entries equal to the running CPU architecture count.
                    if (entry.isString() && fw::eq(entry.toString(), context.systemCPUArchitecture)) {
                        found = true;
                        break;
                    }
                }
                if (!found)
                    reject(QStringLiteral(" reject: no matching architecture \"") + context.systemCPUArchitecture +
                           QStringLiteral("\" in ") + compactJson(architectures));
            }
        }
        if (!record.contains(QStringLiteral("d")))
            reject(QStringLiteral(" reject: no release date."));
        if (!record.contains(QStringLiteral("b"))) {
            reject(QStringLiteral(" reject: missing Build Date."));
        } else {
            std::optional<fw::Date> lastRead = feedDate(record.value(QStringLiteral("b")));
            // The build must be strictly newer than the running app's; equal seconds count as
            // older.
            if (!lastRead) {
                reject(QStringLiteral(" reject: build date is unreadable: ") + record.value(QStringLiteral("b")).toString());
            } else if (gmtTotalSeconds(*lastRead) <= context.buildDateTotalSeconds) {
                reject(QStringLiteral(" reject: build date is older: ") + gmtSQLDateTime(*lastRead));
            }
            // A "dmb" date is only checked when the build date parsed; the running app's build
            // must be later than it, so an app built at or before that date is rejected, as is an
            // unreadable "dmb".
            if (lastRead && record.contains(QStringLiteral("dmb"))) {
                lastRead = feedDate(record.value(QStringLiteral("dmb")));
                if (!lastRead || gmtTotalSeconds(*lastRead) >= context.buildDateTotalSeconds)
                    reject(QStringLiteral(" reject: app build date is older than date of minimum build."));
            }
            // When "dmb" was given, lastRead now holds that date, and that is what gets logged.
            if (!rejected && lastRead)
                log(QStringLiteral(" buildDate: ") + gmtSQLDateTime(*lastRead));
        }
        if (!record.contains(QStringLiteral("m"))) {
            reject(QStringLiteral(" reject: missing Minimum OS Version"));
        } else {
            const QString minimum = record.value(QStringLiteral("m")).toString();
            // The running system must be at or above "m".
            if (!operatingSystemIsAtLeast(context.systemOperatingVersion, makeOperatingSystemVersion(minimum)))
                reject(QStringLiteral(" reject: minimum OS Version ") + minimum + QStringLiteral(" < ") + running);
        }
        if (record.contains(QStringLiteral("x"))) {
            const QString maximum = record.value(QStringLiteral("x")).toString();
            // A running system at or above "x" is rejected: with x 14.0, 13.6 passes and 14.0
            // fails.
            if (operatingSystemIsAtLeast(context.systemOperatingVersion, makeOperatingSystemVersion(maximum)))
                reject(QStringLiteral(" reject: maximum OS Version ") + maximum + QStringLiteral(" < ") + running);
        }
        // A download must say how large it is and how large it grows.
        if (feedInteger(record.value(QStringLiteral("c"))) > 0 && feedInteger(record.value(QStringLiteral("s"))) <= 0)
            reject(QStringLiteral(" reject: archive size without expanded size"));
        // Kept only if no rule rejected it; the log then shows "available".
        if (!rejected) {
            log(QStringLiteral(" available"));
            accepted.append(record);
        }
    }

    // No passing item gives no result and no error dialog; the reasons are only in the log.
    if (accepted.isEmpty())
        return std::nullopt;

    QStringList blocks;
    for (const QJsonObject& record : accepted) {
        // Each accepted item contributes its notes; the "^ " lines added below are the release
        // notes' small print.
        QString block = record.value(QStringLiteral("i")).toString();
        // The detail lines are only added when "u" is present.
        if (record.contains(QStringLiteral("u"))) {
            block += QStringLiteral("\n\n^ ") + record.value(QStringLiteral("u")).toString();
            // An unreadable "d" date drops only its own line.
            if (const auto released = feedDate(record.value(QStringLiteral("d"))))
                block += QStringLiteral("\n^ Available ") + KIV::relativeDateAndTime(*released);
            if (feedInteger(record.value(QStringLiteral("t"))) == 2)
                block += QStringLiteral("\n^ THIS IS A PRERELEASE VERSION");
            const std::int64_t archive = feedInteger(record.value(QStringLiteral("c")));
            if (archive > 0) {
                const std::int64_t expanded = feedInteger(record.value(QStringLiteral("s")));
                // Free space is archive plus expanded size: c 10000000 and s 30000000 show
                // 40000000 bytes in total.
                block += QStringLiteral("\n^ Requires macOS ") + record.value(QStringLiteral("m")).toString() +
                         QStringLiteral(", ") + KIV::formatBytes(static_cast<std::uint64_t>(archive + expanded)) +
                         QStringLiteral(" of free space (archive: ") + KIV::formatBytes(static_cast<std::uint64_t>(archive)) +
                         QStringLiteral(", expanded: ") + KIV::formatBytes(static_cast<std::uint64_t>(expanded)) +
                         QStringLiteral(")");
            }
            if (record.contains(QStringLiteral("a")))
                block += QStringLiteral("\n^ Supported architectures ") + compactJson(record.value(QStringLiteral("a"))) +
                         QStringLiteral(". Current architecture: ") + context.systemCPUArchitecture;
        }
        blocks.append(block);
    }
    // A copy through JSON text, so the caller's record shares nothing with the feed.
    QJsonObject result = QJsonDocument::fromJson(QJsonDocument(accepted.first()).toJson()).object();
    // The first accepted item in feed order is the one offered; the notes of all accepted items,
    // joined by "---" separator lines, replace its "i".
    result.insert(QStringLiteral("i"), blocks.join(QStringLiteral("\n---\n")));

    // A silent check drops the result only when the chosen item's hash equals ignoreUpdateID;
    // other accepted items are not offered in its place.
    if (context.silent && fw::eq(context.ignoreUpdateID, result.value(QStringLiteral("h")).toString())) {
        report.addToLog(QStringLiteral("The current item is set to be ignored and we're operating siltently, so we're "
                                       "ignoring it."));
        return std::nullopt;
    }
    return result;
}

namespace {

std::optional<QByteArray> readFeedFile(const QFileInfo& file)
{
    QFile in(file.absoluteFilePath());
    // A file over kMaximumFeedSize is not read at all.
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaximumFeedSize)
        return std::nullopt;
    return in.readAll();
}

}

bool acceptDownloadedFeed(const QFileInfo& downloaded, const std::optional<QFileInfo>& cached,
                          const QByteArray& signingPublicKey, const QString& appBundleIdentifier)
{
    const std::optional<QByteArray> fresh = readFeedFile(downloaded);
    double freshNewest = 0;
    if (!fresh || !feedOpens(*fresh, signingPublicKey, appBundleIdentifier, freshNewest))
        return false;
    // With no cached feed, any download that opens is accepted.
    if (!cached)
        return true;
    const std::optional<QByteArray> kept = readFeedFile(*cached);
    double keptNewest = 0;
    // A cached feed that can't be read or opened is no reason to keep it.
    if (!kept || !feedOpens(*kept, signingPublicKey, appBundleIdentifier, keptNewest))
        return true;
    // Equal newest build dates still accept the download; only a feed whose newest build is older
    // than the cached one's is refused.
    return freshNewest >= keptNewest;
}
