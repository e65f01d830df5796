#pragma once
// The update feed: a signed JSON document listing releases, and the choice of the one
// release to offer this Mac, this build and the user's settings.
#include <QByteArray>
#include <QFileInfo>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The largest feed file accepted, downloaded or read.
inline constexpr qint64 kMaximumFeedSize = 4 * 1024 * 1024;

struct OperatingSystemVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;
};

// What a feed is examined against.
struct FeedContext {
    QByteArray updateData;
    QByteArray signingPublicKey;  // hexadecimal text
    QString appBundleIdentifier;
    QString systemCPUArchitecture;
    OperatingSystemVersion systemOperatingVersion;
    double buildDateTotalSeconds = 0;  // GMT, seconds since 1904
    bool showPrereleases = false;
    QString ignoreUpdateID;
    bool silent = false;
};

struct FeedReporting {
    std::function<void(const QString&)> addToLog;
    std::function<void(const QString& title, const QString& message)> displayError;
};

// The first acceptable release with the notes of every acceptable one, or nothing; logs
// each finding and shows what is wrong with a faulty feed.
std::optional<QJsonObject> findMatchingRecord(const FeedContext& context, const FeedReporting& report);

// Whether the signed feed opens: the signature verifies and the document names this
// application, format 9 and at least one record. `newestBuild` receives the latest "b"
// of its records (GMT seconds since 1904; 0 when none can be read).
bool feedOpens(const QByteArray& signedFeed, const QByteArray& signingPublicKey, const QString& appBundleIdentifier,
               double& newestBuild);

OperatingSystemVersion makeOperatingSystemVersion(const QString& text);
bool operatingSystemIsAtLeast(const OperatingSystemVersion& current, const OperatingSystemVersion& required);

// Whether a freshly downloaded feed may replace the cached one: it must open (signature,
// application, format, records), and it may not go back to older releases than the cache
// holds, so a replayed old feed cannot hide a newer release.
bool acceptDownloadedFeed(const QFileInfo& downloaded, const std::optional<QFileInfo>& cached,
                          const QByteArray& signingPublicKey, const QString& appBundleIdentifier);
