/*
 * Holds the installed history application in a function-local static pointer and answers current()
 * with it, or with a default object made on first use when none is installed; the bad-sleep count
 * is passed through to the tracking application's current object.
 */
#include "history/window/historyApplication.h"

#include "fw/ui/Window.h"
#include "tracking/trackingApplication.h"

namespace {

historyApplication*& installedHistoryApplication()
{
    static historyApplication* application = nullptr;
    return application;
}

}

qint64 historyApplication::badSleeps() const
{
    return trackingApplication::current().badSleeps();
}

void historyApplication::setBadSleeps(qint64 count)
{
    trackingApplication::current().setBadSleeps(count);
}

historyApplication& historyApplication::current()
{
    if (installedHistoryApplication())
        return *installedHistoryApplication();
    // The fallback is built on the first call that finds nothing installed and lasts until the
    // program ends.
    static historyApplication fallback;
    return fallback;
}

void historyApplication::install(historyApplication* application)
{
    installedHistoryApplication() = application;
}
