// Things: every object of a world (actors, items, weapons, cameras ...) and,
// in the same layout, the templates they are made from. Only the record's name
// is known here so far; the engine's thing module gives it its fields.
#pragma once

struct drevThingRec;
