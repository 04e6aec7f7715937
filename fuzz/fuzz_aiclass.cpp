// The AI class reader and the "aiclass" section over one input: read as a
// class file by name, and read as a level file whose section loads classes
// (among them the input itself, a sample class and a missing one).
#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "General/stdTextFile.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genAI.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Instinct handler that ignores its arguments and returns 0; the startup block registers it under
// both instinct names.
int Handler(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t) { return 0; }

// Traps unless the class count lies between 0 and the allocated size, and each class has at most
// DREVAI_ACTOR_INSTINCTS instincts, carries its own slot index and has a NUL inside its name
// buffer.
void Check(const drevWorldRec& world)
{
    if (world.numAIClasses < 0 || world.numAIClasses > world.sizeAIClasses)
        __builtin_trap();
    for (int i = 0; i < world.numAIClasses; i++) {
        const drevAIClassRec& c = world.aAIClasses[i];
        if (c.numInstincts > DREVAI_ACTOR_INSTINCTS || (int)c.index != i || !memchr(c.name, 0, sizeof c.name))
            __builtin_trap();
    }
}

} // namespace

static fuzzAim gClass("a class file read");
static fuzzAim gSection("a level's class section that read a class");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    // The AI startup and the instinct registrations run once per process and stay in place for
    // every later input.
    static bool bStarted = false;
    if (!bStarted) {
        drevAI_Startup();
        drevAIClass_Startup();
        drevAI_RegisterInstinct("wander", Handler, 0x4, 0, 0x2);
        drevAI_RegisterInstinct("listen", Handler, 0x4, 0x1000, 0x2);
        bStarted = true;
    }
    fuzzSupport_PutInput("misc\\ai\\fuzz.ai", data, size);
    static const std::string soldier = genAI_ClassText(genAI_Soldier());
    genAI_MemPutClass("soldier.ai", soldier);
    // The same bytes are also served as a level file, so one input feeds both the class reader and
    // the section reader.
    genText_MemPut("level.qxl", std::string(reinterpret_cast<const char*>(data), size));

    drevWorldRec world{};
    // The load calls take no world argument, so the fresh world is set as the loading world first;
    // it starts with room for four classes.
    drevWorld_pLoading = &world;
    world.aAIClasses = (drevAIClassRec*)drevWorld_AllocArray(4, sizeof(drevAIClassRec));
    world.sizeAIClasses = 4;
    gClass.Reached(drevAIClass_Load("fuzz.ai") != nullptr);
    // A name that was never put in memory drives the failure path, and Check then covers whatever
    // both loads left.
    drevAIClass_Load("missing.ai");
    Check(world);
    drevAIClass_FreeAll(&world);

    if (stdTextFile_Open("level.qxl")) {
        if (stdTextFile_ReadLine())
            drevAIClass_ParseSection(&world, 0);
        gSection.Reached(world.numAIClasses > 0);
        // Closes every file still open on the reader, however many the section left, so the next
        // input starts with none.
        while (stdTextFile_reader.bOpen)
            stdTextFile_Close();
    }
    Check(world);
    drevAIClass_FreeAll(&world);
    // Cleared so nothing points at this stack world after it goes out of scope.
    drevWorld_pLoading = nullptr;
    return 0;
}
