#pragma once
// Key-value observing (addObserver:forKeyPath:options:context:) of the Qt objects that
// stand in for AppKit's. The key paths are those the program observes:
// "effectiveAppearance" of a view changes with the widget's palette, which Qt changes
// when the desktop switches between light and dark (an object without a palette
// property never reports it).
//
// The observer is one of our native objects, registered with the function that stands
// for its observeValueForKeyPath:ofObject:change:context: method. It is not retained: it
// must be removed before it is freed. The change dictionary holds the kind of change
// (NSKeyValueChangeKindKey, 1 for a setting). Main thread only.
#include "bridge/nsCollections.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace ns {

using KeyValueObservingMethod = void (*)(Object* observer, String* keyPath, QObject* object, Dictionary* change,
                                         std::intptr_t context);

// Changes are delivered at once, on the main thread, in the order the registrations were
// made; registering twice makes two deliveries. A key path that the object cannot
// report is logged and registered all the same (it never changes). Registrations end
// with the observed object.
void addObserverForKeyPath(QObject* object, Object* observer, KeyValueObservingMethod method, const QString& keyPath,
                           uint64_t options, std::intptr_t context);
// Removes one registration of the observer for the key path, the most recent one.
void removeObserverForKeyPath(QObject* object, Object* observer, const QString& keyPath);
// The registrations of the observer (tests).
int keyPathRegistrationCount(const Object* observer);

inline constexpr char kEffectiveAppearanceKeyPath[] = "effectiveAppearance";

}
