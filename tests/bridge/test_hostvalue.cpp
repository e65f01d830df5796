/*
 * Checks how ns::hostValue turns bridged native objects into QVariants: numbers by their type
 * code, dictionaries and arrays with skipped entries, URLs, data, colours and dates. The fixture
 * initialises the Foundation and AppKit bridges before each test and keeps a temporary home folder
 * for the test's lifetime. Unsupported inputs are expected to come back as an invalid variant and
 * leave a line in the captured log.
 */
#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/HostValue.h"
#include "bridge/LogCapture.h"
#include "fw/Date.h"
#include "support/TempHome.h"
#include "support/TimeZoneScope.h"

#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

using ns::Ref;

namespace {

class HostValue : public testing::Test {
protected:
    void SetUp() override
    {
        Foundation::init();
        AppKit::init();
    }
    // Wraps UTF-8 text in a native string reference.
    static Ref<ns::String> str(const char* text) { return Foundation::NSString(QString::fromUtf8(text)); }

    testsupport::TempHome home;
};

}

TEST_F(HostValue, NumbersConvertByTheirTypeCode)
{
    struct Case {
        Ref<ns::Number> number;
        QVariant expected;
    };
    // Char, short and int codes widen to qint32, and the long long and 'l' codes to qint64.
    // Unsigned short and unsigned int give quint32. The 'B' code gives a bool whatever the other
    // arguments are.
    const Case cases[] = {
        {ns::Number::withBool(true), QVariant(true)},
        {ns::Number::withChar(65), QVariant(qint32(65))},
        {ns::Number::withChar(-1), QVariant(qint32(-1))},
        {ns::Number::withShort(-2), QVariant(qint32(-2))},
        {ns::Number::withUnsignedShort(65535), QVariant(quint32(65535))},
        {ns::Number::withInt(-7), QVariant(qint32(-7))},
        {ns::Number::withLongLong(-8), QVariant(qint64(-8))},
        {ns::make<ns::Number>('l', -9, 0, 0), QVariant(qint64(-9))},
        {ns::Number::withUnsignedInt(10), QVariant(quint32(10))},
        {ns::Number::withUnsignedLongLong(~0ULL), QVariant(quint64(~0ULL))},
        {ns::Number::withFloat(1.5f), QVariant(1.5f)},
        {ns::Number::withDouble(0.25), QVariant(0.25)},
        {ns::make<ns::Number>('B', 1, 1, 1), QVariant(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number->objCType());
        const QVariant v = ns::hostValue(c.number.get());
        EXPECT_EQ(v.metaType(), c.expected.metaType());
        EXPECT_EQ(v, c.expected);
    }

    // The unsigned char code has no case of its own. The value still comes back, as quint64, and
    // the unknown code is logged once.
    LogCapture log;
    EXPECT_EQ(ns::hostValue(ns::Number::withUnsignedChar(200).get()), QVariant(quint64(200)));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("KIV.HostValue unknown NSNumber type: \"C\".")});
}

TEST_F(HostValue, EmptyContainersAndSkippedEntriesGiveNil)
{
    // A null object, an empty dictionary and an empty array each give an invalid variant.
    EXPECT_FALSE(ns::hostValue(nullptr).isValid());
    EXPECT_FALSE(ns::hostValue(ns::make<ns::Dictionary>().get()).isValid());
    EXPECT_FALSE(ns::hostValue(ns::make<ns::Array>().get()).isValid());

    // Its one entry is skipped, but the dictionary had a key: an empty map, not nil.
    auto onlyEmpty = ns::make<ns::MutableDictionary>();
    onlyEmpty->setObject(ns::make<ns::Array>().get(), QStringLiteral("list"));
    const QVariant v = ns::hostValue(onlyEmpty.get());
    ASSERT_TRUE(v.isValid());
    EXPECT_TRUE(v.toMap().isEmpty());

    // The null entry is dropped quietly. The workspace entry is dropped with a log line naming its
    // class, so only the string survives.
    LogCapture log;
    auto mixed = ns::make<ns::MutableDictionary>();
    mixed->setObject(str("text").get(), QStringLiteral("a"));
    mixed->setObject(ns::Null::null(), QStringLiteral("b"));
    mixed->setObject(ns::Workspace::shared(), QStringLiteral("c"));
    EXPECT_EQ(ns::hostValue(mixed.get()).toMap(), (QVariantMap{{QStringLiteral("a"), QStringLiteral("text")}}));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("KIV.HostValue unable to obtain that dataType as it's not supported at this time:NSWorkspace\n")));
}

