// Reading helpers the message handlers share.
#include "Net/drevNetCodec.h"

#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "World/drevWorld.h"

bool drevNet_ReadPlainName(stdByteReader& r, size_t fieldSize, char* out)
{
    out[0] = 0;
    const uint8_t* p = r.Span(fieldSize);
    if (!p)
        return false;
    const size_t n = strnlen(reinterpret_cast<const char*>(p), fieldSize);
    if (n == 0 || n == fieldSize)
        return false;
    memcpy(out, p, n + 1);
    return drevWorld_IsPlainName(out);
}

drevCogRec* drevNet_CogByIndex(int32_t index)
{
    if (index < 0 || index > 0xFFFF)
        return nullptr;
    const drevWorldRec* world = (index & DREVWORLD_STATIC_INDEX) ? drevMain_pStaticWorld : drevMain_pCurrentWorld;
    const int i = index & ~DREVWORLD_STATIC_INDEX;
    return world && i < world->numCogs ? &world->aCogs[i] : nullptr;
}
