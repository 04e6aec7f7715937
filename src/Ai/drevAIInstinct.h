// The engine's instinct library: the handlers AI class files name. Until the
// module lands, its registrar is a slot with a harmless default.
#pragma once

extern void (*drevAIInstinct_Register)();
