/*
 * Keeps the installed application in a function-local static pointer and falls back to a default
 * instance, so that every static shorthand always has an object to ask and can reach diagnostics
 * only through `current()`.
 */
#include "tracking/trackingApplication.h"

namespace {

// The pointer is initialised on first use, so `install` and `current` work even when called from
// other static initialisers.
trackingApplication*& installed()
{
    static trackingApplication* application = nullptr;
    return application;
}

}

trackingApplication& trackingApplication::current()
{
    if (installed())
        return *installed();
    // Made on the first call that finds nothing installed and kept until the program ends; its
    // bad-sleep count is separate from any installed application's count.
    static trackingApplication fallback;
    return fallback;
}

void trackingApplication::install(trackingApplication* application)
{
    installed() = application;
}

void trackingApplication::reportSleepStatus(qint64 status)
{
    if (trackingDiagnostics* diagnostics = current().diagnostics())
        diagnostics->setSleepStatus(status);
}

std::unique_ptr<KIVMethodTracker> trackingApplication::methodTrail(const QString& method, const QString& description)
{
    if (trackingDiagnostics* diagnostics = current().diagnostics())
        return diagnostics->startWithMethodName(method, description);
    return nullptr;
}

void trackingApplication::checkpoint(const std::unique_ptr<KIVMethodTracker>& trail, const QString& name)
{
    if (trail)
        trail->setCheckpoint(name);
}

void trackingApplication::raiseBadSleeps()
{
    trackingApplication& application = current();
    // A read followed by a write through the virtual pair, so an override of either one decides
    // where the count lives.
    application.setBadSleeps(application.badSleeps() + 1);
}
