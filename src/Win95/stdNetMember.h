// A member's side of the transport: it talks to its host alone, takes the
// host's numbered events in order (holding those that come early), says what
// it has received, which also tells the host it is alive, and takes the
// messages relayed to its players.
#pragma once
#include "Win95/stdNet.h"

struct platNetAddr;

// A datagram that came while this machine is a member of a session.
void stdNetMember_Handle(const platNetAddr& from, const stdNetDatagram& m);
// Acknowledges the events taken so far (the host's sign that the member lives).
void stdNetMember_SayAlive();
// Says it is alive when it has been quiet for the keep-alive time.
void stdNetMember_Serve();
// Tells the host the member leaves.
void stdNetMember_Leave();
// A request of the kind to the host, with the proof its join's answer
// carried (the host's sign that this member receives at its address).
stdNetDatagram stdNetMember_Request(uint8_t kind);
