/*
 * Exercises the Foundation bridge helpers: string conversion, cached class lookup, byte images of
 * geometry structures, variant wrapping, version parsing and comparison, framework loading,
 * duration formatting and file icons. Each test calls the free functions directly and compares the
 * results with literal expectations. The case tables therefore also spell out the expected edge
 * cases.
 */
#include "bridge/Foundation.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Foundation;

TEST(Foundation, NativeStringsEndAtAZeroCharacter)
{
    // An empty QString gives a string of length 0. A string with an embedded zero character keeps
    // only the part before it.
    EXPECT_EQ(NSString(QString())->length(), 0);
    EXPECT_EQ(NSString(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))->string(), QStringLiteral("ab"));
    EXPECT_EQ(NSString(QStringLiteral("Gr\u00fc\u00dfe"))->string(), QStringLiteral("Gr\u00fc\u00dfe"));
    // Bytes that decode as UTF-8 give a string. The lone high byte in the next call does not
    // decode, and the test expects a null result.
    EXPECT_EQ(NSStringFromUTF8("caf\xc3\xa9")->string(), QStringLiteral("caf\u00e9"));
    EXPECT_FALSE(NSStringFromUTF8("caf\xe9"));
}

TEST(Foundation, CachedClassIsLookedUpOnceEvenWhenMissing)
{
    // The first call does any lookup. The counter is read after it, so the two later calls show
    // that a missing class is not searched for again.
    NSBooleanClass();
    const long before = ns::Class::lookupCount();
    EXPECT_EQ(NSBooleanClass(), nullptr);
    EXPECT_EQ(NSBooleanClass(), nullptr);
    EXPECT_EQ(ns::Class::lookupCount(), before);
    // A class that exists resolves to the same object as a direct lookup by name.
    EXPECT_EQ(NSDictionaryClass(), ns::Class::named(u"NSDictionary"));
    EXPECT_EQ(NSNotificationCenterDefaultCenter(), NSNotificationCenter_defaultCenter());
    EXPECT_EQ(NSUIntegerMax, ~uint64_t(0));
}

TEST(Foundation, StructuresGiveTheirByteImages)
{
    const NSRect r = NSMakeRect(1, 2, 3, 4);
    EXPECT_EQ(r.origin.x, 1);
    EXPECT_EQ(r.size.height, 4);

    // With true the image is little-endian, with false big-endian. Four 8-byte fields make 32
    // bytes, and each big-endian field is the byte reverse of its little-endian one.
    const QByteArray little = r.StringValue(true);
    const QByteArray big = r.StringValue(false);
    ASSERT_EQ(little.size(), 32);
    for (int field = 0; field < 4; ++field) {
        QByteArray piece = little.mid(field * 8, 8);
        std::reverse(piece.begin(), piece.end());
        EXPECT_EQ(big.mid(field * 8, 8), piece) << "field " << field;
    }

    NSRect back;
    ASSERT_TRUE(back.setStringValue(false, big));
    EXPECT_EQ(back, r);
    // A 16-byte image is too short for four 8-byte fields, so reading it fails.
    EXPECT_FALSE(back.setStringValue(true, QByteArray(16, 0)));

    NSRect swapped = r;
    // Swapping the byte order in place makes the little-endian image equal the big-endian image of
    // the original.
    swapped.EndianSwap();
    EXPECT_EQ(swapped.StringValue(true), big);
}

TEST(Foundation, VariantsRefuseAnotherStructure)
{
    const QVariant v = toVariant(NSMakeSize(640, 480));
    EXPECT_EQ(fromVariant<NSSize>(v), NSMakeSize(640, 480));
    // A variant holding a size cannot be read as another structure, and neither can an empty
    // variant; both mismatches are thrown.
    EXPECT_THROW(fromVariant<NSRect>(v), TypeMismatchException);
    EXPECT_THROW(fromVariant<NSPoint>(QVariant()), TypeMismatchException);
}

