/*
 * Tests property-list conversion between native dictionaries and XML or binary bytes through the
 * NSDictionary_ and NSDictionary entry points. sample builds a dictionary holding every
 * property-list type, including nested containers and text needing XML escapes. Tests round-trip
 * it in both formats, check that output does not depend on insertion order, parse into mutable or
 * immutable containers, feed damaged, hostile and empty input, refuse values a format cannot hold,
 * and read files with the class asked for.
 */
#include "bridge/Foundation.h"
#include "bridge/PropertyList.h"
#include "support/PlistFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Foundation;
using ns::Ref;

namespace {

// A snapshot-like dictionary with every property-list type, nested.
Ref<ns::Dictionary> sample()
{
    auto inner = ns::make<ns::MutableArray>();
    // The string holds <, > and &, which the XML writer has to escape.
    inner->addObject(NSString(QStringLiteral("a <b> & c")).get());
    inner->addObject(ns::Number::withLongLong(-5).get());
    auto d = ns::make<ns::MutableDictionary>();
    d->setObject(ns::Number::withBool(true).get(), QStringLiteral("flag"));
    // This value is above 32 bits, so the round trip shows integers keep their full width.
    d->setObject(ns::Number::withLongLong(1234567890123LL).get(), QStringLiteral("count"));
    // 0.1 has no exact binary form, so equality after the round trip shows doubles are written
    // without loss.
    d->setObject(ns::Number::withDouble(0.1).get(), QStringLiteral("ratio"));
    d->setObject(NSString(QStringLiteral("Gr\u00fc\u00dfe")).get(), QStringLiteral("text"));
    d->setObject(ns::make<ns::Data>(QByteArray("\x00\x01\xff", 3)).get(), QStringLiteral("bytes"));
    d->setObject(ns::Date::withTimeIntervalSince1970(1700000000).get(), QStringLiteral("when"));
    d->setObject(inner.get(), QStringLiteral("list"));
    return d;
}

}

TEST(PropertyList, BothFormatsRoundTripToAnEqualDictionary)
{
    struct Case {
        uint64_t format;
        QByteArray prefix;
    };
    const Case cases[] = {{NSPropertyListXMLFormat, "<?xml"}, {NSPropertyListBinaryFormat, "bplist00"}};
    const Ref<ns::Dictionary> original = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ns::Ref<ns::Error> error;
        // The result is an empty optional on failure, and error is an out parameter; after a
        // success it must stay unset.
        const std::optional<QByteArray> bytes = NSDictionary_toString(original.get(), c.format, error);
        ASSERT_TRUE(bytes);
        EXPECT_FALSE(error);
        EXPECT_TRUE(bytes->startsWith(c.prefix));

        // The format argument changes nothing: either format is recognised.
        Ref<ns::Object> back = NSDictionary_withString(*bytes, false, 200 + 100 - c.format, error);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(original.get()));
    }
}

TEST(PropertyList, EqualDictionariesGiveEqualBytes)
{
    auto a = ns::make<ns::MutableDictionary>();
    a->setObject(NSString(QStringLiteral("1")).get(), QStringLiteral("b"));
    a->setObject(NSString(QStringLiteral("2")).get(), QStringLiteral("a"));
    auto b = ns::make<ns::MutableDictionary>();
    b->setObject(NSString(QStringLiteral("2")).get(), QStringLiteral("a"));
    b->setObject(NSString(QStringLiteral("1")).get(), QStringLiteral("b"));
    ns::Ref<ns::Error> error;
    // The two dictionaries get the same keys in opposite orders, so equal bytes show output does
    // not depend on insertion order.
    EXPECT_EQ(NSDictionaryToString(a.get(), 100, error), NSDictionaryToString(b.get(), 100, error));
}

TEST(PropertyList, MutableParseGivesChangeableNestedContainers)
{
    ns::Ref<ns::Error> error;
    const QByteArray xml = *NSDictionaryToString(sample().get(), 100, error);

    Ref<ns::Object> frozen = NSDictionaryFromString(xml, false, 100, error);
    auto* frozenDict = ns::cast<ns::Dictionary>(frozen.get());
    ASSERT_TRUE(frozenDict);
    // With mutable false, neither the top dictionary nor the nested list comes back mutable.
    EXPECT_FALSE(ns::cast<ns::MutableDictionary>(frozenDict));
    EXPECT_FALSE(ns::cast<ns::MutableArray>(frozenDict->valueForKey(QStringLiteral("list"))));

    Ref<ns::Object> thawed = NSDictionaryFromString(xml, true, 100, error);
    auto* list = ns::cast<ns::MutableArray>(ns::cast<ns::Dictionary>(thawed.get())->valueForKey(QStringLiteral("list")));
    ASSERT_TRUE(list);
    list->addObject(NSString(QStringLiteral("more")).get());
    EXPECT_EQ(list->count(), 3);
    // With mutable true, strings nested in the list also come back as MutableString.
    EXPECT_TRUE(ns::cast<ns::MutableString>(list->objectAtIndex(0)));
}

