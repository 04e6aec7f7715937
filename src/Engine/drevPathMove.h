// Path movement: doors, lifts and platforms that travel between frames.
// Until the module lands, each operation below is a slot with a default that
// the module or a test may replace (the parameter reader's default fills the
// path part's frames).
#pragma once

struct drevThingRec;
struct stdTextFileArg;
struct rendVector3;

extern void (*drevPathMove_Tick)(drevThingRec* thing, float dt);
extern void (*drevPathMove_CopyFramesOffset)(drevThingRec* thing, const drevThingRec* templateThing,
                                             const rendVector3* offset);
extern int (*drevPathMove_ParseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
