/*
 * Sends error dialogs to a handler kept in a function-local static, or to the log when none is
 * installed, and wraps the platform's system information and `fw::Date` formatting.
 */
#include "tracking/trackingKit.h"

#include "kit/KIVSystem.h"
#include "platform/SystemInfo.h"

namespace trackingKit {

namespace {

ErrorDialogHandler& errorDialogHandler()
{
    static ErrorDialogHandler handler;
    return handler;
}

}

void msgBoxError(const QString& message, const QString& explanation, const QString& context)
{
    // An empty `std::function` tests false, so after `setErrorDialogHandler({})` messages are
    // logged as "context message: explanation".
    if (errorDialogHandler()) {
        errorDialogHandler()(message, explanation, context);
        return;
    }
    KIV::log(context + u' ' + message + QStringLiteral(": ") + explanation);
}

void setErrorDialogHandler(ErrorDialogHandler handler)
{
    errorDialogHandler() = std::move(handler);
}

QString abbreviatedDateAndTime(const fw::Date& date)
{
    return date.AbbreviatedDate() + QStringLiteral(" at ") + date.ShortTime();
}

QString reportHardwareInformation()
{
    // The system information is queried again on every call; nothing is cached here.
    const platform::SystemInfo info = platform::systemInfo();
    return info.model + u' ' + info.architecture;
}

bool hasBattery()
{
    return platform::systemInfo().hasBattery;
}

}
