// Slow models of the perspective rows of the no-z path, written from their
// rules: float arithmetic rounded toward zero at single precision is computed
// exactly in software (so the models do not depend on the rounding mode in
// force), default-word arithmetic uses double intermediates.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "Raster/rendRasterNoZ.h"
#include "Render/rendRasterTables.h"

namespace rendPerspModel {

// ---- single precision toward zero, exactly ------------------------------
// d is a double, exact + err the true value (err's sign is what matters).
inline float Rz(double d, double err)
{
    // Converts with the rounding mode in force, then corrects it. A result larger in magnitude
    // than d steps one float toward zero. When d is itself a float but the true value lies nearer
    // zero (err opposite in sign to d), it also steps. E.g. d = 1.0 with err < 0 gives the float
    // just below 1.
    float f = (float)d;
    if (std::fabs((double)f) > std::fabs(d))
        f = std::nextafter(f, 0.0f);
    else if ((double)f == d && err != 0.0 && ((err < 0.0) != (d < 0.0)))
        f = std::nextafter(f, 0.0f);
    return f;
}
inline float Add(float a, float b)
{
    // The float operands are exact in double. s - a recovers b's share, and err is the exact part
    // of a + b that s lost, which Rz needs when s already lands on a float.
    double s = (double)a + (double)b;
    double bb = s - a;
    double err = ((double)a - (s - bb)) + ((double)b - bb);
    return Rz(s, err);
}
inline float Sub(float a, float b) { return Add(a, -b); }
// A product of two floats fits a double exactly (24 + 24 significant bits), so there is no error
// term.
inline float Mul(float a, float b) { return Rz((double)a * (double)b, 0.0); }
inline float Div(float a, float b)
{
    // The double quotient may round onto a float that overshoots a/b. The fused multiply-add gives
    // the exact remainder, and its sign over b shows which side of f the true quotient lies on. An
    // f past it in magnitude steps toward zero.
    float f = Rz((double)a / (double)b, 0.0);
    double rem = std::fma(-(double)f, (double)b, (double)a); // a - f*b
    double over = rem / (double)b;                            // a/b - f, by sign
    if (f != 0.0f && ((f > 0.0f && over < 0.0) || (f < 0.0f && over > 0.0)))
        f = std::nextafter(f, 0.0f);
    return f;
}
// Exact below 2^24 in magnitude; larger ints truncate, e.g. 16777217 gives 16777216.
inline float FromInt(int32_t i) { return Rz((double)i, 0.0); }

// fistp of a value outside the 32-bit range gives 0x80000000.
inline int32_t Store(double v)
{
    // The negated range test also sends NaN to INT32_MIN.
    if (!(v >= -2147483648.0 && v < 2147483648.0))
        return INT32_MIN;
    return (int32_t)v;
}
// Trunc rounds toward zero and Floor toward minus infinity, so they differ only on negative
// non-integers: -1.5 gives -1 and -2.
inline int32_t Trunc(float v) { return Store(std::trunc((double)v)); }
inline int32_t Floor(float v) { return Store(std::floor((double)v)); }

// ---- the run plan, from its rules -----------------------------------------
struct Plan {
    int first, blocks, tail;
};
// Splits count pixels from x0 into a leading run up to the next multiple of 16, whole 16-pixel
// blocks, and a tail. A row ending on a block boundary gives its last block to the tail, so tail
// is 16 rather than 0. E.g. x0 = 5, count = 40 gives first 11, one block, tail 13; x0 = 0, count =
// 32 gives no first run, one block, tail 16.
inline Plan MakePlan(int32_t x0, int32_t count)
{
    Plan p;
    int a = x0 % 16;
    p.first = a == 0 ? 0 : std::min(16 - a, count);
    int rest = count - p.first;
    if (rest == 0) {
        p.blocks = 0;
        p.tail = 0;
    } else {
        p.blocks = rest / 16;
        p.tail = rest % 16;
        if (p.tail == 0) {
            p.tail = 16;
            p.blocks--;
        }
    }
    return p;
}

// One texel sample of a run: 16.16 u, v at the mip level, biased.
struct Sample {
    uint32_t u, v;
};

// The row and its per-pixel samples (level coordinates) and light (16.16).
struct Row {
    int32_t x0 = 0, count = 0;
    std::vector<Sample> samples;
    std::vector<uint32_t> lights; // the light each pixel uses
};

// v's 16.16 value is shifted right by 16 - texShift, scaling its whole part by 2^texShift before
// vMask. u is masked while still 16.16 and then reduced to its whole part, and the two sum to the
// texel index.
inline uint8_t Texel(const rendNoZFaceState& fs, Sample s)
{
    return fs.pTexels[((s.v >> (16 - fs.texShift)) & fs.vMask) + ((s.u & fs.uMask) >> 16)];
}

inline int32_t LightStep(const rendWalkEdge& l, const rendWalkEdge& r, int32_t wholeCount)
{
    // The edge lights' difference, taken with 32-bit wrap, is multiplied by the reciprocal table's
    // entry for the whole-pixel count and shifted down 16 bits to a per-pixel step.
    int32_t diff = (int32_t)((uint32_t)r.light - (uint32_t)l.light);
    int32_t dl = (int32_t)(((int64_t)diff * rendRasterTables_aRecip16[wholeCount]) >> 16);
    // Negative steps smaller in magnitude than 1310 become zero, so such a row keeps its start
    // light across every pixel.
    if (dl < 0 && dl > -1310)
        dl = 0;
    return dl;
}

inline void Coverage(const rendWalkEdge& l, const rendWalkEdge& r, Row* row)
{
    // Both edges round up to whole pixels, and the row covers x0 up to but not including the right
    // edge's pixel. E.g. l.x = 2.5 (0x28000) and r.x = 7.0 give x0 = 3 and count 4. A count of
    // zero or less draws nothing.
    row->x0 = (int32_t)(((int64_t)l.x + 0xffff) >> 16);
    int32_t xe = (int32_t)(((int64_t)r.x + 0xffff) >> 16);
    row->count = xe - row->x0;
}

// ---- the span fillers' rows (all under the chop word) ---------------------
inline Row Filler(const rendNoZFaceState& fs, const rendWalkEdge& l, const rendWalkEdge& r, bool gouraud)
{
    Row row;
    Coverage(l, r, &row);
    if (row.count <= 0)
        return row;
    // The 16.16 distance from the left edge to pixel x0, from 0 to 0xffff; the interpolants are
    // advanced by it so sampling starts at that pixel.
    const int32_t sub = (int32_t)(((int64_t)row.x0 << 16) - l.x);
    const int mip = fs.mipLevel;
    // start turns a texel coordinate into 16.16, truncates it, scales it to the mip level and adds
    // the bias. step gives the per-pixel step for a run spanning to - from, with scale being 65536
    // over the run's pixel count.
    auto start = [&](float q, int32_t bias) { return (uint32_t)(Trunc(Mul(q, 65536.0f)) >> mip) + (uint32_t)bias; };
    auto step = [&](float from, float to, float scale) { return Trunc(Mul(Sub(to, from), scale)) >> mip; };
    Plan plan = MakePlan(row.x0, row.count);
    float f = Mul(FromInt(sub), 1.0f / 65536.0f);
    float oz = Add(Mul(f, fs.dInvZdX), l.invZ);
    float uz = Add(Mul(f, fs.dUOverZdX), l.uOverZ);
    float vz = Add(Mul(f, fs.dVOverZdX), l.vOverZ);
    float z = Div(1.0f, oz);
    float u = Mul(z, uz), v = Mul(z, vz);
    // Emits n linearly stepped samples and returns the sample one step past the run, which a
    // one-pixel tail repeats.
    auto run = [&](int n, uint32_t U, uint32_t V, int32_t du, int32_t dv) {
        for (int k = 0; k < n; k++)
            row.samples.push_back({U + (uint32_t)k * (uint32_t)du, V + (uint32_t)k * (uint32_t)dv});
        return Sample{U + (uint32_t)n * (uint32_t)du, V + (uint32_t)n * (uint32_t)dv};
    };
    Sample reached{0, 0};
    bool haveRun = false;
    // ozN, uzN and vzN hold the interpolants at the far end of the next 16-pixel block, one block
    // step past where the last run ended.
    float ozN, uzN, vzN;
    if (plan.first > 0) {
        float scale = Mul(rendRasterTables_aRecip[plan.first], 65536.0f);
        float fn = FromInt(plan.first);
        float ozE = Add(Mul(fn, fs.dInvZdX), oz), uzE = Add(Mul(fn, fs.dUOverZdX), uz),
              vzE = Add(Mul(fn, fs.dVOverZdX), vz);
        float zE = Div(1.0f, ozE);
        float uE = Mul(uzE, zE), vE = Mul(vzE, zE);
        reached = run(plan.first, start(u, fs.uBias), start(v, fs.vBias), step(u, uE, scale), step(v, vE, scale));
        haveRun = true;
        u = uE;
        v = vE;
        ozN = Add(ozE, fs.dInvZdX16);
        uzN = Add(uzE, fs.dUOverZdX16);
        vzN = Add(vzE, fs.dVOverZdX16);
    } else {
        ozN = Add(oz, fs.dInvZdX16);
        uzN = Add(uz, fs.dUOverZdX16);
        vzN = Add(vz, fs.dVOverZdX16);
    }
    for (int b = 0; b < plan.blocks; b++) {
        float zE = Div(1.0f, ozN);
        float uE = Mul(uzN, zE), vE = Mul(vzN, zE);
        // 4096 is 65536 / 16, the per-pixel scale for a full block; each block ends on an exact
        // perspective divide and is linear inside.
        reached = run(16, start(u, fs.uBias), start(v, fs.vBias), step(u, uE, 4096.0f), step(v, vE, 4096.0f));
        haveRun = true;
        ozN = Add(ozN, fs.dInvZdX16);
        u = uE;
        v = vE;
        uzN = Add(uzN, fs.dUOverZdX16);
        vzN = Add(vzN, fs.dVOverZdX16);
    }
    if (plan.tail >= 2) {
        // The tail's far point is its last pixel, t = tail - 1 steps from its start. It is reached
        // by backing ozN off one block step and adding t single steps, and the tail then steps by
        // 1/t of the span, e.g. a tail of 13 steps by 1/12.
        int t = plan.tail - 1;
        float ft = FromInt(t);
        float scale = Mul(rendRasterTables_aRecip[t], 65536.0f);
        float ozE = Add(Sub(Mul(ft, fs.dInvZdX), fs.dInvZdX16), ozN);
        float uzE = Add(Sub(Mul(ft, fs.dUOverZdX), fs.dUOverZdX16), uzN);
        float vzE = Add(Sub(Mul(ft, fs.dVOverZdX), fs.dVOverZdX16), vzN);
        float zE = Div(1.0f, ozE);
        float uE = Mul(uzE, zE), vE = Mul(vzE, zE);
        run(plan.tail, start(u, fs.uBias), start(v, fs.vBias), step(u, uE, scale), step(v, vE, scale));
    } else if (plan.tail == 1) {
        // A lone last pixel gets no divide of its own: it reuses where the previous run reached,
        // or the row's start sample if no run came first.
        if (!haveRun)
            reached = Sample{start(u, fs.uBias), start(v, fs.vBias)};
        row.samples.push_back(reached);
    }
    if (gouraud) {
        // The same whole-pixel count Coverage gives, used to look up the light step.
        int32_t whole = (int32_t)((((int64_t)r.x + 0xffff) >> 16) - (((int64_t)l.x + 0xffff) >> 16));
        int32_t dl = LightStep(l, r, whole);
        uint32_t lStart = (uint32_t)l.light + (uint32_t)(int32_t)(((int64_t)sub * dl) >> 16);
        for (int k = 0; k < row.count; k++) {
            // Inside the blocks, odd offsets take the preceding pixel's light: with first = 3,
            // pixel 4 uses pixel 3's. First-run and tail pixels each get their own.
            bool inBlock = k >= plan.first && k < plan.first + 16 * plan.blocks;
            int kk = k;
            if (inBlock)
                kk = k - ((k - plan.first) & 1); // pairs share the even pixel's light
            row.lights.push_back(lStart + (uint32_t)kk * (uint32_t)dl);
        }
    }
    return row;
}

// ---- the heads' own rows ----------------------------------------------------
// Chop phase (24-bit toward zero) until the first conversion, default after.
// divideTail: the unlit family's tail takes 1/k by a division.
inline Row Head(const rendNoZFaceState& fs, const rendWalkEdge& l, const rendWalkEdge& r, bool divideTail,
                bool gouraud)
{
    Row row;
    Coverage(l, r, &row);
    if (row.count <= 0)
        return row;
    const int mip = fs.mipLevel;
    // Cleared by the first setup. From then on, sums use plain float + and the far u, v come
    // through double intermediates, giving the header's two phases.
    bool chop = true;
    Plan plan = MakePlan(row.x0, row.count);
    const int32_t sub = (int32_t)(((int64_t)row.x0 << 16) - l.x);
    float p = Mul(FromInt(sub), 1.0f / 65536.0f);
    float Z = Add(l.invZ, Mul(p, fs.dInvZdX));
    float U = Add(l.uOverZ, Mul(p, fs.dUOverZdX));
    float V = Add(l.vOverZ, Mul(p, fs.dVOverZdX));
    float w = Div(1.0f, Z);
    float uStart = Mul(U, w), vStart = Mul(V, w);
    // F rounds the scaled double to float and floors it. Head's samples use Floor where Filler
    // uses Trunc, so negative coordinates land one lower.
    auto F = [&](double q) { return Floor((float)(q * 65536.0)); };
    auto startOf = [&](float q, int32_t bias) { return (uint32_t)(Floor(q * 65536.0f) >> mip) + (uint32_t)bias; };
    Sample cur{0, 0};
    int32_t du = 0, dv = 0;
    // r as a float for the chop phase, as a double for the default phase.
    auto setup = [&](float Zf, float Uf, float Vf, float rF, double rD) {
        float uFar, vFar;
        if (chop) {
            float wf = Div(1.0f, Zf);
            uFar = Mul(Uf, wf);
            vFar = Mul(Vf, wf);
            // In the chop phase du is computed wholly with the toward-zero helpers. dv below
            // always takes the double route, and every chop-phase call passes rD equal to rF.
            du = Floor(Mul(Mul(Sub(uFar, uStart), rF), 65536.0f)) >> mip;
            chop = false;
        } else {
            // 1/Zf is never stored as a single: a double intermediate.
            double wf = 1.0 / (double)Zf;
            uFar = (float)((double)Uf * wf);
            vFar = (float)((double)Vf * wf);
            du = F(((double)uFar - uStart) * rD) >> mip;
        }
        dv = F(((double)vFar - vStart) * rD) >> mip;
        // The run starts at the previous far point, and this run's far point becomes the next
        // run's start, so consecutive runs share their end values.
        cur = Sample{startOf(uStart, fs.uBias), startOf(vStart, fs.vBias)};
        uStart = uFar;
        vStart = vFar;
    };
    // Pushes n samples and leaves cur one step past the run, which a one-pixel tail then draws.
    auto draw = [&](int n) {
        for (int k = 0; k < n; k++) {
            row.samples.push_back(cur);
            cur.u += (uint32_t)du;
            cur.v += (uint32_t)dv;
        }
    };
    bool haveRun = false;
    if (plan.first > 0) {
        float k = FromInt(plan.first);
        float Zf = Add(Z, Mul(k, fs.dInvZdX)), Uf = Add(U, Mul(k, fs.dUOverZdX)), Vf = Add(V, Mul(k, fs.dVOverZdX));
        setup(Zf, Uf, Vf, rendRasterTables_aRecip[plan.first], rendRasterTables_aRecip[plan.first]);
        draw(plan.first);
        // Chop is already off here, so these sums use the default rounding, while the branch
        // without a first run still adds under chop.
        Z = Zf + fs.dInvZdX16;
        U = Uf + fs.dUOverZdX16;
        V = Vf + fs.dVOverZdX16;
        haveRun = true;
    } else {
        Z = Add(Z, fs.dInvZdX16);
        U = Add(U, fs.dUOverZdX16);
        V = Add(V, fs.dVOverZdX16);
    }
    for (int b = 0; b < plan.blocks; b++) {
        // 0.0625 is 1/16, the block's pixel reciprocal.
        setup(Z, U, V, 0.0625f, 0.0625);
        draw(16);
        haveRun = true;
        Z = Z + fs.dInvZdX16;
        U = U + fs.dUOverZdX16;
        V = V + fs.dVOverZdX16;
    }
    if (plan.tail >= 2) {
        int k = plan.tail - 1;
        float Zf, Uf, Vf, rF = 0.0f;
        double rD;
        if (chop) {
            // The tail is the row's first run: its one 1/k is taken under the
            // chop word, and dv uses that same value.
            float fk = FromInt(k);
            Zf = Add(Sub(Z, fs.dInvZdX16), Mul(fk, fs.dInvZdX));
            Uf = Add(Sub(U, fs.dUOverZdX16), Mul(fk, fs.dUOverZdX));
            Vf = Add(Sub(V, fs.dVOverZdX16), Mul(fk, fs.dVOverZdX));
            // The unlit family takes 1/k by a division; the others read the reciprocal table, in
            // float under chop and widened to double otherwise.
            rF = divideTail ? Div(1.0f, fk) : rendRasterTables_aRecip[k];
            rD = rF;
        } else {
            // After the chop phase the far point is summed in double and rounded once to float.
            Zf = (float)(((double)Z - fs.dInvZdX16) + (double)k * fs.dInvZdX);
            Uf = (float)(((double)U - fs.dUOverZdX16) + (double)k * fs.dUOverZdX);
            Vf = (float)(((double)V - fs.dVOverZdX16) + (double)k * fs.dVOverZdX);
            rD = divideTail ? 1.0 / k : (double)rendRasterTables_aRecip[k];
        }
        setup(Zf, Uf, Vf, rF, rD);
        draw(plan.tail);
    } else if (plan.tail == 1) {
        if (!haveRun) {
            cur = Sample{startOf(uStart, fs.uBias), startOf(vStart, fs.vBias)};
            du = dv = 0;
        }
        draw(1);
    }
    if (gouraud) {
        int32_t whole = (int32_t)((((int64_t)r.x + 0xffff) >> 16) - (((int64_t)l.x + 0xffff) >> 16));
        int32_t dl = LightStep(l, r, whole);
        // The start light is l.light plus the sub-pixel distance times dl. Each pixel then adds
        // dl, with no pairing, unlike Filler.
        uint32_t light = (uint32_t)(int32_t)((((int64_t)row.x0 << 16) - l.x) * dl >> 16) + (uint32_t)l.light;
        for (int k = 0; k < row.count; k++, light += (uint32_t)dl)
            row.lights.push_back(light);
    }
    return row;
}

// The light's whole part modulo 64: 0x00450000 gives 5.
inline int Level(uint32_t light) { return (int)((light >> 16) & 63); }

} // namespace rendPerspModel
