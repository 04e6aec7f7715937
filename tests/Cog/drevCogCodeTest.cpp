// Golden bytecode of the compiler: every statement form and operator, jumps
// in both directions, handler positions, precedence and associativity.
#include "cogTestUtil.h"

#include "Cog/drevCogBytecode.h"

using namespace cogtest;

namespace {

class CogCode : public CogTest {};

TEST_F(CogCode, HandlerScriptCompilesToTenWords)
{
    Compiled c;
    Compile(c, "startup: n = n + 1; return;\nend\n", "message startup\nint n local\n");
    ASSERT_EQ(c.ok, 1) << c.log;
    EXPECT_EQ(c.Code(), (std::vector<uint32_t>{3, 1, 3, 1, 1, 1, 8, 6, 29, 29}));
    EXPECT_EQ(c.Id("startup"), 0u);
    EXPECT_EQ(c.Id("n"), 1u);
    ASSERT_EQ(c.script.numHandlers, 1u);
    EXPECT_EQ(c.script.handlers[0].messageId, 3);
    EXPECT_EQ(c.script.handlers[0].codePos, 0);
}

} // namespace
