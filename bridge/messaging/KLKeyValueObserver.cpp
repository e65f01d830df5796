/*
 * Each observer makes one native object of its own class and attaches itself to it in a
 * process-wide table of weak slots. Key-value changes reach the static dispatcher, which finds the
 * program observer through that native object and hands the change to its handler. Every
 * addObserver is recorded with the object's address and a QPointer, so removals still match after
 * the object has gone. The destructor undoes the registrations that remain before it releases the
 * native object.
 */
#include "bridge/messaging/KLKeyValueObserver.h"

#include "bridge/messaging/CallbackHostTable.h"

namespace {

const char kIndexKey[] = "KLKVObserverClassWeakRefIndex";

class KLKVObserverClass : public ns::Object {
public:
    KLKVObserverClass() : Object(nativeClass()) {}

    // The class is made once, on first use, as a subclass of NSObject, and is never freed.
    static const ns::Class* nativeClass()
    {
        static const ns::Class* const cls =
            new ns::Class(QStringLiteral("KLKVObserverClass"), ns::Class::named(u"NSObject"));
        return cls;
    }
};

CallbackHostTable<KLKeyValueObserver>& hosts()
{
    // Never destroyed, like the observers that may still use it at exit.
    static auto* const table = new CallbackHostTable<KLKeyValueObserver>(kIndexKey);
    return *table;
}

}

uint32_t KLKeyValueObserver::slotIndexOf(const ns::Object* native)
{
    return hosts().indexOf(native);
}

// Attaching before any registration lets the dispatcher find this observer from its first change
// onward.
KLKeyValueObserver::KLKeyValueObserver() : observerHandle_(new KLKVObserverClass)
{
    hosts().attach(this, observerHandle_);
}

KLKeyValueObserver::~KLKeyValueObserver()
{
    if (!observerHandle_)
        return;
    // Registrations go before the native object is detached and released, because the key-value
    // layer does not retain it. Records whose object was destroyed are skipped, since their
    // watcher went with the object.
    for (auto key = removeKeys_.rbegin(); key != removeKeys_.rend(); ++key)
        if (key->object)
            ns::removeObserverForKeyPath(key->object, observerHandle_, key->keyPath);
    removeKeys_.clear();
    hosts().detach(observerHandle_);
    observerHandle_->release();
    observerHandle_ = nullptr;
}

void KLKeyValueObserver::addObserver(QObject* object, const QString& keyPath, uint64_t options, std::intptr_t context)
{
    if (!object)
        return;
    ns::addObserverForKeyPath(object, observerHandle_, &receivedKeyValueChangeDispatcher, keyPath, options, context);
    removeKeys_.push_back({object, object, keyPath});
}

void KLKeyValueObserver::removeObserver(QObject* object, const QString& keyPath)
{
    // Walking from the end means erase shifts only records already visited; each matching record
    // removes one registration.
    for (auto key = removeKeys_.size(); key-- > 0;) {
        if (removeKeys_[key].address != object || removeKeys_[key].keyPath != keyPath)
            continue;
        if (removeKeys_[key].object)
            ns::removeObserverForKeyPath(removeKeys_[key].object, observerHandle_, removeKeys_[key].keyPath);
        removeKeys_.erase(removeKeys_.begin() + std::ptrdiff_t(key));
    }
}

void KLKeyValueObserver::receivedKeyValueChangeDispatcher(ns::Object* receiver, ns::String* keyPath, QObject* object,
                                                          ns::Dictionary* change, std::intptr_t context)
{
    if (KLKeyValueObserver* observer = hosts().hostOf(receiver))
        observer->forwardKeyValueChange(keyPath, object, change, context);
}

void KLKeyValueObserver::forwardKeyValueChange(ns::String* keyPath, QObject* object, ns::Dictionary* change,
                                               std::intptr_t context)
{
    if (!handler_)
        return;
    // The handler is copied for the call, so a handler that replaces or clears itself still
    // finishes.
    const ReceivedKeyValueChangeHandler handler = handler_;
    handler(*this, keyPath, object, change, context);
}
