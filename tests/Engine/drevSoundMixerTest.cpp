// The sound mixer on the headless device: the channel limit and the cut
// walk, positional volumes and pan, the underwater factor, ids, fades,
// the voice rule, things removed while they sound, and the ambient sound.
#include "soundTestUtil.h"

#include "Gameplay/drevPlayer.h"
#include "Net/drevNetThing.h"

namespace {

struct MixerTest : SoundFixture {
    drevWorldRec* world = nullptr;
    // Expected durations come from the sample counts at this rate: 2205 samples give 100 ms, and
    // the long sound's 88200 samples give four seconds, far longer than any tick the tests below
    // run.
    drevSoundRec* shortSound = nullptr; // 100 ms at 22050 Hz
    drevSoundRec* longSound = nullptr;
    void SetUp() override
    {
        SoundFixture::SetUp();
        PutWav("short.wav", 2205);
        PutWav("long.wav", 22050 * 4);
        // Two sound slots are reserved and both names are loaded into them, so aSounds[0] is the
        // short sound and aSounds[1] the long one.
        world = LoadWithSounds(2, {"short.wav", "long.wav"});
        ASSERT_NE(world, nullptr);
        shortSound = &world->aSounds[0];
        longSound = &world->aSounds[1];
        // With the mixer closed every play call returns null, as PauseResumeAndClose shows, so
        // nothing below could run.
        ASSERT_EQ(drevSoundMixer_bOpen, 1);
        // Gives the camera the room's sector; this is the dry side when the underwater test sets a
        // different sector on the source.
        camera.sector = &world->aSectors[0];
    }
    // Expected volumes go through the same buffer-to-device conversion, so each test compares
    // integer device values exactly.
    static int32_t DeviceVolume(float v) { return stdSound_BufferVolumeToDevice(v, 0); }
    // Counts PLAYING flags over the whole channel array, independently of
    // drevSoundMixer_numPlaying, so a test can check that the counter and the flags agree.
    static int Playing()
    {
        int n = 0;
        for (const drevSoundChannel& c : drevSoundMixer_aChannels)
            n += (c.flags & DREVSOUND_PLAYING) != 0;
        return n;
    }
    drevThingRec Thing(int type, float x, float y, float z)
    {
        drevThingRec t{};
        t.type = type;
        t.position = {x, y, z};
        t.sector = &world->aSectors[0];
        return t;
    }
};

TEST_F(MixerTest, TheLimitCutsOneShotsInAWalkAndNeverLoops)
{
    // Fifteen loops and one one-shot fill the limit of 16.
    std::vector<drevSoundChannel*> loops;
    // Loops are never cut, so these fifteen stay through the whole test and only the sixteenth
    // slot can be taken back.
    for (int i = 0; i < 15; i++)
        loops.push_back(drevSoundMixer_PlaySound(longSound, 1.0f, 0.0f, DREVSOUND_LOOP));
    drevSoundChannel* oneShot = drevSoundMixer_PlaySound(longSound, 1.0f, 0.0f, 0);
    ASSERT_NE(oneShot, nullptr);
    EXPECT_EQ(oneShot->slot, 15);
    EXPECT_EQ(drevSoundMixer_numPlaying, 16);
    // The new sound cuts the one-shot and plays; the cut position moves past it.
    drevSoundChannel* next = drevSoundMixer_PlaySound(longSound, 1.0f, 0.0f, 0);
    ASSERT_NE(next, nullptr);
    // The array has more slots than the limit: the new sound takes free slot 16 first, and the cut
    // then frees slot 15.
    EXPECT_EQ(next->slot, 16); // taken before the cut
    EXPECT_EQ(drevSoundMixer_cutPos, 16);
    // Loops and never-cut sounds are spared: with no one-shot left, a new one fails.
    next->flags |= 0x100;
    EXPECT_EQ(drevSoundMixer_PlaySound(longSound, 1.0f, 0.0f, 0), nullptr);
    EXPECT_EQ(drevSoundMixer_numPlaying, 16);
    EXPECT_EQ(Playing(), 16);
    // The walk wraps to slot 0 once.
    loops[3]->flags &= ~DREVSOUND_LOOP;
    drevSoundChannel* wrapped = drevSoundMixer_PlaySound(shortSound, 1.0f, 0.0f, 0);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->slot, 15); // the slot the first cut freed
    EXPECT_EQ(loops[3]->sound, nullptr);
    EXPECT_EQ(drevSoundMixer_cutPos, 4);
    // Counting uses: 15 loops, the one-shot and next make 17; the cut one-shot and loops[3] take
    // two away, giving 15. The wrapped channel plays the short sound and adds nothing here.
    EXPECT_EQ(longSound->useCount, 15);
}

