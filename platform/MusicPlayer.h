#pragma once
// The Music application, as AppleScript reaches it: its player state, pause and play.
// Every call answers an AppleScript result code: 0 on success, otherwise the error number.
// Served by the simulated Mac; tests install an in-memory player.
namespace platform {

class MusicPlayer {
public:
    // The system refused to let this program control Music (the user has not allowed it).
    static constexpr int kNotAuthorized = -1743;
    // Music is not open; the calls never open it.
    static constexpr int kNotRunning = -600;

    enum class State { Stopped, Playing, Paused, FastForwarding, Rewinding };

    virtual ~MusicPlayer() = default;
    virtual int playerState(State& state) = 0;
    virtual int pause() = 0;
    virtual int play() = 0;
};

// The player of the running Mac, or the one installed by setMusicPlayerOverride.
MusicPlayer& musicPlayer();
// Installs `player` in place of the simulated Mac's; nullptr puts it back. The caller keeps
// ownership and removes the override before `player` dies.
void setMusicPlayerOverride(MusicPlayer* player);

// A player held in memory, for tests.
class MemoryMusicPlayer : public MusicPlayer {
public:
    int playerState(State& out) override
    {
        if (const int code = check(); code != 0)
            return code;
        out = state;
        return 0;
    }
    int pause() override { return change(State::Paused, pauseResult); }
    int play() override { return change(State::Playing, playResult); }

    bool running = true;
    bool authorized = true;
    State state = State::Playing;
    int pauseResult = 0; // a non-zero code makes pause fail with it
    int playResult = 0;

private:
    int check() const
    {
        if (!running)
            return kNotRunning;
        return authorized ? 0 : kNotAuthorized;
    }
    int change(State to, int result)
    {
        if (const int code = check(); code != 0)
            return code;
        if (result != 0)
            return result;
        state = to;
        return 0;
    }
};

}
