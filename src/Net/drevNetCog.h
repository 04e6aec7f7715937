// Script messages sent to the session's host. Until the module lands, the
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevCogRec;

extern void (*drevNetCog_SendMessage)(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                                      int sourceIndex, int linkId, float param0, float param1, float param2,
                                      float param3, int target);
