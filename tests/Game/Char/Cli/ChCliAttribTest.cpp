// ChCliAttribTest: attribute ranks, points and unconfirmed changes, the list that follows the professions, and the server's messages the module refuses.
#include "ChCliAttribFixture.h"

#include "Game/Char/CharCliMsg.h"
#include "Game/Char/CharData.h"
#include "Game/Mission/MissionCliInt.h"

#include <algorithm>
#include <functional>

namespace attribtest {
namespace {

const AgentId AT_AGENT = 40;
const AgentId AT_OTHER = 41;

// Professions by what the tests need of them (the constant tables'):
// profession 5 has attributes 0 (primary-only), 1, 2, 3; profession 4 has 4,
// 5, 6 (primary-only), 7; profession 6 has 8, 9, 10, 11, 12 (primary-only);
// all of chapter 0. Profession 7 (29, 30, 31, 35) is of chapter 2.
const u32 AT_PRIMARY   = 5;
const u32 AT_SECONDARY = 4;
const u32 AT_CHAPTER2  = 7;

const u32 AT_RAISE = 15;
const u32 AT_LOWER = 14;

class AttribTest : public AttribFixture {
protected:
    // An agent with the two professions and an attribute state, what that
    // told the windows dropped.
    static void Agent (AgentId agent, u32 points, u32 primary = AT_PRIMARY, u32 secondary = AT_SECONDARY) {
        CharCliOnProfessionSet(agent, primary, secondary, 0);
        CharCliOnAttribCreate(agent, points, 0);
        CharCliOnAttribList(agent, 0, nullptr, nullptr, nullptr);
        Heard();
    }

    static const CharCliAttribEntry & Entry (AgentId agent, u32 attrib) { return *CharCliAttribGet(agent, attrib); }

    static std::vector<u32> List (AgentId agent) {
        std::vector<u32> list;
        unsigned         cursor = 0;
        while (const CharCliAttribEntry * entry = CharCliAttribEnum(agent, &cursor))
            list.push_back(entry->attrib);
        return list;
    }

    // The attribute's shown and bought ranks.
    static std::pair<i32, i32> Ranks (AgentId agent, u32 attrib) {
        return { Entry(agent, attrib).baseValue, Entry(agent, attrib).value };
    }
};

//============================================================================
// Costs and sequences
//============================================================================
// Rank 11 costs 20 and the top rank none; lowering the top refunds 20.
TEST_F(AttribTest, RankElevenCostsTwentyTheTopCannotRiseAndLoweringItRefundsTwenty) {
    Agent(AT_AGENT, 100);
    CharCliOnAttribSet(AT_AGENT, 1, 11, 11);
    EXPECT_EQ(Entry(AT_AGENT, 1).nextCost, 20);
    EXPECT_EQ(Entry(AT_AGENT, 1).lastCost, 16);
    Heard();

    CharCliAttribIncrease(AT_AGENT, 1);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 80);
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(12, 12));
    EXPECT_EQ(Entry(AT_AGENT, 1).nextCost, -1);
    EXPECT_EQ(Entry(AT_AGENT, 1).lastCost, 20);
    EXPECT_EQ(Heard(), (std::vector<Told>{ { UI_MSG_ATTRIB_POINTS, { AT_AGENT, 80 } },
                                           { UI_MSG_ATTRIB_CHANGED, EntryWords(AT_AGENT, 1, 12, 12, 20, -1) } }));
    EXPECT_EQ(Sent(), (std::vector<std::vector<u32>>{ { AT_RAISE, AT_AGENT, 0, 1 } }));

    CharCliAttribIncrease(AT_AGENT, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 80);

    CharCliAttribDecrease(AT_AGENT, 1);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 100);
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(11, 11));
    EXPECT_EQ(Sent(), (std::vector<std::vector<u32>>{ { AT_LOWER, AT_AGENT, 1, 1 } }));
}

