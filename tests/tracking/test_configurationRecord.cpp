/*
 * Tests configurationRecord::make and the configuration check that sleepTrackerDatabase runs when
 * it connects. trackerOnMac overrides currentConfiguration so each connection reports a
 * configuration chosen by the test. The ConfigurationCheck fixture connects to a history file in a
 * temporary folder and reads back every events row and the count of configuration rows. The time
 * zone, the current date and the error-dialog recorder are fixture members, so each row can be
 * checked against the fixed now and each test can assert that no dialog was shown.
 */
#include "trackingTestSupport.h"
#include "tracking/configurationRecord.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

using trackingtest::ErrorDialogs;
using trackingtest::NowScope;
using trackingtest::TimeZoneScope;

// Returns a fixed configurationRecord, so the test decides which configuration the tracker sees
// when it connects.
class trackerOnMac : public sleepTrackerDatabase {
public:
    // The database path goes into the inherited file member before connect is called.
    trackerOnMac(const QString& path, configurationRecord mac) : mac_(std::move(mac)) { file = path; }

protected:
    configurationRecord currentConfiguration() const override { return mac_; }

private:
    configurationRecord mac_;
};

const QString kHardware = "MacBookAir10,1 Apple M1 @ 3.2 Ghz, 16 GB";

// The defaults give a baseline configuration. Tests pass a different serial, OS text or version to
// change one field, and this helper always sets the battery flag to true.
configurationRecord mac(const QString& serial = "C02TEST", const QString& os = "Version 14.5 (Build 23F79)",
                        const QString& version = "1.5.0 (130)")
{
    return configurationRecord::make(serial, kHardware, os, version, true);
}

