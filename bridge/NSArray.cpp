/*
 * Implements the array wrappers over the native array held in mHandle. Each accessor fetches the
 * handle through handleAs, which gives nil for an empty wrapper, so counts read 0 and lookups come
 * back empty. It raises an unrecognized-selector exception when the handle is another kind of
 * object. Mutating calls ask their cancel handler first and stop when it answers true. Element
 * reads turn native values into program values, wrapping nested containers in new wrappers that
 * retain them. File reads go through readArray.
 */
#include "bridge/NSArray.h"

#include "bridge/Foundation.h"
#include "bridge/HostValue.h"
#include "bridge/NSDictionary.h"
#include "bridge/PropertyList.h"
#include "fw/Text.h"

#include <QFile>

namespace {

// The selector only names the method in the exception text, e.g. a change to an immutable array
// reports "addObject:".
template <class T>
T* handleAs(ns::Object* handle, const char* selector)
{
    if (!handle)
        return nullptr;
    if (auto* t = ns::cast<T>(handle))
        return t;
    throw ns::Exception(QStringLiteral("NSInvalidArgumentException"),
                        QStringLiteral("-[%1 %2]: unrecognized selector sent to instance").arg(handle->className(), QLatin1String(selector)));
}

// arrayWithContentsOfURL: the array in a property-list file, or nil.
ns::Ref<ns::Array> readArray(const QFileInfo& file, bool mutableArray)
{
    // An empty path raises. A file that cannot be opened or parsed, or that holds no array, gives
    // nil.
    if (file.filePath().isEmpty())
        throw ns::NilObjectException("createWithFile: the file item is nil");
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly))
        return nullptr;
    // Neither the format nor the parse error is wanted; any failure ends as nil.
    ns::Ref<ns::Object> plist = ns::PropertyListSerialization::propertyListWithData(in.readAll(), 0, nullptr, nullptr);
    auto* array = ns::cast<ns::Array>(plist.get());
    if (!array)
        return nullptr;
    if (mutableArray) {
        // The result takes a reference of its own, since plist and copy give theirs up when the
        // function returns.
        ns::Ref<ns::Object> copy = array->mutableCopy();
        return ns::Ref<ns::Array>::retained(ns::cast<ns::Array>(copy.get()));
    }
    return ns::Ref<ns::Array>::retained(array);
}

}

// ---- NSArray

ns::Array* NSArray::array() const
{
    return handleAs<ns::Array>(mHandle, "count");
}

quint64 NSArray::count() const
{
    ns::Array* a = array();
    // An empty wrapper counts 0.
    return a ? quint64(a->count()) : 0;
}

QString NSArray::stringAtIndex(qint64 index) const
{
    ns::Array* a = array();
    if (!a)
        return {};
    // An element that is not a string gives an empty text.
    const auto* s = ns::cast<ns::String>(a->objectAtIndex(qsizetype(index)));
    return s ? s->string() : QString();
}

QVariant NSArray::objectAtIndex(qint64 index) const
{
    ns::Array* a = array();
    ns::Object* element = a ? a->objectAtIndex(qsizetype(index)) : nullptr;
    if (!element)
        return {};
    // Nested containers get wrappers that retain them, so they stay valid after this array lets
    // go.
    if (element->isKindOfClass(Foundation::NSDictionaryClass()))
        return QVariant::fromValue(std::shared_ptr<OSObject>(std::make_shared<NSDictionary>(element, true)));
    if (element->isKindOfClass(Foundation::NSArrayClass()))
        return QVariant::fromValue(std::shared_ptr<OSObject>(std::make_shared<NSArray>(element, true)));
    // Any other value is converted by hostValue.
    return ns::hostValue(element);
}

