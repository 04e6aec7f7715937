// The puppet track mixer: track state (start, takeover, fades, end
// behaviour, markers) advanced once per frame, and the node-by-node mix of
// the playing tracks into a model render thing's node matrices.
#include "Render/rendPuppet.h"

#include <cmath>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdMath.h"
#include "Render/rendCore.h"
#include "Render/rendKeyframe.h"
#include "Render/rendModel.h"
#include "Render/rendThing.h"

namespace {

// The entry-position tables hold 64 nodes; a bigger model cannot be mixed.
bool rendPuppet_ModelFits(const rendThing* thing)
{
    // A null thing, a thing that is not a model, or a model thing with no model passes; only a
    // model's node count is limited.
    if (!thing || thing->type != RENDTHING_MODEL || !thing->model)
        return true;
    return thing->model->numNodes >= 0 && thing->model->numNodes <= RENDPUPPET_MAX_NODES;
}

// Null for a null puppet or an index outside 0..RENDPUPPET_MAX_TRACKS-1, so the per-track setters
// below do nothing and return 0 for such input.
rendPuppetTrack* rendPuppet_GetTrack(rendPuppet* puppet, int track)
{
    if (!puppet || track < 0 || track >= RENDPUPPET_MAX_TRACKS)
        return nullptr;
    return &puppet->aTracks[track];
}

// The callback's first argument: null when the puppet has no render thing attached.
void* rendPuppet_Owner(const rendPuppet* puppet) { return puppet->thing ? puppet->thing->owner : nullptr; }

// Every end of a track reports 0 once and forgets the callback.
void rendPuppet_EndTrack(rendPuppet* puppet, int track)
{
    rendPuppetTrack* t = &puppet->aTracks[track];
    if (t->callback)
        t->callback(rendPuppet_Owner(puppet), track, 0);
    // Flags 0 marks the slot free: StartTrack takes such a slot first, Update skips it, and
    // MixNode ignores it once the keyframe is null.
    t->flags = 0;
    t->keyframe = nullptr;
    t->callback = nullptr;
}

// Positions beyond the model's own nodes are cleared too, so that a later
// keyframe never resumes from a stale entry of another keyframe.
void rendPuppet_ClearEntries(rendPuppetTrack* t) { memset(t->aEntryPos, 0, sizeof(t->aEntryPos)); }

// Calls the callback for the markers passed by an advance; stops early when
// the callback ends the track.
void rendPuppet_CallMarkers(rendPuppet* puppet, int track, float prev, float cur, int wraps)
{
    rendPuppetTrack* t = &puppet->aTracks[track];
    const rendKeyframe* kf = t->keyframe;
    // Markers past RENDKEYFRAME_MAX_MARKERS are never reported.
    int count = kf->numMarkers;
    if (count > RENDKEYFRAME_MAX_MARKERS)
        count = RENDKEYFRAME_MAX_MARKERS;
    for (int i = 0; i < count; i++) {
        // The callback may stop or restart this track; once the callback is gone or the keyframe
        // has changed, the remaining markers of the old keyframe are not reported.
        if (!t->callback || t->keyframe != kf)
            return;
        float frame = kf->aMarkerFrames[i];
        bool call;
        // No wrap: the early return treats markers as ordered by frame, so the first one beyond
        // cur ends the scan. A marker is called when it lies in (prev, cur], or at any frame up to
        // cur when prev is 0, so a marker at frame 0 fires on the first advance (prev 0, cur 3: a
        // marker at 0 is called).
        if (wraps == 0) {
            if (frame > cur)
                return;
            call = frame > prev || prev == 0.0f;
        } else if (wraps == 1) {
            call = frame > prev || frame <= cur;
        } else {
            // Two wraps (AdvanceTrack caps the count at 2): every marker was passed, and each is
            // reported once.
            call = true;
        }
        if (call)
            t->callback(rendPuppet_Owner(puppet), track, kf->aMarkerTypes[i]);
    }
}

} // namespace