TEST_F(HostValue, ArraysOfDictionariesAreTypedByTheirFirstElement)
{
    auto d = ns::make<ns::MutableDictionary>();
    d->setObject(str("v").get(), QStringLiteral("k"));

    // The first element decides the list type. A dictionary first gives a list of maps holding
    // only the 2 dictionaries; a string first gives a plain list of all 3 elements.
    const auto dictFirst = ns::Array::withObjects({d, d, str("s")});
    const QVariant a = ns::hostValue(dictFirst.get());
    ASSERT_EQ(a.metaType(), QMetaType::fromType<QList<QVariantMap>>());
    EXPECT_EQ(a.value<QList<QVariantMap>>().size(), 2);

    const QVariant b = ns::hostValue(ns::Array::withObjects({str("s"), d, d}).get());
    ASSERT_EQ(b.metaType(), QMetaType::fromType<QVariantList>());
    EXPECT_EQ(b.toList().size(), 3);

    // A null element inside an array is skipped, so three elements give a two-item list.
    const QVariant c = ns::hostValue(ns::Array::withObjects({str("x"), Ref<ns::Object>::retained(ns::Null::null()), str("y")}).get());
    EXPECT_EQ(c.toList(), (QVariantList{QStringLiteral("x"), QStringLiteral("y")}));
}

TEST_F(HostValue, UrlsDataAndColours)
{
    // A file URL becomes a QFileInfo, while a web URL becomes its text.
    const QVariant file = ns::hostValue(ns::URL::fileURLWithPath(QStringLiteral("/Applications"), true).get());
    ASSERT_EQ(file.metaType(), QMetaType::fromType<QFileInfo>());
    EXPECT_EQ(file.value<QFileInfo>().absoluteFilePath(), QStringLiteral("/Applications"));
    EXPECT_EQ(ns::hostValue(ns::URL::withString(QStringLiteral("https://www.kelvane.com/nocturo")).get()),
              QVariant(QStringLiteral("https://www.kelvane.com/nocturo")));

    EXPECT_EQ(ns::hostValue(ns::make<ns::Data>(QByteArray("\x01\x02", 2)).get()), QVariant(QByteArray("\x01\x02", 2)));

    // 255 × 0.5 = 127.5 is cut to 127; the transparency 255 − 127.5 is cut to 127.
    const QColor half = ns::hostValue(ns::Color::withRGBA(1.0, 0.5, 0.0, 0.5).get()).value<QColor>();
    EXPECT_EQ(half, QColor(255, 127, 0, 128));

    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(QColor(200, 10, 20));
    // A colour made from a pattern image comes back as the colour of that image, here its uniform
    // fill.
    EXPECT_EQ(ns::hostColor(ns::Color::withPatternImage(red).get()), QColor(200, 10, 20));
}

TEST_F(HostValue, DatesKeepTheOffsetOfTheFirstDayOf1970)
{
    testsupport::TimeZoneScope zone("Africa/Lagos");  // one hour ahead of GMT all year, also in 1970
    // The reference date is built from its offset from 1970. With the zone one hour ahead, it
    // reads back as one o'clock on the first day of 2001.
    const auto referenceDate = ns::Date::withTimeIntervalSince1970(ns::Date::kReferenceDateSince1970);
    const fw::Date d = ns::hostValue(referenceDate.get()).value<fw::Date>();
    EXPECT_EQ(d.SQLDateTime(), QStringLiteral("2001-01-01 01:00:00"));
}

TEST_F(HostValue, NullGivenDirectlyIsUnsupported)
{
    LogCapture log;
    // A null given on its own, unlike one inside a container, counts as unsupported and is logged
    // with its class name.
    EXPECT_FALSE(ns::hostValue(ns::Null::null()).isValid());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral(":NSNull\n")));
}
