// The script compiler: symbol tables, the reader of script files (head
// declarations, then the code body through the scanner and the grammar), the
// code tree with its label numbers, and the two passes that turn the tree
// into bytecode.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Cog/drevCog.h"

// Symbol tables.
drevCogSymbolTable* drevCogParse_NewSymbolTable(uint32_t capacity);
drevCogSymbol* drevCogParse_AddSymbol(drevCogSymbolTable* table, const char* name);
void drevCogParse_SetSymbolValue(drevCogSymbol* symbol, const drevCogValue* value);
drevCogSymbol* drevCogParse_GetSymbol(drevCogSymbolTable* table, uint32_t id);
drevCogSymbol* drevCogParse_FindSymbol(drevCogSymbolTable* table, const char* name);
drevCogSymbolTable* drevCogParse_CopySymbolTable(const drevCogSymbolTable* table);
void drevCogParse_FreeSymbolTable(drevCogSymbolTable* table);
void drevCogParse_TrimSymbolTable(drevCogSymbolTable* table);
// The id of element `index` of the array that starts at `baseId`. An array
// lives inside one table: a step out of the base's table (a script's own ids
// running into the global ids, or back) gives DREVCOG_NO_SYMBOL.
uint32_t drevCogParse_OffsetSymbolId(uint32_t baseId, int32_t index);

// Compiles one script file into the record; 1 on success. On failure the
// record is left zeroed and owns nothing.
int drevCogParse_ParseFile(const char* path, drevCogScriptRec* script, int bKeepDescriptions);
// Frees what a compiled script owns and zeroes the record.
void drevCogParse_FreeScript(drevCogScriptRec* script);

// Scanner callbacks: the symbol id of a name (a new local flex when unknown)
// and of a new string literal. DREVCOG_NO_SYMBOL when the table is full.
uint32_t drevCogParse_LexIdentifier(const char* text);
uint32_t drevCogParse_LexString(const char* text, size_t length);

// The code tree. Nodes live in one pool that grows by doubling, so they are
// named by index; a reference stays valid while the pool grows.
typedef int32_t drevCogNodeRef;
constexpr drevCogNodeRef DREVCOG_NO_NODE = -1;

struct drevCogParseNode {
    uint32_t labelBefore;
    uint32_t labelAfter;
    drevCogNodeRef left;
    drevCogNodeRef right;
    uint32_t opcode;   // 0: a sequence that emits only its children
    uint32_t operand;  // int, float bits, symbol id or label number
    float vector[3];
};

constexpr uint32_t DREVCOG_FIRST_POOL_NODES = 8096;
constexpr uint32_t DREVCOG_LABELS = 1024;

drevCogNodeRef drevCogParse_NewLeaf(uint32_t opcode, uint32_t operand);
drevCogNodeRef drevCogParse_NewVectorLeaf(uint32_t opcode, float x, float y, float z);
drevCogNodeRef drevCogParse_NewNode(drevCogNodeRef left, drevCogNodeRef right, uint32_t opcode, uint32_t operand);
// The node behind a reference (valid until the next node is made), or null.
drevCogParseNode* drevCogParse_Node(drevCogNodeRef ref);
uint32_t drevCogParse_NewLabel();
uint32_t drevCogParse_SymbolLabel(uint32_t id);
int drevCogParse_CompileCode(drevCogScriptRec* script);
void drevCogParse_FreeNodePool();

// Pool figures, for measuring growth: nodes the pool has room for, and nodes
// of the last compilation.
uint32_t drevCogParse_GetPoolCapacity();
uint32_t drevCogParse_GetPoolPeak();