rendPuppet* rendPuppet_New(rendThing* thing)
{
    // ModelFits fails only for a model thing with a model, so thing->model exists for the message;
    // nothing is allocated in that case.
    if (!rendPuppet_ModelFits(thing)) {
        STD_ERROR("A model of %d nodes cannot be animated (at most %d).\n", thing->model->numNodes,
                  RENDPUPPET_MAX_NODES);
        return nullptr;
    }
    rendPuppet* puppet = static_cast<rendPuppet*>(stdPlatform_pHS->alloc(sizeof(rendPuppet)));
    if (!puppet)
        return nullptr;
    // Zero-filling leaves every track free (flags 0) and the puppet unpaused.
    memset(puppet, 0, sizeof(*puppet));
    puppet->thing = thing;
    // BuildNodeMatrices finds the puppet through this back pointer; Reset below does not set it.
    if (thing)
        thing->puppet = puppet;
    return puppet;
}

int rendPuppet_Reset(rendPuppet* puppet, rendThing* thing)
{
    if (!puppet)
        return 0;
    if (!rendPuppet_ModelFits(thing)) {
        STD_ERROR("A model of %d nodes cannot be animated (at most %d).\n", thing->model->numNodes,
                  RENDPUPPET_MAX_NODES);
        return 0;
    }
    puppet->thing = thing;
    puppet->paused = 0;
    for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++) {
        rendPuppetTrack* t = &puppet->aTracks[i];
        t->curFrame = 0.0f;
        t->prevFrame = 0.0f;
        // Every track is ended, so each track that has a callback gets its 0 report, as for a
        // stop.
        rendPuppet_EndTrack(puppet, i);
    }
    return 1;
}

void rendPuppet_Free(rendPuppet* puppet)
{
    if (puppet)
        stdPlatform_pHS->free(puppet);
}

void rendPuppet_SetPaused(rendPuppet* puppet, int paused)
{
    if (puppet)
        puppet->paused = paused;
}

int rendPuppet_StartTrack(rendPuppet* puppet, rendKeyframe* keyframe, int lowPriority, int highPriority)
{
    if (!puppet || !keyframe)
        return -1;
    int track = -1;
    // A free slot is preferred.
    for (int i = 0; i < RENDPUPPET_MAX_TRACKS && track < 0; i++) {
        if (puppet->aTracks[i].flags == 0)
            track = i;
    }
    if (track < 0) {
        // Otherwise the first track that is fading out and will be freed at zero weight (neither
        // END_HOLD nor FADE_HOLDS) is taken over, and its callback gets 0. When all four tracks
        // are busy and none qualifies, -1 is returned.
        const uint32_t keep = RENDPUPPET_TRACK_END_HOLD | RENDPUPPET_TRACK_FADE_HOLDS;
        for (int i = 0; i < RENDPUPPET_MAX_TRACKS && track < 0; i++) {
            uint32_t f = puppet->aTracks[i].flags;
            if ((f & RENDPUPPET_TRACK_FADING_OUT) && !(f & keep))
                track = i;
        }
        if (track < 0)
            return -1;
        rendPuppet_EndTrack(puppet, track);
    }
    rendPuppetTrack* t = &puppet->aTracks[track];
    // Weight starts at 0, so the new track adds zero offsets to the mix until PlayTrack or
    // FadeInTrack raises it.
    t->speed = keyframe->fps;
    t->keyframe = keyframe;
    t->lowPriority = lowPriority;
    t->highPriority = highPriority;
    t->weight = 0.0f;
    rendPuppet_ClearEntries(t);
    t->curFrame = 0.0f;
    t->prevFrame = 0.0f;
    // The flags are replaced, so end behaviour bits must be set with SetTrackFlags after the
    // start.
    t->flags = RENDPUPPET_TRACK_IN_USE | RENDPUPPET_TRACK_PLAYING;
    return track;
}

int rendPuppet_StopTrack(rendPuppet* puppet, int track)
{
    if (!rendPuppet_GetTrack(puppet, track))
        return 0;
    rendPuppet_EndTrack(puppet, track);
    return 1;
}

