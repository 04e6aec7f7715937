// Fuzz seeds of the transport's datagram decoding: one well-formed datagram
// of each kind, written with the transport's own encoder, and a few
// damaged ones. Player 7 and request 3 are what the target's member takes
// for its own player and join.
#include "genCore.h"

#include "Win95/stdNet.h"

#include <cstring>

namespace {

genBytes Encode(const stdNetDatagram& m)
{
    uint8_t bytes[4096];
    const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
    return genBytes(bytes, bytes + n);
}

bool WriteSeeds(const std::string& folder)
{
    std::vector<genBytes> seeds;
    stdNetDatagram m{};
    const uint8_t app[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    memcpy(m.guid, app, 16);
    memcpy(m.desc.application, app, 16);
    memcpy(m.desc.name, u"Arena:ep:lvl", 26);
    m.desc.maxPlayers = 8;
    memcpy(m.player.shortName, u"Guest", 12);
    m.player.id = 7;
    m.requestId = 3;
    const uint8_t payload[5] = {1, 2, 3, 4, 5};
    m.payload = payload;
    m.payloadSize = 5;
    m.from = 7;
    m.numPlayers = 2;
    m.players[0].id = 1;
    m.players[1].id = 7;
    for (uint8_t kind = STDNET_MSG_ENUM; kind <= STDNET_MSG_PLAYERSREPLY; kind++) {
        m.kind = kind;
        if (kind == STDNET_MSG_NOTIFY) {
            for (uint8_t e = STDNET_EVENT_PLAYERCREATED; e <= STDNET_EVENT_LETGO; e++) {
                m.event = e;
                seeds.push_back(Encode(m));
            }
            continue;
        }
        seeds.push_back(Encode(m));
    }
    genBytes cut = seeds.back();
    cut.resize(cut.size() - 3);
    seeds.push_back(cut);
    genBytes bad = seeds[0];
    bad[0] = 'X';
    seeds.push_back(bad);
    bool ok = true;
    for (size_t i = 0; i < seeds.size(); i++)
        ok &= !seeds[i].empty() && genCore_WriteFile(folder + "/seed" + std::to_string(i) + ".bin", seeds[i]);
    return ok;
}

} // namespace

GEN_SEEDS("fuzz_net", WriteSeeds);