// What a change cannot afford or undo does nothing and sends nothing.
TEST_F(AttribTest, TooFewPointsRankZeroAndAnAttributeOfNoProfessionChangeNothing) {
    Agent(AT_AGENT, 3);
    CharCliOnAttribSet(AT_AGENT, 1, 3, 3);      // the next rank costs 4
    CharCliOnAttribSet(AT_AGENT, 29, 2, 2);     // of a profession the agent lacks
    Heard();

    CharCliAttribIncrease(AT_AGENT, 1);
    CharCliAttribIncrease(AT_AGENT, 29);
    CharCliAttribDecrease(AT_AGENT, 2);         // rank 0

    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(3, 3));
    EXPECT_EQ(Entry(AT_AGENT, 29).nextCost, -1);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 3);
}

// New sequences count up; an acknowledged one is reused, the last freed first.
TEST_F(AttribTest, SequencesCountUpAndAcknowledgedOnesAreReusedLastFreedFirst) {
    Agent(AT_AGENT, 100);
    CharCliAttribIncrease(AT_AGENT, 1);
    CharCliAttribIncrease(AT_AGENT, 2);
    CharCliOnAttribAck(AT_AGENT, 0);
    CharCliAttribIncrease(AT_AGENT, 3);
    CharCliOnAttribAck(AT_AGENT, 1);
    CharCliOnAttribAck(AT_AGENT, 0);
    CharCliAttribIncrease(AT_AGENT, 4);
    CharCliAttribIncrease(AT_AGENT, 5);
    CharCliAttribIncrease(AT_AGENT, 7);

    std::vector<u32> sequences;
    for (const std::vector<u32> & record : Sent())
        sequences.push_back(record[2]);
    EXPECT_EQ(sequences, (std::vector<u32>{ 0, 1, 0, 0, 1, 2 }));
}

//============================================================================
// The server's values under pending changes
//============================================================================
// A rank arriving while a raise of it is pending shows one more; once
// acknowledged the server's rank stands.
TEST_F(AttribTest, ARankArrivingWhileARaiseIsPendingShowsOneMoreUntilAcknowledged) {
    Agent(AT_AGENT, 100);
    CharCliOnAttribSet(AT_AGENT, 2, 3, 5);
    CharCliAttribIncrease(AT_AGENT, 2);
    Heard();

    CharCliOnAttribSet(AT_AGENT, 2, 4, 6);
    EXPECT_EQ(Ranks(AT_AGENT, 2), std::make_pair(5, 7));
    EXPECT_EQ(Entry(AT_AGENT, 2).nextCost, CharDataAttribGetNextCost(5));
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 96);
    EXPECT_EQ(Heard(), (std::vector<Told>{
                           { UI_MSG_ATTRIB_CHANGED, EntryWords(AT_AGENT, 2, 5, 7, CharDataAttribGetLastCost(5),
                                                               CharDataAttribGetNextCost(5)) } }));

    CharCliOnAttribAck(AT_AGENT, 0);
    EXPECT_EQ(Ranks(AT_AGENT, 2), std::make_pair(4, 6));
    EXPECT_EQ(Entry(AT_AGENT, 2).nextCost, CharDataAttribGetNextCost(4));
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 100);
}

// Fewer points than the pending raises spend: the later ones are cut to what
// is left, and the cut is what their acknowledgement gives back.
TEST_F(AttribTest, TooFewPointsCutTheLaterChangesAndTheirAcknowledgementGivesBackTheCut) {
    Agent(AT_AGENT, 10);
    CharCliOnAttribSet(AT_AGENT, 1, 3, 3);      // the next rank costs 4
    CharCliOnAttribSet(AT_AGENT, 2, 5, 5);      // the next rank costs 6
    CharCliAttribIncrease(AT_AGENT, 1);
    CharCliAttribIncrease(AT_AGENT, 2);
    ASSERT_EQ(CharCliAttribGetInfo(AT_AGENT), 0);
    Heard();

    CharCliOnAttribPoints(AT_AGENT, 7);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 0);
    EXPECT_EQ(Heard(), (std::vector<Told>{ { UI_MSG_ATTRIB_POINTS, { AT_AGENT, 7 } } }));

    CharCliOnAttribAck(AT_AGENT, 0);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 4);
    CharCliOnAttribAck(AT_AGENT, 1);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 7);
}