TEST(PropertyList, BadInputGivesAnErrorNeverACrash)
{
    QByteArray deepXml = "<plist>";
    // A hundred thousand unclosed arrays must be rejected with an error instead of crashing the
    // parser.
    for (int i = 0; i < 100000; ++i)
        deepXml += "<array>";
    QByteArray truncatedBinary = *[] {
        ns::Ref<ns::Error> e;
        return NSDictionaryToString(sample().get(), 200, e);
    }();
    // Dropping the last 10 bytes leaves binary data that ends part way through.
    truncatedBinary.chop(10);
    QByteArray damagedBinary = *[] {
        ns::Ref<ns::Error> e;
        return NSDictionaryToString(sample().get(), 200, e);
    }();
    // Point the offset table past the end of the data.
    damagedBinary[damagedBinary.size() - 1] = char(0xff);

    const QByteArray cases[] = {
        "not a property list",
        "<plist><array><string>unterminated",
        "{\"json\": true}",
        "bplist00garbage",
        truncatedBinary,
        damagedBinary,
        deepXml,
        testsupport::plists::keyHoldingNul(),
        testsupport::plists::stringHoldingNul(),
        testsupport::plists::repeatedArrays(),
        testsupport::plists::nestingBehindClosingTagsInAComment(100000),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        ns::Ref<ns::Error> error;
        EXPECT_FALSE(NSDictionaryFromString(bytes, false, 100, error));
        ASSERT_TRUE(error);
        // Every case must return null and set the same error code.
        EXPECT_EQ(error->code(), 3840);
    }

    ns::Ref<ns::Error> untouched;
    // Empty input returns null but leaves the error unset, unlike every case above.
    EXPECT_FALSE(NSDictionaryFromString(QByteArray(), false, 100, untouched));
    EXPECT_FALSE(untouched);
}

TEST(PropertyList, ValuesNoFormatCarriesAreRefused)
{
    struct Case {
        Ref<ns::Object> value;
        uint64_t format;
        const char* why;
    };
    auto withNull = ns::make<ns::MutableDictionary>();
    withNull->setObject(ns::Null::null(), QStringLiteral("n"));
    auto numberKey = ns::make<ns::MutableDictionary>();
    // The key is a Number rather than a string, which a property list cannot hold.
    numberKey->setObject(NSString(QStringLiteral("v")).get(), ns::Number::withInt(1).get());
    // why is a fragment the error description must contain; format 1 is neither supported code,
    // and 4e9 seconds after 1970 is a date the writer refuses.
    const Case cases[] = {
        {withNull, 100, "objects of type 'CFNull'"},
        {withNull, 200, "objects of type 'CFNull'"},
        {numberKey, 100, "not 'CFNumber'"},
        {sample(), 1, "format not supported"},
        {ns::Date::withTimeIntervalSince1970(4e9), 100, "date out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ns::Ref<ns::Error> error;
        EXPECT_FALSE(NSDictionaryToString(c.value.get(), c.format, error));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->localizedDescription().contains(QLatin1String(c.why))) << error->localizedDescription().toStdString();
    }
}

TEST(PropertyList, DictionaryFilesAreReadWithTheClassAsked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.sleepEvent"));
    ns::Ref<ns::Error> error;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Binary bytes are written under a custom extension, and that extension does not stop the file
    // being read below.
    f.write(*NSDictionaryToString(sample().get(), 200, error));
    f.close();

    auto url = ns::URL::fileURLWithPath(path);
    // Asking with NSDictionaryClass gives an immutable dictionary, and asking with
    // NSMutableDictionary gives a mutable one from the same file.
    Ref<ns::Dictionary> d = NSDictionary_withURL(NSDictionaryClass(), url.get(), error);
    ASSERT_TRUE(d);
    EXPECT_FALSE(ns::cast<ns::MutableDictionary>(d.get()));
    EXPECT_TRUE(ns::cast<ns::MutableDictionary>(NSDictionaryWithURL(ns::Class::named(u"NSMutableDictionary"), url.get(), error).get()));

    // A missing file returns null and sets error code 260.
    EXPECT_FALSE(NSDictionaryWithURL(NSDictionaryClass(), ns::URL::fileURLWithPath(dir.filePath(QStringLiteral("gone"))).get(), error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 260);
}
