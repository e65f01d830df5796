#pragma once
// Typed access to a native array held by an OSObject. Every change of the mutable form is
// first offered to its veto event. Indexes outside the array and nil values raise the
// system's exceptions (ns::Exception), as the native array does.
#include "bridge/OSObject.h"
#include "bridge/nsCollections.h"

#include <QFileInfo>
#include <QString>
#include <functional>
#include <memory>

class NSMutableArray;

class NSArray : public OSObject {
public:
    using OSObject::OSObject;

    quint64 count() const;
    // The element as text; an empty text for an element that is no string.
    QString stringAtIndex(qint64 index) const;
    // Dictionaries and arrays as new NSDictionary and NSArray wrappers, anything else as
    // KIV::HostValue makes it.
    virtual QVariant objectAtIndex(qint64 index) const;
    std::shared_ptr<NSMutableArray> mutableCopy() const;
    // The system's not-found value (ns::Array::NotFound) when absent.
    quint64 indexOfObject(const ns::Object* object) const;
    // The first element equal to the text, letter case ignored; -1 when none.
    qint64 indexOfString(const QString& text) const;

    // Nil when the file holds no array; `error` is then empty.
    static std::shared_ptr<NSArray> createWithFile(const QFileInfo& file, QString& error);

protected:
    ns::Array* array() const;
};

class NSMutableArray : public NSArray {
public:
    using NSArray::NSArray;

    std::function<bool(quint64 index)> cancelRemove;
    std::function<bool(ns::Object* value)> cancelAdd;
    std::function<bool(quint64 index, ns::Object* value)> cancelReplace;
    bool IsEventImplemented(const QString& name) const;

    // Converted by NSMutableDictionary::toHostValue.
    QVariant objectAtIndex(qint64 index) const override;
    void removeObjectAtIndex(quint64 index);
    std::shared_ptr<NSArray> copy() const;
    void addObject(ns::Object* value);
    void replaceObjectAtIndex(quint64 index, ns::Object* value);

    static std::shared_ptr<NSMutableArray> createWithCapacity(quint64 capacity);
    static std::shared_ptr<NSMutableArray> createWithFile(const QFileInfo& file, QString& error);

private:
    ns::MutableArray* mutableArray() const;
};
