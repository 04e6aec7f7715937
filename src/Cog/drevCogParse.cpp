// The script compiler: symbol tables, the script file reader, the code tree
// with its label table, and code generation. One compilation runs at a time;
// its state (label table, node pool, the table that receives new symbols) is
// module-level and reset at the start of every script.
#include "Cog/drevCogParse.h"

#include <cstdlib>
#include <cstring>

#include "Cog/drevCogBytecode.h"
#include "Cog/drevCogGrammar.h"
#include "Cog/drevCogLex.h"
#include "General/stdHashTable.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"

namespace {

// Compiler state of the script being compiled.
int32_t labelTable[DREVCOG_LABELS];
// Labels are handed out from 1, because label 0 means "no label": PlaceLabel ignores it and
// drevCogParse_SymbolLabel returns it for an unknown id.
uint32_t labelCounter = 1;
// Set by drevCogParse_NewLabel once a label at or past DREVCOG_LABELS is handed out;
// drevCogParse_CompileCode refuses the script when it is set after parsing.
bool bLabelsExhausted = false;
// Set by drevCogParse_CompileCode and cleared by drevCogParse_ParseFile; while it is null the
// scanner callbacks add no symbols and return DREVCOG_NO_SYMBOL for unknown names.
drevCogSymbolTable* pNewSymbols = nullptr; // receives the scanner's symbols

// The node pool, shared by all compilations; its memory is kept between them.
drevCogParseNode* pool = nullptr;
uint32_t poolCapacity = 0;
uint32_t poolCount = 0;
// Highest node count reached by any compilation since the pool was last freed; EmptyPool keeps it.
uint32_t poolPeak = 0;
// Set by TakeNode when the pool cannot grow and cleared at the start of each
// drevCogParse_CompileCode, so one failed growth refuses the whole script.
bool bPoolFailed = false;
// The node most recently taken, reset to none whenever the pool is emptied or freed.
drevCogNodeRef lastNode = DREVCOG_NO_NODE;

// All memory here goes through the platform heap services, so blocks from Alloc may be resized
// with stdPlatform_pHS->realloc.
void* Alloc(size_t size) { return stdPlatform_pHS->alloc(size); }
void Free(void* block)
{
    if (block)
        stdPlatform_pHS->free(block);
}

// Returns null when the allocation fails, and callers check for it.
char* CopyString(const char* text)
{
    size_t n = strlen(text);
    char* copy = (char*)Alloc(n + 1);
    if (copy)
        memcpy(copy, text, n + 1);
    return copy;
}

// Copies at most size - 1 characters and always terminates, so size must be at least 1; with size
// 33 and a 40-character text, 32 characters and the terminator are written.
void CopyBounded(char* dest, const char* text, size_t size)
{
    size_t n = strlen(text);
    if (n > size - 1)
        n = size - 1;
    memcpy(dest, text, n);
    dest[n] = 0;
}

// Numbers of the head: a decimal int, or a hex value with an optional "0x";
// each stops at its first other character and is 0 when none starts the
// text. A number that does not fit 32 bits is refused with a line naming the
// script, and the declaration keeps what it has without it.
bool NumberRead(const drevCogScriptRec* script, const char* s, bool ok)
{
    // Passes the scanner's result straight through, so a caller can both warn and test the outcome
    // in one expression; the line number is the one the reader holds at that moment.
    if (!ok)
        STD_WARNING("COG script %s, line %d: the number '%s' does not fit 32 bits; refused.\n", script->name,
                    (int)stdTextFile_reader.lineNumber, s);
    return ok;
}

bool ReadDecimalInt(const drevCogScriptRec* script, const char* s, int32_t* out)
{
    return NumberRead(script, s, stdScan_LeadingInt(s, out));
}

bool ReadHexWord(const drevCogScriptRec* script, const char* s, uint32_t* out)
{
    return NumberRead(script, s, stdScan_LeadingHex(s, out));
}

} // namespace

// ---------------------------------------------------------------- symbols

drevCogSymbolTable* drevCogParse_NewSymbolTable(uint32_t capacity)
{
    // The name index is sized at twice the capacity; capacity 0 is allowed and gives a table with
    // no symbol array.
    drevCogSymbolTable* table = (drevCogSymbolTable*)Alloc(sizeof(drevCogSymbolTable));
    drevCogSymbol* symbols = capacity ? (drevCogSymbol*)Alloc(sizeof(drevCogSymbol) * capacity) : nullptr;
    stdHashTableRec* index = stdHashTable_New((int32_t)(capacity * 2));
    // On any failed part, every part that was obtained is released and null is returned, so the
    // caller never sees a half-built table.
    if (!table || (capacity && !symbols) || !index) {
        stdPlatform_pHS->printError("Failed to create memory for symbol table.\n");
        Free(table);
        Free(symbols);
        if (index)
            stdHashTable_Free(index);
        return nullptr;
    }
    // Zeroing sets count, firstId and isCopy to 0, so ids start at 0 unless the caller changes
    // firstId.
    memset(table, 0, sizeof(*table));
    if (symbols)
        memset(symbols, 0, sizeof(drevCogSymbol) * capacity);
    table->symbols = symbols;
    table->nameIndex = index;
    table->capacity = capacity;
    return table;
}

