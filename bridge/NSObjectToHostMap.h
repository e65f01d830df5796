#pragma once
// Leads from a native object (a native window's widget, a native delegate) to the program
// object that handles its callbacks, and back. The program object is held weakly, so
// registering it never keeps it alive; entries whose object has gone stay until
// unregisterViaWeakRef sweeps them. Main thread only.
#include <QObject>
#include <QPointer>
#include <QList>
#include <memory>
#include <optional>

class NSObjectToHostMap {
public:
    struct Pair {
        quintptr pointer = 0;
        QPointer<QObject> ref;
    };

    // The entries in registration order. Pairs are shared so that lastItem stays the
    // very pair it found, also after that pair has been removed from the map.
    QList<std::shared_ptr<Pair>> map;
    std::shared_ptr<Pair> lastItem;

    // `register`: appends an entry (a second one when the pointer is already there); a
    // nil pointer is logged and not added.
    void register_(const void* pointer, QObject* object);
    // Removes the most recent entry of the pointer; logs when there is none.
    void unregister(const void* pointer);
    // The reference registered for the pointer, which may be one whose object has gone;
    // nothing when the pointer has no entry.
    std::optional<QPointer<QObject>> lookup(const void* pointer);
    // The pointer registered for a live object; 0 and a log line when none.
    quintptr reverseLookup(const QObject* object);
    // Removes every entry of the object and every entry whose object has gone.
    void unregisterViaWeakRef(const QObject* object);
};
