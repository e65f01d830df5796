#pragma once
// Foundation's arrays and dictionaries on our native objects. Elements are retained by
// the collection; nil is never stored (the null object stands in for a missing value).
#include "bridge/nsValues.h"

#include <QList>
#include <limits>
#include <vector>

namespace ns {

class Array : public Object {
public:
    Array();
    explicit Array(QList<Ref<Object>> items);
    static Ref<Array> withObjects(QList<Ref<Object>> items);

    // The system's not-found index: the largest signed 64-bit integer.
    static constexpr unsigned long long NotFound = std::numeric_limits<long long>::max();

    qsizetype count() const { return items_.size(); }
    // Raises NSRangeException outside 0 ... count - 1, as the system does.
    Object* objectAtIndex(qsizetype index) const;
    unsigned long long indexOfObject(const Object* object) const;
    bool containsObject(const Object* object) const { return indexOfObject(object) != NotFound; }
    const QList<Ref<Object>>& items() const { return items_; }

    bool isEqual(const Object* other) const override;
    size_t hash() const override { return size_t(items_.size()); }
    QString description() const override;
    Ref<Object> copy() const override;
    Ref<Object> mutableCopy() const override;

protected:
    Array(const Class* cls, QList<Ref<Object>> items);
    void checkIndex(qsizetype index, qsizetype limit, const char* selector) const;
    QList<Ref<Object>> items_;
};

class MutableArray : public Array {
public:
    MutableArray();
    explicit MutableArray(QList<Ref<Object>> items);
    // arrayWithCapacity: (the capacity is only a hint).
    static Ref<MutableArray> withCapacity(qsizetype capacity);

    // Each raises NSInvalidArgumentException for nil and NSRangeException for an index
    // outside the array.
    void addObject(Object* object);
    void insertObject(Object* object, qsizetype index);
    void removeObjectAtIndex(qsizetype index);
    void replaceObjectAtIndex(qsizetype index, Object* object);
    void removeAllObjects() { items_.clear(); }
};

class Dictionary : public Object {
public:
    struct Entry {
        Ref<Object> key;
        Ref<Object> value;
    };

    Dictionary();
    static Ref<Dictionary> withEntries(std::vector<Entry> entries);

    qsizetype count() const { return qsizetype(entries_.size()); }
    Object* objectForKey(const Object* key) const;
    // valueForKey: with a string key.
    Object* valueForKey(const QString& key) const;
    Ref<Array> allKeys() const;
    // Entries in the order they were first set.
    const std::vector<Entry>& entries() const { return entries_; }

    bool isEqual(const Object* other) const override;
    size_t hash() const override { return entries_.size(); }
    QString description() const override;
    Ref<Object> copy() const override;
    Ref<Object> mutableCopy() const override;

protected:
    Dictionary(const Class* cls, std::vector<Entry> entries);
    qsizetype find(const Object* key) const;
    void set(Object* value, Object* key);
    std::vector<Entry> entries_;
};

class MutableDictionary : public Dictionary {
public:
    MutableDictionary();
    explicit MutableDictionary(std::vector<Entry> entries);
    static Ref<MutableDictionary> withCapacity(qsizetype capacity);

    // setObject:forKey: copies the key, as the system does. Nil raises.
    void setObject(Object* value, Object* key);
    void setObject(Object* value, const QString& key);
    void removeObjectForKey(const Object* key);
    void removeObjectForKey(const QString& key);
    void removeAllObjects() { entries_.clear(); }
    void addEntriesFromDictionary(const Dictionary* other);
};

}
