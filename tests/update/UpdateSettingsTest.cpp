/*
 * Tests the update settings helpers. The launch schedule decision is computed from the frequency,
 * the last check and the current time. Preferences are read and written inside a
 * StandardDefaultsScope. The tests also cover how the log trims its prefix and how the cache
 * folder's ownership and permissions are checked. The cache folder is remembered between calls, so
 * its test forgets it before and after.
 */
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"

#include "update/KUUpdateEngineV9Settings.h"

#include <QDir>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using S = KUUpdateEngineV9Settings;

TEST(LaunchSchedule, TheFrequencyAndTheWholeDaysSinceTheLastCheckDecide)
{
    // Dates are counted in hours before this fixed moment; a negative count gives one after it, as
    // in the clock-set-back case.
    const fw::Date now(2026, 12, 14, 12, 0, 0);
    auto ago = [&](double hours) {
        fw::Date date = now;
        date.setTotalSeconds(now.TotalSeconds() - hours * 3600);
        return std::optional<fw::Date>(date);
    };
    struct Case {
        const char* name;
        std::int64_t frequency;
        std::optional<fw::Date> last;
        bool check;
        bool write;
        QString line;
    };
    const QString head = "KUUpdateEngineV9.checkAtLaunch ";
    // Only whole days count: 6 days 23 hours is 6, short of weekly's 7, and 23 hours is 0 for
    // daily. A last check 48 hours ahead gives -2 days and no check. Every launch checks without
    // storing the date, and the unknown code 9 checks and stores like a due check.
    const Case cases[] = {
        {"first launch", S::weekly, std::nullopt, true, true,
         head + "no last check date found in the settings, run the check."},
        {"weekly, 6 days 23 hours", S::weekly, ago(6 * 24 + 23), false, false,
         head + "it only been 6 days since the last update check, needs to be at least 7."},
        {"weekly, 7 days", S::weekly, ago(7 * 24), true, true, {}},
        {"daily, 23 hours", S::daily, ago(23), false, false,
         head + "it only been 0 days since the last update check, needs to be at least one."},
        {"daily, 25 hours", S::daily, ago(25), true, true, {}},
        {"monthly, 27 days", S::monthly, ago(27 * 24 + 1), false, false,
         head + "it only been 27 days since the last update check, needs to be at least 28."},
        {"clock set back", S::weekly, ago(-48), false, false,
         head + "it only been -2 days since the last update check, needs to be at least 7."},
        {"every launch", S::everyLaunch, ago(1), true, false, head + "check for update is set to every launch."},
        {"never", S::never, std::nullopt, false, false, head + "check for update is set to \"Never\"."},
        {"unknown code", 9, ago(1), true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchScheduleDecision decision = launchScheduleDecision(c.frequency, c.last, now);
        EXPECT_EQ(decision.check, c.check);
        EXPECT_EQ(decision.writeLastCheck, c.write);
        EXPECT_EQ(decision.logLine, c.line);
    }
}

TEST(UpdatePreferences, ValuesOfAnotherKindReadAsDefaultsAndReadingCreatesNothing)
{
    testsupport::StandardDefaultsScope scope;
    EXPECT_EQ(S::frequency(), S::weekly);
    EXPECT_FALSE(S::showPrereleases());
    EXPECT_FALSE(S::lastUpdateCheck());
    EXPECT_EQ(S::ignoreUpdateID(), "");
    // Reading the defaults writes no KUUpdateEngineV9 entry into the store.
    EXPECT_FALSE(scope.store->objectForKey("KUUpdateEngineV9").isValid());

    // Values of the wrong kind read as the defaults: text for the frequency and the flag, and a
    // number for the date.
    S::setPreferences({{"frequency", "2"}, {"showPreleases", "yes"}, {"lastUpdateCheck", 5}});
    EXPECT_EQ(S::frequency(), S::weekly);
    EXPECT_FALSE(S::showPrereleases());
    EXPECT_FALSE(S::lastUpdateCheck());

    S::setFrequency(S::daily);
    S::setShowPrereleases(true);
    S::setLastUpdateCheck(fw::Date(2025, 3, 1, 12, 0, 0));
    S::setIgnoreUpdateID(" h ");
    EXPECT_EQ(S::frequency(), S::daily) << "a number replaces the text";
    EXPECT_TRUE(S::showPrereleases());
    EXPECT_EQ(S::lastUpdateCheck()->SQLDateTime(), "2025-03-01 12:00:00");
    EXPECT_EQ(S::ignoreUpdateID(), " h ") << "stored with its blanks";
    // Text made only of blanks removes the key instead of storing it.
    S::setIgnoreUpdateID("   ");
    EXPECT_FALSE(S::preferences().contains("ignoreUpdateID"));

    S::setUpdateAvailable("2025-03-01 12:00:00");
    EXPECT_TRUE(S::updateAvailable());
    EXPECT_EQ(S::storedUpdateAvailable(), "2025-03-01 12:00:00");
    // An empty string clears the flag by removing the key.
    S::setUpdateAvailable("");
    EXPECT_FALSE(S::updateAvailable());
    EXPECT_FALSE(S::preferences().contains("updateAvailable"));
}

TEST(UpdateLog, TheClassNameIsDroppedOnlyAtTheStart)
{
    S::updateLog.clear();
    S::addToLog("KUUpdateEngineV9.run processing passed update data.");
    S::addToLog("kuupdateenginev9.fileSync.complete");
    S::addToLog("said KUUpdateEngineV9.x");
    ASSERT_EQ(S::updateLog.size(), 3);
    // Each entry carries text before the message, so only its end is compared. The class name and
    // its dot are removed in any letter case, but only at the start.
    EXPECT_TRUE(S::updateLog.at(0).endsWith("M  run processing passed update data."));
    EXPECT_TRUE(S::updateLog.at(1).endsWith("M  fileSync.complete"));
    EXPECT_TRUE(S::updateLog.at(2).endsWith("M  said KUUpdateEngineV9.x"));
}

TEST(ArchiveFolder, IsTheUsersOwnAndRefusedWhenOthersMayWriteIntoIt)
{
    testsupport::TempHome home;
    S::resetCacheFolderForTesting();
    const std::optional<QFileInfo> folder = S::cacheFolder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->absoluteFilePath().startsWith(home.path()));
    // Neither group nor others may write into the folder, and a second call returns the same path.
    EXPECT_EQ(QFileInfo(folder->absoluteFilePath()).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(S::cacheFolder()->absoluteFilePath(), folder->absoluteFilePath());

    S::resetCacheFolderForTesting();
    ::chmod(QFile::encodeName(folder->absoluteFilePath()).constData(), 0777);
    EXPECT_FALSE(S::cacheFolder()) << "a folder others may write into is not used";
    // Forgets the refused folder so later tests look again.
    S::resetCacheFolderForTesting();
}

}