TEST(configurationRecord, IdentifiesTheMacAndDescribesIt)
{
    struct Case {
        const char* serial;
        const char* os;
        const char* overview;
    };
    const Case cases[] = {
        {"C02TEST", "Version 14.5 (Build 23F79)", "MacBookAir10,1 Apple M1 @ 3.2 Ghz, 16 GB with macOS 14.5 (Build 23F79)"},
        // A missing serial number is an identity like any other.
        {"", "Version 14.5 (Build 23F79)", "MacBookAir10,1 Apple M1 @ 3.2 Ghz, 16 GB with macOS 14.5 (Build 23F79)"},
        {"C02TEST", "14.5", "MacBookAir10,1 Apple M1 @ 3.2 Ghz, 16 GB with macOS 14.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os);
        const configurationRecord record = configurationRecord::make(c.serial, kHardware, c.os, "1.5.0 (130)", false);
        // The expected uuid is the hex MD5 of the serial followed by the hardware text. It is
        // compared in lower case, so the letter case that make produces does not matter.
        const QByteArray digest =
            QCryptographicHash::hash((QString(c.serial) + kHardware).toUtf8(), QCryptographicHash::Md5).toHex();
        EXPECT_EQ(record.uuid.toLower(), QString::fromLatin1(digest));
        // The overview drops the leading Version word from the OS text and joins the rest to the
        // hardware with macOS; an OS text without that word, such as 14.5, is used as it stands.
        EXPECT_EQ(record.overview, c.overview);
        EXPECT_EQ(record.OSVersion, c.os);
        EXPECT_EQ(record.nocturoVersion, "1.5.0 (130)");
    }
}

class ConfigurationCheck : public ::testing::Test {
protected:
    struct event {
        qint64 type;
        QString value;
        bool operator==(const event&) const = default;
    };

    QString path() const { return folder.filePath("sleepHistory.sqlite"); }

    // Connects as `mac` and gives the events and the count of configuration rows.
    std::pair<std::vector<event>, qint64> connectAs(const configurationRecord& record)
    {
        trackerOnMac tracker(path(), record);
        tracker.connect();
        EXPECT_TRUE(tracker.isConnected);
        std::vector<event> events;
        // Every events row must belong to no session, carry no options and be dated at the fixed
        // now.
        for (auto& row : tracker.database()->SelectSQL("SELECT * FROM events ORDER BY rowid")) {
            events.push_back({row.Column("type").IntegerValue(), row.Column("value").StringValue()});
            EXPECT_TRUE(row.Column("sessionUUID").IsNull());
            EXPECT_TRUE(row.Column("options").IsNull());
            EXPECT_EQ(row.Column("startTotalSeconds").IntegerValue(), static_cast<qint64>(now.TotalSeconds()));
        }
        const qint64 rows =
            tracker.database()->SelectSQL("SELECT count(*) FROM configuration").ColumnAt(0).IntegerValue();
        return {events, rows};
    }

    // Members are built in declaration order, so the zone and the fixed now are in place before
    // any tracker is made.
    TimeZoneScope zone{"America/New_York"};
    fw::Date now{2024, 5, 1, 9, 30, 0};
    NowScope nowScope{now};
    QTemporaryDir folder;
    ErrorDialogs dialogs;
};

TEST_F(ConfigurationCheck, NewHistoryStoresTheFirstRowWithoutAnEvent)
{
    // On an empty file, the first connection stores one configuration row and adds no event.
    const auto [events, rows] = connectAs(mac());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(rows, 1);

    // A separate nocturoDatabase connection reads the row as it was stored on disk.
    nocturoDatabase database;
    database.setDatabaseFile(path());
    ASSERT_TRUE(database.Connect());
    fw::RowSet row = database.SelectSQL("SELECT * FROM configuration");
    const configurationRecord expected = mac();
    EXPECT_EQ(row.Column("uuid").StringValue(), expected.uuid);
    EXPECT_EQ(row.Column("overview").StringValue(), expected.overview);
    EXPECT_EQ(row.Column("OSVersion").StringValue(), "Version 14.5 (Build 23F79)");
    EXPECT_EQ(row.Column("nocturoVersion").StringValue(), "1.5.0 (130)");
    EXPECT_TRUE(row.Column("hasBattery").BooleanValue());
    // The timestamp is the fixed now in whole seconds.
    EXPECT_EQ(row.Column("timestamp").IntegerValue(), static_cast<qint64>(now.TotalSeconds()));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ConfigurationCheck, EachChangeIsNotedOnceAndStored)
{
    const configurationRecord first = mac();
    struct Case {
        const char* name;
        configurationRecord next;
        std::vector<event> events;
    };
    // A uuid in another letter case or a battery change alone adds no event and no row. A changed
    // version or OS adds one event and one row. Another Mac adds its own event before the version
    // event, and still only one new row.
    const Case cases[] = {
        {"same Mac, system and version", mac(), {}},
        // The stored identity may have been written in another letter case.
        {"identity in small letters",
         [&] {
             configurationRecord r = mac();
             r.uuid = r.uuid.toLower();
             return r;
         }(),
         {}},
        {"battery alone", configurationRecord::make("C02TEST", kHardware, first.OSVersion, first.nocturoVersion, false),
         {}},
        {"application updated", mac("C02TEST", first.OSVersion, "1.6.0 (140)"),
         {{8, "Changed Nocturo from 1.5.0 (130) to 1.6.0 (140)"}}},
        {"system updated", mac("C02TEST", "Version 15.0 (Build 24A335)"),
         {{6, "Changed the version of the macOS from Version 14.5 (Build 23F79) to Version 15.0 (Build 24A335)"}}},
        {"another Mac with everything new", mac("C02OTHER", "Version 15.0 (Build 24A335)", "1.6.0 (140)"),
         {{9, "Changed to a different Mac: " + kHardware + " with macOS 15.0 (Build 24A335)"},
          {8, "Changed Nocturo from 1.5.0 (130) to 1.6.0 (140)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh file that holds only the first configuration, so no case
        // sees another case's rows.
        QFile::remove(path());
        connectAs(first);
        const auto [events, rows] = connectAs(c.next);
        EXPECT_EQ(events, c.events);
        // A row is added only when at least one event is.
        EXPECT_EQ(rows, c.events.empty() ? 1 : 2);
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ConfigurationCheck, ALaterRunComparesWithTheLastRowStored)
{
    // The third connection matches the second, so it passes only if the comparison uses the latest
    // row and not the first; the OS change at the second connection is the only event.
    connectAs(mac());
    connectAs(mac("C02TEST", "Version 15.0 (Build 24A335)"));
    const auto [events, rows] = connectAs(mac("C02TEST", "Version 15.0 (Build 24A335)"));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(rows, 2);
}

}
