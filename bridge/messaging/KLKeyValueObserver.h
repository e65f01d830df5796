#pragma once
// Turns key-value changes of observed objects into an event of a program object. Each
// observer owns one native object, which it registers for key paths of the objects it
// observes; the native object finds its program observer again through a slot index it
// carries, in a table of weak references shared by all observers. The observer records
// its registrations and removes those that remain when it is destroyed.
#include "bridge/messaging/nsKeyValueObserving.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class KLKeyValueObserver : public QObject {
public:
    // The event receivedKeyValueChange: the observer, the key path, the changed object,
    // the change dictionary and the context given to addObserver. The native values are
    // valid only during the call.
    using ReceivedKeyValueChangeHandler = std::function<void(KLKeyValueObserver& observer, ns::String* keyPath,
                                                             QObject* object, ns::Dictionary* change,
                                                             std::intptr_t context)>;

    KLKeyValueObserver();
    ~KLKeyValueObserver() override;

    // Callers keep the object alive until they remove the registration or destroy the
    // observer; an object that is destroyed first takes its registrations with it.
    virtual void addObserver(QObject* object, const QString& keyPath, uint64_t options, std::intptr_t context);
    // Removes every recorded registration of the object for the key path; matching nothing
    // does nothing.
    virtual void removeObserver(QObject* object, const QString& keyPath);

    // The handler runs at once, inside the change; an empty one detaches it.
    void setReceivedKeyValueChangeHandler(ReceivedKeyValueChangeHandler handler) { handler_ = std::move(handler); }

    ns::Object* observerHandle() const { return observerHandle_; }

    // The body of the native object's observeValueForKeyPath:ofObject:change:context:.
    static void receivedKeyValueChangeDispatcher(ns::Object* receiver, ns::String* keyPath, QObject* object,
                                                 ns::Dictionary* change, std::intptr_t context);
    static uint32_t slotIndexOf(const ns::Object* native);

private:
    struct RemoveKey {
        const QObject* address;
        QPointer<QObject> object;
        QString keyPath;
    };

    void forwardKeyValueChange(ns::String* keyPath, QObject* object, ns::Dictionary* change, std::intptr_t context);

    ns::Object* observerHandle_ = nullptr;
    std::vector<RemoveKey> removeKeys_;
    ReceivedKeyValueChangeHandler handler_;
};