TEST(Foundation, VersionTextsAndComparisons)
{
    struct Parse {
        const char* text;
        NSOperatingSystemVersion expected;
    };
    // Missing parts become 0 and parts past the third are ignored. A part that is not a number, as
    // in 14.x.1, becomes 0 without stopping the parse.
    const Parse parses[] = {
        {"10.15", {10, 15, 0}},
        {"13.5.2", {13, 5, 2}},
        {"11.2.3.4", {11, 2, 3}},
        {"", {0, 0, 0}},
        {"14.x.1", {14, 0, 1}},
    };
    for (const Parse& p : parses) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(NSMakeOperatingSystemVersionFromString(QString::fromLatin1(p.text)), p.expected);
    }

    struct Compare {
        NSOperatingSystemVersion version;
        int64_t major, minor, patch;
        bool atLeast;
    };
    // Comparison goes part by part from the major version. So 11.0.0 is at least 10.15.7 although
    // its minor is lower, and 11.7.10 is below 12.0.0.
    const Compare compares[] = {
        {{10, 15, 7}, 10, 15, 7, true},
        {{10, 15, 7}, 10, 9, 0, true},
        {{10, 15, 7}, 10, 16, 0, false},
        {{11, 0, 0}, 10, 15, 7, true},
        {{11, 7, 10}, 12, 0, 0, false},
    };
    for (const Compare& c : compares) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << "." << c.patch);
        EXPECT_EQ(NSOperatingSystemIsAtLeastVersion(c.version, c.major, c.minor, c.patch), c.atLeast);
    }
}

TEST(Foundation, FrameworksLoadOrSayWhy)
{
    QString error = QStringLiteral("untouched");
    // On success the error text is left as it was; only a failure writes it.
    EXPECT_TRUE(importFramework(QStringLiteral("ServiceManagement"), error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_FALSE(importFramework(QStringLiteral("NoSuchKit"), error));
    EXPECT_EQ(error, QStringLiteral("The framework \"NoSuchKit\" doesn't exist."));
}

TEST(Foundation, DurationTextsFollowTheStyleOfEachCall)
{
    struct Case {
        double seconds;
        NSDateComponentsFormatterUnitsStyle style;
        bool approximate, remaining;
        const char* expected;
    };
    // 3903 seconds is 1 hour, 5 minutes and 3 seconds. 90000 seconds is 1 day and 1 hour, with the
    // zero minutes and seconds left out. The approximate and remaining flags add the About and
    // remaining words.
    const Case cases[] = {
        {3903, NSDateComponentsFormatterUnitsStyleFull, false, false, "1 hour, 5 minutes, 3 seconds"},
        {3903, NSDateComponentsFormatterUnitsStyleShort, false, false, "1 hr, 5 min, 3 sec"},
        {3903, NSDateComponentsFormatterUnitsStyleAbbreviated, false, false, "1h 5m 3s"},
        {90000, NSDateComponentsFormatterUnitsStyleFull, false, false, "1 day, 1 hour"},
        {120, NSDateComponentsFormatterUnitsStyleFull, true, true, "About 2 minutes remaining"},
        {0, NSDateComponentsFormatterUnitsStyleAbbreviated, false, false, "0s"},
        {3903, NSDateComponentsFormatterUnitsStylePositional, false, false, "1:05:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(NSDateComponentsFormatter_localizedStringFromSeconds(c.seconds, c.style, c.approximate, c.remaining),
                  QString::fromUtf8(c.expected));
    }
}

TEST(Foundation, FileIconsForExistingFilesOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();

    auto icon = NSURL_icon(ns::URL::fileURLWithPath(file).get());
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->image().isNull());
    EXPECT_TRUE(NSURL_icon(ns::URL::fileURLWithPath(dir.path(), true).get()));
    // A path with nothing on disk gives no icon, while both the existing file and the directory
    // do.
    EXPECT_FALSE(NSURL_icon(ns::URL::fileURLWithPath(dir.filePath(QStringLiteral("gone"))).get()));
}
