// The grammar of script code bodies, written by hand. Each routine is given
// `depth`, the number of grammar symbols an LALR(1) parser of the same
// grammar would hold on its stack below the phrase being read; every token is
// shifted at the depth it would take there, so the stack limit trips on the
// same token. Errors are found on the first token that cannot continue any
// body, which is where a table-driven parser stops as well.
#include "Cog/drevCogGrammar.h"

#include <cstring>

#include "Cog/drevCogBytecode.h"
#include "Cog/drevCogLex.h"

namespace {

// Holds the lookahead token and whether it has been read but not yet shifted. bFailed is sticky:
// once it is set, every routine unwinds and returns DREVCOG_NO_NODE.
struct ParserState {
    drevCogLexToken token;
    bool bHaveToken;
    bool bFailed;
    // An identifier already shifted at statement level that turned out to
    // start an expression: the next primary expression is this leaf.
    drevCogNodeRef pendingPrimary;
};

// One state is shared by every routine, and drevCogGrammar_Parse zeroes it before each body.
ParserState ps;

// Reads a token only when none is held, so repeated calls see the same token until Shift releases
// it.
int Peek()
{
    if (!ps.bHaveToken) {
        ps.token = drevCogLex_Next();
        ps.bHaveToken = true;
    }
    return ps.token.kind;
}

void Report(const char* message)
{
    // Only the first error is printed; every later report is dropped.
    if (ps.bFailed)
        return;
    ps.bFailed = true;
    stdPlatform_pHS->printError("PARSER %s: line %d.\n", message, drevCogLex_GetLine());
}

// The current token cannot continue the body. A scanner failure has been
// reported by the scanner itself.
drevCogNodeRef SyntaxError()
{
    // Setting bFailed first keeps Report silent, since the scanner has already printed its own
    // message.
    if (ps.token.kind == DREVCOG_TOK_FAILED)
        ps.bFailed = true;
    Report("syntax error");
    return DREVCOG_NO_NODE;
}

// Shifts the current token so that `symbols` grammar symbols are held.
bool Shift(int symbols)
{
    // With depth 298, a token shifted as symbol 299 passes. One shifted as symbol 300 reports the
    // overflow and stays unconsumed.
    if (symbols >= DREVCOG_PARSER_STACK) {
        Report("yacc stack overflow");
        return false;
    }
    ps.bHaveToken = false;
    return true;
}

// Any other token is reported as a syntax error. A matching token is shifted so that `symbols`
// symbols are held.
bool Expect(int kind, int symbols)
{
    if (Peek() != kind) {
        SyntaxError();
        return false;
    }
    return Shift(symbols);
}

void SetLabels(drevCogNodeRef ref, uint32_t before, uint32_t after)
{
    drevCogParseNode* node = drevCogParse_Node(ref);
    if (!node)
        return;
    // Zero leaves a label as it is, so two calls can set the two labels separately.
    if (before)
        node->labelBefore = before;
    if (after)
        node->labelAfter = after;
}

void SetOperand(drevCogNodeRef ref, uint32_t operand)
{
    drevCogParseNode* node = drevCogParse_Node(ref);
    if (node)
        node->operand = operand;
}

// Lists the tokens that can begin a primary or unary expression. Statement routines use it to
// reject a token before descending.
bool StartsExpression(int kind)
{
    switch (kind) {
    case DREVCOG_TOK_IDENTIFIER:
    case DREVCOG_TOK_CONSTANT_INT:
    case DREVCOG_TOK_CONSTANT_FLOAT:
    case DREVCOG_TOK_STRING_LITERAL:
    case DREVCOG_TOK_VECTOR_LITERAL:
    case '(':
    case '-':
    case '!': return true;
    default: return false;
    }
}

// Expression starts count too, since an expression followed by ";" is a statement.
bool StartsStatement(int kind)
{
    switch (kind) {
    case '{':
    case ';':
    case DREVCOG_TOK_IF:
    case DREVCOG_TOK_WHILE:
    case DREVCOG_TOK_DO:
    case DREVCOG_TOK_FOR:
    case DREVCOG_TOK_GOTO:
    case DREVCOG_TOK_CALL:
    case DREVCOG_TOK_RETURN: return true;
    default: return StartsExpression(kind);
    }
}

drevCogNodeRef Expression(int depth);
drevCogNodeRef Assignment(int depth);
drevCogNodeRef Statement(int depth);

// primary_expression
drevCogNodeRef Primary(int depth)
{
    // Statement has already shifted this identifier, so its leaf is returned without reading a
    // token.
    if (ps.pendingPrimary != DREVCOG_NO_NODE) {
        drevCogNodeRef leaf = ps.pendingPrimary;
        ps.pendingPrimary = DREVCOG_NO_NODE;
        return leaf;
    }
    drevCogLexToken t = ps.token;
    switch (Peek()) {
    case DREVCOG_TOK_IDENTIFIER:
    case DREVCOG_TOK_STRING_LITERAL:
        t = ps.token;
        if (!Shift(depth + 1))
            return DREVCOG_NO_NODE;
        return drevCogParse_NewLeaf(DREVCOG_OP_PUSHSYM, t.symbolId);
    case DREVCOG_TOK_CONSTANT_INT:
        t = ps.token;
        if (!Shift(depth + 1))
            return DREVCOG_NO_NODE;
        return drevCogParse_NewLeaf(DREVCOG_OP_PUSHINT, (uint32_t)t.intValue);
    case DREVCOG_TOK_CONSTANT_FLOAT: {
        t = ps.token;
        if (!Shift(depth + 1))
            return DREVCOG_NO_NODE;
        uint32_t bits;
        memcpy(&bits, &t.flexValue, 4);
        return drevCogParse_NewLeaf(DREVCOG_OP_PUSHFLEX, bits);
    }
    case DREVCOG_TOK_VECTOR_LITERAL:
        t = ps.token;
        if (!Shift(depth + 1))
            return DREVCOG_NO_NODE;
        return drevCogParse_NewVectorLeaf(DREVCOG_OP_PUSHVEC, t.vector[0], t.vector[1], t.vector[2]);
    // The "(" is held as symbol depth + 1 and the inner expression is read at the same depth, so
    // ")" is symbol depth + 3. With depth 5, "(" is symbol 6 and ")" is symbol 8.
    case '(': {
        if (!Shift(depth + 1))
            return DREVCOG_NO_NODE;
        drevCogNodeRef inner = Expression(depth + 1);
        if (ps.bFailed || !Expect(')', depth + 3))
            return DREVCOG_NO_NODE;
        return inner;
    }
    default: return SyntaxError();
    }
}

// postfix_expression: indexing and calls, left to right
drevCogNodeRef Postfix(int depth)
{
    drevCogNodeRef base = Primary(depth);
    // The base already holds one symbol, so "[" or "(" is shifted as depth + 2. Each suffix
    // applies to the result of the one before: a[1](x) indexes first, then calls.
    while (!ps.bFailed) {
        int kind = Peek();
        if (kind == '[') {
            if (!Shift(depth + 2))
                break;
            drevCogNodeRef index = Expression(depth + 2);
            if (ps.bFailed || !Expect(']', depth + 4))
                break;
            base = drevCogParse_NewNode(base, index, DREVCOG_OP_INDEX, 0);
        } else if (kind == '(') {
            if (!Shift(depth + 2))
                break;
            // An empty call puts the callee on the left. With arguments, the argument list is on
            // the left and the callee on the right.
            if (Peek() == ')') {
                if (!Shift(depth + 3))
                    break;
                base = drevCogParse_NewNode(base, DREVCOG_NO_NODE, DREVCOG_OP_CALLV, 0);
                continue;
            }
            drevCogNodeRef args = Assignment(depth + 2);
            // Arguments are assignment expressions joined left to right by DREVCOG_OP_NOP nodes,
            // so f(a, b, c) holds ((a, b), c).
            while (!ps.bFailed && Peek() == ',') {
                if (!Shift(depth + 4))
                    break;
                drevCogNodeRef next = Assignment(depth + 4);
                args = drevCogParse_NewNode(args, next, DREVCOG_OP_NOP, 0);
            }
            if (ps.bFailed || !Expect(')', depth + 4))
                break;
            base = drevCogParse_NewNode(args, base, DREVCOG_OP_CALLV, 0);
        } else {
            return base;
        }
    }
    // Reached only through a break after a failure.
    return DREVCOG_NO_NODE;
}

// unary_expression: "-" and "!" bind tighter than every two-operand operator
drevCogNodeRef Unary(int depth)
{
    // A pending identifier is the start of this operand, so a "-" after it belongs to a binary
    // level, not here.
    if (ps.pendingPrimary == DREVCOG_NO_NODE && (Peek() == '-' || Peek() == '!')) {
        uint32_t opcode = Peek() == '-' ? DREVCOG_OP_NEG : DREVCOG_OP_NOT;
        if (!Shift(depth + 1))
            return DREVCOG_NO_NODE;
        drevCogNodeRef op = drevCogParse_NewLeaf(opcode, 0);
        drevCogNodeRef operand = Unary(depth + 1);
        if (ps.bFailed)
            return DREVCOG_NO_NODE;
        // The operator leaf sits to the right of its operand, under a DREVCOG_OP_NOP node.
        return drevCogParse_NewNode(operand, op, DREVCOG_OP_NOP, 0);
    }
    return Postfix(depth);
}

// The two-operand levels, tightest last; each is left-associative.
struct BinaryOp {
    int token;
    uint32_t opcode;
};
struct BinaryLevel {
    BinaryOp ops[4];
};
// Index 0 binds loosest ("||") and the last entry binds tightest ("*", "/", "%"). Unused slots are
// zero-initialised and carry token 0.
const BinaryLevel kLevels[] = {
    {{{DREVCOG_TOK_OR_OP, DREVCOG_OP_OR}}},
    {{{DREVCOG_TOK_AND_OP, DREVCOG_OP_AND}}},
    {{{'|', DREVCOG_OP_BOR}}},
    {{{'^', DREVCOG_OP_BXOR}}},
    {{{'&', DREVCOG_OP_BAND}}},
    {{{DREVCOG_TOK_EQ_OP, DREVCOG_OP_EQ}, {DREVCOG_TOK_NE_OP, DREVCOG_OP_NE}}},
    {{{'<', DREVCOG_OP_LT}, {'>', DREVCOG_OP_GT}, {DREVCOG_TOK_LE_OP, DREVCOG_OP_LE}, {DREVCOG_TOK_GE_OP, DREVCOG_OP_GE}}},
    {{{'+', DREVCOG_OP_ADD}, {'-', DREVCOG_OP_SUB}}},
    {{{'*', DREVCOG_OP_MUL}, {'/', DREVCOG_OP_DIV}, {'%', DREVCOG_OP_MOD}}},
};
constexpr int kNumLevels = (int)(sizeof(kLevels) / sizeof(kLevels[0]));

uint32_t LevelOpcode(int level, int token)
{
    for (const BinaryOp& op : kLevels[level].ops)
        if (op.token != 0 && op.token == token)
            return op.opcode;
    return DREVCOG_OP_NOP;
}

// `pbUnary` tells whether the phrase is a bare unary_expression, the only
// phrase that may stand left of "=".
drevCogNodeRef Binary(int level, int depth, bool* pbUnary)
{
    // Below the last level the phrase is a unary_expression, so pbUnary starts true there. Any
    // operator consumed along the left-hand chain clears it.
    if (level == kNumLevels) {
        *pbUnary = true;
        return Unary(depth);
    }
    drevCogNodeRef left = Binary(level + 1, depth, pbUnary);
    while (!ps.bFailed) {
        uint32_t opcode = LevelOpcode(level, Peek());
        if (opcode == DREVCOG_OP_NOP)
            return left;
        *pbUnary = false;
        // The left operand and the operator make two symbols, and the right operand is read above
        // them.
        if (!Shift(depth + 2))
            break;
        bool bRightUnary;
        drevCogNodeRef right = Binary(level + 1, depth + 2, &bRightUnary);
        if (ps.bFailed)
            break;
        // Looping here makes each level left-associative: a - b - c builds SUB(SUB(a, b), c).
        left = drevCogParse_NewNode(left, right, opcode, 0);
    }
    return DREVCOG_NO_NODE;
}

// assignment_expression: right-associative "="
drevCogNodeRef Assignment(int depth)
{
    bool bUnary = false;
    drevCogNodeRef target = Binary(0, depth, &bUnary);
    if (ps.bFailed || Peek() != '=')
        return target;
    // So "a + b = c" fails on the "=".
    if (!bUnary)
        return SyntaxError();
    if (!Shift(depth + 2))
        return DREVCOG_NO_NODE;
    // The recursion makes "=" right-associative: a = b = c builds ASSIGN(a, ASSIGN(b, c)).
    drevCogNodeRef value = Assignment(depth + 2);
    if (ps.bFailed)
        return DREVCOG_NO_NODE;
    return drevCogParse_NewNode(target, value, DREVCOG_OP_ASSIGN, 0);
}

// expression: "," sequences whose values all stay on the stack
drevCogNodeRef Expression(int depth)
{
    // Commas join assignment expressions in left-leaning DREVCOG_OP_NOP nodes, so "a, b = c" holds
    // (a, ASSIGN(b, c)).
    drevCogNodeRef left = Assignment(depth);
    while (!ps.bFailed && Peek() == ',') {
        if (!Shift(depth + 2))
            return DREVCOG_NO_NODE;
        drevCogNodeRef right = Assignment(depth + 2);
        left = drevCogParse_NewNode(left, right, DREVCOG_OP_NOP, 0);
    }
    return ps.bFailed ? DREVCOG_NO_NODE : left;
}

// expression_statement: ";" alone, or an expression and ";"
drevCogNodeRef ExpressionStatement(int depth)
{
    // A lone ";" yields a DREVCOG_OP_NOP leaf. For also uses this routine for its first two
    // clauses.
    if (Peek() == ';')
        return Shift(depth + 1) ? drevCogParse_NewLeaf(DREVCOG_OP_NOP, 0) : DREVCOG_NO_NODE;
    if (!StartsExpression(Peek()))
        return SyntaxError();
    drevCogNodeRef e = Expression(depth);
    // The expression is one symbol, so the ";" is symbol depth + 2.
    if (ps.bFailed || !Expect(';', depth + 2))
        return DREVCOG_NO_NODE;
    return e;
}

drevCogNodeRef Compound(int depth)
{
    // The "{" is symbol depth + 1. The first statement is read at depth + 1 and later ones above
    // the growing list at depth + 2. The "}" is symbol depth + 3, or depth + 2 when the braces are
    // empty.
    if (!Shift(depth + 1))
        return DREVCOG_NO_NODE;
    if (Peek() == '}')
        return Shift(depth + 2) ? drevCogParse_NewLeaf(DREVCOG_OP_NOP, 0) : DREVCOG_NO_NODE;
    drevCogNodeRef list = Statement(depth + 1);
    while (!ps.bFailed && Peek() != '}') {
        drevCogNodeRef next = Statement(depth + 2);
        list = drevCogParse_NewNode(list, next, DREVCOG_OP_NOP, 0);
    }
    if (ps.bFailed || !Shift(depth + 3))
        return DREVCOG_NO_NODE;
    return list;
}

drevCogNodeRef Labeled(int depth, uint32_t symbolId)
{
    // Statement has shifted the identifier as symbol depth + 1, so the ":" is symbol depth + 2.
    if (!Shift(depth + 2)) // the ":"
        return DREVCOG_NO_NODE;
    drevCogNodeRef body = Statement(depth + 2);
    if (ps.bFailed)
        return DREVCOG_NO_NODE;
    drevCogNodeRef n = drevCogParse_NewNode(body, DREVCOG_NO_NODE, DREVCOG_OP_NOP, 0);
    // The identifier's label is set as labelBefore on the node that wraps the body.
    SetLabels(n, drevCogParse_SymbolLabel(symbolId), 0);
    return n;
}

// "if" "(" expression ")" statement [ "else" statement ]
drevCogNodeRef If(int depth)
{
    if (!Shift(depth + 1) || !Expect('(', depth + 2))
        return DREVCOG_NO_NODE;
    drevCogNodeRef cond = Expression(depth + 2);
    if (ps.bFailed || !Expect(')', depth + 4))
        return DREVCOG_NO_NODE;
    drevCogNodeRef then = Statement(depth + 4);
    if (ps.bFailed)
        return DREVCOG_NO_NODE;
    // Without "else", the condition's DREVCOG_OP_JZ targets label l, which is set after the
    // then-branch.
    if (Peek() != DREVCOG_TOK_ELSE) {
        uint32_t l = drevCogParse_NewLabel();
        drevCogNodeRef t = drevCogParse_NewNode(then, DREVCOG_NO_NODE, DREVCOG_OP_NOP, 0);
        SetLabels(t, 0, l);
        drevCogNodeRef test = drevCogParse_NewNode(cond, DREVCOG_NO_NODE, DREVCOG_OP_JZ, l);
        return drevCogParse_NewNode(test, t, DREVCOG_OP_NOP, 0);
    }
    // "if", "(", expression, ")" and the statement hold five symbols, so "else" is the sixth.
    if (!Shift(depth + 6))
        return DREVCOG_NO_NODE;
    drevCogNodeRef otherwise = Statement(depth + 6);
    if (ps.bFailed)
        return DREVCOG_NO_NODE;
    // The condition jumps with DREVCOG_OP_JZ to l1, set before the else-branch. The then-branch
    // node carries DREVCOG_OP_JMP to l2, set after the else-branch.
    uint32_t l1 = drevCogParse_NewLabel();
    uint32_t l2 = drevCogParse_NewLabel();
    drevCogNodeRef t = drevCogParse_NewNode(otherwise, DREVCOG_NO_NODE, DREVCOG_OP_NOP, 0);
    SetLabels(t, l1, l2);
    drevCogNodeRef test = drevCogParse_NewNode(cond, DREVCOG_NO_NODE, DREVCOG_OP_JZ, l1);
    drevCogNodeRef first = drevCogParse_NewNode(test, then, DREVCOG_OP_JMP, l2);
    return drevCogParse_NewNode(first, t, DREVCOG_OP_NOP, 0);
}

// "while" "(" expression ")" statement
drevCogNodeRef While(int depth)
{
    if (!Shift(depth + 1) || !Expect('(', depth + 2))
        return DREVCOG_NO_NODE;
    drevCogNodeRef cond = Expression(depth + 2);
    if (ps.bFailed || !Expect(')', depth + 4))
        return DREVCOG_NO_NODE;
    drevCogNodeRef body = Statement(depth + 4);
    if (ps.bFailed)
        return DREVCOG_NO_NODE;
    // Both labels are made after the nodes, so the operands are set afterwards. The DREVCOG_OP_JZ
    // goes to `after`, the DREVCOG_OP_JMP goes to `before`, and both labels sit on the loop node.
    drevCogNodeRef c = drevCogParse_NewNode(cond, DREVCOG_NO_NODE, DREVCOG_OP_JZ, 0);
    drevCogNodeRef w = drevCogParse_NewNode(c, body, DREVCOG_OP_JMP, 0);
    uint32_t after = drevCogParse_NewLabel();
    uint32_t before = drevCogParse_NewLabel();
    SetLabels(w, before, after);
    SetOperand(c, after);
    SetOperand(w, before);
    return w;
}

// "do" statement "while" "(" expression ")" ";"
drevCogNodeRef Do(int depth)
{
    if (!Shift(depth + 1))
        return DREVCOG_NO_NODE;
    drevCogNodeRef body = Statement(depth + 1);
    // After the body, "while" is symbol depth + 3 and "(" is symbol depth + 4.
    if (ps.bFailed || !Expect(DREVCOG_TOK_WHILE, depth + 3) || !Expect('(', depth + 4))
        return DREVCOG_NO_NODE;
    drevCogNodeRef cond = Expression(depth + 4);
    if (ps.bFailed || !Expect(')', depth + 6) || !Expect(';', depth + 7))
        return DREVCOG_NO_NODE;
    uint32_t l = drevCogParse_NewLabel();
    // The body is the left child and the condition the right. The node's DREVCOG_OP_JNZ targets l,
    // which is set before the node.
    drevCogNodeRef n = drevCogParse_NewNode(body, cond, DREVCOG_OP_JNZ, l);
    SetLabels(n, l, 0);
    return n;
}

// "for" "(" expression_statement expression_statement expression ")" statement
drevCogNodeRef For(int depth)
{
    // The clauses are read at depth + 2, + 3 and + 4, and ")" is symbol depth + 6, one above the
    // step expression.
    if (!Shift(depth + 1) || !Expect('(', depth + 2))
        return DREVCOG_NO_NODE;
    drevCogNodeRef init = ExpressionStatement(depth + 2);
    if (ps.bFailed)
        return DREVCOG_NO_NODE;
    drevCogNodeRef cond = ExpressionStatement(depth + 3);
    if (ps.bFailed)
        return DREVCOG_NO_NODE;
    // The third clause has to start an expression, so "for (;;)" fails on ")".
    if (!StartsExpression(Peek()))
        return SyntaxError();
    drevCogNodeRef step = Expression(depth + 4);
    if (ps.bFailed || !Expect(')', depth + 6))
        return DREVCOG_NO_NODE;
    drevCogNodeRef body = Statement(depth + 6);
    if (ps.bFailed)
        return DREVCOG_NO_NODE;
    // Node c is labelled l2 before and jumps with DREVCOG_OP_JZ to l3. Node u holds the body,
    // labelled l1 after, then the step with DREVCOG_OP_JMP back to l2, and carries l3 after.
    uint32_t l1 = drevCogParse_NewLabel();
    drevCogNodeRef b = drevCogParse_NewNode(body, DREVCOG_NO_NODE, DREVCOG_OP_NOP, 0);
    SetLabels(b, 0, l1);
    uint32_t l2 = drevCogParse_NewLabel();
    drevCogNodeRef c = drevCogParse_NewNode(cond, DREVCOG_NO_NODE, DREVCOG_OP_JZ, 0);
    SetLabels(c, l2, 0);
    drevCogNodeRef u = drevCogParse_NewNode(b, step, DREVCOG_OP_JMP, l2);
    uint32_t l3 = drevCogParse_NewLabel();
    SetOperand(c, l3);
    SetLabels(u, 0, l3);
    drevCogNodeRef head = drevCogParse_NewNode(init, c, DREVCOG_OP_NOP, 0);
    return drevCogParse_NewNode(head, u, DREVCOG_OP_NOP, 0);
}

// "goto" / "call" IDENTIFIER ";"
drevCogNodeRef Jump(int depth, uint32_t opcode)
{
    if (!Shift(depth + 1))
        return DREVCOG_NO_NODE;
    if (Peek() != DREVCOG_TOK_IDENTIFIER)
        return SyntaxError();
    uint32_t id = ps.token.symbolId;
    if (!Shift(depth + 2) || !Expect(';', depth + 3))
        return DREVCOG_NO_NODE;
    // goto and call both carry the label of the named identifier as their operand.
    return drevCogParse_NewLeaf(opcode, drevCogParse_SymbolLabel(id));
}

drevCogNodeRef Statement(int depth)
{
    int kind = Peek();
    switch (kind) {
    case '{': return Compound(depth);
    case DREVCOG_TOK_IF: return If(depth);
    case DREVCOG_TOK_WHILE: return While(depth);
    case DREVCOG_TOK_DO: return Do(depth);
    case DREVCOG_TOK_FOR: return For(depth);
    case DREVCOG_TOK_GOTO: return Jump(depth, DREVCOG_OP_JMP);
    case DREVCOG_TOK_CALL: return Jump(depth, DREVCOG_OP_CALL);
    case DREVCOG_TOK_RETURN:
        // "return" is symbol depth + 1 and ";" is symbol depth + 2.
        if (!Shift(depth + 1) || !Expect(';', depth + 2))
            return DREVCOG_NO_NODE;
        return drevCogParse_NewLeaf(DREVCOG_OP_RET, 0);
    // The identifier is shifted first to see whether ":" follows. If it does not, its leaf is
    // handed to Primary through pendingPrimary, and the expression is read at the same depth it
    // would have had.
    case DREVCOG_TOK_IDENTIFIER: {
        uint32_t id = ps.token.symbolId;
        if (!Shift(depth + 1))
            return DREVCOG_NO_NODE;
        if (Peek() == ':')
            return Labeled(depth, id);
        ps.pendingPrimary = drevCogParse_NewLeaf(DREVCOG_OP_PUSHSYM, id);
        drevCogNodeRef e = Expression(depth);
        if (ps.bFailed || !Expect(';', depth + 2))
            return DREVCOG_NO_NODE;
        return e;
    }
    default:
        // Only ";" and expression starts reach ExpressionStatement.
        if (!StartsStatement(kind))
            return SyntaxError();
        return ExpressionStatement(depth);
    }
}

} // namespace

int drevCogGrammar_Parse(drevCogNodeRef* pRoot)
{
    memset(&ps, 0, sizeof(ps));
    ps.pendingPrimary = DREVCOG_NO_NODE;
    *pRoot = DREVCOG_NO_NODE;

    // The first statement is read at depth 0 and later ones at depth 1, above the list already
    // built.
    drevCogNodeRef list = Statement(0);
    while (!ps.bFailed && Peek() != DREVCOG_TOK_END) {
        drevCogNodeRef next = Statement(1);
        list = drevCogParse_NewNode(list, next, DREVCOG_OP_NOP, 0);
    }
    // On failure, *pRoot stays DREVCOG_NO_NODE.
    if (ps.bFailed)
        return 0;
    *pRoot = list;
    return 1;
}
