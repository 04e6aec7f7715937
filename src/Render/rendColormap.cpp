// Colormaps: light rows, translucency and 16-bit tables of one palette, read
// from and written to ".cmp" files, plus the current and palette colormaps
// that the draw list stamps on faces and the display shows.
#include "Render/rendColormap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "Platform/platFpu.h"
#include "Render/rendCore.h"
#include "Win95/std3D.h"

const stdColorFormat rendColormap_colorFormat16 = {STDCOLOR_RGB, 16, 5, 6, 5, 11, 5, 0, 3, 2, 3, 0, 0, 0};

rendColormap* rendColormap_pCurrent = nullptr;
rendColormap* rendColormap_pPalette = nullptr;

namespace {

const uint8_t kMagic[4] = {'C', 'M', 'P', ' '};
// The file's second 16-bit-to-index table is for 5-5-5 pixels.
const stdColorFormat kFormat555 = {STDCOLOR_RGB, 16, 5, 5, 5, 10, 5, 0, 3, 3, 3, 0, 0, 0};
const size_t kLightBlockSize = RENDCOLORMAP_LIGHT_SIZE + 256;
const size_t kTranslucencyBlockSize = RENDCOLORMAP_TRANSLUCENCY_SIZE + 256;
const size_t kLargestFile = RENDCOLORMAP_HEADER_SIZE + 768 + RENDCOLORMAP_LIGHT_SIZE +
                            RENDCOLORMAP_TRANSLUCENCY_SIZE + 2 * RENDCOLORMAP_RGB_TO_INDEX_SIZE;

rendColormap_SetPaletteFn rendColormap_pfnSetD3DPalette = std3D_SetPalette;

// Only a renderer drawing through Direct3D takes the palette there.
void HandPaletteToDirect3D(const rendColormap* cmap)
{
    if (cmap && rendCore_hardware > 0 && rendColormap_pfnSetD3DPalette)
        rendColormap_pfnSetD3DPalette(cmap->palette, 90);
}

uint8_t* AlignUp256(void* block) { return (uint8_t*)(((uintptr_t)block + 255) & ~(uintptr_t)255); }

// The nearest palette entry among 1..254: entries 0 and 255 are kept for
// black and white and never result from a search.
uint8_t NearestIndex(const uint8_t* palette, float red, float green, float blue)
{
    return (uint8_t)(stdColor_FindClosestIndex(palette + 3, 254, red, green, blue) + 1);
}

uint32_t Pack(int red, int green, int blue, const stdColorFormat* format)
{
    return ((uint32_t)(red >> format->redLoss) << format->redShift) |
           ((uint32_t)(green >> format->greenLoss) << format->greenShift) |
           ((uint32_t)(blue >> format->blueLoss) << format->blueShift);
}

// Reads up to `limit` bytes of an open file; the caller frees the block.
uint8_t* ReadUpTo(stdFile_t file, size_t limit, size_t* outSize)
{
    uint8_t* data = (uint8_t*)stdPlatform_pHS->alloc(limit);
    if (!data)
        return nullptr;
    size_t got = 0;
    while (got < limit) {
        size_t n = stdPlatform_pHS->fileRead(file, data + got, limit - got);
        if (n == 0)
            break;
        got += n;
    }
    *outSize = got;
    return data;
}

void FreeTables(rendColormap* cmap)
{
    if (cmap->pLightLevelsBlock)
        stdPlatform_pHS->free(cmap->pLightLevelsBlock);
    if (cmap->aLightLevels16)
        stdPlatform_pHS->free(cmap->aLightLevels16);
    if (cmap->pTranslucencyBlock)
        stdPlatform_pHS->free(cmap->pTranslucencyBlock);
    if (cmap->aRgbToIndex)
        stdPlatform_pHS->free(cmap->aRgbToIndex);
    cmap->pLightLevelsBlock = nullptr;
    cmap->aLightLevels = nullptr;
    cmap->aLightLevels16 = nullptr;
    cmap->pTranslucencyBlock = nullptr;
    cmap->aTranslucency = nullptr;
    cmap->aRgbToIndex = nullptr;
}

bool AllocLightBlock(rendColormap* cmap)
{
    cmap->pLightLevelsBlock = stdPlatform_pHS->alloc(kLightBlockSize);
    if (!cmap->pLightLevelsBlock)
        return false;
    cmap->aLightLevels = AlignUp256(cmap->pLightLevelsBlock);
    return true;
}

// Every drawer of the 16-bit path may read these, so a colormap whose file
// carries none gets them built from its palette here.
void Ensure16BitTables(rendColormap* cmap)
{
    if (!cmap->aLightLevels16) {
        cmap->aLightLevels16 = (uint16_t*)stdPlatform_pHS->alloc(RENDCOLORMAP_LIGHT_SIZE * sizeof(uint16_t));
        if (cmap->aLightLevels16)
            rendColormap_Build16BitLightTable(cmap->aLightLevels16, cmap->palette, 0, 0, 0,
                                              &rendColormap_colorFormat16);
    }
    if (cmap->aTranslucency && !cmap->aRgbToIndex) {
        cmap->aRgbToIndex = (uint8_t*)stdPlatform_pHS->alloc(RENDCOLORMAP_RGB_TO_INDEX_SIZE);
        if (cmap->aRgbToIndex)
            rendColormap_BuildRgbToIndex(cmap->aRgbToIndex, cmap->palette, &rendColormap_colorFormat16);
    }
}

int FallBackToGreyRamp(rendColormap* cmap, const char* fileName, const char* why)
{
    STD_WARNING("Colormap '%s' %s; using the grey ramp.\n", fileName, why);
    FreeTables(cmap);
    rendColormap_MakeGreyRamp(cmap);
    Ensure16BitTables(cmap);
    return 1;
}

// Fills the record from the file's bytes; a false result leaves the tables
// read so far for the caller to drop.
bool ParseBody(stdByteReader& in, rendColormap* cmap, const char** why)
{
    *why = "is cut short";
    in.Bytes(cmap->palette, sizeof cmap->palette);
    if (!in.Ok())
        return false;
    if (cmap->flags & RENDCOLORMAP_16BIT) {
        cmap->aLightLevels16 = (uint16_t*)stdPlatform_pHS->alloc(RENDCOLORMAP_LIGHT_SIZE * sizeof(uint16_t));
        if (!cmap->aLightLevels16) {
            *why = "does not fit in memory";
            return false;
        }
        rendColormap_Build16BitLightTable(cmap->aLightLevels16, cmap->palette, 0, 0, 0, &rendColormap_colorFormat16);
    }
    if (!AllocLightBlock(cmap)) {
        *why = "does not fit in memory";
        return false;
    }
    if (!in.Bytes(cmap->aLightLevels, RENDCOLORMAP_LIGHT_SIZE))
        return false;
    if (cmap->flags & RENDCOLORMAP_TRANSLUCENT) {
        cmap->pTranslucencyBlock = stdPlatform_pHS->alloc(kTranslucencyBlockSize);
        if (!cmap->pTranslucencyBlock) {
            *why = "does not fit in memory";
            return false;
        }
        cmap->aTranslucency = AlignUp256(cmap->pTranslucencyBlock);
        if (!in.Bytes(cmap->aTranslucency, RENDCOLORMAP_TRANSLUCENCY_SIZE))
            return false;
        if (cmap->flags & RENDCOLORMAP_16BIT) {
            cmap->aRgbToIndex = (uint8_t*)stdPlatform_pHS->alloc(RENDCOLORMAP_RGB_TO_INDEX_SIZE);
            if (!cmap->aRgbToIndex) {
                *why = "does not fit in memory";
                return false;
            }
            if (!in.Bytes(cmap->aRgbToIndex, RENDCOLORMAP_RGB_TO_INDEX_SIZE) ||
                !in.Skip(RENDCOLORMAP_RGB_TO_INDEX_SIZE))
                return false;
        }
    }
    return true;
}

void SetName(rendColormap* cmap, const char* fileName)
{
    const char* name = stdCore_FileNameFromPath(fileName);
    strncpy(cmap->name, name, sizeof cmap->name - 1);
    cmap->name[sizeof cmap->name - 1] = '\0';
}

} // namespace

