// The host's side of the transport: it answers searches and joins, keeps
// the members and who owns each player, relays messages and tells members
// about players and the description through numbered events, sent again
// until acknowledged. The session operations a host alone performs
// (stdNet_HostSession, stdNet_SetSessionDesc ...) are declared in stdNet.h.
#pragma once
#include <cstdint>

struct platNetAddr;
struct stdNetDatagram;
struct stdNetPlayer;

// A datagram of the hosted session (or a search) from the address.
void stdNetHost_Handle(const platNetAddr& from, const stdNetDatagram& m);
// Lets go of members whose time is up and sends unacknowledged events again.
void stdNetHost_Serve();
// Tells every member that has shown its proof, but one (-1: none).
void stdNetHost_Broadcast(int exceptMember, uint8_t event, const stdNetPlayer* player);
// A player of the owner (-1 the host itself, else a member index) with the
// next id; 0 when the session is full.
uint32_t stdNetHost_AddPlayer(const stdNetPlayer& names, int owner);
// Relays one message from a player of fromMember (-1: the host's own).
void stdNetHost_Route(int fromMember, uint32_t from, uint32_t to, const uint8_t* data, int size);
// Tells the members the session is over.
void stdNetHost_EndSession();
