/*
 * Implements the dictionary wrappers over the native dictionary in mHandle. Access goes through
 * dictionaryAs, which gives nil for an empty wrapper and raises when the handle is another kind of
 * object. Reads convert values through toHostValue. Writing and cloning pass through Foundation's
 * property-list text conversion, and files are read through a file URL. Mutating calls ask the
 * matching cancel handler first. Wrappers built while a Ref keeps its reference retain their own
 * (true); those built from take() adopt it (false).
 */
#include "bridge/NSDictionary.h"

#include "bridge/Foundation.h"
#include "bridge/HostValue.h"
#include "bridge/NSArray.h"

#include <QSaveFile>

namespace {

template <class T>
T* dictionaryAs(ns::Object* handle, const char* selector)
{
    if (!handle)
        return nullptr;
    if (auto* t = ns::cast<T>(handle))
        return t;
    throw ns::Exception(QStringLiteral("NSInvalidArgumentException"),
                        QStringLiteral("-[%1 %2]: unrecognized selector sent to instance").arg(handle->className(), QLatin1String(selector)));
}

// A nil error gives an empty text.
QString describe(const ns::Ref<ns::Error>& error)
{
    return error ? error->localizedDescription() : QString();
}

ns::Ref<ns::URL> fileURL(const QFileInfo& file)
{
    // An empty path raises instead of returning nil.
    if (file.filePath().isEmpty())
        throw ns::NilObjectException("createWithFile: the file item is nil");
    return ns::URL::fileURLWithPath(file.absoluteFilePath());
}

}

// ---- NSDictionary

ns::Dictionary* NSDictionary::dictionary() const
{
    return dictionaryAs<ns::Dictionary>(mHandle, "count");
}

std::shared_ptr<NSArray> NSDictionary::allKeys() const
{
    ns::Dictionary* d = dictionary();
    // An empty wrapper gives an NSArray wrapper of nil, whose count is 0.
    ns::Ref<ns::Array> keys = d ? d->allKeys() : nullptr;
    return std::make_shared<NSArray>(keys.get(), true);
}

QVariant NSDictionary::value(const QString& key) const
{
    return NSMutableDictionary::toHostValue(objectForKey(key));
}

bool NSDictionary::hasKey(const QString& key) const
{
    // True for any stored value, because only absent keys give nil.
    return objectForKey(key) != nullptr;
}

ns::Object* NSDictionary::objectForKey(const QString& key) const
{
    ns::Dictionary* d = dictionary();
    return d ? d->valueForKey(key) : nullptr;
}

qint64 NSDictionary::count() const
{
    ns::Dictionary* d = dictionary();
    return d ? d->count() : 0;
}

std::shared_ptr<NSMutableDictionary> NSDictionary::mutableCopy() const
{
    ns::Dictionary* d = dictionary();
    ns::Ref<ns::Object> copy = d ? d->mutableCopy() : nullptr;
    return std::make_shared<NSMutableDictionary>(copy.take(), false);
}

bool NSDictionary::writeToFile(const QFileInfo& file, qint64 format, QString& error) const
{
    ns::Ref<ns::Error> failure;
    // The format number is passed on unchanged to the conversion, which decides whether it is
    // valid.
    const std::optional<QByteArray> data = Foundation::NSDictionaryToString(mHandle, quint64(format), failure);
    if (!data) {
        error = describe(failure);
        return false;
    }
    // Written beside the file and renamed over it: the file is replaced whole or kept.
    QSaveFile out(file.absoluteFilePath());
    // Any of open, short write or commit failing stops the save. An uncommitted QSaveFile discards
    // its temporary file, so the target stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(*data) != data->size() || !out.commit()) {
        error = QStringLiteral("The file “%1” could not be saved: %2").arg(file.fileName(), out.errorString());
        return false;
    }
    return true;
}

std::shared_ptr<NSDictionary> NSDictionary::createWithFile(const QFileInfo& file, QString& error)
{
    const ns::Ref<ns::URL> url = fileURL(file);
    ns::Ref<ns::Error> failure;
    ns::Ref<ns::Dictionary> d = Foundation::NSDictionaryWithURL(Foundation::NSDictionaryClass(), url.get(), failure);
    if (!d) {
        // Fallback text for a read that failed without describing why.
        error = failure ? failure->localizedDescription() : QStringLiteral("No error given, but no dictionary either!");
        return nullptr;
    }
    return std::make_shared<NSDictionary>(d.get(), true);
}

// ---- NSMutableDictionary

ns::MutableDictionary* NSMutableDictionary::mutableDictionary() const
{
    return dictionaryAs<ns::MutableDictionary>(mHandle, "setObject:forKey:");
}