void rendPuppet_RewindTrack(rendPuppet* puppet, int track)
{
    rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track);
    if (!t)
        return;
    // AdvanceEntries only walks forward from the stored positions, so going back to frame 0 needs
    // them cleared. The flag reset also drops HELD, fades and end behaviour; weight and speed are
    // kept.
    rendPuppet_ClearEntries(t);
    t->curFrame = 0.0f;
    t->prevFrame = 0.0f;
    t->flags = RENDPUPPET_TRACK_IN_USE | RENDPUPPET_TRACK_PLAYING;
}

int rendPuppet_SetTrackFlags(rendPuppet* puppet, int track, uint32_t bits)
{
    rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track);
    if (!t)
        return 0;
    // Bits are only ORed in; nothing here clears a flag.
    t->flags |= bits;
    return 1;
}

void rendPuppet_SetTrackCallback(rendPuppet* puppet, int track, rendPuppet_TrackCallback callback)
{
    if (rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track))
        t->callback = callback;
}

int rendPuppet_PlayTrack(rendPuppet* puppet, int track)
{
    rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track);
    if (!t)
        return 0;
    // Clearing HELD lets Update advance the track again, and weight jumps to 1. Fade bits are
    // kept, so a running fade-out continues downward from 1.
    t->flags = (t->flags & ~(uint32_t)RENDPUPPET_TRACK_HELD) | RENDPUPPET_TRACK_PLAYING;
    t->weight = 1.0f;
    return 1;
}

int rendPuppet_FadeInTrack(rendPuppet* puppet, int track, float seconds)
{
    rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track);
    if (!t)
        return 0;
    t->flags = (t->flags & ~(uint32_t)RENDPUPPET_TRACK_FADING_OUT) | RENDPUPPET_TRACK_FADING_IN |
               RENDPUPPET_TRACK_PLAYING;
    // fadeRate is weight per second: 0.5 s gives 2, so weight goes from 0 to 1 in half a second of
    // Update time. A non-positive time gives a one-second fade. The fade starts from the current
    // weight.
    t->fadeRate = seconds > 0.0f ? 1.0f / seconds : 1.0f;
    return 1;
}

int rendPuppet_FadeOutTrack(rendPuppet* puppet, int track, float seconds)
{
    rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track);
    if (!t)
        return 0;
    // Unlike fading in, PLAYING is not set here; a track that is not playing keeps fading without
    // being mixed.
    t->flags = (t->flags & ~(uint32_t)RENDPUPPET_TRACK_FADING_IN) | RENDPUPPET_TRACK_FADING_OUT;
    t->fadeRate = seconds > 0.0f ? 1.0f / seconds : 1.0f;
    return 1;
}

void rendPuppet_SetTrackSpeed(rendPuppet* puppet, int track, float framesPerSecond)
{
    if (rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track))
        t->speed = framesPerSecond;
}

void rendPuppet_SetTrackPriorities(rendPuppet* puppet, int track, int lowPriority, int highPriority)
{
    if (rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track)) {
        t->lowPriority = lowPriority;
        t->highPriority = highPriority;
    }
}

void rendPuppet_SetTrackValue(rendPuppet* puppet, int track, float value)
{
    rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track);
    if (!t)
        return;
    t->trackValue = value;
    // HAS_VALUE mirrors whether the value is non-zero.
    if (value != 0.0f)
        t->flags |= RENDPUPPET_TRACK_HAS_VALUE;
    else
        t->flags &= ~(uint32_t)RENDPUPPET_TRACK_HAS_VALUE;
}