// A lowering's refund comes back on top of new points too.
TEST_F(AttribTest, NewPointsKeepAPendingLoweringsRefund) {
    Agent(AT_AGENT, 0);
    CharCliOnAttribSet(AT_AGENT, 1, 4, 4);
    CharCliAttribDecrease(AT_AGENT, 1);
    ASSERT_EQ(CharCliAttribGetInfo(AT_AGENT), 4);

    CharCliOnAttribPoints(AT_AGENT, 2);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 6);
}

// The server may hold the top rank while a raise is still pending: the rank
// shown stops at the top, and the acknowledgement takes back only what was shown.
TEST_F(AttribTest, TheTopRankArrivingUnderAPendingRaiseStaysTheTop) {
    Agent(AT_AGENT, 100);
    CharCliOnAttribSet(AT_AGENT, 1, 11, 11);
    CharCliAttribIncrease(AT_AGENT, 1);

    CharCliOnAttribSet(AT_AGENT, 1, 12, 14);
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(12, 14));
    EXPECT_EQ(Entry(AT_AGENT, 1).nextCost, -1);

    CharCliOnAttribAck(AT_AGENT, 0);
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(12, 14));
}

//============================================================================
// The list of attributes to show
//============================================================================
// The list holds the primary profession's attributes and the secondary's but
// its primary-only one, ascending.
TEST_F(AttribTest, TheListHoldsBothProfessionsButTheSecondarysPrimaryOnlyAttribute) {
    Agent(AT_AGENT, 0);
    EXPECT_EQ(List(AT_AGENT), (std::vector<u32>{ 0, 1, 2, 3, 4, 5, 7 }));
    EXPECT_GE(Entry(AT_AGENT, 0).nextCost, 1);  // primary-only, of the primary
    EXPECT_GE(Entry(AT_AGENT, 7).nextCost, 1);

    Agent(AT_OTHER, 0, AT_SECONDARY, AT_PRIMARY);
    EXPECT_EQ(List(AT_OTHER), (std::vector<u32>{ 1, 2, 3, 4, 5, 6, 7 }));
}

// Message 58 with no attributes empties the list and drops pending changes;
// the professions' attributes come back at rank 0.
TEST_F(AttribTest, AnEmptyListRelistsTheProfessionsAttributesAtRankZero) {
    Agent(AT_AGENT, 10);
    CharCliOnAttribSet(AT_AGENT, 29, 3, 3);
    CharCliOnAttribSet(AT_AGENT, 1, 2, 2);
    CharCliAttribIncrease(AT_AGENT, 1);
    ASSERT_EQ(List(AT_AGENT), (std::vector<u32>{ 0, 1, 2, 3, 4, 5, 7, 29 }));
    Heard();

    CharCliOnAttribList(AT_AGENT, 0, nullptr, nullptr, nullptr);

    EXPECT_EQ(List(AT_AGENT), (std::vector<u32>{ 0, 1, 2, 3, 4, 5, 7 }));
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(0, 0));
    EXPECT_EQ(Ranks(AT_AGENT, 29), std::make_pair(0, 0));
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 10);
    std::vector<Told> heard = Heard();
    ASSERT_EQ(heard.size(), 8u);
    EXPECT_EQ(heard[0], (Told{ UI_MSG_ATTRIB_POINTS, { AT_AGENT, 10 } }));
    // In the order of the professions' attributes, each at rank 0.
    const u32 order[] = { 0, 3, 1, 2, 7, 5, 4 };
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(heard[1 + i], (Told{ UI_MSG_ATTRIB_CHANGED, EntryWords(AT_AGENT, order[i], 0, 0, 0, 1) }));
    // The dropped change's sequence is free again.
    CharCliAttribIncrease(AT_AGENT, 2);
    EXPECT_EQ(Sent().back(), (std::vector<u32>{ AT_RAISE, AT_AGENT, 0, 2 }));
}