TEST_F(MixerTest, IdsCarryThePlayerAndANeverZeroSequence)
{
    // The high half of an id is the local player number plus one, so player 0 gives 0x1 in the
    // high half.
    drevPlayer_localNum = 0;
    // The sequence is advanced before use, so starting from 0 the first id ends in 1.
    drevSoundMixer_sequence = 0;
    uint32_t first = drevSoundMixer_PlaySound(shortSound, 1.0f, 0.0f, 0)->id;
    uint32_t second = drevSoundMixer_PlaySound(shortSound, 1.0f, 0.0f, 0)->id;
    EXPECT_EQ(first, 0x10001u);
    EXPECT_EQ(second, 0x10002u);
    // The fixture plays nothing before this test, so the first channel took slot 0 and the second
    // took slot 1.
    EXPECT_EQ(drevSoundMixer_GetChannelById(second)->slot, 1);
    // Id 0 is never issued, so looking it up always fails.
    EXPECT_EQ(drevSoundMixer_GetChannelById(0), nullptr);
    // Past 0xFFFF the sequence skips 0 and starts again at 1, which keeps every id non-zero.
    drevSoundMixer_sequence = 0xFFFF;
    EXPECT_EQ(drevSoundMixer_PlaySound(shortSound, 1.0f, 0.0f, 0)->id, 0x10001u);
    // A stopped channel's id finds nothing.
    drevSoundMixer_StopChannel(drevSoundMixer_GetChannelById(second));
    EXPECT_EQ(drevSoundMixer_GetChannelById(second), nullptr);
}

TEST_F(MixerTest, PositionalVolumeAndPan)
{
    // The listener sits at the origin facing +y. Falloff is linear between minDist and maxDist: at
    // distance 2 in the range 1..3, (3 - 2) / (3 - 1) gives 0.5. At or inside the minimum the
    // entry volume is kept, even 1.2.
    struct Case {
        rendVector3 at;
        float minDist, maxDist, volume, wantVolume;
        float wantPan;
    } cases[] = {
        {{0.0f, 2.0f, 0.0f}, 1.0f, 3.0f, 1.0f, 0.5f, 0.0f},        // halfway through the range, in front
        {{0.0f, -0.5f, 0.0f}, 1.0f, 3.0f, 1.0f, 0.7f, 0.0f},       // straight behind, nearer than the minimum
        {{2.0f, 0.0f, 0.0f}, 2.0f, 5.0f, 1.2f, 1.2f, 1.0f},        // to the right, at the minimum
        {{-1.0f, 0.0f, 0.0f}, 0.5f, 1.5f, 1.0f, 0.5f, -1.0f},      // to the left
        {{0.0f, 0.0f, 0.0f}, 1.0f, 3.0f, 1.0f, 1.0f, 0.0f},        // at the listener
    };
    for (const Case& c : cases) {
        // No sector is passed, and the channel's volume is given by the case.
        drevSoundChannel* ch =
            drevSoundMixer_PlaySoundPos(longSound, &c.at, nullptr, c.volume, c.minDist, c.maxDist, 0);
        ASSERT_NE(ch, nullptr);
        EXPECT_EQ(ch->buffer, nullptr); // started by the next update
        // A zero-length update is enough to compute the volume and pan and create the buffer.
        drevSoundMixer_Tick(0.0f);
        ASSERT_NE(ch->buffer, nullptr);
        // Every expected volume carries a further 0.75 factor on top of the positional volume.
        EXPECT_EQ(platAudio_BufferGetVolume(ch->buffer), DeviceVolume(c.wantVolume * 0.75f)) << c.at.x << c.at.y;
        EXPECT_EQ(platAudio_BufferGetPan(ch->buffer), stdSound_PanToDevice(c.wantPan)) << c.at.x << c.at.y;
        EXPECT_NE(ch->flags & DREVSOUND_PLAYING, 0u);
        drevSoundMixer_StopChannel(ch);
    }
}

