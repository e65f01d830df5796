// The simulated Mac's state.json: read, then every service and every pmset listing
// answered from it.
#include "FuzzSupport.h"
#include "platform/FakeMac.h"
#include "platform/MacState.h"
#include "platform/PmsetTool.h"

#include <memory>

using namespace platform;

namespace {

// Made once at initialisation and reused for every input; each input replaces its state before the
// queries run.
std::unique_ptr<FakeMac> mac;

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    mac = std::make_unique<FakeMac>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    // An input that does not read as a state ends here, so only parsed states reach the machine
    // and the listings.
    std::optional<MacState> state = MacState::fromJson(fuzzsupport::bytes(data, size), &error);
    if (!state)
        return 0;
    (void)state->now();
    (void)state->powerSourceState();
    (void)state->batteryPercent();
    (void)state->toJson();
    // The parsed state is copied over the machine's state, so the service, power-source and
    // schedule queries below answer from this input.
    mac->state() = *state;
    for (const char* serviceClass : {"IOPMrootDomain", "AppleSmartBattery", "IOPlatformExpertDevice"})
        (void)mac->copyProperties(QString::fromLatin1(serviceClass));
    (void)mac->copyPowerSources();
    (void)mac->providingPowerSourceType();
    (void)mac->copyPMPreferences();
    (void)mac->copyCurrentSettings();
    (void)mac->copyScheduledPowerEvents();
    (void)mac->copyRepeatingPowerEvents();
    (void)mac->copyAssertionsByProcess();
    (void)mac->systemInfo();
    (void)assertionsListing(*state, state->now());
    (void)currentSettingsListing(*state);
    (void)customSettingsListing(*state);
    // The percentage is set on the local copy, not on the machine, and only when the state reports
    // a battery.
    if (state->hasBattery())
        state->setBatteryPercent(50);
    return 0;
}
