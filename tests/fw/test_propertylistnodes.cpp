#include "fw/PropertyListNodes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A binary property list of one array that holds itself.
QByteArray selfHoldingBinaryArray()
{
    QByteArray bytes("bplist00");
    bytes += QByteArray::fromHex("a100"); // object 0 at 8: an array [object 0]
    bytes += QByteArray::fromHex("08");   // the offset table at 10
    bytes += QByteArray(6, '\0');
    bytes += QByteArray::fromHex("0101");
    bytes += QByteArray::fromHex("0000000000000001");
    bytes += QByteArray::fromHex("0000000000000000");
    bytes += QByteArray::fromHex("000000000000000a");
    return bytes;
}

QByteArray binary(plist_t root)
{
    fw::PlistPtr holder(root);
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    QByteArray bytes(out, qsizetype(length));
    plist_to_bin_free(out);
    return bytes;
}

} // namespace

TEST(PropertyListNodes, NestingDepthIsMeasuredWithoutParsing)
{
    plist_t nested = plist_new_dict();
    plist_t inner = plist_new_array();
    plist_array_append_item(inner, plist_new_dict());
    plist_dict_set_item(nested, "a", inner);

    struct Case {
        const char* name;
        QByteArray data;
        int depth;
    };
    const Case cases[] = {
        {"XML without containers", "<plist><string>a</string></plist>", 0},
        {"XML with an empty array", "<plist><dict><key>a</key><array/></dict></plist>", 1},
        {"XML nested three deep", "<plist><dict><key>a</key><array><dict></dict></array></dict></plist>", 3},
        {"unclosed XML", "<plist>" + QByteArray("<array>").repeated(600), 600},
        {"binary nested three deep", binary(nested), 3},
        {"binary array holding itself", selfHoldingBinaryArray(), -1},
        {"binary with its trailer cut off", binary(plist_new_dict()).chopped(8), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fw::plistNestingDepth(c.data), c.depth);
    }
}

TEST(PropertyListNodes, EntriesAreVisitedInOrderUntilTheVisitorStops)
{
    fw::PlistPtr dict(plist_new_dict());
    plist_dict_set_item(dict.get(), "one", plist_new_uint(1));
    plist_dict_set_item(dict.get(), "two", plist_new_uint(2));
    plist_dict_set_item(dict.get(), "three", plist_new_uint(3));

    QStringList seen;
    EXPECT_TRUE(fw::forEachPlistEntry(dict.get(), [&](const QString& key, plist_t) {
        seen << key;
        return true;
    }));
    EXPECT_EQ(seen, (QStringList{"one", "two", "three"}));

    seen.clear();
    EXPECT_FALSE(fw::forEachPlistEntry(dict.get(), [&](const QString& key, plist_t) {
        seen << key;
        return key != QLatin1String("two");
    }));
    EXPECT_EQ(seen, (QStringList{"one", "two"}));
}