void rendPuppet_AdvanceTrack(rendPuppet* puppet, int track, float frames)
{
    rendPuppetTrack* t = rendPuppet_GetTrack(puppet, track);
    // A zero step does nothing, so markers are not reported again for a step that does not move.
    if (!t || !t->keyframe || frames == 0.0f)
        return;
    const float frameCount = (float)t->keyframe->numFrames;
    // The step is measured from prevFrame, the last completed position, not from curFrame.
    const float prev = t->prevFrame;
    float cur = prev + frames;
    int wraps = 0;
    bool ends = false;
    // Reaching or passing the end picks one behaviour, tested in this order: END_STOP, END_HOLD,
    // END_FADE, then looping.
    if (cur >= frameCount) {
        if (t->flags & RENDPUPPET_TRACK_END_STOP) {
            cur = frameCount;
            ends = true;
        } else if (t->flags & RENDPUPPET_TRACK_END_HOLD) {
            cur = frameCount;
            t->flags |= RENDPUPPET_TRACK_HELD;
        } else if (t->flags & RENDPUPPET_TRACK_END_FADE) {
            cur = frameCount;
            // END_FADE holds the last frame and fades out over a quarter second (rate 4 per
            // second).
            t->fadeRate = 4.0f;
            t->flags = (t->flags & ~(uint32_t)RENDPUPPET_TRACK_FADING_IN) | RENDPUPPET_TRACK_FADING_OUT |
                       RENDPUPPET_TRACK_HELD;
        } else if (frameCount > 0.0f) {
            // Looping: w counts whole passes. With 10 frames, prev 8 and a step of 15, cur 23
            // gives w 2 and cur 3, so wraps is 2. Entries are cleared because the frame moved
            // back.
            float w = std::floor(cur / frameCount);
            wraps = w > 2.0f ? 2 : (int)w;
            cur -= w * frameCount;
            rendPuppet_ClearEntries(t);
        } else {
            cur = 0.0f; // an empty keyframe holds frame 0
        }
    }
    t->curFrame = cur;
    // Markers are reported before the end, so the callback sees the passed markers and then the 0
    // report.
    if (t->callback && t->keyframe->numMarkers > 0)
        rendPuppet_CallMarkers(puppet, track, prev, cur, wraps);
    // The keyframe test skips ending when a marker callback has already stopped the track, which
    // leaves keyframe null.
    if (ends && t->keyframe) {
        rendPuppet_EndTrack(puppet, track);
        return;
    }
    // On an END_STOP end prevFrame is left at its old value.
    t->prevFrame = cur;
}

int rendPuppet_Update(rendPuppet* puppet, float seconds)
{
    // A paused puppet reports 0 active tracks without looking at them.
    if (!puppet || puppet->paused)
        return 0;
    int active = 0;
    for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++) {
        rendPuppetTrack* t = &puppet->aTracks[i];
        if (t->flags == 0)
            continue;
        // Every occupied slot counts, including NO_UPDATE and held tracks.
        active++;
        if (t->flags & RENDPUPPET_TRACK_NO_UPDATE)
            continue;
        // A held track keeps its frame but still fades. speed * seconds turns time into frames: 30
        // fps over 0.1 s advances 3 frames.
        if (!(t->flags & RENDPUPPET_TRACK_HELD))
            rendPuppet_AdvanceTrack(puppet, i, t->speed * seconds);
        if (t->flags & RENDPUPPET_TRACK_FADING_IN) {
            t->weight += t->fadeRate * seconds;
            if (t->weight >= 1.0f) {
                t->weight = 1.0f;
                t->flags &= ~(uint32_t)RENDPUPPET_TRACK_FADING_IN;
            }
        } else if (t->flags & RENDPUPPET_TRACK_FADING_OUT) {
            t->weight -= t->fadeRate * seconds;
            if (t->weight <= 0.0f) {
                t->weight = 0.0f;
                // At zero weight a FADE_HOLDS track stays allocated, held at weight 0; any other
                // track ends and frees its slot.
                if (t->flags & RENDPUPPET_TRACK_FADE_HOLDS)
                    t->flags = (t->flags & ~(uint32_t)RENDPUPPET_TRACK_FADING_OUT) | RENDPUPPET_TRACK_HELD;
                else
                    rendPuppet_EndTrack(puppet, i);
            }
        }
    }
    return active;
}

