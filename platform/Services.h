#pragma once
// The services of the Mac the program runs on. The simulated Mac at simRoot() serves them
// unless the program or a test has installed others (see installSimulatedMac, FakeMac).
#include "platform/Assertions.h"
#include "platform/Clock.h"
#include "platform/PowerPreferences.h"
#include "platform/PowerServer.h"
#include "platform/PowerSources.h"
#include "platform/Registry.h"
#include "platform/System.h"

namespace platform {

struct Services {
    Clock* clock = nullptr;
    Registry* registry = nullptr;
    PowerSources* powerSources = nullptr;
    PowerPreferences* powerPreferences = nullptr;
    PowerServer* powerServer = nullptr;
    Assertions* assertions = nullptr;
    System* system = nullptr;
};

Clock& clock();
Registry& registry();
PowerSources& powerSources();
PowerPreferences& powerPreferences();
PowerServer& powerServer();
Assertions& assertions();
System& system();

// Installs services for the life of the scope; members left null keep what was installed
// before. Scopes nest and must end in the reverse order of their start.
class ServicesScope {
public:
    explicit ServicesScope(const Services& services);
    ~ServicesScope();
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

private:
    Services previous_;
};

}
