#pragma once
// The Mac's clock: the "now" of the whole program. On the simulated Mac it runs ahead of
// real time by the nights it has slept.
#include <QtGlobal>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual qint64 nowUtcMilliseconds() const = 0;
};

}