drevCogSymbol* drevCogParse_AddSymbol(drevCogSymbolTable* table, const char* name)
{
    // A full table refuses the symbol and returns null; the count is unchanged.
    if (table->count >= table->capacity) {
        STD_ERROR("No space for COG symbol %s.\n", name ? name : "");
        return nullptr;
    }
    drevCogSymbol* symbol = &table->symbols[table->count];
    // Unnamed symbols (string literals) have no name copy and are never entered in the index.
    if (name) {
        symbol->name = CopyString(name);
        // The count has not been advanced yet, so after a failed copy the slot is reused by the
        // next symbol.
        if (!symbol->name)
            return nullptr;
        // a second symbol of a name stays out of the index: the first wins
        if (table->nameIndex)
            stdHashTable_Insert(table->nameIndex, symbol->name, symbol);
    }
    // Every symbol, string literals included, draws its own label from this script's label supply,
    // so long symbol lists can exhaust the labels.
    symbol->label = drevCogParse_NewLabel();
    // The id is the table's first id plus the slot position: with firstId 0 and four symbols
    // already present, the new symbol gets id 4.
    symbol->id = table->firstId + table->count;
    table->count++;
    return symbol;
}

void drevCogParse_SetSymbolValue(drevCogSymbol* symbol, const drevCogValue* value) { symbol->value = *value; }

// Ids at or above DREVCOG_GLOBAL_ID_BASE always address the global table, whatever table is
// passed: DREVCOG_GLOBAL_ID_BASE + 3 is global slot 3.
drevCogSymbol* drevCogParse_GetSymbol(drevCogSymbolTable* table, uint32_t id)
{
    if (id >= DREVCOG_GLOBAL_ID_BASE) {
        table = drevCog_pSymbolTable;
        id -= DREVCOG_GLOBAL_ID_BASE;
    }
    if (!table || id >= table->count)
        return nullptr;
    return &table->symbols[id];
}

// Looks in the given table first and then in the global table; the global table is not searched
// twice when it is the given table.
drevCogSymbol* drevCogParse_FindSymbol(drevCogSymbolTable* table, const char* name)
{
    if (table && table->nameIndex) {
        drevCogSymbol* symbol = (drevCogSymbol*)stdHashTable_Find(table->nameIndex, name);
        if (symbol)
            return symbol;
    }
    drevCogSymbolTable* global = drevCog_pSymbolTable;
    if (global && global != table && global->nameIndex)
        return (drevCogSymbol*)stdHashTable_Find(global->nameIndex, name);
    return nullptr;
}

// A shallow copy: name and string pointers are shared with the source, so isCopy keeps
// drevCogParse_FreeSymbolTable from freeing them. The copy has no name index, and its capacity
// equals its count, so drevCogParse_AddSymbol refuses every new symbol.
drevCogSymbolTable* drevCogParse_CopySymbolTable(const drevCogSymbolTable* table)
{
    drevCogSymbolTable* copy = (drevCogSymbolTable*)Alloc(sizeof(drevCogSymbolTable));
    if (!copy)
        return nullptr;
    memset(copy, 0, sizeof(*copy));
    if (table->count) {
        copy->symbols = (drevCogSymbol*)Alloc(sizeof(drevCogSymbol) * table->count);
        if (!copy->symbols) {
            Free(copy);
            return nullptr;
        }
        memcpy(copy->symbols, table->symbols, sizeof(drevCogSymbol) * table->count);
    }
    copy->count = table->count;
    copy->capacity = table->count;
    copy->firstId = table->firstId;
    copy->isCopy = 1;
    return copy;
}

// A copy frees only its own arrays; an original also frees each name and each owned string value.
void drevCogParse_FreeSymbolTable(drevCogSymbolTable* table)
{
    if (!table)
        return;
    if (table->nameIndex)
        stdHashTable_Free(table->nameIndex);
    if (!table->isCopy) {
        for (uint32_t i = 0; i < table->count; i++) {
            Free(table->symbols[i].name);
            if (table->symbols[i].value.type == DREVCOG_VALUE_STRING)
                Free(table->symbols[i].value.text);
        }
    }
    Free(table->symbols);
    Free(table);
}

// Afterwards names can no longer be found in this table, since the index and all names are gone;
// string values stay. If the shrinking realloc fails, the larger array is kept as it is.
void drevCogParse_TrimSymbolTable(drevCogSymbolTable* table)
{
    if (table->nameIndex) {
        stdHashTable_Free(table->nameIndex);
        table->nameIndex = nullptr;
    }
    if (table->count < table->capacity && table->count > 0) {
        drevCogSymbol* smaller =
            (drevCogSymbol*)stdPlatform_pHS->realloc(table->symbols, sizeof(drevCogSymbol) * table->count);
        if (smaller) {
            table->symbols = smaller;
            table->capacity = table->count;
        }
    }
    if (!table->isCopy) {
        for (uint32_t i = 0; i < table->count; i++) {
            Free(table->symbols[i].name);
            table->symbols[i].name = nullptr;
        }
    }
}

