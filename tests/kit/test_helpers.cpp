/*
 * Runs table-driven checks on small KIV helpers: bit testing and setting, ordered string
 * replacement, line grep, UUID format, point geometry and size fitting. Each loop traces its
 * inputs, so a failure names the row that broke.
 */
#include "kit/KIVHelpers.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

TEST(KitHelpers, BitSetRules)
{
    struct Has {
        uint64_t value, mask;
        bool set;
    };
    // hasBitSet is true only when every bit of the mask is set: 6 & 3 misses bit 0, an empty mask
    // counts as set, and the top bit 63 works too.
    for (const Has& c : {Has{6, 2, true}, Has{6, 3, false}, Has{0, 0, true}, Has{~0ULL, 1ULL << 63, true}}) {
        SCOPED_TRACE(testing::Message() << c.value << " & " << c.mask);
        EXPECT_EQ(KIV::hasBitSet(c.value, c.mask), c.set);
    }
    struct Set {
        uint64_t value, mask;
        bool on;
        uint64_t result;
    };
    // Setting ORs the mask in. Clearing takes effect only when every mask bit is already set: 7
    // minus 3 gives 4, but 1 minus 3 stays 1 because bit 1 was never on.
    for (const Set& c : {Set{4, 1, true, 5}, Set{5, 1, false, 4}, Set{4, 1, false, 4}, Set{1, 3, false, 1}, Set{7, 3, false, 4}}) {
        SCOPED_TRACE(testing::Message() << c.value << (c.on ? " + " : " - ") << c.mask);
        EXPECT_EQ(KIV::setBit(c.value, c.mask, c.on), c.result);
    }
}

TEST(KitHelpers, ReplaceMultipleWorksPairAfterPairHeedingCase)
{
    // Pairs are applied in order to the running result, so "a-b" becomes "b-b" and then "c-c".
    // Matching is case-sensitive ("Aa" gives "A1"), a number value is turned into text, and an
    // empty key changes nothing.
    EXPECT_EQ(KIV::replaceMultiple(QStringLiteral("a-b"), {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("b"), QStringLiteral("c")}}),
              QStringLiteral("c-c"));
    EXPECT_EQ(KIV::replaceMultiple(QStringLiteral("Aa"), {{QStringLiteral("a"), 1}}), QStringLiteral("A1"));
    EXPECT_EQ(KIV::replaceMultiple(QStringLiteral("same"), {}), QStringLiteral("same"));
    EXPECT_EQ(KIV::replaceMultiple(QStringLiteral("x"), {{QString(), QStringLiteral("y")}}), QStringLiteral("x"));
}

TEST(KitHelpers, GrepFindsEachMatchingLineOnce)
{
    // Lines may end in CR LF, a lone CR or a lone LF. A line with two hits is listed once,
    // matching is case-sensitive, a trailing newline adds no empty line, and an empty pattern
    // matches nothing.
    const QString text = QStringLiteral("alpha\r\nbeta wake\rgamma\nwake wake");
    EXPECT_EQ(KIV::grepAsArray(text, QStringLiteral("wake")), (QStringList{QStringLiteral("beta wake"), QStringLiteral("wake wake")}));
    EXPECT_TRUE(KIV::grepAsArray(text, QStringLiteral("delta")).isEmpty());
    EXPECT_TRUE(KIV::grepAsArray(text, QStringLiteral("WAKE")).isEmpty());
    EXPECT_EQ(KIV::grepAsArray(QStringLiteral("one line wake"), QStringLiteral("wake")), QStringList{QStringLiteral("one line wake")});
    EXPECT_EQ(KIV::grepAsArray(QStringLiteral("wake\n"), QStringLiteral("wake")), QStringList{QStringLiteral("wake")});
    EXPECT_TRUE(KIV::grepAsArray(text, QString()).isEmpty());
}

TEST(KitHelpers, UUIDsAreUpperCaseInFiveGroups)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    // Three calls must give three distinct values, each in upper-case hexadecimal groups of
    // 8-4-4-4-12.
    for (int i = 0; i < 3; ++i) {
        const QString uuid = KIV::UUIDCreate();
        EXPECT_TRUE(form.match(uuid).hasMatch()) << uuid.toStdString();
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 3);
}

TEST(KitHelpers, PointGeometry)
{
    struct Angle {
        double x2, y2, degrees;
    };
    // Degrees run counter-clockwise from the positive x axis in the range 0 to 360, so straight
    // down is 270 rather than -90.
    for (const Angle& c : {Angle{1, 0, 0}, Angle{0, 1, 90}, Angle{-1, 0, 180}, Angle{0, -1, 270}}) {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(KIV::pointAngle(0, 0, c.x2, c.y2), c.degrees, 1e-9);
    }
    EXPECT_DOUBLE_EQ(KIV::pointDistance(0, 0, 3, 4), 5);
    // radian multiplies by this truncated pi/180, so the expectation uses the same constant.
    EXPECT_DOUBLE_EQ(KIV::radian(180), 180 * 0.01745329251994);
}

TEST(KitHelpers, SizesScaleToFit)
{
    struct Case {
        double w, h, bw, bh;
        bool onlyShrink;
        double rw, rh;
    };
    // In a 50 x 50 box, 200 x 100 scales by 0.25 to 50 x 25, and 20 x 10 grows to 50 x 25 unless
    // only shrinking is allowed. An unscaled 33.7 comes back as 33, and a zero width leaves the
    // height unscaled.
    const Case cases[] = {
        {200, 100, 50, 50, false, 50, 25},
        {20, 10, 50, 50, false, 50, 25},
        {20, 10, 50, 50, true, 20, 10},
        {33.7, 10, 100, 100, true, 33, 10},
        {0, 10, 50, 50, false, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " in " << c.bw << " x " << c.bh);
        const Foundation::NSSize r = KIV::NSSize_scaleToFitWithin(Foundation::NSMakeSize(c.w, c.h), Foundation::NSMakeSize(c.bw, c.bh), c.onlyShrink);
        EXPECT_EQ(r, Foundation::NSMakeSize(c.rw, c.rh));
    }
}
