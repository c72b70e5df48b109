// ChCliBuffTest: each agent's buff sources and targets: sorted lists, the state's life, timed buffs on a clock the tests move, and what the server may get wrong.
#include "ChCliHeroFixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string>

namespace {

const AgentId BF_AGENT  = 40;
const AgentId BF_OTHER  = 41;
const AgentId BF_SOURCE = 77;

u32 BfBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class ChCliBuffTest : public ChCliHeroFixture {
protected:
    // The buff ids the enumerator lists, in its order.
    template <class T>
    static std::vector<u32> Ids (AgentId agent, const T * (*enumerate)(AgentId, u32 *)) {
        std::vector<u32> ids;
        u32              cursor = 0;
        while (const T * entry = enumerate(agent, &cursor))
            ids.push_back(entry->buffId);
        return ids;
    }
    static std::vector<u32> SourceIds (AgentId agent) { return Ids(agent, CharCliEffectEnum); }
    static std::vector<u32> TargetIds (AgentId agent) { return Ids(agent, CharCliBuffEnum); }

    static const CharCliBuffTarget * Target (AgentId agent, u32 buffId) {
        u32 cursor = 0;
        while (const CharCliBuffTarget * target = CharCliBuffEnum(agent, &cursor)) {
            if (target->buffId == buffId)
                return target;
        }
        return nullptr;
    }

    // Everything the agent's lists hold, to show that a refused message changed nothing.
    static std::vector<u32> Snapshot (AgentId agent) {
        std::vector<u32> words;
        u32              cursor = 0;
        while (const CharCliBuffSource * source = CharCliEffectEnum(agent, &cursor)) {
            std::vector<u32> entry = BhWords(*source);
            words.insert(words.end(), entry.begin(), entry.end());
        }
        words.push_back(0xEEEEEEEE);
        cursor = 0;
        while (const CharCliBuffTarget * target = CharCliBuffEnum(agent, &cursor)) {
            std::vector<u32> entry = BhWords(*target);
            words.insert(words.end(), entry.begin(), entry.end());
        }
        return words;
    }
};

} // namespace

//============================================================================
// Lists and the state's life
//============================================================================
// The first target makes the agent's state; after the last one goes the
// state is still there: a removal then finds the state and misses the buff.
TEST_F(ChCliBuffTest, ATargetCreatesTheStateAndRemovingTheLastKeepsIt) {
    u32 cursor = 0;
    EXPECT_EQ(CharCliBuffEnum(BF_AGENT, &cursor), nullptr);

    CharCliOnBuffTargetAdd(BF_AGENT, BF_SOURCE, 300, 2, 5);
    const CharCliBuffTarget expected = { 300, 2, 5, BF_SOURCE, 0.0f, 0 };
    std::vector<u32>        words    = BhWords(expected);
    words.insert(words.begin(), BF_AGENT);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{ { 0x10000055, words } }));
    EXPECT_EQ(TargetIds(BF_AGENT), (std::vector<u32>{ 5 }));

    CharCliOnBuffTargetRemove(BF_AGENT, 5);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{ { 0x10000057, { 5 } } }));
    EXPECT_EQ(TargetIds(BF_AGENT), (std::vector<u32>{}));

    m_log.Lines();
    CharCliOnBuffTargetRemove(BF_AGENT, 5);
    std::vector<TestLogLine> lines = m_log.Lines();
    EXPECT_EQ(BhErrors(lines, L"BuffTargetRemove (agent 40, buffId 5): BuffId is not on agent"), 1);
    EXPECT_EQ(BhErrors(lines, L"No BuffState exists for agent"), 0);
}

// Each list is kept in buff-id order whatever the order of arrival; the
// windows' enumerators give the entries with their fields.
TEST_F(ChCliBuffTest, SourcesAndTargetsAreListedByBuffIdWhateverTheirOrder) {
    CharCliOnBuffSourceAdd(BF_OTHER, BF_AGENT, 300, 1, 7);
    CharCliOnBuffSourceAdd(BF_OTHER + 1, BF_AGENT, 301, 2, 3);
    EXPECT_EQ(SourceIds(BF_AGENT), (std::vector<u32>{ 3, 7 }));
    for (u32 buffId : { 9u, 1u, 4u })
        CharCliOnBuffTargetAddTimed(BF_AGENT, 302, 0, buffId, 5.0f);
    EXPECT_EQ(TargetIds(BF_AGENT), (std::vector<u32>{ 1, 4, 9 }));

    u32                       cursor = 0;
    const CharCliBuffSource * first  = CharCliEffectEnum(BF_AGENT, &cursor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BhWords(*first), (std::vector<u32>{ 301, 2, 3, BF_OTHER + 1 }));
    EXPECT_EQ(cursor, 1u);
    // Each agent has lists of its own.
    EXPECT_EQ(SourceIds(BF_OTHER), (std::vector<u32>{}));
}

