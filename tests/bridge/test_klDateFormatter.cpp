/*
 * Tests how KLDateFormatter builds patterns and text with ordinal days. The fixture sets the
 * process time zone to Europe/Berlin and the ICU default locale to en_US before each test, and
 * restores both afterwards. The expected texts depend on that setup. A formatter is created from a
 * format string, a flag for ordinal days and a flag that treats the string as a locale template.
 */
#include "bridge/KLDateFormatter.h"
#include "support/TimeZoneScope.h"

#include <unicode/locid.h>

#include <gtest/gtest.h>
#include <optional>

namespace {

// English locale and a fixed process time zone for each test.
class KLDateFormatterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The zone scope is held in an optional so TearDown can end it explicitly after restoring
        // the locale.
        zone_.emplace("Europe/Berlin");
        savedLocale_ = icu::Locale::getDefault();
        useLocale("en_US");
    }
    void TearDown() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
        zone_.reset();
    }
    static void useLocale(const char* name)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
        ASSERT_TRUE(U_SUCCESS(status));
    }

private:
    std::optional<testsupport::TimeZoneScope> zone_;
    icu::Locale savedLocale_;
};

TEST_F(KLDateFormatterTest, PatternsWithAndWithoutOrdinalDays)
{
    struct Case {
        const char* format;
        bool ordinal;
        bool isTemplate;
        const char* pattern;
        const char* text;
    };
    // With ordinals on, the first d becomes a quoted ordinalDay marker that shows as 5th. A dd
    // keeps a plain d after the marker, giving 5th5. A pattern without d is left alone, and with
    // ordinals off a marker already in the format prints as literal text. As a template, the
    // fields are first reordered for the locale.
    const Case cases[] = {
        {"MMM, d", true, false, "MMM, 'ordinalDay'", "Mar, 5th"},
        {"EEEE", true, false, "EEEE", "Tuesday"},
        {"dd MMM", true, false, "'ordinalDay'd MMM", "5th5 Mar"},
        {"'ordinalDay' d", false, false, "'ordinalDay' d", "ordinalDay 5"},
        {"d MMMM yyyy", true, true, "MMMM 'ordinalDay', yyyy", "March 5th, 2024"},
        {"d MMMM yyyy", false, true, "MMMM d, yyyy", "March 5, 2024"},
    };
    const fw::Date date(2024, 3, 5, 10, 30, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const auto formatter = KLDateFormatter::createWithFormatString(QString::fromUtf8(c.format), c.ordinal,
                                                                       c.isTemplate);
        EXPECT_EQ(formatter->dateFormat(), QString::fromUtf8(c.pattern));
        EXPECT_EQ(formatter->dateToString(date), QString::fromUtf8(c.text));
    }
}

TEST_F(KLDateFormatterTest, TemplateFollowsTheLocale)
{
    useLocale("en_GB");
    // Under en_GB the same template puts the day first, giving 22nd March 2024.
    const auto formatter = KLDateFormatter::createWithFormatString(QStringLiteral("d MMMM yyyy"), true, true);
    EXPECT_EQ(formatter->dateToString(fw::Date(2024, 3, 22)), QStringLiteral("22nd March 2024"));
}

TEST_F(KLDateFormatterTest, MomentInTheProcessZoneOrdinalFromTheDatesOwnDay)
{
    // 22:00 on the 5th in New York is 04:00 on the 6th in Berlin.
    const fw::Date date(2024, 3, 5, 22, 0, 0, -5);
    const auto formatter = KLDateFormatter::createWithFormatString(QStringLiteral("MMM d HH:mm"), true, false);
    // The hour and the plain day come from the Berlin moment. The ordinal takes the day of the
    // date's own offset, so the ordinal output shows 5th while the plain output shows 6.
    EXPECT_EQ(formatter->dateToString(date), QStringLiteral("Mar 5th 04:00"));
    const auto plain = KLDateFormatter::createWithFormatString(QStringLiteral("MMM d HH:mm"), false, false);
    EXPECT_EQ(plain->dateToString(date), QStringLiteral("Mar 6 04:00"));
}

TEST_F(KLDateFormatterTest, SecondsOffsetIsWorkedOutOnce)
{
    KLDateFormatter::createWithFormatString(QStringLiteral("d"), false, false);
    // The first creation works out the offset. A value set later is used as it is, and an offset
    // 3600 seconds smaller moves 10:30 to 11:30.
    EXPECT_EQ(KLDateFormatter::secondsOffset(), 2082844800.0);
    KLDateFormatter::setSecondsOffset(2082844800.0 - 3600);
    const auto formatter = KLDateFormatter::createWithFormatString(QStringLiteral("HH:mm"), false, false);
    EXPECT_EQ(KLDateFormatter::secondsOffset(), 2082844800.0 - 3600);
    EXPECT_EQ(formatter->dateToString(fw::Date(2024, 3, 5, 10, 30, 0)), QStringLiteral("11:30"));
    // The offset is static state shared by every formatter, so it is put back for later tests.
    KLDateFormatter::setSecondsOffset(2082844800.0);
}

}
