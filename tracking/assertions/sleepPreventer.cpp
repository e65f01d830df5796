#include "tracking/assertions/sleepPreventer.h"

namespace {

// Retains the new object before releasing the old one, so storing the same object again
// keeps it held exactly once.
template <class T>
void replace(T*& slot, T* handle)
{
    if (handle)
        handle->retain();
    if (slot)
        slot->release();
    slot = handle;
}

}

sleepPreventer::sleepPreventer(qint64 pid, const QString& processName, const QString& assertionName)
    : pid(pid), processName(processName), assertionName(assertionName)
{
}

sleepPreventer::~sleepPreventer()
{
    replace(mapp, static_cast<ns::Object*>(nullptr));
    replace(micon, static_cast<ns::Image*>(nullptr));
}

void sleepPreventer::setApp(ns::Object* handle)
{
    replace(mapp, handle);
}

void sleepPreventer::setIcon(ns::Image* handle)
{
    replace(micon, handle);
}