// Returns DREVCOG_NO_SYMBOL when the result is negative, at or past DREVCOG_NO_SYMBOL, or on the
// other side of the global boundary from baseId: DREVCOG_GLOBAL_ID_BASE with index -1 gives
// DREVCOG_NO_SYMBOL.
uint32_t drevCogParse_OffsetSymbolId(uint32_t baseId, int32_t index)
{
    int64_t id = (int64_t)baseId + index;
    bool baseGlobal = baseId >= DREVCOG_GLOBAL_ID_BASE;
    if (id < 0 || id >= (int64_t)DREVCOG_NO_SYMBOL)
        return DREVCOG_NO_SYMBOL;
    if ((id >= DREVCOG_GLOBAL_ID_BASE) != baseGlobal)
        return DREVCOG_NO_SYMBOL;
    return (uint32_t)id;
}

// ---------------------------------------------------------------- scanner symbols

uint32_t drevCogParse_LexIdentifier(const char* text)
{
    drevCogSymbol* symbol = nullptr;
    if (pNewSymbols && pNewSymbols->nameIndex)
        symbol = (drevCogSymbol*)stdHashTable_Find(pNewSymbols->nameIndex, text);
    if (!symbol && drevCog_pSymbolTable && drevCog_pSymbolTable->nameIndex)
        symbol = (drevCogSymbol*)stdHashTable_Find(drevCog_pSymbolTable->nameIndex, text);
    if (symbol)
        return symbol->id;
    if (!pNewSymbols)
        return DREVCOG_NO_SYMBOL;
    symbol = drevCogParse_AddSymbol(pNewSymbols, text);
    if (!symbol)
        return DREVCOG_NO_SYMBOL;
    symbol->value.type = DREVCOG_VALUE_FLEX;
    symbol->value.flex = 0.0f;
    return symbol->id;
}

// Each string literal becomes a new unnamed symbol owning a copy of its text, so two identical
// literals get two ids.
uint32_t drevCogParse_LexString(const char* text, size_t length)
{
    if (!pNewSymbols)
        return DREVCOG_NO_SYMBOL;
    drevCogSymbol* symbol = drevCogParse_AddSymbol(pNewSymbols, nullptr);
    if (!symbol)
        return DREVCOG_NO_SYMBOL;
    char* copy = (char*)Alloc(length + 1);
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = 0;
    }
    symbol->value.type = DREVCOG_VALUE_STRING;
    symbol->value.text = copy;
    if (!copy)
        symbol->value.type = DREVCOG_VALUE_INT; // nothing to own; reads as 0
    return symbol->id;
}

// ---------------------------------------------------------------- code tree

namespace {

// The pool doubles when full, starting at DREVCOG_FIRST_POOL_NODES. Growth may move it, so callers
// keep node refs rather than pointers; on failure the old pool stays valid, bPoolFailed is set and
// DREVCOG_NO_NODE is returned.
drevCogNodeRef TakeNode()
{
    if (poolCount >= poolCapacity) {
        uint32_t wanted = poolCapacity ? poolCapacity * 2 : DREVCOG_FIRST_POOL_NODES;
        drevCogParseNode* grown =
            (drevCogParseNode*)stdPlatform_pHS->realloc(pool, sizeof(drevCogParseNode) * (size_t)wanted);
        if (!grown) {
            bPoolFailed = true;
            return DREVCOG_NO_NODE;
        }
        pool = grown;
        poolCapacity = wanted;
    }
    drevCogNodeRef ref = (drevCogNodeRef)poolCount++;
    if (poolCount > poolPeak)
        poolPeak = poolCount;
    // Zeroing leaves labelBefore and labelAfter at 0 (no label) and the operand at 0 until the
    // caller sets them.
    memset(&pool[ref], 0, sizeof(drevCogParseNode));
    pool[ref].left = DREVCOG_NO_NODE;
    pool[ref].right = DREVCOG_NO_NODE;
    lastNode = ref;
    return ref;
}

// Only the count is reset; the memory and poolPeak are kept for the next compilation.
void EmptyPool()
{
    poolCount = 0;
    lastNode = DREVCOG_NO_NODE;
}

} // namespace

drevCogNodeRef drevCogParse_NewLeaf(uint32_t opcode, uint32_t operand)
{
    return drevCogParse_NewNode(DREVCOG_NO_NODE, DREVCOG_NO_NODE, opcode, operand);
}

