// Weapons: the per-level reset. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevWeapon_ResetLevel)();
