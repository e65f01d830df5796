#pragma once
// A timed battery update: a one-shot timer carrying the UUID of the sleep whose battery
// values after the wake it corrects once the battery's readings are valid again. The
// sleep tracker keeps the pending ones and handles their firing.
#include "fw/Timer.h"

#include <QString>

class batteryUpdateTimer : public fw::Timer {
public:
    QString recordUUID;
};