// A vector leaf has no children and its operand stays 0; the three floats are emitted in place of
// an operand.
drevCogNodeRef drevCogParse_NewVectorLeaf(uint32_t opcode, float x, float y, float z)
{
    drevCogNodeRef ref = TakeNode();
    if (ref == DREVCOG_NO_NODE)
        return ref;
    pool[ref].opcode = opcode;
    pool[ref].vector[0] = x;
    pool[ref].vector[1] = y;
    pool[ref].vector[2] = z;
    return ref;
}

drevCogNodeRef drevCogParse_NewNode(drevCogNodeRef left, drevCogNodeRef right, uint32_t opcode, uint32_t operand)
{
    drevCogNodeRef ref = TakeNode();
    if (ref == DREVCOG_NO_NODE)
        return ref;
    pool[ref].left = left;
    pool[ref].right = right;
    pool[ref].opcode = opcode;
    pool[ref].operand = operand;
    return ref;
}

// Returns null for a negative ref or one past the current count; the pointer stays valid only
// until the pool next grows.
drevCogParseNode* drevCogParse_Node(drevCogNodeRef ref)
{
    if (ref < 0 || (uint32_t)ref >= poolCount)
        return nullptr;
    return &pool[ref];
}

uint32_t drevCogParse_NewLabel()
{
    // The counter keeps climbing past the limit; labels from then on are not placed and read back
    // as DREVCOG_NO_TARGET, and the flag makes the compilation fail.
    uint32_t label = labelCounter++;
    if (label >= DREVCOG_LABELS)
        bLabelsExhausted = true;
    return label;
}

uint32_t drevCogParse_SymbolLabel(uint32_t id)
{
    // Looks the id up in the table that is receiving new symbols, falling through to the global
    // table for global ids; an unknown id gives 0, which is never placed.
    drevCogSymbol* symbol = drevCogParse_GetSymbol(pNewSymbols, id);
    return symbol ? symbol->label : 0;
}

uint32_t drevCogParse_GetPoolCapacity() { return poolCapacity; }
uint32_t drevCogParse_GetPoolPeak() { return poolPeak; }

// Unlike EmptyPool this releases the memory and also resets the peak.
void drevCogParse_FreeNodePool()
{
    Free(pool);
    pool = nullptr;
    poolCapacity = 0;
    poolCount = 0;
    poolPeak = 0;
    lastNode = DREVCOG_NO_NODE;
}

// ---------------------------------------------------------------- code generation

namespace {

void PlaceLabel(uint32_t label, uint32_t position)
{
    // Label 0 and labels past the table are ignored; placing a label again overwrites its earlier
    // position.
    if (label != 0 && label < DREVCOG_LABELS)
        labelTable[label] = (int32_t)position;
}

uint32_t LabelPosition(uint32_t label)
{
    if (label >= DREVCOG_LABELS)
        return DREVCOG_NO_TARGET;
    // A label that was never placed still holds the -1 written by ResetCompiler, which reads as
    // 0xFFFFFFFF here.
    return (uint32_t)labelTable[label];
}

// Both passes walk the tree in the same order (label before, left subtree,
// right subtree, the node's own words, label after) with an explicit stack:
// statement lists and operator chains lean left without bound.
struct WalkEntry {
    drevCogNodeRef node;
    // False when the entry is pushed; set on its first visit, once its children are pushed, so the
    // second visit runs the node's own step.
    bool bChildrenDone;
};

// Visits the tree; `own` is called once per node after its children.
template <typename Before, typename Own>
bool Walk(drevCogNodeRef root, Before before, Own own)
{
    // The root must be a valid node, as it is read from the pool without a check.
    uint32_t capacity = 64, count = 0;
    WalkEntry* stack = (WalkEntry*)Alloc(sizeof(WalkEntry) * capacity);
    if (!stack)
        return false;
    stack[count++] = {root, false};
    while (count > 0) {
        // The reference is used only before the stack may grow below, since growing can move the
        // stack.
        WalkEntry& top = stack[count - 1];
        drevCogParseNode* node = &pool[top.node];
        if (top.bChildrenDone) {
            own(node);
            count--;
            continue;
        }
        top.bChildrenDone = true;
        before(node);
        // Each visit pushes at most two children, so room for two more entries is enough.
        if (count + 2 > capacity) {
            WalkEntry* grown = (WalkEntry*)stdPlatform_pHS->realloc(stack, sizeof(WalkEntry) * capacity * 2);
            if (!grown) {
                Free(stack);
                return false;
            }
            stack = grown;
            capacity *= 2;
        }
        // The right child is pushed first so the left one is popped first, giving left subtree,
        // right subtree, then the node itself.
        if (node->right != DREVCOG_NO_NODE)
            stack[count++] = {node->right, false};
        if (node->left != DREVCOG_NO_NODE)
            stack[count++] = {node->left, false};
    }
    Free(stack);
    return true;
}

// Counts code words and fixes every label's word position before anything is written. For a node
// whose left child takes 2 words and whose own instruction takes 1, starting at 0: labelBefore
// gets 0, the child brings the count to 2, the node to 3, and labelAfter gets 3.
bool SizePass(drevCogNodeRef root, uint32_t* pCount)
{
    uint32_t count = 0;
    bool ok = Walk(
        root, [&](drevCogParseNode* n) { PlaceLabel(n->labelBefore, count); },
        [&](drevCogParseNode* n) {
            count += drevCogBytecode_InstrSize(n->opcode);
            PlaceLabel(n->labelAfter, count);
        });
    *pCount = count;
    return ok;
}

// Must write exactly the number of words SizePass counted for each opcode, since the buffer is
// sized from that count; NOP nodes write nothing.
bool EmitPass(drevCogNodeRef root, uint32_t* code)
{
    uint32_t pos = 0;
    return Walk(
        root, [](drevCogParseNode*) {},
        [&](drevCogParseNode* n) {
            if (n->opcode == DREVCOG_OP_NOP)
                return;
            code[pos++] = n->opcode;
            // The opcode is followed by the bit patterns of the three floats, one word each.
            if (n->opcode == DREVCOG_OP_PUSHVEC) {
                for (int k = 0; k < 3; k++)
                    memcpy(&code[pos++], &n->vector[k], 4);
            } else if (drevCogBytecode_IsJump(n->opcode)) {
                // A jump's operand is a label, replaced by the word position that SizePass
                // recorded; because all labels are placed before emitting, forward jumps resolve
                // as well as backward ones.
                code[pos++] = LabelPosition(n->operand);
            } else if (drevCogBytecode_InstrSize(n->opcode) == 2) {
                // Other two-word instructions carry the operand unchanged.
                code[pos++] = n->operand;
            }
        });
}

} // namespace