// A source's add and removal are told with the agent, the add with the
// entry as it lies in the list.
TEST_F(ChCliBuffTest, SourceAddAndRemovalAreToldWithTheAgent) {
    CharCliOnBuffSourceAdd(BF_OTHER, BF_AGENT, 300, 6, 11);
    CharCliOnBuffSourceRemove(BF_AGENT, 11);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{ { 0x10000062, { BF_AGENT, 300, 6, 11, BF_OTHER } },
                                              { 0x10000063, { BF_AGENT, 11 } } }));
    EXPECT_EQ(SourceIds(BF_AGENT), (std::vector<u32>{}));
}

// A timed buff starts now; an extension restarts it with the new duration.
TEST_F(ChCliBuffTest, ATimedBuffStartsNowAndAnExtensionRestartsIt) {
    CharCliOnBuffTargetAddTimed(BF_AGENT, 300, 4, 8, 10.0f);
    const CharCliBuffTarget * target = Target(BF_AGENT, 8);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(BhWords(*target), (std::vector<u32>{ 300, 4, 8, 0, BfBits(10.0f), kStart }));
    Heard();

    TimeContextAdvance(2500);
    CharCliOnBuffTargetExtend(BF_AGENT, 6, 8, 12.5f);
    target = Target(BF_AGENT, 8);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->duration, 12.5f);
    EXPECT_EQ(target->startTime, kStart + 2500);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{ { 0x10000056, { 8, 6, BfBits(12.5f) } } }));
}

// Message 248 drops the agent's state with both lists, silently when there
// is none; a reset drops every state.
TEST_F(ChCliBuffTest, ForgettingTheAgentOrResettingDropsItsState) {
    CharCliOnBuffSourceAdd(BF_OTHER, BF_AGENT, 300, 1, 7);
    CharCliOnBuffTargetAdd(BF_AGENT, BF_SOURCE, 300, 1, 8);
    CharCliOnBuffTargetAdd(BF_OTHER, BF_SOURCE, 300, 1, 9);
    Heard();
    m_log.Lines();

    CharCliOnAgentForget(BF_AGENT);
    CharCliOnAgentForget(BF_AGENT + 100);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
    EXPECT_EQ(BhErrors(m_log.Lines(), L"Buff"), 0);
    EXPECT_EQ(SourceIds(BF_AGENT), (std::vector<u32>{}));
    EXPECT_EQ(TargetIds(BF_OTHER), (std::vector<u32>{ 9 }));
    CharCliOnBuffTargetRemove(BF_AGENT, 8);
    EXPECT_EQ(BhErrors(m_log.Lines(), L"BuffTargetRemove (agent 40, buffId 8): No BuffState exists for agent"), 1);

    CharCliContextReset();
    EXPECT_EQ(TargetIds(BF_OTHER), (std::vector<u32>{}));
    CharCliOnBuffTargetRemove(BF_OTHER, 9);
    EXPECT_EQ(BhErrors(m_log.Lines(), L"No BuffState exists for agent"), 1);
}