bool NSMutableDictionary::IsEventImplemented(const QString& name) const
{
    if (name == QLatin1String("cancelRemove"))
        return bool(cancelRemove);
    if (name == QLatin1String("cancelValueSet"))
        return bool(cancelValueSet);
    if (name == QLatin1String("cancelMergeIn"))
        return bool(cancelMergeIn);
    return false;
}

void NSMutableDictionary::setValue(const QString& key, ns::Object* value)
{
    // A nil value returns before the handler is asked, so cancelValueSet never sees nil.
    if (!value)
        return;
    if (cancelValueSet && cancelValueSet(key, value))
        return;
    if (ns::MutableDictionary* d = mutableDictionary())
        d->setObject(value, key);
}

void NSMutableDictionary::remove(const QString& key)
{
    if (cancelRemove && cancelRemove(key))
        return;
    if (ns::MutableDictionary* d = mutableDictionary())
        d->removeObjectForKey(key);
}

std::shared_ptr<NSDictionary> NSMutableDictionary::copy() const
{
    ns::Dictionary* d = dictionary();
    ns::Ref<ns::Object> copy = d ? d->copy() : nullptr;
    return std::make_shared<NSDictionary>(copy.take(), false);
}

std::shared_ptr<NSMutableDictionary> NSMutableDictionary::clone(QString& error) const
{
    ns::Ref<ns::Error> failure;
    const std::optional<QByteArray> data = Foundation::NSDictionaryToString(mHandle, Foundation::NSPropertyListXMLFormat, failure);
    // An error reported alongside data also counts as failure.
    if (!data || failure) {
        error = describe(failure);
        return nullptr;
    }
    ns::Ref<ns::Error> parseFailure;
    // Parsing the text builds a new object tree, so the clone shares no container with the
    // original.
    ns::Ref<ns::Object> parsed = Foundation::NSDictionaryFromString(*data, true, Foundation::NSPropertyListXMLFormat, parseFailure);
    if (!parsed) {
        error = describe(parseFailure);
        return nullptr;
    }
    return std::make_shared<NSMutableDictionary>(parsed.get(), true);
}

void NSMutableDictionary::mergeIn(const NSDictionary* other)
{
    // Nil raises before the handler is asked.
    if (!other)
        throw ns::NilObjectException("NSMutableDictionary.mergeIn: the other dictionary is nil");
    if (cancelMergeIn && cancelMergeIn(*other))
        return;
    if (ns::MutableDictionary* d = mutableDictionary())
        d->addEntriesFromDictionary(ns::cast<ns::Dictionary>(other->Handle()));
}

void NSMutableDictionary::removeAll()
{
    // The empty key stands for all keys; a handler cannot tell this from removing an entry whose
    // key is the empty text.
    if (cancelRemove && cancelRemove(QString()))
        return;
    if (ns::MutableDictionary* d = mutableDictionary())
        d->removeAllObjects();
}

std::shared_ptr<NSMutableDictionary> NSMutableDictionary::createWithCapacity(quint64 capacity)
{
    ns::Ref<ns::MutableDictionary> d = ns::MutableDictionary::withCapacity(qsizetype(capacity));
    return std::make_shared<NSMutableDictionary>(d.get(), true);
}

std::shared_ptr<NSMutableDictionary> NSMutableDictionary::createWithFile(const QFileInfo& file)
{
    const ns::Ref<ns::URL> url = fileURL(file);
    ns::Ref<ns::Error> ignored;
    // The read error is dropped; failure is only nil.
    ns::Ref<ns::Dictionary> d = Foundation::NSDictionaryWithURL(Foundation::NSMutableDictionaryClass, url.get(), ignored);
    if (!d)
        return nullptr;
    // take hands over the read reference, so the wrapper adopts it (false).
    return std::make_shared<NSMutableDictionary>(d.take(), false);
}

QVariant NSMutableDictionary::toHostValue(ns::Object* object)
{
    auto wrap = [](std::shared_ptr<OSObject> wrapper) { return QVariant::fromValue(std::move(wrapper)); };
    if (!object)
        return {};
    // Mutable classes are tested before their immutable bases. A mutable dictionary is also of the
    // dictionary class, so the other order would wrap it as immutable.
    if (object->isKindOfClass(Foundation::NSMutableDictionaryClass))
        return wrap(std::make_shared<NSMutableDictionary>(object, true));
    if (object->isKindOfClass(Foundation::NSDictionaryClass()))
        return wrap(std::make_shared<NSDictionary>(object, true));
    if (object->isKindOfClass(Foundation::NSMutableArrayClass))
        return wrap(std::make_shared<NSMutableArray>(object, true));
    if (object->isKindOfClass(Foundation::NSArrayClass()))
        return wrap(std::make_shared<NSArray>(object, true));
    const QVariant value = ns::hostValue(object);
    if (value.isValid())
        return value;
    // A non-nil value that hostValue cannot convert still comes back, wrapped as a plain OSObject.
    return wrap(std::make_shared<OSObject>(object, true));
}