// Parses the code section from the open text file into the node pool, checks for pool and label
// exhaustion, sizes and emits the bytecode, and appends a final RET. Expects ResetCompiler to have
// run for this script; the pool is emptied whether compilation succeeds or fails.
int drevCogParse_CompileCode(drevCogScriptRec* script)
{
    pNewSymbols = script->symbolTable;
    drevCogLex_Start(stdTextFile_GetReadHandle());
    bPoolFailed = false;

    drevCogNodeRef root = DREVCOG_NO_NODE;
    int ok = drevCogGrammar_Parse(&root);
    if (ok && bPoolFailed) {
        STD_ERROR("COG script %s: out of memory for the code tree.\n", script->name);
        ok = 0;
    }
    if (ok && bLabelsExhausted) {
        STD_ERROR("COG script %s needs more than %u labels.\n", script->name, (unsigned)(DREVCOG_LABELS - 1));
        ok = 0;
    }
    uint32_t count = 0;
    if (ok && !SizePass(root, &count))
        ok = 0;
    uint32_t* code = nullptr;
    if (ok) {
        // One extra word for the RET appended after the emitted code.
        code = (uint32_t*)Alloc(sizeof(uint32_t) * ((size_t)count + 1));
        if (!code || !EmitPass(root, code)) {
            Free(code);
            code = nullptr;
            ok = 0;
        }
    }
    EmptyPool();
    if (!ok)
        return 0;
    // The trailing RET ends execution that runs off the last instruction, and codeLength counts
    // it.
    code[count] = DREVCOG_OP_RET;
    script->code = code;
    script->codeLength = count + 1;
    return 1;
}

// ---------------------------------------------------------------- script files