int rendColormap_Read(const char* fileName, rendColormap* cmap)
{
    stdFile_t file = stdPlatform_pHS->fileOpen(fileName, "rb");
    if (!file)
        return 0;
    // The record's tables are filled afresh; pointers left in it are not ours.
    cmap->pLightLevelsBlock = nullptr;
    cmap->aLightLevels = nullptr;
    cmap->aLightLevels16 = nullptr;
    cmap->pTranslucencyBlock = nullptr;
    cmap->aTranslucency = nullptr;
    cmap->aRgbToIndex = nullptr;
    SetName(cmap, fileName);

    size_t size = 0;
    uint8_t* data = ReadUpTo(file, kLargestFile, &size);
    stdPlatform_pHS->fileClose(file);
    if (!data)
        return FallBackToGreyRamp(cmap, fileName, "does not fit in memory");

    stdByteReader in(data, size);
    uint8_t magic[4];
    in.Bytes(magic, 4);
    in.U32(); // version: any
    cmap->flags = in.U32();
    cmap->tintRed = in.F32();
    cmap->tintGreen = in.F32();
    cmap->tintBlue = in.F32();
    in.Skip(40);
    const char* why = "has no colormap header";
    bool ok = in.Ok() && memcmp(magic, kMagic, 4) == 0;
    // The tint multiplies colours that become integers: a nan or an infinity is refused.
    if (ok && !(std::isfinite(cmap->tintRed) && std::isfinite(cmap->tintGreen) && std::isfinite(cmap->tintBlue))) {
        why = "has a tint that is not a finite number";
        ok = false;
    }
    ok = ok && ParseBody(in, cmap, &why);
    stdPlatform_pHS->free(data);
    if (!ok)
        return FallBackToGreyRamp(cmap, fileName, why);
    Ensure16BitTables(cmap);
    return 1;
}

