#pragma once
// Pauses Music for a sleep when it is playing, and resumes it at wake.
#include <cstdint>

namespace tracking {

class MusicSleepAction {
public:
    // Acts only when `status` holds the Music choice and the user has allowed the program to
    // control Music; asking Music without that permission would put a system prompt in
    // front of a Mac that is falling asleep. Music that is closed or not playing is left.
    void atSleep(uint64_t& status, bool authorized);
    // Resumes Music when this action paused it. False when that failed.
    bool atWake(uint64_t& status);

private:
    bool paused_ = false;
};

}
