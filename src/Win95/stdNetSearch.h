// Finding sessions and joining one: a search asks the local network or one
// address, the answers gathered become the session list, and a join opens a
// listed session at the address that answered. The operations are declared
// in stdNet.h.
#pragma once

struct platNetAddr;
struct stdNetDatagram;

// A host's answer to a search, kept while one runs.
void stdNetSearch_Gather(const platNetAddr& from, const stdNetDatagram& m);