TEST_F(MixerTest, OutOfRangeSoundsWaitOnlyWhenTheyLoop)
{
    drevThingRec thing = Thing(DREVTHING_ACTOR, 10.0f, 0.0f, 0.0f);
    // A one-shot at distance 10 with a maximum of 5 is refused outright.
    EXPECT_EQ(drevSoundMixer_PlaySoundThing(longSound, &thing, 1.0f, 1.0f, 5.0f, 0), nullptr);
    // A loop at the same distance is accepted but waits for the source to come into range.
    drevSoundChannel* loop = drevSoundMixer_PlaySoundThing(longSound, &thing, 1.0f, 1.0f, 5.0f, DREVSOUND_LOOP);
    ASSERT_NE(loop, nullptr);
    drevSoundMixer_Tick(0.01f);
    EXPECT_EQ(loop->buffer, nullptr);
    EXPECT_EQ(loop->sound, longSound); // silent but kept
    thing.position.x = 4.0f;
    drevSoundMixer_Tick(0.01f);
    // At x = 4 the source is inside the range of 5, so the next update starts the buffer.
    EXPECT_NE(loop->flags & DREVSOUND_PLAYING, 0u);
    thing.position.x = 9.0f;
    drevSoundMixer_Tick(0.01f);
    // Leaving the range stops the loop and releases its buffer. The channel itself stays for the
    // next time the source comes in range.
    EXPECT_EQ(loop->flags & DREVSOUND_PLAYING, 0u);
    EXPECT_EQ(loop->buffer, nullptr);
    // The silent loop holds no use of the sound.
    EXPECT_EQ(longSound->useCount, 0);
    // A one-shot that leaves the range is freed.
    thing.position.x = 2.0f;
    drevSoundChannel* once = drevSoundMixer_PlaySoundThing(longSound, &thing, 1.0f, 1.0f, 5.0f, 0);
    ASSERT_NE(once, nullptr);
    drevSoundMixer_Tick(0.01f);
    thing.position.x = 20.0f;
    drevSoundMixer_Tick(0.01f);
    // Unlike the loop, the one-shot's channel is freed as soon as its source leaves the range.
    EXPECT_EQ(once->sound, nullptr);
}

TEST_F(MixerTest, AnUnderwaterSourceHeardFromDryLandCountsOneAndAHalfTimesFarther)
{
    drevSectorRec* dry = &world->aSectors[0];
    drevSectorRec wet = *dry;
    wet.flags |= DREVSECTOR_UNDERWATER;
    rendVector3 at = {0.0f, 2.0f, 0.0f};
    // A wet source sector marks the channel UNDERWATER when it starts.
    drevSoundChannel* ch = drevSoundMixer_PlaySoundPos(longSound, &at, &wet, 1.0f, 1.0f, 5.0f, 0);
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch->flags & DREVSOUND_UNDERWATER, 0u);
    drevSoundMixer_Tick(0.0f);
    // The listener is dry, so the true distance of 2 counts as 2 × 1.5 = 3.
    EXPECT_FLOAT_EQ(ch->distance, 3.0f);
    // Both underwater: the plain distance.
    dry->flags |= DREVSECTOR_UNDERWATER;
    // The sector's flag changed in place, so clearing the cached sector makes the next update
    // check the listener's medium again.
    drevSoundMixer_pLastSector = nullptr;
    drevSoundMixer_Tick(0.0f);
    EXPECT_FLOAT_EQ(ch->distance, 2.0f);
    EXPECT_EQ(drevSoundMixer_bUnderwater, 1);
    // Restores the shared room sector for the rest of the test.
    dry->flags &= ~DREVSECTOR_UNDERWATER;
}

