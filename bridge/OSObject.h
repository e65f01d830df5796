#pragma once
// The program's holder of one native object. While it holds an object it owns exactly one
// reference to it: the constructor retains or adopts, replacing the handle retains the new
// object before it releases the old one, destruction releases it. Holders share a wrapper
// through std::shared_ptr, so the native object is released once, when the last holder
// lets go.
#include "bridge/nsObject.h"

#include <QVariant>

class OSObject {
public:
    // With retainIt true the wrapper takes a reference of its own; with false it adopts the
    // one the caller owns (a new, created or copied object). A nil handle leaves it empty.
    explicit OSObject(ns::Object* handle = nullptr, bool retainIt = true);
    virtual ~OSObject();
    OSObject(const OSObject&) = delete;
    OSObject& operator=(const OSObject&) = delete;

    // Borrowed: the caller keeps it beyond the wrapper only by retaining it.
    ns::Object* Handle() const { return mHandle; }
    void setHandle(ns::Object* handle);

    // Anything a holder wants to attach; the wrapper never reads it.
    QVariant tag;

protected:
    ns::Object* mHandle = nullptr;
};