namespace {

// bResource selects DeclareResource, which always creates a description, over DeclareNumber, where
// "local" suppresses it.
struct KindWord {
    const char* word;
    int32_t descType;
    bool bResource;
};

// "float" is accepted as another word for flex.
const KindWord kKinds[] = {
    {"thing", DREVCOG_DESC_THING, true},       {"surface", DREVCOG_DESC_SURFACE, true},
    {"sector", DREVCOG_DESC_SECTOR, true},     {"sound", DREVCOG_DESC_SOUND, true},
    {"template", DREVCOG_DESC_TEMPLATE, true}, {"model", DREVCOG_DESC_MODEL, true},
    {"keyframe", DREVCOG_DESC_KEYFRAME, true}, {"cog", DREVCOG_DESC_COG, true},
    {"material", DREVCOG_DESC_MATERIAL, true}, {"ai", DREVCOG_DESC_AI, true},
    {"flex", DREVCOG_DESC_FLEX, false},        {"float", DREVCOG_DESC_FLEX, false},
    {"int", DREVCOG_DESC_INT, false},          {"vector", DREVCOG_DESC_VECTOR, false},
};

// Tokens of the line last read by stdTextFile_ReadArgs; they are overwritten by the next read.
const stdTextFileArg& Arg(int i) { return stdTextFile_args.tokens[i]; }

// Without "=" the reader leaves the value pointing at the key text, so comparing the two pointers
// tells whether a value was given.
bool HasValue(int i) { return Arg(i).value != Arg(i).key; }

// A default such as "2.5" or "-1e3"; words like "inf" or "nan" and
// hexadecimal forms are not numbers here and read as 0.
float ReadFlexText(const char* text)
{
    float value = 0.0f;
    return drevCogLex_ReadFloat(&text, &value) ? value : 0.0f;
}

// Replaces any earlier description, so with several desc options the last one wins; with bKeep
// false nothing is stored.
void SetDescription(drevCogSymbolDesc* desc, int token, bool bKeep)
{
    if (!bKeep)
        return;
    Free(desc->description);
    desc->description = CopyString(Arg(token).value);
}

// The slot position of the symbol in the script's table, which drevCogParse_CopySymbolTable keeps.
uint32_t SymbolIndex(const drevCogScriptRec* script, const drevCogSymbol* symbol)
{
    return (uint32_t)(symbol - script->symbolTable->symbols);
}

// For a line such as thing door=5 local mask=0x400: the symbol door holds int 0, "5" becomes the
// default text, the description is flagged local, and its mask is 0x400.
void DeclareResource(drevCogScriptRec* script, int32_t type, bool bKeep)
{
    // At the description limit the whole declaration is dropped, symbol included.
    if (script->numDescs >= DREVCOG_MAX_DESCS)
        return;
    drevCogSymbol* symbol = drevCogParse_AddSymbol(script->symbolTable, Arg(1).key);
    if (!symbol)
        return;
    symbol->value.type = DREVCOG_VALUE_INT;
    symbol->value.intValue = 0;
    drevCogSymbolDesc* desc = &script->descs[script->numDescs++];
    desc->type = type;
    desc->flags = 0;
    desc->linkId = 0;
    desc->mask = DREVCOG_DEFAULT_MASK;
    desc->symbolIndex = SymbolIndex(script, symbol);
    if (HasValue(1))
        CopyBounded(desc->defaultValue, Arg(1).value, sizeof(desc->defaultValue));
    for (int i = 2; i < stdTextFile_args.numTokens; i++) {
        const char* key = Arg(i).key;
        if (strcmp(key, "local") == 0)
            desc->flags |= DREVCOG_DESC_LOCAL;
        else if (strcmp(key, "nolink") == 0)
            desc->linkId = -1;
        else if (!HasValue(i)) // the other options take a value; alone they are unknown words
            continue;
        else if (strcmp(key, "desc") == 0)
            SetDescription(desc, i, bKeep);
        else if (strcmp(key, "mask") == 0)
            ReadHexWord(script, Arg(i).value, &desc->mask);
        else if (strcmp(key, "linkid") == 0)
            ReadDecimalInt(script, Arg(i).value, &desc->linkId);
    }
}
// A local number gets a symbol but no description, so the description limit does not stop it.
void DeclareNumber(drevCogScriptRec* script, int32_t type, bool bKeep)
{
    bool bLocal = false;
    for (int i = 2; i < stdTextFile_args.numTokens; i++)
        if (strcmp(Arg(i).key, "local") == 0)
            bLocal = true;
    if (!bLocal && script->numDescs >= DREVCOG_MAX_DESCS)
        return;
    drevCogSymbol* symbol = drevCogParse_AddSymbol(script->symbolTable, Arg(1).key);
    if (!symbol)
        return;
    // without "=" the value text is the name itself, which is not a default
    if (type == DREVCOG_DESC_FLEX) {
        symbol->value.type = DREVCOG_VALUE_FLEX;
        symbol->value.flex = HasValue(1) ? ReadFlexText(Arg(1).value) : 0.0f;
    } else if (type == DREVCOG_DESC_INT) {
        symbol->value.type = DREVCOG_VALUE_INT;
        int32_t value = 0;
        // A malformed int default is warned about and leaves the symbol at 0.
        symbol->value.intValue = HasValue(1) && ReadDecimalInt(script, Arg(1).value, &value) ? value : 0;
    } else {
        // Vectors take no default from the line; all three parts start at 0.
        symbol->value.type = DREVCOG_VALUE_VECTOR;
        symbol->value.vector[0] = symbol->value.vector[1] = symbol->value.vector[2] = 0.0f;
    }
    if (bLocal)
        return;
    drevCogSymbolDesc* desc = &script->descs[script->numDescs++];
    desc->type = type;
    desc->flags = 0;
    desc->linkId = -1;
    desc->mask = 0;
    desc->symbolIndex = SymbolIndex(script, symbol);
    for (int i = 2; i < stdTextFile_args.numTokens; i++)
        if (strcmp(Arg(i).key, "desc") == 0 && HasValue(i))
            SetDescription(desc, i, bKeep);
}

// Only names already in the global table are accepted; others are ignored. The script gets its own
// symbol of the same name holding the message id, and the handler keeps that symbol's label, which
// drevCogParse_ParseFile turns into a code position after compiling.
void DeclareMessage(drevCogScriptRec* script)
{
    if (script->numHandlers >= DREVCOG_MAX_HANDLERS || !drevCog_pSymbolTable || !drevCog_pSymbolTable->nameIndex)
        return;
    drevCogSymbol* message = (drevCogSymbol*)stdHashTable_Find(drevCog_pSymbolTable->nameIndex, Arg(1).key);
    if (!message)
        return;
    int32_t messageId = message->value.intValue;
    drevCogSymbol* symbol = drevCogParse_AddSymbol(script->symbolTable, Arg(1).key);
    if (!symbol)
        return;
    symbol->value.type = DREVCOG_VALUE_INT;
    symbol->value.intValue = messageId;
    drevCogHandler* handler = &script->handlers[script->numHandlers++];
    handler->messageId = messageId;
    // -1 until the label is resolved after a successful compilation.
    handler->codePos = -1;
    handler->label = symbol->label;
}

void Declare(drevCogScriptRec* script, bool bKeep)
{
    // Lines with fewer than two tokens, and words that are not a known kind, declare nothing.
    if (stdTextFile_args.numTokens < 2)
        return;
    // once the table is full, declarations are skipped without a word
    if (script->symbolTable->count >= script->symbolTable->capacity)
        return;
    const char* kind = Arg(0).key;
    if (strcmp(kind, "message") == 0) {
        DeclareMessage(script);
        return;
    }
    for (const KindWord& k : kKinds) {
        if (strcmp(kind, k.word) == 0) {
            if (k.bResource)
                DeclareResource(script, k.descType, bKeep);
            else
                DeclareNumber(script, k.descType, bKeep);
            return;
        }
    }
}

// False on a line with no tokens.
bool LineIs(const char* word) { return stdTextFile_args.numTokens > 0 && strcmp(Arg(0).key, word) == 0; }

// -1 marks every label as not yet placed; this must run before the head is read, since each
// declared symbol already draws a label.
void ResetCompiler()
{
    for (uint32_t i = 0; i < DREVCOG_LABELS; i++)
        labelTable[i] = -1;
    labelCounter = 1;
    bLabelsExhausted = false;
}

bool ShrinkDescs(drevCogScriptRec* script)
{
    // At least one slot is kept so that realloc is never asked for zero bytes; on failure the
    // full-size array stays in use, and the result is always true.
    uint32_t n = script->numDescs ? script->numDescs : 1;
    drevCogSymbolDesc* smaller =
        (drevCogSymbolDesc*)stdPlatform_pHS->realloc(script->descs, sizeof(drevCogSymbolDesc) * n);
    if (smaller)
        script->descs = smaller;
    return true;
}

// Why a head was refused: each refusal says which file, why and, when the
// file has lines, at which one.
enum class HeadFault { None, Empty, NoSymbols, OpenSymbols, NoCode, Memory };

// Whether a carriage return ends a line without a line feed after it: the
// reader splits lines at line feeds only, so such a file reads as one line.
// The line (counted at line feeds) of the first one, 0 when there is none.
int LoneCarriageReturnLine(stdFile_t file)
{
    // Moves the read position to the start, so it is only used once the head has already failed; a
    // failed seek counts as no lone carriage return.
    if (!file || stdPlatform_pHS->fileSeek(file, 0, 0) != 0)
        return 0;
    char block[4096];
    int line = 1;
    bool bAfterCr = false;
    for (;;) {
        size_t n = stdPlatform_pHS->fileRead(file, block, sizeof block);
        // End of file, or a count larger than the block, ends the search with 0; a carriage return
        // that is the last byte of the file is not reported.
        if (n == 0 || n > sizeof block)
            return 0;
        for (size_t i = 0; i < n; i++) {
            // In "a\r\nb\rc" the first carriage return is followed by a line feed, the line count
            // becomes 2, and the second is followed by 'c', so 2 is returned.
            if (bAfterCr && block[i] != '\n')
                return line;
            bAfterCr = block[i] == '\r';
            if (block[i] == '\n')
                line++;
        }
    }
}

// The first word of the line just read, cut for the log.
const char* FoundWord() { return stdTextFile_args.numTokens > 0 ? Arg(0).key : ""; }

void ReportHeadFault(const char* path, HeadFault fault, const char* found)
{
    const int line = (int)stdTextFile_reader.lineNumber;
    // A lone carriage return explains most head failures, so it is reported in place of the fault
    // that was passed in.
    if (int crLine = LoneCarriageReturnLine(stdTextFile_GetReadHandle())) {
        STD_ERROR("COG script %s, line %d: its lines end in a lone carriage return; refused.\n", path, crLine);
        return;
    }
    // Memory needs no message here, as the allocation that failed has already reported it.
    switch (fault) {
    case HeadFault::Empty:
        STD_ERROR("COG script %s: the file is empty; refused.\n", path);
        break;
    case HeadFault::NoSymbols:
        if (found)
            STD_ERROR("COG script %s, line %d: \"symbols\" expected, found \"%.32s\"; refused.\n", path, line, found);
        else
            STD_ERROR("COG script %s, line %d: the file ends before its \"symbols\" line; refused.\n", path, line);
        break;
    case HeadFault::OpenSymbols:
        STD_ERROR("COG script %s, line %d: the symbols block runs to the end of the file without \"end\"; "
                  "refused.\n",
                  path, line);
        break;
    case HeadFault::NoCode:
        if (found)
            STD_ERROR("COG script %s, line %d: \"code\" expected after the symbols block, found \"%.32s\"; "
                      "refused.\n",
                      path, line, found);
        else
            STD_ERROR("COG script %s, line %d: the file ends before its \"code\" line; refused.\n", path, line);
        break;
    default:
        break;
    }
}

// Reads the flags line, the symbols block and the "code" line. The found
// word of a wrong line is copied out, as the next read reuses the line.
HeadFault ReadHead(drevCogScriptRec* script, bool bKeep, char* found, size_t foundSize)
{
    // Copies at most foundSize - 1 characters, 32 with the buffer drevCogParse_ParseFile passes.
    auto keepFound = [&] { CopyBounded(found, FoundWord(), foundSize); };
    if (!stdTextFile_ReadArgs())
        return stdTextFile_reader.lineNumber == 0 ? HeadFault::Empty : HeadFault::NoSymbols;
    if (LineIs("flags")) {
        // The flags value is read as hex, with or without "0x".
        ReadHexWord(script, Arg(0).value, &script->flags);
        if (!stdTextFile_ReadArgs())
            return HeadFault::NoSymbols;
    }
    if (!LineIs("symbols")) {
        keepFound();
        return HeadFault::NoSymbols;
    }
    // The symbol table and description array exist only once "symbols" has been seen; after a
    // failure here drevCogParse_FreeScript releases whatever was obtained.
    script->symbolTable = drevCogParse_NewSymbolTable(DREVCOG_SCRIPT_SYMBOLS);
    script->descs = (drevCogSymbolDesc*)Alloc(sizeof(drevCogSymbolDesc) * DREVCOG_MAX_DESCS);
    if (!script->symbolTable || !script->descs)
        return HeadFault::Memory;
    memset(script->descs, 0, sizeof(drevCogSymbolDesc) * DREVCOG_MAX_DESCS);
    bool bEnded = false;
    while (stdTextFile_ReadArgs()) {
        if (LineIs("end")) {
            bEnded = true;
            break;
        }
        Declare(script, bKeep);
    }
    // Shrinks the description array even when the block has no "end".
    ShrinkDescs(script);
    if (!bEnded)
        return HeadFault::OpenSymbols;
    if (!stdTextFile_ReadArgs())
        return HeadFault::NoCode;
    if (!LineIs("code")) {
        keepFound();
        return HeadFault::NoCode;
    }
    return HeadFault::None;
}

} // namespace