TEST_F(MixerTest, FadesAndTheStopAtTheirEnd)
{
    drevSoundChannel* ch = drevSoundMixer_PlaySound(longSound, 1.0f, 0.0f, 0);
    ASSERT_NE(ch, nullptr);
    // To the current volume: nothing at all, even with a time.
    drevSoundMixer_ChangeVolume(ch, 1.0f, 2.0f);
    // A target equal to the current volume starts no fade, whatever the time given.
    EXPECT_EQ(ch->flags & (DREVSOUND_FADE_UP | DREVSOUND_FADE_DOWN), 0u);
    ch->flags |= DREVSOUND_STOP_AT_FADE;
    drevSoundMixer_ChangeVolume(ch, 0.0f, 1.0f);
    EXPECT_EQ(ch->flags & DREVSOUND_STOP_AT_FADE, 0u); // any change cancels a pending stop
    // The rate is (1.0 - 0.0) / 1 s = 1 per second, so a quarter second takes 0.25 off.
    EXPECT_FLOAT_EQ(ch->fadeRate, 1.0f);
    drevSoundMixer_Tick(0.25f);
    EXPECT_FLOAT_EQ(ch->volume, 0.75f);
    EXPECT_EQ(platAudio_BufferGetVolume(ch->buffer), DeviceVolume(0.75f * 0.75f));
    // The fade stops at the target and never goes below it.
    drevSoundMixer_Tick(1.0f);
    EXPECT_FLOAT_EQ(ch->volume, 0.0f);
    EXPECT_EQ(ch->sound, longSound); // no stop asked: still there
    // A time of 0 sets the volume at once; the target of 2.0 is clamped to 1.5.
    drevSoundMixer_ChangeVolume(ch, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(ch->volume, 1.5f);
    // A fade down with the stop mark frees the channel at 0.
    drevSoundMixer_ChangeVolume(ch, 0.0f, 0.5f);
    // ChangeVolume clears the stop mark, so the mark has to be set after the call. Going from 1.5
    // to 0 over 0.5 s is 3 per second, which reaches 0 within the 0.6 s tick.
    ch->flags |= DREVSOUND_STOP_AT_FADE;
    drevSoundMixer_Tick(0.6f);
    EXPECT_EQ(ch->sound, nullptr);
    EXPECT_EQ(longSound->useCount, 0);
    EXPECT_EQ(drevSoundMixer_numPlaying, 0);
}

TEST_F(MixerTest, PitchFadesSetTheBufferRate)
{
    drevSoundChannel* ch = drevSoundMixer_PlaySound(longSound, 1.0f, 0.0f, 0);
    ASSERT_NE(ch, nullptr);
    // Fades the pitch from 1.0 to 2.0 over one second.
    drevSoundMixer_ChangePitch(ch, 2.0f, 1.0f);
    drevSoundMixer_Tick(0.5f);
    // Halfway through, the pitch is 1.5, and 1.5 × 22050 = 33075 Hz.
    EXPECT_EQ(platAudio_BufferGetFrequency(ch->buffer), 33075u);
    drevSoundMixer_Tick(1.0f);
    EXPECT_FLOAT_EQ(ch->pitch, 2.0f);
    // Reaching the target clamps the pitch to it and clears the fade flag.
    EXPECT_EQ(ch->flags & DREVSOUND_PITCH_FADE, 0u);
    drevSoundMixer_ChangePitch(ch, 0.5f, 0.0f);
    // With a time of 0 the rate changes at once: 0.5 × 22050 = 11025.
    EXPECT_EQ(platAudio_BufferGetFrequency(ch->buffer), 11025u);
}

TEST_F(MixerTest, FinishedOneShotsAreFreed)
{
    drevSoundChannel* ch = drevSoundMixer_PlaySound(shortSound, 1.0f, 0.0f, 0);
    ASSERT_NE(ch, nullptr);
    drevSoundMixer_Tick(0.01f);
    // The update's time alone does not end the sound; only the headless device's own clock does.
    EXPECT_EQ(ch->sound, shortSound);
    platAudio_HeadlessAdvance(platAudio_GetRate() / 5, nullptr); // 200 ms: past its 100 ms
    drevSoundMixer_Tick(0.01f);
    EXPECT_EQ(ch->sound, nullptr);
    EXPECT_EQ(drevSoundMixer_numPlaying, 0);
}

TEST_F(MixerTest, AnActorSaysOneVoiceSoundAtATime)
{
    drevThingRec actor = Thing(DREVTHING_ACTOR, 0.0f, 1.0f, 0.0f);
    drevClock.totalMs = 1000;
    ASSERT_NE(drevSoundMixer_PlaySoundThing(longSound, &actor, 1.0f, 1.0f, 5.0f, DREVSOUND_VOICE), nullptr);
    // An actor's voice sound blocks its further voice sounds until now plus the sound's length.
    EXPECT_EQ(actor.actor.nextVoiceMs, 1000u + longSound->lengthMs);
    drevClock.totalMs = 1000 + longSound->lengthMs - 1;
    // Still one millisecond short of that time, so the voice sound is refused.
    EXPECT_EQ(drevSoundMixer_PlaySoundThing(longSound, &actor, 1.0f, 1.0f, 5.0f, DREVSOUND_VOICE), nullptr);
    // Flag 0x200 gets past the voice rule.
    EXPECT_NE(drevSoundMixer_PlaySoundThing(longSound, &actor, 1.0f, 1.0f, 5.0f, DREVSOUND_VOICE | 0x200), nullptr);
    drevThingRec item = Thing(DREVTHING_ITEM, 0.0f, 1.0f, 0.0f);
    // The voice rule applies to actors only; an item may play a voice sound at any time.
    EXPECT_NE(drevSoundMixer_PlaySoundThing(longSound, &item, 1.0f, 1.0f, 5.0f, DREVSOUND_VOICE), nullptr);
    drevClock.totalMs = 1000 + longSound->lengthMs;
    EXPECT_NE(drevSoundMixer_PlaySoundThing(longSound, &actor, 1.0f, 1.0f, 5.0f, DREVSOUND_VOICE), nullptr);
    // Stopping all of an actor's sounds lets it speak at once.
    drevSoundMixer_StopThingSounds(&actor, nullptr);
    EXPECT_EQ(actor.actor.nextVoiceMs, 0u);
    EXPECT_EQ(drevSoundMixer_FindChannel(&actor, longSound), -1);
    EXPECT_GE(drevSoundMixer_FindChannel(nullptr, longSound), 0); // the item's
}

TEST_F(MixerTest, ARemovedThingsOneShotsPlayOutWhereItWas)
{
    drevThingRec thing = Thing(DREVTHING_ACTOR, 0.0f, 1.0f, 0.0f);
    drevSoundChannel* once = drevSoundMixer_PlaySoundThing(longSound, &thing, 1.0f, 1.0f, 5.0f, 0);
    drevSoundChannel* loop = drevSoundMixer_PlaySoundThing(longSound, &thing, 1.0f, 1.0f, 5.0f, DREVSOUND_LOOP);
    drevSoundMixer_Tick(0.01f);
    // The thing's position at the moment it is removed is where its one-shots go on playing.
    thing.position = {0.0f, 3.0f, 0.0f};
    drevSoundMixer_StopThing(&thing);
    EXPECT_EQ(loop->sound, nullptr);
    EXPECT_EQ(once->thing, nullptr);
    // The one-shot is now a plain positional sound with no thing attached.
    EXPECT_EQ(once->flags & (DREVSOUND_POS | DREVSOUND_THING), (uint32_t)DREVSOUND_POS);
    EXPECT_FLOAT_EQ(once->position.y, 3.0f);
    drevSoundMixer_Tick(0.01f);
    // Distance 3 is within the range of 5, so the detached sound keeps playing.
    EXPECT_NE(once->flags & DREVSOUND_PLAYING, 0u);
}

TEST_F(MixerTest, TheListenersOwnSoundsStartAtOnce)
{
    drevThingRec player = Thing(DREVTHING_PLAYER, 0.0f, 0.0f, 0.0f);
    world->viewThing = &player;
    // The view thing becomes the listener only after an update.
    drevSoundMixer_Tick(0.0f);
    EXPECT_EQ(drevSoundMixer_pListener, &player);
    drevSoundChannel* own = drevSoundMixer_PlaySoundThing(longSound, &player, 1.0f, 1.0f, 5.0f, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->flags & DREVSOUND_OWN, 0u);
    // The listener's own sound starts at once, without waiting for the next update that positional
    // sounds need.
    EXPECT_NE(own->flags & DREVSOUND_PLAYING, 0u);
    // With a chase camera there is no listener thing.
    camera.type = DREVCAMERA_CHASE;
    drevSoundMixer_Tick(0.0f);
    EXPECT_EQ(drevSoundMixer_pListener, nullptr);
    world->viewThing = nullptr;
}

TEST_F(MixerTest, TheSectorsAmbientSoundFadesInAndOut)
{
    drevSectorRec* room = &world->aSectors[0];
    drevSoundMixer_SetSectorAmbient(room, longSound, 0.8f);
    drevSoundMixer_Tick(0.0f);
    drevSoundChannel* ambient = drevSoundMixer_pAmbient;
    ASSERT_NE(ambient, nullptr);
    EXPECT_NE(ambient->flags & DREVSOUND_LOOP, 0u);
    // The ambient loop starts silent and rises to 0.8 over half a second, 0.4 for each quarter
    // second.
    EXPECT_FLOAT_EQ(ambient->volume, 0.0f);
    drevSoundMixer_Tick(0.25f);
    EXPECT_FLOAT_EQ(ambient->volume, 0.4f);
    drevSoundMixer_Tick(0.25f);
    EXPECT_FLOAT_EQ(ambient->volume, 0.8f);
    // Not sent to joining players.
    static int sent;
    sent = 0;
    auto saved = drevNetThing_calls.sendPlaySound;
    drevNetThing_calls.sendPlaySound = [](drevThingRec*, const rendVector3*, drevSoundRec*, float, float, uint32_t,
                                          int, int, uint32_t) { sent++; };
    drevSoundMixer_PlaySound(shortSound, 1.0f, 0.0f, DREVSOUND_LOOP);
    // The ambient loop is left out, so only the second loop is sent.
    drevSoundMixer_SendLoopingSounds();
    drevNetThing_calls.sendPlaySound = saved;
    EXPECT_EQ(sent, 1);
    // The sound taken away: it fades out over half a second and stops.
    drevSoundMixer_SetSectorAmbient(room, nullptr, 0.0f);
    drevSoundMixer_Tick(0.0f);
    // The ambient channel is forgotten at once, but it keeps playing while it fades out.
    EXPECT_EQ(drevSoundMixer_pAmbient, nullptr);
    EXPECT_NE(ambient->flags & DREVSOUND_STOP_AT_FADE, 0u);
    drevSoundMixer_Tick(0.5f);
    EXPECT_EQ(ambient->sound, nullptr);
}

TEST_F(MixerTest, PauseResumeAndClose)
{
    drevSoundChannel* ch = drevSoundMixer_PlaySound(longSound, 1.0f, 0.0f, DREVSOUND_LOOP);
    drevSoundMixer_PauseAll();
    EXPECT_NE(ch->flags & DREVSOUND_PAUSED, 0u);
    // The headless buffer status is 0 while paused and 1 while playing.
    EXPECT_EQ(platAudio_BufferStatus(ch->buffer, nullptr), 0);
    drevSoundMixer_ResumeAll();
    EXPECT_EQ(ch->flags & DREVSOUND_PAUSED, 0u);
    EXPECT_EQ(platAudio_BufferStatus(ch->buffer, nullptr), 1);
    // Opening a mixer that is already open is refused with 0.
    EXPECT_EQ(drevSoundMixer_Open(8), 0); // already open
    drevSoundMixer_Close();
    // Closing frees every channel and gives back every use of the sound.
    EXPECT_EQ(longSound->useCount, 0);
    EXPECT_EQ(drevSoundMixer_PlaySound(longSound, 1.0f, 0.0f, 0), nullptr);
    // Closed, a sector's ambient sound takes no channel.
    drevSoundMixer_SetSectorAmbient(&world->aSectors[0], longSound, 1.0f);
    drevSoundMixer_Tick(0.1f);
    EXPECT_EQ(drevSoundMixer_pAmbient, nullptr);
    EXPECT_EQ(longSound->useCount, 0);
}

// A stopped ambient channel is forgotten: its slot may serve another sound,
// which the next sector change must leave alone.
TEST_F(MixerTest, AStoppedAmbientChannelIsForgotten)
{
    drevSectorRec* room = &world->aSectors[0];
    drevSoundMixer_SetSectorAmbient(room, longSound, 0.8f);
    drevSoundMixer_Tick(0.0f);
    ASSERT_NE(drevSoundMixer_pAmbient, nullptr);
    // Looking the channel up by id gives StopChannel the ambient channel itself.
    drevSoundMixer_StopChannel(drevSoundMixer_GetChannelById(drevSoundMixer_pAmbient->id));
    EXPECT_EQ(drevSoundMixer_pAmbient, nullptr);
    // This loop may take the slot the ambient sound left free.
    drevSoundChannel* other = drevSoundMixer_PlaySound(shortSound, 1.0f, 0.0f, DREVSOUND_LOOP);
    drevSoundMixer_SetSectorAmbient(room, nullptr, 0.0f);
    drevSoundMixer_Tick(0.1f);
    EXPECT_EQ(other->sound, shortSound);
    EXPECT_FLOAT_EQ(other->volume, 1.0f);
    // Neither a fade-out nor a stop mark reached the new occupant of the slot.
    EXPECT_EQ(other->flags & (DREVSOUND_FADE_DOWN | DREVSOUND_STOP_AT_FADE), 0u);
}

} // namespace
