// World-state messages: surfaces, sectors, AI actor blocks, inventory bins,
// animation slots, puppet states, queued timers, the camera state, palette
// effects and a block of further engine state. Each builder fills the shared
// message record and sends it reliably (message 3 only while the adjoins
// stay on); each handler reads the whole record before it changes anything.
#pragma once
#include <cstdint>

struct drevAIActor;
struct drevAnimSlot;
struct drevSectorRec;
struct drevThingRec;
struct drevSurfaceRec;
struct drevThingRec;
struct drevTimerRec;
struct drevNetMsgRec;

// The senders of sector, surface and animation changes, in a table so that
// the world's and the animations' tests can watch what goes out. Each entry
// starts as the real sender; tests replace entries and put them back. The
// drevNetWorld_ functions of these names forward to their entries.
struct drevNetWorldCalls {
    void (*sendSector)(drevSectorRec* sector, int target, uint32_t outputs);
    void (*sendSectorFlags)(drevSectorRec* sector, int target, uint32_t outputs);
    void (*sendSurface)(drevSurfaceRec* surface, int target, uint32_t outputs);
    void (*sendAnim)(drevAnimSlot* slot, int target, uint32_t outputs);
};
extern drevNetWorldCalls drevNetWorld_calls;
extern const drevNetWorldCalls drevNetWorld_defaultCalls;

void drevNetWorld_SendSector(drevSectorRec* sector, int target, uint32_t outputs);
void drevNetWorld_SendSectorFlags(drevSectorRec* sector, int target, uint32_t outputs);
void drevNetWorld_SendSurface(drevSurfaceRec* surface, int target, uint32_t outputs);
void drevNetWorld_SendAIState(drevAIActor* actor, int target, uint32_t outputs);
void drevNetWorld_SendBin(drevThingRec* thing, int bin, int target, uint32_t outputs);
void drevNetWorld_SendAnim(drevAnimSlot* slot, int target, uint32_t outputs);
void drevNetWorld_SendPuppetState(drevThingRec* thing, int target, uint32_t outputs);
void drevNetWorld_SendTimer(void* timer, int target, uint32_t outputs);
void drevNetWorld_SendCameraState(int target, uint32_t outputs);
void drevNetWorld_SendPalEffects(int target, uint32_t outputs);
void drevNetWorld_SendMusicState(int target, uint32_t outputs);

// The handlers (entries of drevNetMsgTable).
int drevNetWorld_HandleSectorFlags(drevNetMsgRec* msg);
int drevNetWorld_HandleSurface(drevNetMsgRec* msg);
int drevNetWorld_HandleAIState(drevNetMsgRec* msg);
int drevNetWorld_HandleBin(drevNetMsgRec* msg);
int drevNetWorld_HandleAnim(drevNetMsgRec* msg);
int drevNetWorld_HandleSector(drevNetMsgRec* msg);
int drevNetWorld_HandlePuppetState(drevNetMsgRec* msg);
int drevNetWorld_HandleTimer(drevNetMsgRec* msg);
int drevNetWorld_HandleCameraState(drevNetMsgRec* msg);
int drevNetWorld_HandlePalEffects(drevNetMsgRec* msg);
int drevNetWorld_HandleMusicState(drevNetMsgRec* msg);
