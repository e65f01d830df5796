/*
 * current() returns the pointer that install stored, or a function-local default when none is
 * stored. install only stores the pointer and takes no ownership.
 */
#include "preferences/preferencesApplication.h"

#include "tracking/sleepTracker.h"

namespace {

preferencesApplication*& installedPreferencesApplication()
{
    static preferencesApplication* application = nullptr;
    return application;
}

}

preferencesApplication& preferencesApplication::current()
{
    if (installedPreferencesApplication())
        return *installedPreferencesApplication();
    static preferencesApplication fallback;
    return fallback;
}

void preferencesApplication::install(preferencesApplication* application)
{
    installedPreferencesApplication() = application;
}
