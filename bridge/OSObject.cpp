#include "bridge/OSObject.h"

OSObject::OSObject(ns::Object* handle, bool retainIt)
{
    if (!handle)
        return;
    if (retainIt)
        handle->retain();
    mHandle = handle;
}

OSObject::~OSObject()
{
    if (mHandle) {
        mHandle->release();
        mHandle = nullptr;
    }
}

void OSObject::setHandle(ns::Object* handle)
{
    // Retain first: setting the object already held must not free it in between.
    if (handle)
        handle->retain();
    if (mHandle)
        mHandle->release();
    mHandle = handle;
}
