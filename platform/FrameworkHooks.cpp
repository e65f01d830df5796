/*
 * Points fw::Date's clock at platform::clock() and fw::Shell's command lookup at resolveCommand;
 * passing empty functions clears both again.
 */
#include "platform/FrameworkHooks.h"

#include "fw/Date.h"
#include "fw/Shell.h"
#include "platform/Services.h"
#include "platform/ToolTable.h"

namespace platform {

void connectFramework()
{
    fw::Date::setNowProvider([] { return platform::clock().nowUtcMilliseconds(); });
    fw::Shell::setCommandResolver([](const QString& program) { return resolveCommand(program); });
}

void disconnectFramework()
{
    fw::Date::setNowProvider({});
    fw::Shell::setCommandResolver({});
}

}
