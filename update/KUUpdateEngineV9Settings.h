#pragma once
// The class-wide half of the update engine: the updater's preferences (one dictionary in
// the standard user defaults under "KUUpdateEngineV9", read afresh at every access), the
// launch schedule, the update log and the configuration the application sets at start-up.
// The update window (update/ui) derives from it, so its members read as the window's.
#include "fw/Date.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class KUUpdateEngineV9Settings {
public:
    enum checkForUpdateFrequency : std::int64_t { weekly = 0, monthly = 1, daily = 2, everyLaunch = 3, never = 4 };
    enum updateOperationModeValue : std::int64_t { interactive = 0, silent = 2 };

    static QVariantMap preferences();
    static void setPreferences(const QVariantMap& dictionary);

    static std::int64_t frequency();
    static void setFrequency(std::int64_t code);
    static bool showPrereleases();
    static void setShowPrereleases(bool value);
    static std::optional<fw::Date> lastUpdateCheck();
    static void setLastUpdateCheck(const fw::Date& date);
    static QString ignoreUpdateID();
    static void setIgnoreUpdateID(const QString& text);
    // The text under "updateAvailable", empty when none or of another kind.
    static QString storedUpdateAvailable();
    static void setUpdateAvailable(const QString& buildDate);
    static bool updateAvailable() { return mupdateAvailable; }
    // The text under "lastDownloadedFile", empty when none.
    static QString lastDownloadedFile();
    static void storeDownloadedFile(const std::optional<QFileInfo>& file);

    // The running build's date in GMT, from the bundle's "KLVBBuildDateGMT" (written by
    // the build); the executable's modification time when the bundle lacks it.
    static fw::Date buildDateAtGMT();
    // Downloaded archives: a folder of this user only, <user's cache folder>/<bundle
    // id>-updates, made with mode 0700 and refused (nil) when another user owns it or
    // others may write into it. Computed once.
    static std::optional<QFileInfo> cacheFolder();
    static void resetCacheFolderForTesting();

    static void addToLog(const QString& message);

    static QString kCaptionUpdate(const QString& language = {});
    static QString kCaptionCancel(const QString& language = {});
    static QString kCaptionCheckingForUpdates(const QString& language = {});
    static QString kMenuCaptionCheckForUpdates(const QString& language = {});

    static inline bool mupdateAvailable = false;
    static inline QStringList updateLog;
    static inline QString updateFileURLDefault;
    static inline QString signingPublicKey;
    static inline bool showIfUpdatesFoundWhileOnSilent = false;
};

// What the launch check does with the schedule: whether a check runs, whether
// "lastUpdateCheck" moves on, and the log line of the decision (empty for none).
struct LaunchScheduleDecision {
    bool check = false;
    bool writeLastCheck = false;
    QString logLine;
};
LaunchScheduleDecision launchScheduleDecision(std::int64_t frequency, const std::optional<fw::Date>& lastCheck,
                                              const fw::Date& now);