// Message 58 replaces every attribute with its own, on top of the professions'.
TEST_F(AttribTest, AListReplacesTheAttributesAndKeepsTheProfessionsListed) {
    Agent(AT_AGENT, 0);
    CharCliOnAttribSet(AT_AGENT, 2, 6, 6);
    const u32 ids[]   = { 31, 1 };
    const u32 bases[] = { 4, 2 };
    const u32 values[] = { 5, 3 };

    CharCliOnAttribList(AT_AGENT, 2, ids, bases, values);

    EXPECT_EQ(List(AT_AGENT), (std::vector<u32>{ 0, 1, 2, 3, 4, 5, 7, 31 }));
    EXPECT_EQ(Ranks(AT_AGENT, 31), std::make_pair(4, 5));
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(2, 3));
    EXPECT_EQ(Ranks(AT_AGENT, 2), std::make_pair(0, 0));
    EXPECT_EQ(Entry(AT_AGENT, 31).nextCost, -1);
}

// A profession lost: its ranked attribute stays, no longer to be raised; its
// unranked ones leave; the new profession's come.
TEST_F(AttribTest, ALostProfessionsRankedAttributeStaysWithNoNextCost) {
    Agent(AT_AGENT, 50);
    CharCliOnAttribSet(AT_AGENT, 4, 3, 3);
    Heard();

    CharCliOnProfessionSet(AT_AGENT, AT_PRIMARY, 6, 0);

    EXPECT_EQ(List(AT_AGENT), (std::vector<u32>{ 0, 1, 2, 3, 4, 8, 9, 10, 11 }));
    EXPECT_EQ(Ranks(AT_AGENT, 4), std::make_pair(3, 3));
    EXPECT_EQ(Entry(AT_AGENT, 4).nextCost, -1);
    EXPECT_EQ(Entry(AT_AGENT, 4).lastCost, CharDataAttribGetLastCost(3));
    std::vector<Told> heard = Heard();
    auto told = [&](const Told & one) { return std::find(heard.begin(), heard.end(), one) != heard.end(); };
    EXPECT_TRUE(told({ UI_MSG_ATTRIB_DROPPED, { AT_AGENT, 7 } }));
    EXPECT_TRUE(told({ UI_MSG_ATTRIB_DROPPED, { AT_AGENT, 5 } }));
    EXPECT_FALSE(told({ UI_MSG_ATTRIB_DROPPED, { AT_AGENT, 4 } }));
    EXPECT_TRUE(told({ UI_MSG_ATTRIB_CHANGED, EntryWords(AT_AGENT, 4, 3, 3, CharDataAttribGetLastCost(3), -1) }));

    // Lowering it still refunds; raising it sends nothing.
    CharCliAttribIncrease(AT_AGENT, 4);
    EXPECT_TRUE(Sent().empty());
    CharCliAttribDecrease(AT_AGENT, 4);
    EXPECT_EQ(Sent().size(), 1u);
}

