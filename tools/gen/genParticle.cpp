// ".par" particle cloud files: the writer, a ring-shaped cloud, the demo
// clouds and the fuzz seeds (good files and the faults the reader refuses).
#include "genParticle.h"

#include <cmath>
#include <cstdio>

std::string genParticle_Text(const genParticleSpec& spec)
{
    std::string out;
    char line[256];
    auto put = [&](const char* text) { out += text; };
    // snprintf truncates any line longer than 255 characters, so a very long name or source is
    // silently cut, along with its trailing newlines.
    snprintf(line, sizeof line, "# PAR '%s' created from '%s'\n\n", spec.name.c_str(), spec.source.c_str());
    put(line);
    put("###############\n");
    put("SECTION: HEADER\n\n");
    put("PAR 1.0\n\n");
    snprintf(line, sizeof line, "SIZE %.6f\n\n", spec.size);
    put(line);
    snprintf(line, sizeof line, "MATERIAL %s\n\n", spec.material.c_str());
    put(line);
    snprintf(line, sizeof line, "LIGHTINGMODE %d\n\n", spec.lightingMode);
    put(line);
    put("###############\n");
    put("SECTION: GEOMETRYDEF\n\n");
    put("# Object radius\n");
    snprintf(line, sizeof line, "RADIUS %10.6f\n\n", spec.radius);
    put(line);
    put("# Insertion offset\n");
    snprintf(line, sizeof line, "INSERT OFFSET %10.6f %10.6f %10.6f\n\n", spec.insertOffset[0], spec.insertOffset[1],
             spec.insertOffset[2]);
    put(line);
    // A countOverride of -1 means the real position count is written. Any other value is written
    // as is, while the vertex lines below always follow positions, so the header can disagree with
    // the body.
    int count = spec.countOverride != -1 ? spec.countOverride : (int)spec.positions.size();
    snprintf(line, sizeof line, "VERTICES %d\n\n", count);
    put(line);
    put("# num:     x:         y:         z:       cel:\n");
    for (size_t i = 0; i < spec.positions.size(); i++) {
        const auto& p = spec.positions[i];
        // Positions with no matching cel entry are written with cel -1.
        int cel = i < spec.cels.size() ? spec.cels[i] : -1;
        snprintf(line, sizeof line, "  %3d: %10.6f %10.6f %10.6f %d\n", (int)i, p[0], p[1], p[2], cel);
        put(line);
    }
    put("\n\n");
    return out;
}

genParticleSpec genParticle_Ring(int count, int numCels, const std::string& material)
{
    genParticleSpec spec;
    spec.material = material;
    spec.radius = 0.5f;
    for (int i = 0; i < count; i++) {
        // The angle steps evenly around a circle. For count 4 it gives 0, π/2, π and 3π/2, placing
        // points at (0.4,0,0), (0,0,0.4), (-0.4,0,0) and (0,0,-0.4) on the y=0 plane, inside the
        // 0.5 radius.
        double a = 2.0 * 3.14159265358979 * i / (count > 0 ? count : 1);
        spec.positions.push_back({(float)(0.4 * std::cos(a)), 0.0f, (float)(0.4 * std::sin(a))});
        // Cels cycle through 0..numCels-1, so 24 points with 3 cels get 0,1,2,0,1,2 and so on. A
        // numCels of 0 or less gives every point -1.
        spec.cels.push_back(numCels > 0 ? i % numCels : -1);
    }
    return spec;
}

namespace {

bool WriteDemo(const std::string& folder)
{
    genParticleSpec sparks = genParticle_Ring(24, 3, "solid.mat");
    sparks.name = "sparks.par";
    genParticleSpec smoke = genParticle_Ring(8, 0, "solid.mat");
    smoke.name = "smoke.par";
    smoke.size = 0.2f;
    smoke.lightingMode = 3;
    // The && short-circuits, so smoke.par is not written if writing sparks.par fails.
    return genCore_WriteFile(folder + "/misc/par/sparks.par", genParticle_Text(sparks)) &&
           genCore_WriteFile(folder + "/misc/par/smoke.par", genParticle_Text(smoke));
}
GEN_DEMO("particles", 45, WriteDemo);

// The fuzz target's material has four cels.
bool WriteSeeds(const std::string& folder)
{
    // Using &= instead of && means every seed is still written after an earlier write fails.
    bool ok = true;
    ok &= genCore_WriteFile(folder + "/ring16.par", genParticle_Text(genParticle_Ring(16, 4, "seed.mat")));
    ok &= genCore_WriteFile(folder + "/full256.par", genParticle_Text(genParticle_Ring(256, 4, "seed.mat")));
    // A zero count writes "VERTICES 0" with no vertex lines.
    ok &= genCore_WriteFile(folder + "/empty.par", genParticle_Text(genParticle_Ring(0, 4, "seed.mat")));
    genParticleSpec over = genParticle_Ring(257, 4, "seed.mat");
    ok &= genCore_WriteFile(folder + "/over257.par", genParticle_Text(over));
    genParticleSpec badCel = genParticle_Ring(4, 4, "seed.mat");
    // Cel 4 is one past the last index of the four-cel material.
    badCel.cels[2] = 4;
    ok &= genCore_WriteFile(folder + "/celout.par", genParticle_Text(badCel));
    genParticleSpec lying = genParticle_Ring(4, 4, "seed.mat");
    // The header claims 9 vertices but only 4 lines follow.
    lying.countOverride = 9;
    ok &= genCore_WriteFile(folder + "/short.par", genParticle_Text(lying));
    genParticleSpec path = genParticle_Ring(4, 4, "..\\seed.mat");
    ok &= genCore_WriteFile(folder + "/pathname.par", genParticle_Text(path));
    return ok;
}
GEN_SEEDS("fuzz_par", WriteSeeds);

} // namespace
