/*
 * Foundation-style arrays and dictionaries over lists of retained references. Array keeps its
 * items in a QList, and MutableArray edits that list, raising the system's exceptions for nil or
 * out-of-range arguments. Dictionary keeps entries in a vector in first-set order and finds a key
 * by a linear scan that compares hash first and isEqual second. Every insertion goes through
 * set(), which copies new keys and overwrites the value of an existing key. Copying an exact
 * immutable instance returns the same object with one more retain; other copies build a new object
 * over the same element references.
 */
#include "bridge/nsCollections.h"

#include <QStringList>

namespace ns {

namespace {
// Each class is looked up once, in a function-local static; a name missing from the registry
// throws std::logic_error on first use.
const Class* arrayClass() { static const Class* c = requireClass(u"NSArray"); return c; }
const Class* mutableArrayClass() { static const Class* c = requireClass(u"NSMutableArray"); return c; }
const Class* dictionaryClass() { static const Class* c = requireClass(u"NSDictionary"); return c; }
const Class* mutableDictionaryClass() { static const Class* c = requireClass(u"NSMutableDictionary"); return c; }

// The message matches the system's, for example "*** -[NSMutableArray addObject:]: object cannot
// be nil".
[[noreturn]] void nilArgument(const QString& className, const char* selector)
{
    throw Exception(QStringLiteral("NSInvalidArgumentException"),
                    QStringLiteral("*** -[%1 %2]: object cannot be nil").arg(className, QLatin1String(selector)));
}

// Identical pointers, both nil included, are equal. A nil a with a non-nil b is unequal; otherwise
// a decides.
bool equalObjects(const Object* a, const Object* b)
{
    return a == b || (a && a->isEqual(b));
}
}

// ---- Array

Array::Array() : Array(arrayClass(), {}) {}

Array::Array(QList<Ref<Object>> items) : Array(arrayClass(), std::move(items)) {}

// Subclasses pass their own class here, so MutableArray shares the storage but reports
// NSMutableArray.
Array::Array(const Class* cls, QList<Ref<Object>> items) : Object(cls), items_(std::move(items)) {}

Ref<Array> Array::withObjects(QList<Ref<Object>> items)
{
    return make<Array>(std::move(items));
}

// The limit is exclusive. Index 5 with limit 3 gives "index 5 beyond bounds [0 .. 2]"; an empty
// array reports "[0 .. -1]".
void Array::checkIndex(qsizetype index, qsizetype limit, const char* selector) const
{
    if (index < 0 || index >= limit) {
        throw Exception(QStringLiteral("NSRangeException"),
                        QStringLiteral("*** -[%1 %2]: index %3 beyond bounds [0 .. %4]")
                            .arg(className(), QLatin1String(selector))
                            .arg(index)
                            .arg(limit - 1));
    }
}

Object* Array::objectAtIndex(qsizetype index) const
{
    checkIndex(index, items_.size(), "objectAtIndex:");
    return items_[index].get();
}

// This returns the first item equal to object by isEqual, not by identity.
unsigned long long Array::indexOfObject(const Object* object) const
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (equalObjects(items_[i].get(), object))
            return static_cast<unsigned long long>(i);
    }
    return NotFound;
}

bool Array::isEqual(const Object* other) const
{
    // Any Array matches, so a MutableArray and an Array with equal items in the same order compare
    // equal.
    const auto* a = cast<Array>(other);
    if (!a || a->items_.size() != items_.size())
        return false;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (!equalObjects(items_[i].get(), a->items_[i].get()))
            return false;
    }
    return true;
}

QString Array::description() const
{
    QStringList parts;
    for (const auto& item : items_)
        parts << item->description();
    // With items 1 and 2 this gives "(1, 2)".
    return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// An exact NSArray cannot change, so sharing it is enough. A MutableArray gets a new NSArray
// holding the same element references, so the elements themselves are not copied.
Ref<Object> Array::copy() const
{
    if (isMemberOfClass(arrayClass()))
        return Ref<Object>::retained(const_cast<Array*>(this));
    return make<Array>(items_);
}

Ref<Object> Array::mutableCopy() const
{
    return make<MutableArray>(items_);
}

MutableArray::MutableArray() : Array(mutableArrayClass(), {}) {}

MutableArray::MutableArray(QList<Ref<Object>> items) : Array(mutableArrayClass(), std::move(items)) {}

// Only storage is reserved; count stays 0.
Ref<MutableArray> MutableArray::withCapacity(qsizetype capacity)
{
    auto array = make<MutableArray>();
    array->items_.reserve(capacity);
    return array;
}

void MutableArray::addObject(Object* object)
{
    if (!object)
        nilArgument(className(), "addObject:");
    items_.append(Ref<Object>::retained(object));
}

// The nil check runs before the range check, so nil with a bad index raises
// NSInvalidArgumentException.
void MutableArray::insertObject(Object* object, qsizetype index)
{
    if (!object)
        nilArgument(className(), "insertObject:atIndex:");
    // The limit is count + 1 so that index == count appends; with 3 items, 0 through 3 are
    // accepted.
    checkIndex(index, items_.size() + 1, "insertObject:atIndex:");
    items_.insert(index, Ref<Object>::retained(object));
}

void MutableArray::removeObjectAtIndex(qsizetype index)
{
    checkIndex(index, items_.size(), "removeObjectAtIndex:");
    items_.removeAt(index);
}

void MutableArray::replaceObjectAtIndex(qsizetype index, Object* object)
{
    if (!object)
        nilArgument(className(), "replaceObjectAtIndex:withObject:");
    checkIndex(index, items_.size(), "replaceObjectAtIndex:withObject:");
    items_[index] = Ref<Object>::retained(object);
}

// ---- Dictionary

Dictionary::Dictionary() : Dictionary(dictionaryClass(), {}) {}

// Routing entries through set() copies each key, rejects nil, and lets a later duplicate key
// overwrite the earlier value in the earlier position.
Dictionary::Dictionary(const Class* cls, std::vector<Entry> entries) : Object(cls)
{
    for (auto& entry : entries)
        set(entry.value.get(), entry.key.get());
}

Ref<Dictionary> Dictionary::withEntries(std::vector<Entry> entries)
{
    // The constructor is protected, so make() cannot reach it and the object is adopted directly.
    return Ref<Dictionary>::adopt(new Dictionary(dictionaryClass(), std::move(entries)));
}

// Lookup costs one pass over all entries. Comparing hashes first skips most isEqual calls. A nil
// key is never found.
qsizetype Dictionary::find(const Object* key) const
{
    if (!key)
        return -1;
    const size_t h = key->hash();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Object* k = entries_[i].key.get();
        if (k->hash() == h && k->isEqual(key))
            return qsizetype(i);
    }
    return -1;
}

