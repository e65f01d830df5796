/*
 * Checks the fw property-list helpers on raw bytes and on parsed nodes. plistNestingDepth measures
 * container depth straight from XML or binary data. checkPlistBytes sorts data into a
 * PlistBytesProblem before it would reach the parser. forEachPlistEntry walks a dictionary until
 * its visitor says stop. Binary inputs come from libplist's own writer through binary(), from
 * hand-assembled bytes, or from the testsupport::plists builders.
 */
#include "fw/PropertyListNodes.h"

#include "support/PlistFixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A binary property list of one array that holds itself.
QByteArray selfHoldingBinaryArray()
{
    // Both tables use this data. The only object lists itself as its own element, so following
    // element references never reaches a leaf: the depth test expects -1 and the checker expects
    // DamagedObjectTable.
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
    // holder owns root from here on. Callers therefore pass plists they never free themselves,
    // such as nested and manyEqualValues, and must not touch them afterwards.
    fw::PlistPtr holder(root);
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    // The QByteArray constructor copies the buffer, which is what lets out be released on the next
    // line.
    QByteArray bytes(out, qsizetype(length));
    plist_to_bin_free(out);
    return bytes;
}

} // namespace

TEST(PropertyListNodes, NestingDepthIsMeasuredWithoutParsing)
{
    // Builds dict > array > dict, three containers deep. plist_dict_set_item hands inner over to
    // nested.
    plist_t nested = plist_new_dict();
    plist_t inner = plist_new_array();
    plist_array_append_item(inner, plist_new_dict());
    plist_dict_set_item(nested, "a", inner);

    struct Case {
        const char* name;
        QByteArray data;
        int depth;
    };
    // Empty containers still count as a level, so an empty array in a dict gives 2. An unclosed
    // run of 600 array tags reads as 600, because depth comes from scanning tags rather than from
    // a finished parse. Damaged binary data gives -1, whether it refers to itself or has its last
    // eight bytes chopped off.
    const Case cases[] = {
        {"XML without containers", "<plist><string>a</string></plist>", 0},
        {"XML with an empty array", "<plist><dict><key>a</key><array/></dict></plist>", 2},
        {"XML nested three deep", "<plist><dict><key>a</key><array><dict></dict></array></dict></plist>", 3},
        // The parser puts values after the first into it, even an empty one.
        {"XML values after an empty array", "<plist><array/><array/></plist>", 2},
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

TEST(PropertyListNodes, BytesThatWouldStopOrStallTheParserAreRefused)
{
    using fw::PlistBytesProblem;
    namespace plists = testsupport::plists;

    // The writer stores equal values once, so ten thousand "true"s are one object.
    plist_t manyEqualValues = plist_new_array();
    for (int i = 0; i < 10000; ++i)
        plist_array_append_item(manyEqualValues, plist_new_bool(1));
    // This XML comes from the library's writer and holds an empty array and text with < and & in
    // it. The checker must accept the writer's own output, escaping included.
    plist_t written = plist_new_dict();
    plist_dict_set_item(written, "list", plist_new_array());
    plist_dict_set_item(written, "text", plist_new_string("a <b> & c"));
    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(written, &xml, &xmlLength);
    const QByteArray writtenXml(xml, qsizetype(xmlLength));
    plist_to_xml_free(xml);
    // written is freed here directly because, unlike the binary cases, it never passes through
    // binary().
    plist_free(written);

    // One array referred to from three places, as writers that share containers do.
    QByteArray sharedArray("bplist00");
    sharedArray += QByteArray::fromHex("a3010101"); // object 0 at 8: [object 1] x 3
    sharedArray += QByteArray::fromHex("a0");       // object 1 at 12: []
    sharedArray += QByteArray::fromHex("080c");     // the offset table at 13
    sharedArray += QByteArray(6, '\0') + QByteArray::fromHex("0101");
    sharedArray += QByteArray::fromHex("0000000000000002") + QByteArray(8, '\0')
        + QByteArray::fromHex("000000000000000d");

    const QByteArray deepDepth = QByteArray::number(fw::kMaxPlistDepth + 1);
    struct Case {
        const char* name;
        QByteArray data;
        PlistBytesProblem problem;
    };
    // The depth limit is inclusive: exactly kMaxPlistDepth nested arrays pass, and one more is
    // NestedTooDeeply. Siblings do not add depth, so a thousand side-by-side arrays pass. Closing
    // tags hidden in a comment, a quoted attribute or a CDATA section must not lower the count.
    // Tags like <array:x> still count, so each of those 600-tag inputs is refused.
    const Case cases[] = {
        {"XML as the library writes it", writtenXml, PlistBytesProblem::None},
        {"binary with many equal values", binary(manyEqualValues), PlistBytesProblem::None},
        {"binary sharing one array", sharedArray, PlistBytesProblem::None},
        {"XML with a declaration and many arrays side by side",
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
         "<plist><array>" + QByteArray("<array><true/></array>").repeated(1000) + "</array></plist>",
         PlistBytesProblem::None},
        {"XML nested as deep as allowed",
         "<plist>" + QByteArray("<array>").repeated(fw::kMaxPlistDepth) + QByteArray("</array>").repeated(fw::kMaxPlistDepth),
         PlistBytesProblem::None},
        {"XML nested one deeper", plists::deeplyNestedXml(fw::kMaxPlistDepth), PlistBytesProblem::NestedTooDeeply},
        {"binary nested one deeper", plists::deeplyNestedBinary(fw::kMaxPlistDepth), PlistBytesProblem::NestedTooDeeply},
        {"XML closing tags in a comment", plists::nestingBehindClosingTagsInAComment(600),
         PlistBytesProblem::NestedTooDeeply},
        {"XML closing tags in quoted attributes",
         "<plist>" + QByteArray("<array a=\"/></array>\">").repeated(600), PlistBytesProblem::NestedTooDeeply},
        {"XML closing tags in a CDATA section",
         "<plist><array><string><![CDATA[" + QByteArray("</array>").repeated(600) + "]]></string>"
             + QByteArray("<array>").repeated(600),
         PlistBytesProblem::NestedTooDeeply},
        {"XML tags that only begin like arrays", "<plist>" + QByteArray("<array:x>").repeated(600),
         PlistBytesProblem::NestedTooDeeply},
        {"binary key holding U+0000", plists::keyHoldingNul(), PlistBytesProblem::NulInText},
        {"XML string holding a NUL byte", plists::stringHoldingNul(), PlistBytesProblem::NulInText},
        {"binary ASCII key beyond ASCII", plists::asciiKeyBeyondAscii(), PlistBytesProblem::NonAsciiText},
        {"binary arrays repeated 2^40 times", plists::repeatedArrays(), PlistBytesProblem::TooManyRepeats},
        {"binary array holding itself", selfHoldingBinaryArray(), PlistBytesProblem::DamagedObjectTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fw::checkPlistBytes(c.data), c.problem);
    }
}

// Keys go in as one, two, three, while sorted order would be one, three, two; so entries come back
// in insertion order. The result is true when every entry was visited and false once the visitor
// returns false. In the second run, three is never reached.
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
