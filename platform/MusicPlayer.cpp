#include "platform/MusicPlayer.h"

#include "platform/SimulatedDeviceState.h"

#include <QString>
#include <array>
#include <utility>

namespace platform {

namespace {

// The player state words of the simulated Mac's "music" section, as AppleScript names them.
constexpr std::array<std::pair<MusicPlayer::State, const char*>, 5> kStates = {{
    {MusicPlayer::State::Stopped, "stopped"},
    {MusicPlayer::State::Playing, "playing"},
    {MusicPlayer::State::Paused, "paused"},
    {MusicPlayer::State::FastForwarding, "fast forwarding"},
    {MusicPlayer::State::Rewinding, "rewinding"},
}};

// Music on the simulated Mac: its "music" section ("running", "playerState"). The
// simulated Mac lets the program control Music.
class SimulatedMusicPlayer : public MusicPlayer {
public:
    int playerState(State& state) override
    {
        if (!running())
            return kNotRunning;
        const QString word = simdevice::value({"music", "playerState"}).toString();
        state = State::Stopped;
        for (const auto& [value, name] : kStates)
            if (word == QLatin1String(name))
                state = value;
        return 0;
    }
    int pause() override { return change("paused"); }
    int play() override { return change("playing"); }

private:
    static bool running() { return simdevice::value({"music", "running"}).toBool(); }
    static int change(const char* state)
    {
        if (!running())
            return kNotRunning;
        // errOSAGeneralError: the script could not talk to Music.
        return simdevice::setValue({"music", "playerState"}, QLatin1String(state)) ? 0 : -2700;
    }
};

MusicPlayer*& installedMusicPlayer()
{
    static MusicPlayer* instance = nullptr;
    return instance;
}

}

MusicPlayer& musicPlayer()
{
    if (installedMusicPlayer())
        return *installedMusicPlayer();
    static SimulatedMusicPlayer simulated;
    return simulated;
}

void setMusicPlayerOverride(MusicPlayer* player)
{
    installedMusicPlayer() = player;
}

}
