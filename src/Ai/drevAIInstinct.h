// The engine's instinct library: the handlers AI class files name. Until the
// library lands, its registrar registers nothing.
#pragma once

extern void (*drevAIInstinct_Register)();
