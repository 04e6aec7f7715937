// The session's players as this machine knows them (the host keeps the list
// and who owns each; a member learns it from the host's events) and the
// groups a host makes. The operations on them are declared in stdNet.h.
#pragma once
#include <cstdint>

struct stdNetPlayerRec;

int stdNetPlayers_Count();
// Null when no player has the id.
stdNetPlayerRec* stdNetPlayers_Find(uint32_t id);
void stdNetPlayers_Remove(uint32_t id);
// One of this machine's own players.
bool stdNetPlayers_IsLocal(uint32_t id);