// The controlled character lists only the chapters of the account's content:
// the second availability word when its profession flag says so.
TEST_F(AttribTest, TheControlledCharacterListsOnlyTheChaptersOfTheAccountsContent) {
    const u32 player = 3;
    const u32 words[CHAR_CLASS_WORDS] = {};
    CharCliOnPlayerData(player, AT_AGENT, words, L"P", 2);
    MissionCliSetPlayerIdForTest(player);
    ASSERT_EQ(CharCliGetControlledAgentId(), AT_AGENT);
    MissionCliOnAccessWords(0x3, 0x7, 0);       // B: chapters 0 and 1 shown; C: 0, 1, 2

    struct Case {
        AgentId          agent;
        u32              flags;
        std::vector<u32> list;
    };
    const Case cases[] = {
        { AT_AGENT, 0, { 0, 1, 2, 3 } },
        { AT_AGENT, 1, { 0, 1, 2, 3, 29, 30, 31 } },
        { AT_OTHER, 0, { 0, 1, 2, 3, 29, 30, 31 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "agent " << c.agent << ", flags " << c.flags);
        CharCliOnAgentForget(c.agent);
        CharCliOnProfessionSet(c.agent, AT_PRIMARY, AT_CHAPTER2, c.flags);
        CharCliOnAttribCreate(c.agent, 0, 0);
        CharCliOnAttribList(c.agent, 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(List(c.agent), c.list);
    }
}

// Without a profession record no profession attribute is listed (there is
// no chapter to show them by) and ranked ones cannot rise; message 183 lists them.
TEST_F(AttribTest, WithoutProfessionsOnlyRankedAttributesAreListedUntilTheProfessionsArrive) {
    CharCliOnAttribCreate(AT_AGENT, 20, 0);
    CharCliOnAttribList(AT_AGENT, 0, nullptr, nullptr, nullptr);
    CharCliOnAttribSet(AT_AGENT, 2, 3, 3);
    CharCliOnAttribSet(AT_AGENT, 45, 0, 0);
    EXPECT_EQ(List(AT_AGENT), (std::vector<u32>{ 2 }));
    EXPECT_EQ(Entry(AT_AGENT, 2).nextCost, -1);

    CharCliOnProfessionSet(AT_AGENT, AT_PRIMARY, AT_SECONDARY, 0);
    EXPECT_EQ(List(AT_AGENT), (std::vector<u32>{ 0, 1, 2, 3, 4, 5, 7 }));
    EXPECT_EQ(Entry(AT_AGENT, 2).nextCost, CharDataAttribGetNextCost(3));
}

//============================================================================
// The counters and the distribution
//============================================================================
TEST_F(AttribTest, TheSecondCounterIsKeptAndTold) {
    CharCliOnAttribCreate(AT_AGENT, 5, 9);
    EXPECT_EQ(CharCliAttribGetSecondCounter(AT_AGENT), 9);
    CharCliOnAttribSecondCounter(AT_AGENT, 2);
    EXPECT_EQ(CharCliAttribGetSecondCounter(AT_AGENT), 2);
    EXPECT_EQ(Heard(), (std::vector<Told>{ { UI_MSG_ATTRIB_COUNTER, { AT_AGENT, 2 } } }));
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 5);
}

// A distribution goes out whole, both lists with the count, and changes nothing.
TEST_F(AttribTest, ADistributionIsSentWithBothListsAndChangesNothing) {
    Agent(AT_AGENT, 30);
    const u32 ids[]    = { 1, 3 };
    const u32 values[] = { 8, 12 };

    CharCliAttribApply(AT_AGENT, 2, ids, values);

    std::vector<std::vector<u32>> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), sizeof(CharCliSendMsg16) / 4);
    std::vector<u32> expected(sizeof(CharCliSendMsg16) / 4, 0);
    expected[0]  = 16;
    expected[1]  = AT_AGENT;
    expected[2]  = 2;
    expected[3]  = 1;
    expected[4]  = 3;
    expected[19] = 2;
    expected[20] = 8;
    expected[21] = 12;
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(0, 0));
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 30);
    EXPECT_TRUE(Heard().empty());
}