// Leaves the record zeroed, so a second call on the same record frees nothing.
void drevCogParse_FreeScript(drevCogScriptRec* script)
{
    drevCogParse_FreeSymbolTable(script->symbolTable);
    if (script->descs) {
        for (uint32_t i = 0; i < script->numDescs; i++)
            Free(script->descs[i].description);
        Free(script->descs);
    }
    Free(script->code);
    memset(script, 0, sizeof(*script));
}

int drevCogParse_ParseFile(const char* path, drevCogScriptRec* script, int bKeepDescriptions)
{
    memset(script, 0, sizeof(*script));
    if (!stdTextFile_Open(path))
        return 0;
    CopyBounded(script->name, stdCore_FileNameFromPath(path), sizeof(script->name));
    // Lowercases ASCII letters only: "Door.COG" becomes "door.cog".
    for (char* p = script->name; *p; p++)
        if (*p >= 'A' && *p <= 'Z')
            *p = (char)(*p + 32);
    ResetCompiler();

    char found[33] = "";
    const HeadFault fault = ReadHead(script, bKeepDescriptions != 0, found, sizeof found);
    // A table that could not be had has said so itself.
    if (fault != HeadFault::None && fault != HeadFault::Memory)
        ReportHeadFault(path, fault, found[0] ? found : nullptr);
    // Compilation runs only after a complete head, with the reader positioned just after the
    // "code" line.
    bool ok = fault == HeadFault::None && drevCogParse_CompileCode(script);
    // Cleared so that scanner callbacks outside a compilation add no symbols.
    pNewSymbols = nullptr;
    // Also empties the pool when compilation never ran.
    EmptyPool();
    stdTextFile_Close();
    if (!ok) {
        drevCogParse_FreeScript(script);
        return 0;
    }
    // Handler positions come from this compilation's label table, so they must be read before the
    // next ResetCompiler; a label never placed stays -1.
    for (uint32_t i = 0; i < script->numHandlers; i++) {
        uint32_t label = script->handlers[i].label;
        script->handlers[i].codePos = label < DREVCOG_LABELS ? labelTable[label] : -1;
    }
    return 1;
}