rendColormap* rendColormap_Load(const char* fileName)
{
    rendColormap* cmap = (rendColormap*)stdPlatform_pHS->alloc(sizeof(rendColormap));
    if (!cmap)
        return nullptr;
    memset(cmap, 0, sizeof *cmap);
    if (!rendColormap_Read(fileName, cmap)) {
        stdPlatform_pHS->free(cmap);
        return nullptr;
    }
    return cmap;
}

void rendColormap_FreeContents(rendColormap* cmap)
{
    if (cmap)
        FreeTables(cmap);
}

void rendColormap_Free(rendColormap* cmap)
{
    if (!cmap)
        return;
    FreeTables(cmap);
    stdPlatform_pHS->free(cmap);
}

int rendColormap_Write(const char* fileName, const rendColormap* cmap)
{
    stdByteWriter out;
    out.Bytes(kMagic, 4);
    out.U32(RENDCOLORMAP_FILE_VERSION);
    out.U32(cmap->flags);
    out.F32(cmap->tintRed);
    out.F32(cmap->tintGreen);
    out.F32(cmap->tintBlue);
    out.Zeros(40);
    out.Bytes(cmap->palette, sizeof cmap->palette);
    if (cmap->aLightLevels)
        out.Bytes(cmap->aLightLevels, RENDCOLORMAP_LIGHT_SIZE);
    else
        out.Zeros(RENDCOLORMAP_LIGHT_SIZE);
    if (cmap->flags & RENDCOLORMAP_TRANSLUCENT) {
        if (cmap->aTranslucency)
            out.Bytes(cmap->aTranslucency, RENDCOLORMAP_TRANSLUCENCY_SIZE);
        else
            out.Zeros(RENDCOLORMAP_TRANSLUCENCY_SIZE);
        if (cmap->flags & RENDCOLORMAP_16BIT) {
            // A record keeps only the 5-6-5 table; the 5-5-5 one is rebuilt
            // from the palette.
            size_t at = out.Size();
            out.Zeros(2 * RENDCOLORMAP_RGB_TO_INDEX_SIZE);
            uint8_t* tables = out.bytes.data() + at;
            if (cmap->aRgbToIndex)
                memcpy(tables, cmap->aRgbToIndex, RENDCOLORMAP_RGB_TO_INDEX_SIZE);
            else
                rendColormap_BuildRgbToIndex(tables, cmap->palette, &rendColormap_colorFormat16);
            rendColormap_BuildRgbToIndex(tables + RENDCOLORMAP_RGB_TO_INDEX_SIZE, cmap->palette, &kFormat555);
        }
    }
    stdFile_t file = stdPlatform_pHS->fileOpen(fileName, "wb");
    if (!file)
        return 0;
    size_t written = stdPlatform_pHS->fileWrite(file, out.bytes.data(), out.Size());
    stdPlatform_pHS->fileClose(file);
    return written == out.Size() ? 1 : 0;
}