//============================================================================
// Lifetime
//============================================================================
// Message 248 drops the agent's state and professions; the reset drops all.
TEST_F(AttribTest, ForgettingTheAgentAndTheResetDropTheStates) {
    Agent(AT_AGENT, 5);
    Agent(AT_OTHER, 6);

    CharCliOnAgentForget(AT_AGENT);
    EXPECT_ASSERTION(CharCliAttribGetInfo(AT_AGENT), "attribState");
    EXPECT_EQ(CharCliGetProfessionPrimary(AT_AGENT), (u32)CHAR_PROFESSIONS);
    EXPECT_EQ(CharCliAttribGetInfo(AT_OTHER), 6);
    // A new state starts afresh.
    CharCliOnAttribCreate(AT_AGENT, 1, 0);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 1);

    CharCliContextReset();
    EXPECT_ASSERTION(CharCliAttribGetInfo(AT_OTHER), "attribState");
    EXPECT_EQ(CharCliGetProfessionPrimary(AT_OTHER), (u32)CHAR_PROFESSIONS);
}

//============================================================================
// What the server may get wrong
//============================================================================
// Each refused message is logged once at Error naming its operation and
// changes nothing.
TEST_F(AttribTest, MessagesTheStateCannotTakeAreLoggedAndDropped) {
    Agent(AT_AGENT, 10);
    CharCliOnAttribSet(AT_AGENT, 1, 2, 2);
    CharCliAttribIncrease(AT_AGENT, 1);
    CharCliAttribIncrease(AT_AGENT, 2);
    Heard();
    Sent();
    const u32 badIds[]   = { 1, 51 };
    const u32 badRanks[] = { 1, 13 };
    const u32 fine[]     = { 1, 2 };
    u32       many[CHAR_ATTRIBS + 1];
    for (u32 i = 0; i < CHAR_ATTRIBS + 1; ++i)
        many[i] = i % CHAR_ATTRIBS;

    struct Case {
        const char *          what;
        const wchar_t *       op;
        std::function<void()> send;
    };
    const Case cases[] = {
        { "a second state", L"CharCliOnAttribCreate", [] { CharCliOnAttribCreate(AT_AGENT, 50, 0); } },
        { "an out-of-order acknowledgement", L"CharCliOnAttribAck", [] { CharCliOnAttribAck(AT_AGENT, 1); } },
        { "attribute 51", L"CharCliOnAttribSet", [] { CharCliOnAttribSet(AT_AGENT, 51, 0, 0); } },
        { "attribute 255", L"CharCliOnAttribSet", [] { CharCliOnAttribSet(AT_AGENT, 255, 1, 1); } },
        { "rank 13", L"CharCliOnAttribSet", [] { CharCliOnAttribSet(AT_AGENT, 1, 13, 13); } },
        { "a list naming attribute 51", L"CharCliOnAttribList",
          [&] { CharCliOnAttribList(AT_AGENT, 2, badIds, fine, fine); } },
        { "a list at rank 13", L"CharCliOnAttribList", [&] { CharCliOnAttribList(AT_AGENT, 2, fine, badRanks, fine); } },
        { "a list of 52", L"CharCliOnAttribList",
          [&] { CharCliOnAttribList(AT_AGENT, CHAR_ATTRIBS + 1, many, many, many); } },
        { "points beyond a byte", L"CharCliOnAttribPoints", [] { CharCliOnAttribPoints(AT_AGENT, 256); } },
        { "no state: points", L"CharCliOnAttribPoints", [] { CharCliOnAttribPoints(AT_OTHER, 3); } },
        { "no state: counter", L"CharCliOnAttribSecondCounter", [] { CharCliOnAttribSecondCounter(AT_OTHER, 3); } },
        { "no state: list", L"CharCliOnAttribList", [] { CharCliOnAttribList(AT_OTHER, 0, nullptr, nullptr, nullptr); } },
        { "no state: set", L"CharCliOnAttribSet", [] { CharCliOnAttribSet(AT_OTHER, 1, 1, 1); } },
        { "an agent no agent can have", L"CharCliOnAttribCreate",
          [] { CharCliOnAttribCreate(AGENT_ID_LIMIT, 1, 1); } },
    };
    const std::vector<u32> list = List(AT_AGENT);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        CTestLogCapture log;
        c.send();
        EXPECT_EQ(Errors(log, c.op), 1);
        EXPECT_TRUE(Heard().empty());
        EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 10 - 3 - 1);
        EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(3, 3));
        EXPECT_EQ(Ranks(AT_AGENT, 2), std::make_pair(1, 1));
        EXPECT_EQ(List(AT_AGENT), list);
    }
    // The pending changes are still acknowledged in order.
    CharCliOnAttribAck(AT_AGENT, 0);
    CharCliOnAttribAck(AT_AGENT, 1);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 10);
    EXPECT_EQ(Ranks(AT_AGENT, 1), std::make_pair(2, 2));
    EXPECT_EQ(Ranks(AT_AGENT, 2), std::make_pair(0, 0));
}