std::shared_ptr<NSMutableArray> NSArray::mutableCopy() const
{
    ns::Array* a = array();
    ns::Ref<ns::Object> copy = a ? a->mutableCopy() : nullptr;
    // take hands the copy's one reference to the wrapper, which adopts it (false), so it is owned
    // once. An empty wrapper yields an empty mutable wrapper.
    return std::make_shared<NSMutableArray>(copy.take(), false);
}

quint64 NSArray::indexOfObject(const ns::Object* object) const
{
    ns::Array* a = array();
    // An empty wrapper answers 0, not the not-found value.
    return a ? a->indexOfObject(object) : 0;
}

qint64 NSArray::indexOfString(const QString& text) const
{
    ns::Array* a = array();
    const qsizetype n = a ? a->count() : 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto* s = ns::cast<ns::String>(a->objectAtIndex(i));
        // A linear scan in which the first match wins.
        if (s && fw::eq(s->string(), text))
            return i;
    }
    return -1;
}

std::shared_ptr<NSArray> NSArray::createWithFile(const QFileInfo& file, QString& error)
{
    ns::Ref<ns::Array> a = readArray(file, false);
    if (!a) {
        // Both an unreadable file and a non-array give nil with an empty error.
        error.clear();
        return nullptr;
    }
    // The wrapper retains its own reference, because a releases its reference here.
    return std::make_shared<NSArray>(a.get(), true);
}

// ---- NSMutableArray

ns::MutableArray* NSMutableArray::mutableArray() const
{
    // A wrapper holding an immutable array raises here on its first change, after its cancel
    // handler has been asked.
    return handleAs<ns::MutableArray>(mHandle, "addObject:");
}

bool NSMutableArray::IsEventImplemented(const QString& name) const
{
    // Names must match exactly; any other name answers false.
    if (name == QLatin1String("cancelRemove"))
        return bool(cancelRemove);
    if (name == QLatin1String("cancelAdd"))
        return bool(cancelAdd);
    if (name == QLatin1String("cancelReplace"))
        return bool(cancelReplace);
    return false;
}

QVariant NSMutableArray::objectAtIndex(qint64 index) const
{
    ns::Array* a = array();
    return NSMutableDictionary::toHostValue(a ? a->objectAtIndex(qsizetype(index)) : nullptr);
}

void NSMutableArray::removeObjectAtIndex(quint64 index)
{
    // The handler sees the index before removal; true leaves the array unchanged.
    if (cancelRemove && cancelRemove(index))
        return;
    if (ns::MutableArray* a = mutableArray())
        a->removeObjectAtIndex(qsizetype(index));
}

std::shared_ptr<NSArray> NSMutableArray::copy() const
{
    ns::Array* a = array();
    ns::Ref<ns::Object> copy = a ? a->copy() : nullptr;
    // An immutable snapshot, adopted by the new wrapper via take.
    return std::make_shared<NSArray>(copy.take(), false);
}

void NSMutableArray::addObject(ns::Object* value)
{
    if (cancelAdd && cancelAdd(value))
        return;
    if (ns::MutableArray* a = mutableArray())
        a->addObject(value);
}

void NSMutableArray::replaceObjectAtIndex(quint64 index, ns::Object* value)
{
    if (cancelReplace && cancelReplace(index, value))
        return;
    if (ns::MutableArray* a = mutableArray())
        a->replaceObjectAtIndex(qsizetype(index), value);
}

std::shared_ptr<NSMutableArray> NSMutableArray::createWithCapacity(quint64 capacity)
{
    ns::Ref<ns::MutableArray> a = ns::MutableArray::withCapacity(qsizetype(capacity));
    // Retained, since a gives up its own reference at the end of the function.
    return std::make_shared<NSMutableArray>(a.get(), true);
}

std::shared_ptr<NSMutableArray> NSMutableArray::createWithFile(const QFileInfo& file, QString& error)
{
    ns::Ref<ns::Array> a = readArray(file, true);
    if (!a) {
        error.clear();
        return nullptr;
    }
    return std::make_shared<NSMutableArray>(a.get(), true);
}