rendColormap_SetPaletteFn rendColormap_SetD3DPaletteHook(rendColormap_SetPaletteFn fn)
{
    rendColormap_SetPaletteFn previous = rendColormap_pfnSetD3DPalette;
    rendColormap_pfnSetD3DPalette = fn;
    return previous;
}

int rendColormap_SetCurrent(rendColormap* cmap)
{
    rendColormap_pCurrent = cmap;
    if (!rendColormap_pPalette && cmap) {
        rendColormap_pPalette = cmap;
        HandPaletteToDirect3D(cmap);
    }
    return 1;
}

int rendColormap_SetPaletteColormap(rendColormap* cmap)
{
    if (rendColormap_pPalette == cmap)
        return 1;
    rendColormap_pPalette = cmap;
    HandPaletteToDirect3D(cmap);
    return 1;
}

int rendColormap_MakeGreyRamp(rendColormap* cmap)
{
    strcpy(cmap->name, "GREYRAMP.CMP");
    cmap->flags = 0;
    cmap->tintRed = cmap->tintGreen = cmap->tintBlue = 1.0f;
    for (int i = 0; i < 256; i++)
        cmap->palette[3 * i] = cmap->palette[3 * i + 1] = cmap->palette[3 * i + 2] = (uint8_t)i;
    cmap->aTranslucency = nullptr;
    cmap->pTranslucencyBlock = nullptr;
    cmap->aLightLevels16 = nullptr;
    cmap->aRgbToIndex = nullptr;
    if (!AllocLightBlock(cmap))
        return 0;
    // On a grey palette index i is grey level i, so level L shows i x L / 63.
    for (int level = 0; level < RENDCOLORMAP_LIGHT_LEVELS; level++)
        for (int i = 0; i < 256; i++)
            cmap->aLightLevels[level * 256 + i] = (uint8_t)((i * level + 31) / 63);
    return 1;
}

int rendColormap_BuildLightLevels(uint8_t* table, const uint8_t* palette, uint8_t red, uint8_t green, uint8_t blue)
{
    for (int i = 0; i < 32; i++)
        for (int row = 0; row < RENDCOLORMAP_LIGHT_LEVELS; row++)
            table[row * 256 + i] = (uint8_t)i;
    for (int i = 32; i < 256; i++) {
        float r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
        const float dr = ((float)red - r) / 63.0f;
        const float dg = ((float)green - g) / 63.0f;
        const float db = ((float)blue - b) / 63.0f;
        table[63 * 256 + i] = (uint8_t)i;
        for (int row = 62; row >= 0; row--) {
            r += dr;
            g += dg;
            b += db;
            table[row * 256 + i] = NearestIndex(palette, r, g, b);
        }
    }
    return 1;
}

int rendColormap_Build16BitLightTable(uint16_t* table, const uint8_t* palette, uint8_t red, uint8_t green,
                                      uint8_t blue, const stdColorFormat* format)
{
    for (int i = 0; i < 256; i++) {
        const int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
        for (int row = 0; row < RENDCOLORMAP_LIGHT_LEVELS; row++) {
            if (i < 32) {
                table[row * 256 + i] = (uint16_t)Pack(r, g, b, format);
                continue;
            }
            const float t = (float)(64 - row) / 64.0f;
            const int rr = platFpu_NearestEven(r + t * (float)(red - r));
            const int gg = platFpu_NearestEven(g + t * (float)(green - g));
            const int bb = platFpu_NearestEven(b + t * (float)(blue - b));
            table[row * 256 + i] = (uint16_t)Pack(rr, gg, bb, format);
        }
    }
    return 1;
}

