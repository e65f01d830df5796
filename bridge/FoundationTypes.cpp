/*
 * Makes and restores the byte images of the value structures by treating each structure as a plain
 * run of 8-byte fields. A big-endian image reverses each field on the way out and again on the way
 * in. The make functions only build structures from loose numbers.
 */
#include "bridge/FoundationTypes.h"

#include <QtEndian>
#include <cstring>

namespace Foundation {

namespace detail {

QByteArray bytesOf(const void* fields, int count, bool littleEndian)
{
    // Copies count × 8 bytes straight from the structure, so the structure must be exactly that
    // many fields with no padding, which the header's size checks hold.
    QByteArray bytes(static_cast<const char*>(fields), count * 8);
    if (!littleEndian)
        swapFields(bytes.data(), count);
    return bytes;
}

bool assignBytes(void* fields, int count, const QByteArray& bytes, bool littleEndian)
{
    if (bytes.size() != count * 8)
        return false;
    std::memcpy(fields, bytes.constData(), size_t(count) * 8);
    if (!littleEndian)
        swapFields(fields, count);
    return true;
}

void swapFields(void* fields, int count)
{
    auto* p = static_cast<unsigned char*>(fields);
    for (int i = 0; i < count; ++i) {
        quint64 v;
        std::memcpy(&v, p + i * 8, 8);
        // Each 8-byte field is reversed in a local copy, so the buffer may be unaligned.
        v = qbswap(v);
        std::memcpy(p + i * 8, &v, 8);
    }
}

}

NSSize NSMakeSize(double width, double height)
{
    return NSSize(width, height);
}

NSPoint NSMakePoint(double x, double y)
{
    return NSPoint(x, y);
}

NSRect NSMakeRect(double x, double y, double width, double height)
{
    return NSRect(NSPoint(x, y), NSSize(width, height));
}

}