//============================================================================
// What the server may get wrong
//============================================================================
// An absent state or buff and a duplicate each log their own line, tell the
// windows nothing and change no list.
TEST_F(ChCliBuffTest, AbsentBuffsAndDuplicatesAreLoggedAndChangeNothing) {
    struct Case {
        const char *    what;
        AgentId         agent;
        void (*run)(AgentId agent);
        const wchar_t * text;
    };
    const Case cases[] = {
        { "source removal, no state", BF_OTHER, [](AgentId a) { CharCliOnBuffSourceRemove(a, 7); },
          L"BuffSourceRemove (agent 41, buffId 7): No BuffState exists for agent" },
        { "source removal, absent id", BF_AGENT, [](AgentId a) { CharCliOnBuffSourceRemove(a, 6); },
          L"BuffSourceRemove (agent 40, buffId 6): BuffId is not on agent" },
        { "target removal, no state", BF_OTHER, [](AgentId a) { CharCliOnBuffTargetRemove(a, 8); },
          L"BuffTargetRemove (agent 41, buffId 8): No BuffState exists for agent" },
        { "target removal, absent id", BF_AGENT, [](AgentId a) { CharCliOnBuffTargetRemove(a, 7); },
          L"BuffTargetRemove (agent 40, buffId 7): BuffId is not on agent" },
        { "extension, no state", BF_OTHER, [](AgentId a) { CharCliOnBuffTargetExtend(a, 1, 8, 3.0f); },
          L"BuffTargetExtendTimed (agent 41, buffId 8): No BuffState exists for agent" },
        { "extension, absent id", BF_AGENT, [](AgentId a) { CharCliOnBuffTargetExtend(a, 1, 7, 3.0f); },
          L"BuffTargetExtendTimed (agent 40, buffId 7): BuffId not found for agent" },
        { "source twice", BF_AGENT, [](AgentId a) { CharCliOnBuffSourceAdd(BF_SOURCE, a, 301, 9, 7); },
          L"BuffSourceAdd (agent 40, skill 301): BuffId exists on agent already" },
        { "target twice", BF_AGENT, [](AgentId a) { CharCliOnBuffTargetAdd(a, BF_SOURCE, 302, 9, 8); },
          L"BuffTargetAdd (agent 40, skill 302, buffId 8): BuffId exists on agent already" },
        { "timed target twice", BF_AGENT, [](AgentId a) { CharCliOnBuffTargetAddTimed(a, 303, 9, 8, 1.0f); },
          L"BuffTargetAdd (agent 40, skill 303, buffId 8): BuffId exists on agent already" },
    };
    CharCliOnBuffSourceAdd(BF_SOURCE, BF_AGENT, 300, 1, 7);
    CharCliOnBuffTargetAddTimed(BF_AGENT, 300, 1, 8, 4.0f);
    const std::vector<u32> before = Snapshot(BF_AGENT);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        Heard();
        m_log.Lines();
        c.run(c.agent);
        std::vector<TestLogLine> lines = m_log.Lines();
        EXPECT_EQ(BhErrors(lines, c.text), 1);
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
        EXPECT_EQ(Snapshot(BF_AGENT), before);
        EXPECT_EQ(Snapshot(BF_OTHER), (std::vector<u32>{ 0xEEEEEEEE }));
    }
}

// Only timed buffs run out: an extension of one that a source agent
// maintains is logged and ignored, not fatal.
TEST_F(ChCliBuffTest, AnExtensionOfAMaintainedBuffIsLoggedAndIgnored) {
    CharCliOnBuffTargetAdd(BF_AGENT, BF_SOURCE, 300, 2, 5);
    const std::vector<u32> before = Snapshot(BF_AGENT);
    Heard();
    m_log.Lines();
    TimeContextAdvance(1000);
    CharCliOnBuffTargetExtend(BF_AGENT, 3, 5, 20.0f);
    EXPECT_EQ(BhErrors(m_log.Lines(), L"BuffTargetExtendTimed (agent 40, buffId 5)"), 1);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
    EXPECT_EQ(Snapshot(BF_AGENT), before);
}

// The server's ids cannot grow the tables without end: a list stops at its
// cap and so do the agents holding buffs; each refusal is logged.
TEST_F(ChCliBuffTest, ListsAndAgentsStopAtTheirCaps) {
    for (u32 buffId = 0; buffId < CHAR_BUFF_ENTRIES_MAX; ++buffId)
        CharCliOnBuffTargetAddTimed(BF_AGENT, 300, 0, buffId * 2, 1.0f);
    for (u32 buffId = 0; buffId < CHAR_BUFF_ENTRIES_MAX; ++buffId)
        CharCliOnBuffSourceAdd(BF_OTHER, BF_AGENT, 300, 0, buffId);
    Heard();
    m_log.Lines();
    CharCliOnBuffTargetAdd(BF_AGENT, BF_SOURCE, 300, 0, 1);
    CharCliOnBuffSourceAdd(BF_OTHER, BF_AGENT, 300, 0, CHAR_BUFF_ENTRIES_MAX);
    EXPECT_EQ(BhErrors(m_log.Lines(), L"(agent 40, buffId"), 2);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
    EXPECT_EQ(TargetIds(BF_AGENT).size(), (size_t)CHAR_BUFF_ENTRIES_MAX);
    EXPECT_EQ(SourceIds(BF_AGENT).size(), (size_t)CHAR_BUFF_ENTRIES_MAX);

    for (AgentId agent = 1000; agent < 1000 + CHAR_BUFF_AGENTS_MAX - 1; ++agent)
        CharCliOnBuffSourceAdd(BF_OTHER, agent, 300, 0, 1);
    m_log.Lines();
    CharCliOnBuffTargetAdd(BF_OTHER + 1, BF_SOURCE, 300, 0, 1);
    EXPECT_EQ(BhErrors(m_log.Lines(), L"agents hold buffs already"), 1);
    EXPECT_EQ(TargetIds(BF_OTHER + 1), (std::vector<u32>{}));
    // An agent that holds buffs already still takes more.
    CharCliOnBuffTargetAdd(1000, BF_SOURCE, 300, 0, 2);
    EXPECT_EQ(TargetIds(1000), (std::vector<u32>{ 2 }));
}