namespace {

// The 16-bit-to-index table searched box by box. The colours of the table
// form a grid of channel levels. For a box of levels, an entry whose least
// possible distance to the box exceeds the greatest distance of the box's
// best entry (with a margin far above float rounding) is nearest to none of
// its colours. Boxes are halved from the whole grid down, each keeping what
// its parent kept and passes this test; the colours of a small box then take
// the plain search's own float distance to the entries left and keep the
// first least one in palette order, so the bytes equal the plain search's.
enum { kBlockLevels = 4, kFirstEntry = 1, kEntries = 254 };
// Bounds are widened by this factor, far beyond any float rounding of theirs.
constexpr float kBoundSlack = 1.00001f;
// The channel weights of stdColor_FindClosestIndex, whose distance is redone here.
const float kWeight[3] = {0.299f, 0.587f, 0.114f};

struct RgbGrid {
    uint32_t mask[3];
    int shift[3];
    int loss[3];
    uint32_t levels[3];
};

// Entries in palette order, a channel per array.
struct Candidates {
    float rgb[3][kEntries];
    uint8_t index[kEntries];
    int count;
};

RgbGrid GridOf(const stdColorFormat* format)
{
    RgbGrid g{};
    const int32_t bits[3] = {format->redBits, format->greenBits, format->blueBits};
    const int32_t shift[3] = {format->redShift, format->greenShift, format->blueShift};
    const int32_t loss[3] = {format->redLoss, format->greenLoss, format->blueLoss};
    for (int c = 0; c < 3; c++) {
        g.mask[c] = (1u << bits[c]) - 1;
        g.shift[c] = shift[c];
        g.loss[c] = loss[c];
        g.levels[c] = g.mask[c] + 1;
    }
    return g;
}

// An entry of the same colour as an earlier one is never the first least,
// so it is left out: a palette of few colours searches only those.
void AllEntries(const uint8_t* palette, Candidates* out)
{
    int kept = 0;
    for (int e = 0; e < kEntries; e++) {
        const uint8_t* rgb = palette + 3 * (kFirstEntry + e);
        bool seen = false;
        for (int k = 0; k < kept && !seen; k++)
            seen = out->rgb[0][k] == rgb[0] && out->rgb[1][k] == rgb[1] && out->rgb[2][k] == rgb[2];
        if (seen)
            continue;
        for (int c = 0; c < 3; c++)
            out->rgb[c][kept] = rgb[c];
        out->index[kept] = (uint8_t)(kFirstEntry + e);
        kept++;
    }
    out->count = kept;
}

// The entries of `from` that may be nearest to a colour of the box lo..hi.
// Channel values are small integers, exact in float; the bounds' own
// rounding is far inside the margin.
void BoxCandidates(const Candidates& from, const float lo[3], const float hi[3], Candidates* out)
{
    float nearest[kEntries], farthest[kEntries];
    const int count = from.count;
    for (int k = 0; k < count; k++) {
        nearest[k] = 0.0f;
        farthest[k] = 0.0f;
    }
    for (int c = 0; c < 3; c++) {
        const float w = kWeight[c], low = lo[c], high = hi[c];
        const float* value = from.rgb[c];
        for (int k = 0; k < count; k++) {
            const float n = std::max(std::max(low - value[k], value[k] - high), 0.0f);
            const float f = std::max(value[k] - low, high - value[k]);
            nearest[k] += w * n * n;
            farthest[k] += w * f * f;
        }
    }
    float bound = 3.4e38f;
    for (int k = 0; k < count; k++)
        bound = std::min(bound, farthest[k]);
    bound *= kBoundSlack;
    int kept = 0;
    for (int k = 0; k < count; k++)
        if (nearest[k] <= bound) {
            for (int c = 0; c < 3; c++)
                out->rgb[c][kept] = from.rgb[c][k];
            out->index[kept] = from.index[k];
            kept++;
        }
    out->count = kept;
}

// The weighted square of each candidate's difference from each level of a
// box along one channel: the terms of the plain search's distance, which adds
// them red, green, blue as the plain search does.
void ChannelTerms(const Candidates& c, int channel, uint32_t first, uint32_t last, int loss, float (*terms)[kEntries])
{
    const float w = kWeight[channel];
    const float* entry = c.rgb[channel];
    for (uint32_t level = first; level <= last; level++) {
        const float value = (float)(level << loss);
        float* term = terms[level - first];
        for (int k = 0; k < c.count; k++) {
            const float d = entry[k] - value;
            term[k] = w * d * d;
        }
    }
}

// NearestIndex over the candidates only: the first least distance.
uint8_t NearestAmong(const Candidates& c, const float* red, const float* green, const float* blue)
{
    float least = 3.4e38f;
    int best = 0;
    const int count = c.count;
    for (int k = 0; k < count; k++) {
        const float distance = red[k] + green[k] + blue[k];
        if (distance < least) {
            least = distance;
            best = k;
        }
    }
    return c.index[best];
}

// The nearest entry of every colour of the box of `span` levels a side from
// `first`, into nearest[(r x levels[1] + g) x levels[2] + b].
void SearchBox(uint8_t* nearest, const RgbGrid& g, const Candidates& parent, const uint32_t first[3], uint32_t span)
{
    uint32_t last[3];
    float lo[3], hi[3];
    for (int c = 0; c < 3; c++) {
        last[c] = std::min<uint32_t>(first[c] + span, g.levels[c]) - 1;
        lo[c] = (float)(first[c] << g.loss[c]);
        hi[c] = (float)(last[c] << g.loss[c]);
    }
    Candidates here;
    BoxCandidates(parent, lo, hi, &here);
    if (span <= kBlockLevels) {
        float terms[3][kBlockLevels][kEntries];
        for (int c = 0; c < 3; c++)
            ChannelTerms(here, c, first[c], last[c], g.loss[c], terms[c]);
        for (uint32_t r = first[0]; r <= last[0]; r++)
            for (uint32_t gr = first[1]; gr <= last[1]; gr++)
                for (uint32_t b = first[2]; b <= last[2]; b++)
                    nearest[(r * g.levels[1] + gr) * g.levels[2] + b] =
                        NearestAmong(here, terms[0][r - first[0]], terms[1][gr - first[1]], terms[2][b - first[2]]);
        return;
    }
    const uint32_t half = span / 2;
    for (int part = 0; part < 8; part++) {
        uint32_t child[3];
        bool inside = true;
        for (int c = 0; c < 3; c++) {
            child[c] = first[c] + ((part >> c) & 1 ? half : 0);
            inside = inside && child[c] < g.levels[c];
        }
        if (inside)
            SearchBox(nearest, g, here, child, half);
    }
}

void SearchGrid(uint8_t* nearest, const uint8_t* palette, const RgbGrid& g)
{
    Candidates all;
    AllEntries(palette, &all);
    uint32_t span = kBlockLevels;
    while (span < g.levels[0] || span < g.levels[1] || span < g.levels[2])
        span *= 2;
    const uint32_t origin[3] = {0, 0, 0};
    SearchBox(nearest, g, all, origin, span);
}

// The table by the nearest search for each of its 65536 values.
void BuildRgbToIndexPlain(uint8_t* table, const uint8_t* palette, const RgbGrid& g)
{
    for (uint32_t v = 0; v < 65536; v++) {
        const uint32_t r = ((v >> g.shift[0]) & g.mask[0]) << g.loss[0];
        const uint32_t gr = ((v >> g.shift[1]) & g.mask[1]) << g.loss[1];
        const uint32_t b = ((v >> g.shift[2]) & g.mask[2]) << g.loss[2];
        table[v] = NearestIndex(palette, (float)r, (float)gr, (float)b);
    }
}

} // namespace

