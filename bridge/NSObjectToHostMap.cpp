/*
 * Keeps the table as a list of shared pairs searched linearly. The one-entry cache lastItem is
 * checked first and is refilled by lookup and reverseLookup on every scan hit.
 */
#include "bridge/NSObjectToHostMap.h"

#include "bridge/Log.h"

void NSObjectToHostMap::register_(const void* pointer, QObject* object)
{
    if (!pointer) {
        ns::log(QStringLiteral("NSObjectToHostMap.register failed to register delegate for object as it's ID is nil"));
        return;
    }
    // No duplicate check, so registering a pointer twice gives two entries.
    map.append(std::make_shared<Pair>(Pair{quintptr(pointer), QPointer<QObject>(object)}));
}

void NSObjectToHostMap::unregister(const void* pointer)
{
    // Searching from the end removes the most recent entry of the pointer first.
    for (qsizetype i = map.size() - 1; i >= 0; --i) {
        if (map[i]->pointer == quintptr(pointer)) {
            map.removeAt(i);
            return;
        }
    }
    ns::log(QStringLiteral("NSObjectToHostMap.unregister No HostObject was found for NSObject(%1)").arg(quintptr(pointer)));
}

std::optional<QPointer<QObject>> NSObjectToHostMap::lookup(const void* pointer)
{
    // The cache is used only while its object lives; otherwise the scan runs and may return a dead
    // reference.
    if (lastItem && lastItem->pointer == quintptr(pointer) && lastItem->ref)
        return lastItem->ref;
    for (const auto& pair : map) {
        if (pair->pointer == quintptr(pointer)) {
            lastItem = pair;
            return pair->ref;
        }
    }
    return std::nullopt;
}

quintptr NSObjectToHostMap::reverseLookup(const QObject* object)
{
    if (lastItem && lastItem->ref && lastItem->ref.data() == object)
        return lastItem->pointer;
    for (const auto& pair : map) {
        if (pair->ref && pair->ref.data() == object) {
            lastItem = pair;
            return pair->pointer;
        }
    }
    ns::log(QStringLiteral("NSObjectToHostMap.reverseLookup No NSObject was found for HostObject"));
    return 0;
}

void NSObjectToHostMap::unregisterViaWeakRef(const QObject* object)
{
    // Walking backwards lets removeAt shift only entries already visited.
    for (qsizetype i = map.size() - 1; i >= 0; --i) {
        const QObject* held = map[i]->ref.data();
        if (!held || held == object)
            map.removeAt(i);
    }
}
