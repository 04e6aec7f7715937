// Sectors: the convex cells a world is made of, joined through adjoins. Only
// the record's name is known here so far; the engine's sector module gives it
// its fields.
#pragma once

struct drevSectorRec;