int rendColormap_BuildRgbToIndex(uint8_t* table, const uint8_t* palette, const stdColorFormat* format)
{
    const RgbGrid g = GridOf(format);
    const uint64_t colours = (uint64_t)g.levels[0] * g.levels[1] * g.levels[2];
    uint8_t* nearest = colours <= 65536 ? (uint8_t*)stdPlatform_pHS->alloc((size_t)colours) : nullptr;
    if (!nearest) {
        BuildRgbToIndexPlain(table, palette, g);
        return 1;
    }
    SearchGrid(nearest, palette, g);
    for (uint32_t v = 0; v < 65536; v++) {
        const uint32_t r = (v >> g.shift[0]) & g.mask[0];
        const uint32_t gr = (v >> g.shift[1]) & g.mask[1];
        const uint32_t b = (v >> g.shift[2]) & g.mask[2];
        table[v] = nearest[(r * g.levels[1] + gr) * g.levels[2] + b];
    }
    stdPlatform_pHS->free(nearest);
    return 1;
}

int rendColormap_BuildTranslucency(uint8_t* table, const uint8_t* palette, float opacity)
{
    const float rest = 1.0f - opacity;
    for (int s = 0; s < 256; s++) {
        const float sr = opacity * palette[3 * s], sg = opacity * palette[3 * s + 1], sb = opacity * palette[3 * s + 2];
        for (int d = 0; d < 256; d++)
            table[s * 256 + d] = NearestIndex(palette, sr + rest * palette[3 * d], sg + rest * palette[3 * d + 1],
                                              sb + rest * palette[3 * d + 2]);
    }
    return 1;
}
