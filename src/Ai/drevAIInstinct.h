// The engine's instinct library: the handlers AI class files name, each
// registered with the AI core at start-up with its mode and event masks.
#pragma once
#include <cstdint>

#include "Ai/drevAI.h"

// How many instincts the library registers; the game layer adds its own
// after them.
constexpr int DREVAIINSTINCT_NUM_ENGINE = 24;

void drevAIInstinct_Register();

// Whether the actor's class is hostile to the player at the current player
// alignment.
int drevAIInstinct_HostileToPlayer(const drevAIActor* actor);

// Senses, targets and wandering.
int drevAIInstinct_Listen(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_LookForTarget(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_LookForOpposingTarget(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_SenseDanger(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Dodge(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Talk(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_RandomTurn(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Roam(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_ReturnHome(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_OpenDoors(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Jump(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Follow(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_CircleStrafe(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);

// Attacks and flight.
int drevAIInstinct_PrimaryFire(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_LobFire(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_TurretFire(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_BlindFire(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Charge(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Leap(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Crouch(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Flee(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Withdraw(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_Retreat(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
int drevAIInstinct_HitAndRun(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t);
