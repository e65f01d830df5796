/*
 * Hands out each platform service, preferring one installed through ServicesScope and otherwise
 * falling back to the shared simulated Mac. One static Services record holds the installed
 * pointers. A scope patches that record when it starts and restores the copy it saved when it
 * ends.
 */
#include "platform/Services.h"

#include "platform/SimulatedMac.h"

namespace platform {

namespace {

Services& installedServices()
{
    static Services services;
    return services;
}

template <typename Service>
Service& pick(Service* Services::*member)
{
    if (Service* service = installedServices().*member)
        return *service;
    // A null slot means nothing is installed; this static_cast needs SimulatedMac to derive from
    // every service interface that pick is used with.
    return static_cast<Service&>(SimulatedMac::shared());
}

}

Clock& clock() { return pick(&Services::clock); }
Registry& registry() { return pick(&Services::registry); }
PowerSources& powerSources() { return pick(&Services::powerSources); }
PowerPreferences& powerPreferences() { return pick(&Services::powerPreferences); }
PowerServer& powerServer() { return pick(&Services::powerServer); }
Assertions& assertions() { return pick(&Services::assertions); }
System& system() { return pick(&Services::system); }

ServicesScope::ServicesScope(const Services& services) : previous_(installedServices())
{
    Services& current = installedServices();
    const auto take = [](auto*& slot, auto* service) {
        if (service)
            slot = service;
    };
    take(current.clock, services.clock);
    take(current.registry, services.registry);
    take(current.powerSources, services.powerSources);
    take(current.powerPreferences, services.powerPreferences);
    take(current.powerServer, services.powerServer);
    take(current.assertions, services.assertions);
    take(current.system, services.system);
}

ServicesScope::~ServicesScope()
{
    // The whole record saved at construction comes back, so every slot this scope or a later one
    // changed is undone at once.
    installedServices() = previous_;
}

}
