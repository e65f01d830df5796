#pragma once
// Where systemInfo() comes from: the Mac's version, processor and identity.
#include "platform/SystemInfo.h"

namespace platform {

class System {
public:
    virtual ~System() = default;
    virtual SystemInfo systemInfo() const = 0;
};

}
