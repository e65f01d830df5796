/*
 * Implements the Foundation value objects, each tagged with its Foundation class looked up once by
 * name, with value equality, hashing, description text and copying. A number stores its value as
 * signed, unsigned and real fields together, and its type code picks which one the accessors read.
 * Immutable objects copy by returning themselves retained; a mutable string or data copies into a
 * new immutable object.
 */
#include "bridge/nsValues.h"

#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>

namespace ns {

namespace {
// Each lookup runs on first use only, and the class pointer is then kept in a function-local
// static.
const Class* stringClass() { static const Class* c = requireClass(u"NSString"); return c; }
const Class* mutableStringClass() { static const Class* c = requireClass(u"NSMutableString"); return c; }
const Class* numberClass() { static const Class* c = requireClass(u"NSNumber"); return c; }
const Class* booleanClass() { static const Class* c = requireClass(u"__NSCFBoolean"); return c; }
const Class* dataClass() { static const Class* c = requireClass(u"NSData"); return c; }
const Class* mutableDataClass() { static const Class* c = requireClass(u"NSMutableData"); return c; }

enum class Kind { Signed, Unsigned, Real };

// Sorts a type code by the field that holds its exact value: lowercase integer codes and 'B' are
// signed, 'f' and 'd' real, and every other code, the uppercase unsigned ones included, unsigned.
Kind kindOf(char code)
{
    switch (code) {
    case 'c': case 's': case 'i': case 'l': case 'q': case 'B':
        return Kind::Signed;
    case 'f': case 'd':
        return Kind::Real;
    default:
        return Kind::Unsigned;
    }
}

// A real's whole part; NaN gives 0 and values beyond the range the nearest limit, where a
// plain cast would be undefined.
long long wholePart(double d)
{
    // The bound 9223372036854775807.0 rounds to 2^63 as a double, so 1e19 gives LLONG_MAX and
    // -1e19 LLONG_MIN, while 3.9 truncates to 3 and -3.9 to -3.
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<long long>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

// Fills all three fields from one value so any accessor can read it; withInt(-1) stores i -1, u
// 18446744073709551615 and d -1.0.
Ref<Number> makeSigned(char code, long long v)
{
    return make<Number>(code, v, static_cast<unsigned long long>(v), static_cast<double>(v));
}

Ref<Number> makeUnsigned(char code, unsigned long long v)
{
    return make<Number>(code, static_cast<long long>(v), v, static_cast<double>(v));
}

// A boolean NSNumber: type code "c" like a char, but of the boolean class.
class BooleanNumber : public Number {
public:
    // Number's boolean constructor is protected, so this subclass exists to reach it for withBool.
    explicit BooleanNumber(bool v) : Number(booleanClass(), v) {}
};
}

// ---- String

String::String(QString text) : String(stringClass(), std::move(text)) {}

String::String(const Class* cls, QString text) : Object(cls), text_(std::move(text)) {}

bool String::isEqual(const Object* other) const
{
    const auto* s = cast<String>(other);
    return s && s->text_ == text_;
}

size_t String::hash() const
{
    return qHash(text_);
}

// Only an object of exactly the immutable string class returns itself; a mutable string's copy is
// a new immutable String, so later edits to the original do not show in it.
Ref<Object> String::copy() const
{
    if (isMemberOfClass(stringClass()))
        return Ref<Object>::retained(const_cast<String*>(this));
    return make<String>(text_);
}

Ref<Object> String::mutableCopy() const
{
    return make<MutableString>(text_);
}

Ref<String> String::withString(const QString& text)
{
    return make<String>(text);
}

MutableString::MutableString(QString text) : String(mutableStringClass(), std::move(text)) {}

// ---- Number

Number::Number(char typeCode, long long i, unsigned long long u, double d)
    : Object(numberClass()), code_{typeCode, 0}, i_(i), u_(u), d_(d)
{
}

Number::Number(const Class* cls, bool v) : Object(cls), code_{'c', 0}, i_(v), u_(v), d_(v) {}

Ref<Number> Number::withBool(bool v) { return Ref<Number>::adopt(new BooleanNumber(v)); }
Ref<Number> Number::withChar(signed char v) { return makeSigned('c', v); }
Ref<Number> Number::withUnsignedChar(unsigned char v) { return makeUnsigned('C', v); }
Ref<Number> Number::withShort(short v) { return makeSigned('s', v); }
Ref<Number> Number::withUnsignedShort(unsigned short v) { return makeUnsigned('S', v); }
Ref<Number> Number::withInt(int v) { return makeSigned('i', v); }
Ref<Number> Number::withUnsignedInt(unsigned v) { return makeUnsigned('I', v); }
// On the 64-bit system a long is encoded as "q", like a long long.
Ref<Number> Number::withLong(long v) { return makeSigned('q', v); }
Ref<Number> Number::withLongLong(long long v) { return makeSigned('q', v); }
Ref<Number> Number::withUnsignedLong(unsigned long v) { return makeUnsigned('Q', v); }
Ref<Number> Number::withUnsignedLongLong(unsigned long long v) { return makeUnsigned('Q', v); }

Ref<Number> Number::withFloat(float v)
{
    // Integer fields get the truncated value, though every accessor of a real derives its result
    // from d_.
    return make<Number>('f', wholePart(v), static_cast<unsigned long long>(wholePart(v)), double(v));
}

Ref<Number> Number::withDouble(double v)
{
    return make<Number>('d', wholePart(v), static_cast<unsigned long long>(wholePart(v)), v);
}

bool Number::isBoolean() const
{
    return isKindOfClass(booleanClass());
}

bool Number::isUnsigned() const
{
    return kindOf(code_[0]) == Kind::Unsigned;
}

bool Number::boolValue() const
{
    // Reals test d_, so 0.5 is true although its whole part is 0; for integers u_ is nonzero
    // exactly when the stored value is.
    return isReal() ? d_ != 0.0 : u_ != 0;
}

long long Number::longLongValue() const
{
    switch (kindOf(code_[0])) {
    case Kind::Signed: return i_;
    case Kind::Unsigned: return static_cast<long long>(u_);
    case Kind::Real: return wholePart(d_);
    }
    return 0;
}

unsigned long long Number::unsignedLongLongValue() const
{
    switch (kindOf(code_[0])) {
    case Kind::Signed: return static_cast<unsigned long long>(i_);
    case Kind::Unsigned: return u_;
    case Kind::Real: return static_cast<unsigned long long>(wholePart(d_));
    }
    return 0;
}

double Number::doubleValue() const
{
    switch (kindOf(code_[0])) {
    case Kind::Signed: return static_cast<double>(i_);
    case Kind::Unsigned: return static_cast<double>(u_);
    case Kind::Real: return d_;
    }
    return 0;
}

bool Number::isEqual(const Object* other) const
{
    const auto* n = cast<Number>(other);
    if (!n)
        return false;
    const Kind a = kindOf(code_[0]);
    const Kind b = kindOf(n->code_[0]);
    // If either side is real both compare as doubles, so 1 equals 1.0. A negative signed value
    // equals only a signed one: withInt(-1) and withUnsignedLongLong(18446744073709551615) share
    // bits yet differ, in either order. Anything left is non-negative and compares as unsigned.
    if (a == Kind::Real || b == Kind::Real)
        return doubleValue() == n->doubleValue();
    if (a == Kind::Signed && i_ < 0)
        return b == Kind::Signed && n->i_ == i_;
    if (b == Kind::Signed && n->i_ < 0)
        return false;
    return unsignedLongLongValue() == n->unsignedLongLongValue();
}

size_t Number::hash() const
{
    // Hashes the double so numbers that isEqual calls equal, such as 1 and 1.0, get the same hash.
    return std::hash<double>()(doubleValue());
}

QString Number::description() const
{
    switch (kindOf(code_[0])) {
    case Kind::Signed: return QString::number(i_);
    case Kind::Unsigned: return QString::number(u_);
    // Floats print with 7 significant digits and doubles with 16, so withFloat(0.1f) shows 0.1
    // instead of the float's widened binary value.
    case Kind::Real: return QString::number(d_, 'g', code_[0] == 'f' ? 7 : 16);
    }
    return {};
}

// ---- Date

Date::Date(double secondsSince1970) : Object(requireClass(u"NSDate")), seconds_(secondsSince1970) {}

Ref<Date> Date::withTimeIntervalSince1970(double seconds)
{
    return make<Date>(seconds);
}

bool Date::isEqual(const Object* other) const
{
    const auto* d = cast<Date>(other);
    return d && d->seconds_ == seconds_;
}

size_t Date::hash() const
{
    return std::hash<double>()(seconds_);
}

QString Date::description() const
{
    // Milliseconds are cut toward zero and the time is shown in UTC; 0 prints as 1970-01-01
    // 00:00:00 +0000.
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds_ * 1000.0), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

// ---- Data

Data::Data(QByteArray bytes) : Data(dataClass(), std::move(bytes)) {}

Data::Data(const Class* cls, QByteArray bytes) : Object(cls), bytes_(std::move(bytes)) {}

Ref<Data> Data::withBytes(const void* bytes, qsizetype length)
{
    return make<Data>(QByteArray(static_cast<const char*>(bytes), length));
}

void Data::getBytes(void* buffer, qsizetype length) const
{
    // Copies at most as many bytes as the data holds, leaving the rest of a larger buffer as it
    // was.
    std::memcpy(buffer, bytes_.constData(), size_t(qMin(length, bytes_.size())));
}

bool Data::isEqual(const Object* other) const
{
    const auto* d = cast<Data>(other);
    return d && d->bytes_ == bytes_;
}

size_t Data::hash() const
{
    return qHash(bytes_);
}

QString Data::description() const
{
    return QStringLiteral("{length = %1, bytes = 0x%2}")
        .arg(bytes_.size())
        .arg(QString::fromLatin1(bytes_.left(32).toHex()));
}

Ref<Object> Data::copy() const
{
    if (isMemberOfClass(dataClass()))
        return Ref<Object>::retained(const_cast<Data*>(this));
    return make<Data>(bytes_);
}

Ref<Object> Data::mutableCopy() const
{
    return make<MutableData>(bytes_);
}

MutableData::MutableData(QByteArray bytes) : Data(mutableDataClass(), std::move(bytes)) {}

// ---- URL

URL::URL(QUrl url) : Object(requireClass(u"NSURL")), url_(std::move(url)) {}

Ref<URL> URL::fileURLWithPath(const QString& path, bool isDirectory)
{
    QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (isDirectory && !absolute.endsWith(u'/'))
        absolute += u'/';
    return make<URL>(QUrl::fromLocalFile(absolute));
}

Ref<URL> URL::withString(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    // An empty text gives nil, as does one that StrictMode parsing rejects.
    if (text.isEmpty() || !url.isValid())
        return nullptr;
    return make<URL>(url);
}

QString URL::absoluteString() const
{
    return QString::fromUtf8(url_.toEncoded());
}

QString URL::path() const
{
    QString p = url_.isLocalFile() ? url_.toLocalFile() : url_.path();
    // Drops one trailing "/" so a directory URL's path matches its file URL's, but leaves the root
    // "/" whole.
    if (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

Ref<URL> URL::URLByAppendingPathComponent(const QString& component, bool isDirectory) const
{
    QUrl next = url_;
    QString p = url_.path();
    if (!p.endsWith(u'/'))
        p += u'/';
    p += component;
    if (isDirectory && !p.endsWith(u'/'))
        p += u'/';
    next.setPath(p);
    return make<URL>(next);
}

bool URL::checkResourceIsReachable() const
{
    // Only file URLs are checked, against the file system through path(); any other URL is
    // unreachable.
    return isFileURL() && QFileInfo::exists(path());
}

bool URL::isEqual(const Object* other) const
{
    const auto* u = cast<URL>(other);
    return u && u->url_ == url_;
}

size_t URL::hash() const
{
    return qHash(url_);
}

// ---- Null

Null::Null() : Object(requireClass(u"NSNull")) {}

Null* Null::null()
{
    // Never released: the null object lives as long as the process.
    static Null* const instance = new Null;
    return instance;
}

// ---- Error

Error::Error(QString domain, long long code, QString localizedDescription)
    : Object(requireClass(u"NSError")), domain_(std::move(domain)), code_(code),
      description_(std::move(localizedDescription))
{
}

Ref<Error> Error::make(const QString& domain, long long code, const QString& localizedDescription)
{
    return ns::make<Error>(domain, code, localizedDescription);
}

Ref<Error> Error::fromErrno(int error)
{
    // Uses the POSIX error domain with the errno value as code and strerror's text, read in the
    // local 8-bit encoding, as description.
    return make(QStringLiteral("NSPOSIXErrorDomain"), error, QString::fromLocal8Bit(std::strerror(error)));
}

QString Error::description() const
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(domain_).arg(code_).arg(description_);
}

}