// An acknowledgement with nothing pending is logged; one for an agent without
// a state is not (the agent may have been forgotten meanwhile).
TEST_F(AttribTest, AnAcknowledgementOfNothingPendingIsLoggedOneWithoutAStateIsIgnored) {
    Agent(AT_AGENT, 10);
    CTestLogCapture log;
    CharCliOnAttribAck(AT_AGENT, 0);
    EXPECT_EQ(Errors(log, L"CharCliOnAttribAck"), 1);
    CharCliOnAttribAck(AT_OTHER, 0);
    EXPECT_EQ(Errors(log, L"CharCliOnAttribAck"), 0);
    EXPECT_EQ(CharCliAttribGetInfo(AT_AGENT), 10);
    EXPECT_TRUE(Heard().empty());
}

// Professions beyond the table would make no chapter to list by: refused.
TEST_F(AttribTest, AProfessionBeyondTheTableIsLoggedAndDropped) {
    Agent(AT_AGENT, 0);
    const std::vector<u32> list = List(AT_AGENT);
    CTestLogCapture log;
    CharCliOnProfessionSet(AT_AGENT, CHAR_PROFESSIONS, AT_SECONDARY, 0);
    CharCliOnProfessionSet(AT_AGENT, AT_PRIMARY, 200, 0);
    EXPECT_EQ(Errors(log, L"CharCliOnProfessionSet"), 2);
    EXPECT_EQ(CharCliGetProfessionPrimary(AT_AGENT), AT_PRIMARY);
    EXPECT_EQ(CharCliGetProfessionSecondary(AT_AGENT), AT_SECONDARY);
    EXPECT_EQ(List(AT_AGENT), list);
    EXPECT_TRUE(Heard().empty());
}

// The windows' calls are the program's own: no state, an attribute beyond
// the table or a distribution beyond the message are programming errors.
TEST_F(AttribTest, TheWindowsCallsAssertOnWhatTheProgramGetsWrong) {
    EXPECT_ASSERTION(CharCliAttribIncrease(AT_AGENT, 1), "attribState");
    EXPECT_ASSERTION(CharCliAttribDecrease(AT_AGENT, 1), "attribState");
    unsigned cursor = 0;
    EXPECT_ASSERTION(CharCliAttribEnum(AT_AGENT, &cursor), "attribState");
    EXPECT_ASSERTION(CharCliAttribGetSecondCounter(AT_AGENT), "attribState");
    EXPECT_ASSERTION(CharCliAttribApply(AT_AGENT, 0, nullptr, nullptr), "attribState");
    Agent(AT_AGENT, 0);
    EXPECT_ASSERTION(CharCliAttribGet(AT_AGENT, CHAR_ATTRIBS), "attrib < CHAR_ATTRIBS");
    EXPECT_ASSERTION(CharCliAttribIncrease(AT_AGENT, CHAR_ATTRIBS), "attrib < arrsize(attribState->attrib)");
    u32 ids[CHAR_ATTRIB_APPLY_MAX + 1] = {};
    EXPECT_ASSERTION(CharCliAttribApply(AT_AGENT, CHAR_ATTRIB_APPLY_MAX + 1, ids, ids), "count <= ");
    EXPECT_TRUE(Sent().empty());
}

} // namespace
} // namespace attribtest
