#pragma once
// The system version flags the kit computes once at launch. They live here because the
// bridge's own modules read them too; the kit's KIV::operatingSystemisAtLeast... names
// refer to these same values.
namespace ns {

struct SystemVersionFlags {
    bool atLeastMojave = false;   // macOS 10.14 or later
    bool atLeastBigSur = false;   // macOS 10.16 (11) or later
    bool atLeastVentura = false;  // macOS 13 or later
};

// The process's flags: all false until the kit's set-up writes them.
SystemVersionFlags& systemVersionFlags();

}
