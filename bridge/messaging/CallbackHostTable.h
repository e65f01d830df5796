#pragma once
// How a native observer object finds the program object it works for without keeping it
// alive: a table of weak references shared by one class of program objects, in which
// each object takes a slot whose index its native object carries as an associated
// number. Freed slots are reused oldest first, so the table is only as long as the
// largest number of objects alive at one time. Main thread only.
#include "bridge/nsValues.h"

#include <QPointer>
#include <cstdint>
#include <deque>
#include <vector>

template <class Host>
class CallbackHostTable {
public:
    // indexKey: the key under which native objects carry their index.
    explicit CallbackHostTable(const void* indexKey) : indexKey_(indexKey) {}

    // Gives host a slot and attaches its index to the native object.
    void attach(Host* host, ns::Object* native)
    {
        uint32_t index;
        if (recycledObjectMapIndexes_.empty()) {
            callbackHostWeakRefs_.emplace_back(host);
            index = uint32_t(callbackHostWeakRefs_.size() - 1);
        } else {
            index = recycledObjectMapIndexes_.front();
            recycledObjectMapIndexes_.pop_front();
            callbackHostWeakRefs_[index] = host;
        }
        native->setAssociatedObject(indexKey_, ns::Number::withUnsignedInt(index));
    }

    // Frees the slot of the native object, when it carries one, and removes the index.
    void detach(ns::Object* native)
    {
        const uint32_t index = indexOf(native);
        if (index == kNone)
            return;
        recycledObjectMapIndexes_.push_back(index);
        callbackHostWeakRefs_[index] = nullptr;
        native->setAssociatedObject(indexKey_, nullptr);
    }

    // The live program object of a native object; nullptr when it carries no index or its
    // slot is empty or its object has gone.
    Host* hostOf(const ns::Object* native) const
    {
        const uint32_t index = indexOf(native);
        return index < callbackHostWeakRefs_.size() ? callbackHostWeakRefs_[index].data() : nullptr;
    }

    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t indexOf(const ns::Object* native) const
    {
        const auto* index = native ? ns::cast<ns::Number>(native->associatedObject(indexKey_)) : nullptr;
        return index ? index->unsignedIntValue() : kNone;
    }

private:
    const void* indexKey_;
    std::vector<QPointer<Host>> callbackHostWeakRefs_;
    std::deque<uint32_t> recycledObjectMapIndexes_;
};
