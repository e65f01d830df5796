/*
 * Pauses Music at sleep when the status chooses it, permission is given and Music reports it is
 * playing; at wake it resumes Music only if this action paused it. paused_ carries that between
 * the calls and is cleared before the resume, so a failed resume is not retried at a later wake.
 * Every failure is logged as one line built by failure().
 */
#include "tracking/actions/MusicSleepAction.h"

#include "platform/MusicPlayer.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"
#include "tracking/actions/SleepActionBits.h"

namespace tracking {

namespace {

// The not-authorized code gets advice about Automation permission; any other code is logged as a
// bare number.
QString failure(const char* what, int code)
{
    QString line = QStringLiteral("dozoveDararOdazuvazod ") + QLatin1String(what) + QStringLiteral(" failed: ");
    if (code == platform::MusicPlayer::kNotAuthorized)
        return line + QStringLiteral("Nocturo is not allowed to control Music (") + QString::number(code)
            + QStringLiteral("); allow it in the Automation settings of Privacy & Security.");
    return line + QStringLiteral("error ") + QString::number(code);
}

}

void MusicSleepAction::atSleep(uint64_t& status, bool authorized)
{
    using namespace sleepBits;
    if (!KIV::hasBitSet(status, kMusicChosen))
        return;
    if (!authorized) {
        KIV::log(QStringLiteral("dozoveDararOdazuvazod.start leaves Music alone: not authorized"));
        return;
    }
    platform::MusicPlayer& music = platform::musicPlayer();
    platform::MusicPlayer::State state{};
    // A Music that is not running answers with kNotRunning, which means there is nothing to pause
    // and is not logged.
    if (const int code = music.playerState(state); code != 0) {
        if (code != platform::MusicPlayer::kNotRunning)
            KIV::log(failure("asking Music for its state", code));
        return;
    }
    if (state != platform::MusicPlayer::State::Playing)
        return;
    if (const int code = music.pause(); code != 0) {
        // A failed pause records kMusicPauseFailed but leaves paused_ false, so atWake will not
        // try to resume.
        status = KIV::setBit(status, kMusicPauseFailed, true);
        KIV::log(failure("pausing Music", code));
        return;
    }
    status = KIV::setBit(status, kMusicPaused, true);
    paused_ = true;
}

bool MusicSleepAction::atWake(uint64_t& status)
{
    if (!paused_)
        return true;
    paused_ = false;
    if (const int code = platform::musicPlayer().play(); code != 0) {
        KIV::log(failure("resuming Music", code));
        return false;
    }
    status = KIV::setBit(status, sleepBits::kMusicResumed, true);
    return true;
}

}
