// Actions players and AI actors share: activating what lies in front of a
// thing, jumping, and warping a thing to a player start.
#pragma once

struct drevThingRec;

void drevPlayerAction_Activate(drevThingRec* thing);
// The jump and the warp the script verbs, the puppet markers, the AI and the
// console commands call, which tests replace; each entry starts as this
// module's own and each public function of the same name forwards to its entry.
struct drevPlayerActionCalls {
    void (*jump)(drevThingRec* thing, float factor);
    void (*warpToStart)(drevThingRec* thing, int startNumber);
};
extern drevPlayerActionCalls drevPlayerAction_calls;
extern const drevPlayerActionCalls drevPlayerAction_defaultCalls;

// The script verbs and the puppet markers call it.
void drevPlayerAction_Jump(drevThingRec* thing, float factor);
void drevPlayerAction_WarpToStart(drevThingRec* thing, int startNumber);
