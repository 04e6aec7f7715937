/*
 * Plays a range of CD audio tracks through stdCdAudio and keeps the open, playing, looping and
 * muted state in drevMusic_state. drevMusic_Play records the range and starts the drive.
 * drevMusic_Tick, called from the engine tick, checks the drive now and then, and replays the
 * range when it has stopped, which is how looping works. The drive's volume is the user volume
 * times the script factor. A zero user volume stops the drive but keeps the range requested, and
 * the volume calls only reach the drive once Startup has opened it.
 */
#include "Engine/drevMusic.h"

#include "Engine/drevState.h"
#include "Platform/platFpu.h"
#include "Win95/stdCdAudio.h"

drevMusicState drevMusic_state = {0, 0, 0, 0, 0, 0, 0.0f, 1.0f, 1.0f};

namespace {

void drevMusic_ApplyVolume()
{
    // The drive gets the product of the two factors: a user volume of 0.8 and a script factor of
    // 0.5 give 0.4.
    stdCdAudio_SetVolume(drevMusic_state.userVolume * drevMusic_state.scriptFactor);
}

} // namespace

int drevMusic_Startup()
{
    // Returns 1 even when the drive will not open; bOpen then stays 0, and the volume calls and
    // Shutdown leave the drive alone.
    if (stdCdAudio_Open())
        drevMusic_state.bOpen = 1;
    return 1;
}

void drevMusic_Shutdown()
{
    if (!drevMusic_state.bOpen)
        return;
    stdCdAudio_Close();
    drevMusic_state.bOpen = 0;
}

namespace {

// Plays the remembered range again; a failure ends it.
void drevMusic_Replay()
{
    // Replays from firstTrack, not from the original start track, so tracks before firstTrack are
    // heard only on the first pass.
    if (stdCdAudio_PlayTracks((int)drevMusic_state.firstTrack, (int)drevMusic_state.lastTrack))
        return;
    drevMusic_state.bPlaying = 0;
    drevMusic_state.bLooping = 0;
}

} // namespace

int drevMusic_Play(uint32_t firstTrack, uint32_t lastTrack, uint32_t startTrack, int bLoop)
{
    // Stops the current range first, so a new range replaces the old one.
    if (drevMusic_state.bPlaying)
        drevMusic_Stop();
    // A last track at or before the first collapses the range to the single track firstTrack:
    // Play(5, 3, ...) loops track 5 alone.
    if (lastTrack <= firstTrack)
        lastTrack = firstTrack;
    // A start before the first loop track plays the intro tracks once.
    if (startTrack > lastTrack)
        startTrack = lastTrack;
    drevMusic_state.firstTrack = firstTrack;
    drevMusic_state.lastTrack = lastTrack;
    drevMusic_state.bLooping = bLoop;
    drevMusic_state.bPlaying = 1;
    // While muted, the range and bPlaying are still recorded but the drive is not started; raising
    // the volume later resumes only a looping range.
    if (drevMusic_state.bMuted)
        return 1;
    if (drevMusic_state.bOpen) {
        // Each new range starts with the script factor back at full, so only the user volume
        // applies.
        drevMusic_state.scriptFactor = 1.0f;
        stdCdAudio_SetVolume(drevMusic_state.userVolume);
    }
    // On failure only bPlaying is cleared; the recorded range and bLooping remain, but Tick
    // ignores them while bPlaying is 0.
    if (!stdCdAudio_PlayTracks((int)startTrack, (int)lastTrack)) {
        drevMusic_state.bPlaying = 0;
        return 0;
    }
    // Tick's first status check comes no sooner than DREVMUSIC_CHECK_SECS after the start.
    if (bLoop)
        drevMusic_state.nextCheckSecs = drevClock.totalSecs + DREVMUSIC_CHECK_SECS;
    return 1;
}

void drevMusic_Stop()
{
    if (!drevMusic_state.bPlaying)
        return;
    stdCdAudio_Stop();
    drevMusic_state.bPlaying = 0;
}

void drevMusic_SetUserVolume(float volume)
{
    volume = platFpu_Clamp(volume, 0.0f, 1.0f);
    drevMusic_state.userVolume = volume;
    // The clamp runs first, so any negative input also mutes.
    if (volume == 0.0f) {
        // The range stays asked for, so raising the volume resumes a loop.
        drevMusic_state.bMuted = 1;
        if (drevMusic_state.bOpen)
            stdCdAudio_Stop();
    } else {
        // Without an open drive, a nonzero volume is stored but bMuted keeps its old value.
        if (!drevMusic_state.bOpen)
            return;
        drevMusic_state.bMuted = 0;
        if (drevMusic_state.bPlaying && drevMusic_state.bLooping) {
            drevMusic_state.nextCheckSecs = drevClock.totalSecs + DREVMUSIC_CHECK_SECS;
            // Checks the drive at once on unmuting instead of waiting for the next Tick, and
            // pushes the next check back a full interval.
            if (!stdCdAudio_IsPlaying())
                drevMusic_Replay();
        }
    }
    if (drevMusic_state.bOpen) {
        // Re-clamps the stored factor before it is combined with the new user volume.
        drevMusic_state.scriptFactor = platFpu_Clamp(drevMusic_state.scriptFactor, 0.0f, 1.0f);
        drevMusic_ApplyVolume();
    }
}

void drevMusic_SetScriptVolume(float factor)
{
    if (!drevMusic_state.bOpen)
        return;
    drevMusic_state.scriptFactor = platFpu_Clamp(factor, 0.0f, 1.0f);
    drevMusic_ApplyVolume();
}

void drevMusic_Tick(int bForce)
{
    // Only a looping range that is playing and not muted needs watching.
    if (!drevMusic_state.bPlaying || drevMusic_state.bMuted || !drevMusic_state.bLooping)
        return;
    // The drive's status query is slow: never while the player is active.
    if (!bForce && (drevControl_idleMs < DREVMUSIC_IDLE_MS || drevMusic_state.nextCheckSecs > drevClock.totalSecs))
        return;
    // Schedules the next check before querying the drive, so a failed replay does not cause a
    // query on every tick.
    drevMusic_state.nextCheckSecs = drevClock.totalSecs + DREVMUSIC_CHECK_SECS;
    if (!stdCdAudio_IsPlaying())
        drevMusic_Replay();
}
