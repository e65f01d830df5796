#pragma once
// The value structures passed by value to native calls, laid out as the system's
// structures of the same names. Each gives its byte image (little-endian or with every
// 8-byte field reversed) and travels in a QVariant under its own type, which fromVariant
// checks before it hands the value out.
#include <QByteArray>
#include <QMetaType>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

namespace Foundation {

// Raised when a variant holds another kind of value than the one asked for.
class TypeMismatchException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// Byte image of a structure of 8-byte fields; with littleEndian false every field is
// byte-reversed.
QByteArray bytesOf(const void* fields, int count, bool littleEndian);
// Copies an image of exactly count 8-byte fields into the structure; false for a wrong size.
bool assignBytes(void* fields, int count, const QByteArray& bytes, bool littleEndian);
void swapFields(void* fields, int count);
}

// Members shared by every structure: StringValue (read and written with the
// little-endian flag) and EndianSwap.
template <class Self, int Fields>
struct Structure {
    QByteArray StringValue(bool littleEndian) const
    {
        return detail::bytesOf(static_cast<const Self*>(this), Fields, littleEndian);
    }
    bool setStringValue(bool littleEndian, const QByteArray& bytes)
    {
        return detail::assignBytes(static_cast<Self*>(this), Fields, bytes, littleEndian);
    }
    void EndianSwap() { detail::swapFields(static_cast<Self*>(this), Fields); }
};

struct NSSize : Structure<NSSize, 2> {
    NSSize() = default;
    NSSize(double w, double h) : width(w), height(h) {}
    double width = 0;
    double height = 0;
};

struct NSPoint : Structure<NSPoint, 2> {
    NSPoint() = default;
    NSPoint(double x_, double y_) : x(x_), y(y_) {}
    double x = 0;
    double y = 0;
};

struct NSRect : Structure<NSRect, 4> {
    NSRect() = default;
    NSRect(NSPoint o, NSSize s) : origin(o), size(s) {}
    NSPoint origin;
    NSSize size;
};

struct NSEdgeInsets : Structure<NSEdgeInsets, 4> {
    NSEdgeInsets() = default;
    NSEdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

struct NSOperatingSystemVersion : Structure<NSOperatingSystemVersion, 3> {
    NSOperatingSystemVersion() = default;
    NSOperatingSystemVersion(int64_t major, int64_t minor, int64_t patch)
        : majorVersion(major), minorVersion(minor), patchVersion(patch) {}
    int64_t majorVersion = 0;
    int64_t minorVersion = 0;
    int64_t patchVersion = 0;
};

static_assert(sizeof(NSSize) == 16 && sizeof(NSPoint) == 16 && sizeof(NSRect) == 32);
static_assert(sizeof(NSEdgeInsets) == 32 && sizeof(NSOperatingSystemVersion) == 24);

inline bool operator==(const NSSize& a, const NSSize& b) { return a.width == b.width && a.height == b.height; }
inline bool operator==(const NSPoint& a, const NSPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const NSRect& a, const NSRect& b) { return a.origin == b.origin && a.size == b.size; }
inline bool operator==(const NSEdgeInsets& a, const NSEdgeInsets& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline bool operator==(const NSOperatingSystemVersion& a, const NSOperatingSystemVersion& b)
{
    return a.majorVersion == b.majorVersion && a.minorVersion == b.minorVersion && a.patchVersion == b.patchVersion;
}

NSSize NSMakeSize(double width, double height);
NSPoint NSMakePoint(double x, double y);
NSRect NSMakeRect(double x, double y, double width, double height);

}

Q_DECLARE_METATYPE(Foundation::NSSize)
Q_DECLARE_METATYPE(Foundation::NSPoint)
Q_DECLARE_METATYPE(Foundation::NSRect)
Q_DECLARE_METATYPE(Foundation::NSEdgeInsets)
Q_DECLARE_METATYPE(Foundation::NSOperatingSystemVersion)

namespace Foundation {

template <class T>
QVariant toVariant(const T& value)
{
    return QVariant::fromValue(value);
}

// The structure a variant carries; raises TypeMismatchException when it holds anything
// else (another structure included).
template <class T>
T fromVariant(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<T>())
        throw TypeMismatchException(std::string("Expected ") + QMetaType::fromType<T>().name() + ", got "
                                    + (value.isValid() ? value.metaType().name() : "nothing"));
    return value.value<T>();
}

}
