// ChCliProfessionTest: the professions of agents: what messages 182 and 183 store and tell, the readings without a record, and the record's end.
#include "ChCliAttribFixture.h"

#include "Game/Char/Cli/ChCliProfession.h"

namespace attribtest {
namespace {

const u32 UI_PROFESSION_BITS = 0x1000004D;
const u32 UI_PROFESSION_SET  = 0x1000004E;

class ProfessionTest : public AttribFixture {};

// An agent the server has not described has profession 11 and no bits.
TEST_F(ProfessionTest, AnAgentWithoutARecordReadsProfessionElevenAndNoBits) {
    EXPECT_EQ(CharCliGetProfessionPrimary(7), 11u);
    EXPECT_EQ(CharCliGetProfessionSecondary(7), 11u);
    EXPECT_EQ(CharCliGetProfessionBits(7), 0u);
    EXPECT_EQ(ProfessionGetFlags(CharCliGetContext(), 7), 0u);
    EXPECT_FALSE(ProfessionHas(CharCliGetContext(), 7, 11));
    EXPECT_FALSE(ProfessionHas(CharCliGetContext(), 7, 0));
}

// Records of agents arriving in any order are each found again as stored.
TEST_F(ProfessionTest, EachAgentReadsItsOwnRecordWhateverTheOrderTheyCameIn) {
    struct Case {
        AgentId agent;
        u32     primary, secondary, flags;
    };
    const Case cases[] = { { 9, 1, 2, 0 }, { 3, 4, 5, 1 }, { 12, 6, 0, 0 }, { 7, 10, 9, 1 }, { 1, 8, 3, 0 } };
    for (const Case & c : cases)
        CharCliOnProfessionSet(c.agent, c.primary, c.secondary, c.flags);
    std::vector<Told> expected;
    for (const Case & c : cases)
        expected.push_back({ UI_PROFESSION_SET, { c.agent, c.primary, c.secondary } });
    EXPECT_EQ(Heard(), expected);
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "agent " << c.agent);
        EXPECT_EQ(CharCliGetProfessionPrimary(c.agent), c.primary);
        EXPECT_EQ(CharCliGetProfessionSecondary(c.agent), c.secondary);
        EXPECT_EQ(ProfessionGetFlags(CharCliGetContext(), c.agent), c.flags);
        EXPECT_TRUE(ProfessionHas(CharCliGetContext(), c.agent, c.primary));
        EXPECT_TRUE(ProfessionHas(CharCliGetContext(), c.agent, c.secondary));
        EXPECT_FALSE(ProfessionHas(CharCliGetContext(), c.agent, 11));
    }
}

// A later message replaces the professions and keeps the secondary bits;
// any flag byte but 0 is the flag.
TEST_F(ProfessionTest, ASecondSetReplacesTheProfessionsAndKeepsTheBits) {
    CharCliOnProfessionSet(5, 1, 2, 0);
    CharCliOnProfessionValue(5, 0x7FE);
    CharCliOnProfessionSet(5, 3, 0, 0x80);
    EXPECT_EQ(CharCliGetProfessionPrimary(5), 3u);
    EXPECT_EQ(CharCliGetProfessionSecondary(5), 0u);
    EXPECT_EQ(CharCliGetProfessionBits(5), 0x7FEu);
    EXPECT_EQ(ProfessionGetFlags(CharCliGetContext(), 5), 1u);
    EXPECT_EQ(Heard(), (std::vector<Told>{ { UI_PROFESSION_SET, { 5, 1, 2 } },
                                           { UI_PROFESSION_BITS, { 5, 0x7FE } },
                                           { UI_PROFESSION_SET, { 5, 3, 0 } } }));
}

// The bits of an agent without a record are logged with their own words and dropped.
TEST_F(ProfessionTest, BitsForAnAgentWithoutARecordAreLoggedAndDropped) {
    CharCliOnProfessionSet(4, 1, 2, 0);
    Heard();
    CTestLogCapture log;
    CharCliOnProfessionValue(6, 24);
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LOG_ERROR);
    EXPECT_NE(lines[0].second.find(L"OnProfessionSecondaryBits (agent 6, secondaryBits 24): Agent not found in sort array"),
              std::wstring::npos)
        << lines[0].second;
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(CharCliGetProfessionBits(6), 0u);
    EXPECT_EQ(CharCliGetProfessionBits(4), 0u);
}

// Message 248 drops the agent's record only; the reset drops them all.
TEST_F(ProfessionTest, ForgettingAnAgentDropsItsRecordAndTheResetDropsAll) {
    CharCliOnProfessionSet(4, 1, 2, 0);
    CharCliOnProfessionSet(6, 3, 4, 0);
    CharCliOnAgentForget(4);
    CharCliOnAgentForget(5);
    EXPECT_EQ(CharCliGetProfessionPrimary(4), 11u);
    EXPECT_EQ(CharCliGetProfessionPrimary(6), 3u);
    CharCliContextReset();
    EXPECT_EQ(CharCliGetProfessionPrimary(6), 11u);
}

} // namespace
} // namespace attribtest
