// The engine's own message texts, looked up by key.
#pragma once

struct stdStrTableRec;

extern stdStrTableRec drevStrings_table;

int drevStrings_Startup();
void drevStrings_Shutdown();
const char16_t* drevStrings_Get(const char* key);
