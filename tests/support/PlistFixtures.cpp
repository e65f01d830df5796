/*
 * Loads the small property-list fixtures from the source tree and builds the large nesting cases
 * in memory, either as XML text or as a binary list laid out byte by byte. fixture() stops the
 * whole test process through qFatal when a file cannot be opened. A misnamed fixture therefore
 * fails loudly instead of handing a reader empty bytes.
 */
#include "support/PlistFixtures.h"

#include <QFile>

namespace testsupport::plists {

namespace {

QByteArray fixture(const char* name)
{
    // NOCTURO_SOURCE_DIR is joined to a string literal, so it must itself be a literal; fixtures
    // are read from the source checkout, not the build folder.
    QFile file(QStringLiteral(NOCTURO_SOURCE_DIR "/tests/support/fixtures/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

QByteArray bigEndian(quint64 value, int width)
{
    QByteArray bytes(width, '\0');
    // Fills from the last byte backwards, shifting eight bits each step: bigEndian(0x0102, 4)
    // gives 00 00 01 02, and any bytes above `width` are dropped.
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

}

QByteArray keyHoldingNul()
{
    return fixture("key-holding-nul.bplist");
}

QByteArray asciiKeyBeyondAscii()
{
    return fixture("ascii-text-beyond-ascii.bplist");
}

QByteArray stringHoldingNul()
{
    return fixture("string-holding-nul.plist");
}

QByteArray repeatedArrays()
{
    return fixture("repeated-arrays.bplist");
}

QByteArray nestingBehindClosingTagsInAComment(int depth)
{
    // The comment holds `depth` closing tags before any opening one; the real arrays follow it,
    // balanced.
    return "<plist version=\"1.0\"><dict><key>a</key><!--" + QByteArray("</array>").repeated(depth) + "-->"
        + QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth) + "</dict></plist>";
}

QByteArray deeplyNestedXml(int depth)
{
    return "<plist version=\"1.0\"><dict><key>a</key>" + QByteArray("<array>").repeated(depth)
        + QByteArray("</array>").repeated(depth) + "</dict></plist>";
}

QByteArray deeplyNestedBinary(int depth)
{
    // Object 0 is the dictionary, 1 its key "a", 2 to depth + 1 the arrays, each holding
    // the next; the innermost is empty. References take four bytes, offsets four.
    const int count = depth + 2;
    QByteArray bytes("bplist00");
    QByteArray offsets;
    offsets += bigEndian(quint64(bytes.size()), 4);
    bytes += QByteArray::fromHex("d1") + bigEndian(1, 4) + bigEndian(2, 4);
    offsets += bigEndian(quint64(bytes.size()), 4);
    bytes += QByteArray::fromHex("5161");
    for (int i = 0; i < depth; ++i) {
        offsets += bigEndian(quint64(bytes.size()), 4);
        // Array i refers to object i + 3, the array after it, because the first array is object 2;
        // only the last array is empty.
        bytes += i + 1 < depth ? QByteArray::fromHex("a1") + bigEndian(quint64(i + 3), 4) : QByteArray::fromHex("a0");
    }
    // The offset table's position, written as the trailer's last field once the table is appended
    // after the objects.
    const quint64 table = quint64(bytes.size());
    bytes += offsets;
    bytes += QByteArray(6, '\0') + QByteArray::fromHex("0404");
    bytes += bigEndian(quint64(count), 8) + bigEndian(0, 8) + bigEndian(table, 8);
    return bytes;
}

}
