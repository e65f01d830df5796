#pragma once
// The power server's background-task wake interval.
#include <QtGlobal>

namespace platform {

class PowerServer {
public:
    virtual ~PowerServer() = default;

    struct Result {
        bool reached = false;      // false: no connection to the power server
        int status = 0;            // the server's status code; 0 is success
        quint32 previousInterval = 0;
    };
    // Sets the interval and answers the one in force before.
    virtual Result setBackgroundTaskWakeInterval(quint32 interval) = 0;
};

}