namespace {

// The summed offsets from the rest pose of the tracks at one priority, with their summed weight.
struct rendPuppetSlot {
    rendVector3 pos;
    rendVector3 angles;
    float weight;
    int priority;
};

void rendPuppet_AddSlot(rendPuppetSlot* slot, const rendVector3* pos, const rendVector3* angles, float weight)
{
    rendVector_Add3Acc(&slot->pos, pos);
    rendVector_Add3Acc(&slot->angles, angles);
    slot->weight += weight;
}

void rendPuppet_NormalizeAngles(rendVector3* a)
{
    a->x = stdMath_NormalizeAngleSigned(a->x);
    a->y = stdMath_NormalizeAngleSigned(a->y);
    a->z = stdMath_NormalizeAngleSigned(a->z);
}

void rendPuppet_AdvanceEntries(rendPuppet* puppet)
{
    for (auto& t : puppet->aTracks) {
        if (!(t.flags & RENDPUPPET_TRACK_IN_USE) || !t.keyframe || !t.keyframe->aNodes)
            continue;
        // Capped at RENDPUPPET_MAX_NODES, the size of aEntryPos.
        int n = t.keyframe->numNodes < RENDPUPPET_MAX_NODES ? t.keyframe->numNodes : RENDPUPPET_MAX_NODES;
        for (int i = 0; i < n; i++) {
            const rendKeyframeNode* kn = &t.keyframe->aNodes[i];
            if (kn->numEntries <= 0 || !kn->aEntries)
                continue;
            int pos = t.aEntryPos[i];
            // A stored position out of range for this keyframe restarts the search at entry 0.
            if (pos < 0 || pos >= kn->numEntries)
                pos = 0;
            // Moves forward to the last entry whose frame is at or before curFrame: entries at
            // frames 0, 5 and 12 with curFrame 7 give position 1. The walk never moves back, which
            // is why a rewind or loop clears the positions.
            while (pos + 1 < kn->numEntries && kn->aEntries[pos + 1].frame <= t.curFrame)
                pos++;
            t.aEntryPos[i] = pos;
        }
    }
}

// Offsets of one track's pose of node k from the node's rest pose, scaled by
// a weight below 1; false when the track has nothing for the node.
bool rendPuppet_TrackOffsets(const rendPuppetTrack* t, const rendHierarchyNode* node, int k, rendVector3* pos,
                             rendVector3* angles)
{
    // MixNode calls this only for k below both the keyframe's and the model's node counts, and the
    // model holds at most 64 nodes, so aNodes[k] and aEntryPos[k] are in range.
    const rendKeyframeNode* kn = &t->keyframe->aNodes[k];
    int e = t->aEntryPos[k];
    if (e < 0 || e >= kn->numEntries)
        e = 0;
    const rendKeyframeEntry* entry = &kn->aEntries[e];
    // The pose is extrapolated linearly from the entry by u frames along the per-frame deltas:
    // entry frame 5, curFrame 7 and dPosition.x 0.5 add 1.0 to x.
    float u = t->curFrame - entry->frame;
    *pos = entry->position;
    *angles = entry->angles;
    if (entry->flags & RENDKEYFRAME_MOVE_POSITION) {
        pos->x += u * entry->dPosition.x;
        pos->y += u * entry->dPosition.y;
        pos->z += u * entry->dPosition.z;
    }
    if (entry->flags & RENDKEYFRAME_MOVE_ANGLES) {
        angles->x += u * entry->dAngles.x;
        angles->y += u * entry->dAngles.y;
        angles->z += u * entry->dAngles.z;
    }
    // Subtracting the rest pose makes the tracks blend as offsets; the angle offsets are wrapped
    // to a signed range before weighting.
    rendVector_Sub3Acc(pos, &node->position);
    rendVector_Sub3Acc(angles, &node->angles);
    rendPuppet_NormalizeAngles(angles);
    // A weight of 1 or more is not applied here; MixNode divides by the summed weight instead.
    if (t->weight < 1.0f) {
        rendVector_Scale3InPlace(pos, t->weight);
        rendVector_Scale3InPlace(angles, t->weight);
    }
    return true;
}

void rendPuppet_MixNode(rendPuppet* puppet, rendThing* thing, int k)
{
    const rendHierarchyNode* node = &thing->model->aNodes[k];
    // Both slots start at priority 0 and weight 0, so a track whose priority is below 0 never
    // contributes.
    rendPuppetSlot best = {};
    rendPuppetSlot second = {};
    for (const auto& t : puppet->aTracks) {
        if (!t.keyframe || !(t.flags & RENDPUPPET_TRACK_PLAYING) || !t.keyframe->aNodes)
            continue;
        if (k >= t.keyframe->numNodes)
            continue;
        const rendKeyframeNode* kn = &t.keyframe->aNodes[k];
        // A track uses its high priority on nodes whose type mask shares a bit with the
        // keyframe's, and its low priority elsewhere.
        int p = (t.keyframe->typeMask & node->typeMask) ? t.highPriority : t.lowPriority;
        // A track is skipped below the second slot, or below the best slot once that is at full
        // weight.
        if (kn->numEntries <= 0 || !kn->aEntries || p < second.priority ||
            (p < best.priority && best.weight >= 1.0f))
            continue;
        rendVector3 pos, angles;
        rendPuppet_TrackOffsets(&t, node, k, &pos, &angles);
        // Equal priority adds to the best slot; a higher one demotes best to second and drops the
        // old second; one between the two replaces second; one equal to second adds to it.
        if (p == best.priority) {
            rendPuppet_AddSlot(&best, &pos, &angles, t.weight);
        } else if (p > best.priority) {
            second = best;
            best = {pos, angles, t.weight, p};
        } else if (p > second.priority) {
            second = {pos, angles, t.weight, p};
        } else {
            rendPuppet_AddSlot(&second, &pos, &angles, t.weight);
        }
    }
    // A best slot short of full weight is filled from second's averaged offsets, scaled by the
    // missing weight: best weight 0.25 takes 0.75 of second.
    if (best.weight < 1.0f && second.weight > 0.0f) {
        if (second.weight > 1.0f) {
            rendVector_Scale3InPlace(&second.pos, 1.0f / second.weight);
            rendVector_Scale3InPlace(&second.angles, 1.0f / second.weight);
        }
        float rest = 1.0f - best.weight;
        best.pos.x += rest * second.pos.x;
        best.pos.y += rest * second.pos.y;
        best.pos.z += rest * second.pos.z;
        best.angles.x += rest * second.angles.x;
        best.angles.y += rest * second.angles.y;
        best.angles.z += rest * second.angles.z;
    } else if (best.weight > 1.0f) {
        rendVector_Scale3InPlace(&best.pos, 1.0f / best.weight);
        rendVector_Scale3InPlace(&best.angles, 1.0f / best.weight);
    }
    // Back from offsets to an absolute pose by adding the rest pose.
    rendPuppet_NormalizeAngles(&best.angles);
    rendVector_Add3Acc(&best.pos, &node->position);
    rendVector_Add3Acc(&best.angles, &node->angles);
    rendMatrix_BuildRotateTranslate(&thing->aNodeMatrices[k], &best.angles, &best.pos);
    const rendVector3* extra = &thing->aNodeExtraAngles[k];
    // Per-node extra angles are applied after the keyframe pose, and only when one of them is
    // non-zero.
    if (extra->x != 0.0f || extra->y != 0.0f || extra->z != 0.0f)
        rendMatrix_PostRotate(&thing->aNodeMatrices[k], extra);
}

} // namespace

void rendPuppet_BuildNodeMatrices(rendThing* thing, const rendMatrix34* world)
{
    // A frozen thing keeps its node matrices and frame number.
    if (!thing || thing->frozen)
        return;
    rendModel* model = thing->type == RENDTHING_MODEL ? thing->model : nullptr;
    if (!model || !model->aNodes || model->numNodes <= 0 || !thing->aNodeMatrices)
        return;
    rendPuppet* puppet = thing->puppet;
    // Without a puppet, while paused, or for a model that is too large, every node takes its base
    // matrix.
    if (!puppet || puppet->paused || !rendPuppet_ModelFits(thing)) {
        for (int k = 0; k < model->numNodes; k++)
            thing->aNodeMatrices[k] = model->aNodes[k].baseMatrix;
    } else {
        // Entry positions must be brought up to curFrame before any node is mixed.
        rendPuppet_AdvanceEntries(puppet);
        for (int k = 0; k < model->numNodes; k++)
            rendPuppet_MixNode(puppet, thing, k);
    }
    // Runs after every node's local matrix is set, starting from node 0 with the world matrix.
    rendThing_AccumulateNodeMatrices(thing, &model->aNodes[0], world);
    thing->frame = rendCore_frameNumber;
}
