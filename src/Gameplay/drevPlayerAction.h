// Actions players and AI actors share: activating what lies in front of a
// thing, jumping, and warping a thing to a player start.
#pragma once

struct drevThingRec;

void drevPlayerAction_Activate(drevThingRec* thing);
void drevPlayerAction_Jump(drevThingRec* thing, float factor);
void drevPlayerAction_WarpToStart(drevThingRec* thing, int startNumber);
