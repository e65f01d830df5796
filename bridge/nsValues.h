#pragma once
// Foundation's scalar values on our native objects: strings, numbers (keeping their type
// code), dates, data, URLs, the null object and errors.
#include "bridge/nsObject.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace ns {

class String : public Object {
public:
    explicit String(QString text = {});

    const QString& string() const { return text_; }
    qsizetype length() const { return text_.size(); }

    bool isEqual(const Object* other) const override;
    size_t hash() const override;
    QString description() const override { return text_; }
    Ref<Object> copy() const override;
    Ref<Object> mutableCopy() const override;

    // stringWithString:
    static Ref<String> withString(const QString& text);

protected:
    String(const Class* cls, QString text);
    QString text_;
};

class MutableString : public String {
public:
    explicit MutableString(QString text = {});
    void setString(const QString& text) { text_ = text; }
    void appendString(const QString& text) { text_ += text; }
};

// NSNumber: the value and the type code it was made with ("c", "i", "q", "d", ...). A
// number made from a boolean has type code "c" and the class "__NSCFBoolean", which is
// how the system tells it from a one-byte integer.
class Number : public Object {
public:
    // A number of any type code; signed codes read `i`, unsigned ones `u`, reals `d`.
    Number(char typeCode, long long i, unsigned long long u, double d);

    static Ref<Number> withBool(bool v);
    static Ref<Number> withChar(signed char v);
    static Ref<Number> withUnsignedChar(unsigned char v);
    static Ref<Number> withShort(short v);
    static Ref<Number> withUnsignedShort(unsigned short v);
    static Ref<Number> withInt(int v);
    static Ref<Number> withUnsignedInt(unsigned v);
    static Ref<Number> withLong(long v);
    static Ref<Number> withLongLong(long long v);
    static Ref<Number> withUnsignedLong(unsigned long v);
    static Ref<Number> withUnsignedLongLong(unsigned long long v);
    static Ref<Number> withInteger(long long v) { return withLongLong(v); }
    static Ref<Number> withUnsignedInteger(unsigned long long v) { return withUnsignedLongLong(v); }
    static Ref<Number> withFloat(float v);
    static Ref<Number> withDouble(double v);

    // objCType: the type code as a C string of one character.
    const char* objCType() const { return code_; }
    bool isBoolean() const;
    bool isReal() const { return code_[0] == 'f' || code_[0] == 'd'; }
    bool isUnsigned() const;

    bool boolValue() const;
    signed char charValue() const { return static_cast<signed char>(longLongValue()); }
    short shortValue() const { return static_cast<short>(longLongValue()); }
    int intValue() const { return static_cast<int>(longLongValue()); }
    long longValue() const { return static_cast<long>(longLongValue()); }
    long long longLongValue() const;
    unsigned short unsignedShortValue() const { return static_cast<unsigned short>(unsignedLongLongValue()); }
    unsigned unsignedIntValue() const { return static_cast<unsigned>(unsignedLongLongValue()); }
    unsigned long unsignedLongValue() const { return static_cast<unsigned long>(unsignedLongLongValue()); }
    unsigned long long unsignedLongLongValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    double doubleValue() const;

    bool isEqual(const Object* other) const override;
    size_t hash() const override;
    QString description() const override;
    Ref<Object> copy() const override { return Ref<Object>::retained(const_cast<Number*>(this)); }

protected:
    // A boolean number of the given boolean class.
    Number(const Class* booleanClass, bool v);

private:
    char code_[2];
    long long i_;
    unsigned long long u_;
    double d_;
};

// NSDate: a moment, kept as seconds since 1970-01-01 00:00:00 GMT.
class Date : public Object {
public:
    explicit Date(double secondsSince1970);
    static Ref<Date> withTimeIntervalSince1970(double seconds);
    // Seconds between 1970 and the system's reference date, 2001-01-01 00:00:00 GMT.
    static constexpr double kReferenceDateSince1970 = 978307200.0;

    double timeIntervalSince1970() const { return seconds_; }
    double timeIntervalSinceReferenceDate() const { return seconds_ - kReferenceDateSince1970; }

    bool isEqual(const Object* other) const override;
    size_t hash() const override;
    QString description() const override;
    Ref<Object> copy() const override { return Ref<Object>::retained(const_cast<Date*>(this)); }

private:
    double seconds_;
};

class Data : public Object {
public:
    explicit Data(QByteArray bytes = {});
    // dataWithBytes:length:
    static Ref<Data> withBytes(const void* bytes, qsizetype length);

    const QByteArray& bytes() const { return bytes_; }
    qsizetype length() const { return bytes_.size(); }
    // getBytes:length:
    void getBytes(void* buffer, qsizetype length) const;

    bool isEqual(const Object* other) const override;
    size_t hash() const override;
    QString description() const override;
    Ref<Object> copy() const override;
    Ref<Object> mutableCopy() const override;

protected:
    Data(const Class* cls, QByteArray bytes);
    QByteArray bytes_;
};

class MutableData : public Data {
public:
    explicit MutableData(QByteArray bytes = {});
    void appendBytes(const QByteArray& bytes) { bytes_ += bytes; }
    void setData(const QByteArray& bytes) { bytes_ = bytes; }
};

class URL : public Object {
public:
    explicit URL(QUrl url);
    // fileURLWithPath:isDirectory: (a directory URL ends in "/").
    static Ref<URL> fileURLWithPath(const QString& path, bool isDirectory = false);
    // URLWithString: nil when the text is no URL.
    static Ref<URL> withString(const QString& text);

    const QUrl& url() const { return url_; }
    QString absoluteString() const;
    bool isFileURL() const { return url_.isLocalFile(); }
    // The file-system path of a file URL, without a trailing "/".
    QString path() const;
    Ref<URL> URLByAppendingPathComponent(const QString& component, bool isDirectory) const;
    // checkResourceIsReachableAndReturnError: for file URLs.
    bool checkResourceIsReachable() const;

    bool isEqual(const Object* other) const override;
    size_t hash() const override;
    QString description() const override { return absoluteString(); }
    Ref<Object> copy() const override { return Ref<Object>::retained(const_cast<URL*>(this)); }

private:
    QUrl url_;
};

// NSNull: the one null object, which collections hold where a value is missing.
class Null : public Object {
public:
    static Null* null();
    QString description() const override { return QStringLiteral("<null>"); }
    Ref<Object> copy() const override { return Ref<Object>::retained(const_cast<Null*>(this)); }

private:
    Null();
};

// NSError: a domain, a code and the localized description shown to the user.
class Error : public Object {
public:
    Error(QString domain, long long code, QString localizedDescription);
    static Ref<Error> make(const QString& domain, long long code, const QString& localizedDescription);
    // An NSCocoaErrorDomain error for an errno value, described by strerror.
    static Ref<Error> fromErrno(int error);

    const QString& domain() const { return domain_; }
    long long code() const { return code_; }
    const QString& localizedDescription() const { return description_; }
    QString description() const override;

private:
    QString domain_;
    long long code_;
    QString description_;
};

}
