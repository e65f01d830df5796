#pragma once
// Typed access to a native dictionary held by an OSObject. Values go in as native objects
// and come out raw or converted; nested dictionaries and arrays come out as new wrappers.
// Every change of the mutable form is first offered to its veto event.
#include "bridge/OSObject.h"
#include "bridge/nsCollections.h"

#include <QFileInfo>
#include <QString>
#include <functional>
#include <memory>

class NSArray;
class NSMutableDictionary;

class NSDictionary : public OSObject {
public:
    using OSObject::OSObject;

    std::shared_ptr<NSArray> allKeys() const;
    // The value converted (see NSMutableDictionary::toHostValue); nil when absent.
    QVariant value(const QString& key) const;
    bool hasKey(const QString& key) const;
    // The raw value, borrowed; nil when absent.
    ns::Object* objectForKey(const QString& key) const;
    qint64 count() const;
    std::shared_ptr<NSMutableDictionary> mutableCopy() const;

    // Writes the dictionary as a property list (100 XML, 200 binary). The file is
    // replaced whole or left as it was; false with a text in `error` on failure.
    bool writeToFile(const QFileInfo& file, qint64 format, QString& error) const;

    // Nil, with the system's description in `error`, when the file holds no dictionary.
    static std::shared_ptr<NSDictionary> createWithFile(const QFileInfo& file, QString& error);

protected:
    ns::Dictionary* dictionary() const;
};

class NSMutableDictionary : public NSDictionary {
public:
    using NSDictionary::NSDictionary;

    // Veto events: a handler answering true stops the change.
    std::function<bool(const QString& key)> cancelRemove;
    std::function<bool(const QString& key, ns::Object* value)> cancelValueSet;
    std::function<bool(const NSDictionary& other)> cancelMergeIn;
    bool IsEventImplemented(const QString& name) const;

    // The assignment form of `value`: a nil value does nothing at all.
    void setValue(const QString& key, ns::Object* value);
    void remove(const QString& key);
    std::shared_ptr<NSDictionary> copy() const;
    // A deep copy through the XML property-list text, every container and leaf mutable;
    // nil, with a text in `error`, when the dictionary holds a non-property-list value.
    std::shared_ptr<NSMutableDictionary> clone(QString& error) const;
    // Raises NilObjectException for nil.
    void mergeIn(const NSDictionary* other);
    void removeAll();

    static std::shared_ptr<NSMutableDictionary> createWithCapacity(quint64 capacity);
    // Nil when the file holds no dictionary.
    static std::shared_ptr<NSMutableDictionary> createWithFile(const QFileInfo& file);
    // A native object as a program value: nested dictionaries and arrays as new wrappers
    // (held in the variant as std::shared_ptr<OSObject>), property-list values as
    // KIV::HostValue makes them, anything else non-nil as a plain OSObject.
    static QVariant toHostValue(ns::Object* object);

private:
    ns::MutableDictionary* mutableDictionary() const;
};

// The wrapper a variant from toHostValue or NSArray::objectAtIndex holds, as T; nil when it
// holds none or another kind.
template <class T>
std::shared_ptr<T> wrapperFromVariant(const QVariant& value)
{
    return std::dynamic_pointer_cast<T>(value.value<std::shared_ptr<OSObject>>());
}