void Dictionary::set(Object* value, Object* key)
{
    if (!value)
        nilArgument(className(), "setObject:forKey:");
    if (!key)
        nilArgument(className(), "setObject:forKey:");
    // A key that is already present keeps its position and its original key object; only the value
    // is replaced.
    const qsizetype at = find(key);
    if (at >= 0) {
        entries_[size_t(at)].value = Ref<Object>::retained(value);
        return;
    }
    // Keys are copied so that a mutable key changed later cannot corrupt the dictionary.
    entries_.push_back({key->copy(), Ref<Object>::retained(value)});
}

// A nil or missing key gives nullptr.
Object* Dictionary::objectForKey(const Object* key) const
{
    const qsizetype at = find(key);
    return at < 0 ? nullptr : entries_[size_t(at)].value.get();
}

// The temporary String only serves for the lookup, so a match relies on String's hash and isEqual
// agreeing with the stored string keys.
Object* Dictionary::valueForKey(const QString& key) const
{
    const String k(key);
    return objectForKey(&k);
}

// Keys come out in first-set order and are the stored copies, not the objects the callers passed
// in.
Ref<Array> Dictionary::allKeys() const
{
    QList<Ref<Object>> keys;
    keys.reserve(qsizetype(entries_.size()));
    for (const auto& entry : entries_)
        keys.append(entry.key);
    return Array::withObjects(std::move(keys));
}

// Each value is looked up in the other dictionary by key, so entry order does not matter. A key
// missing there gives nullptr, which equalObjects counts as unequal.
bool Dictionary::isEqual(const Object* other) const
{
    const auto* d = cast<Dictionary>(other);
    if (!d || d->entries_.size() != entries_.size())
        return false;
    for (const auto& entry : entries_) {
        if (!equalObjects(entry.value.get(), d->objectForKey(entry.key.get())))
            return false;
    }
    return true;
}

QString Dictionary::description() const
{
    QStringList parts;
    for (const auto& entry : entries_)
        parts << entry.key->description() + QStringLiteral(" = ") + entry.value->description() + u';';
    return QStringLiteral("{") + parts.join(u' ') + QStringLiteral("}");
}

Ref<Object> Dictionary::copy() const
{
    if (isMemberOfClass(dictionaryClass()))
        return Ref<Object>::retained(const_cast<Dictionary*>(this));
    // The new dictionary runs every key through set() again, so each key is passed through copy()
    // a second time.
    return Ref<Object>::adopt(new Dictionary(dictionaryClass(), entries_));
}

Ref<Object> Dictionary::mutableCopy() const
{
    // The new MutableDictionary's constructor also runs every entry through set().
    return make<MutableDictionary>(entries_);
}

MutableDictionary::MutableDictionary() : Dictionary(mutableDictionaryClass(), {}) {}

MutableDictionary::MutableDictionary(std::vector<Entry> entries)
    : Dictionary(mutableDictionaryClass(), std::move(entries))
{
}

Ref<MutableDictionary> MutableDictionary::withCapacity(qsizetype capacity)
{
    auto dictionary = make<MutableDictionary>();
    dictionary->entries_.reserve(size_t(capacity));
    return dictionary;
}

void MutableDictionary::setObject(Object* value, Object* key)
{
    set(value, key);
}

// The QString key is wrapped in a new String, which set() then copies once more.
void MutableDictionary::setObject(Object* value, const QString& key)
{
    set(value, make<String>(key).get());
}

// Erasing keeps the order of the other entries; a missing or nil key changes nothing.
void MutableDictionary::removeObjectForKey(const Object* key)
{
    const qsizetype at = find(key);
    if (at >= 0)
        entries_.erase(entries_.begin() + at);
}

void MutableDictionary::removeObjectForKey(const QString& key)
{
    const String k(key);
    removeObjectForKey(&k);
}

// A nil dictionary adds nothing. Incoming entries overwrite the values of keys already present,
// and new keys are appended in the other dictionary's order.
void MutableDictionary::addEntriesFromDictionary(const Dictionary* other)
{
    if (!other)
        return;
    // Snapshot first: adding a dictionary to itself must not walk a changing list.
    const std::vector<Entry> incoming = other->entries();
    for (const auto& entry : incoming)
        set(entry.value.get(), entry.key.get());
}

}
