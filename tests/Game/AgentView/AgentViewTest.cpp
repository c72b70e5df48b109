// AgentViewTest: the agent view's records per agent, its broadcasts, its action queues and the procedures deferred behind them, over agents of a world of the test's own.
#include "Engine/Agent/AgentFixture.h"
#include "TestUtil.h"

#include "Engine/Map/Map.h"
#include "Game/AgentView/AvForTest.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

struct AvSeen {
    std::string      name;
    std::vector<u32> args;
    bool operator== (const AvSeen & other) const { return name == other.name && args == other.args; }
};

std::ostream & operator<< (std::ostream & out, const AvSeen & call) {
    out << call.name << "{";
    for (u32 arg : call.args)
        out << " 0x" << std::hex << arg << std::dec;
    return out << " }";
}

std::vector<AvSeen> AvCalls () {
    unsigned             count = 0;
    const AvCall *       calls = AvGetCallsForTest(&count);
    std::vector<AvSeen>  seen;
    for (unsigned i = 0; i < count; ++i)
        seen.push_back({ calls[i].name, std::vector<u32>(calls[i].args, calls[i].args + calls[i].argCount) });
    return seen;
}

u32 FloatBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class AgentViewTest : public AgentFixture {
protected:
    void SetUp () override {
        AgentFixture::SetUp();
        AvResetForTest();
        AvRecordCallsForTest(true);
    }
    void TearDown () override {
        AvRecordCallsForTest(false);
        AvResetForTest();
        AgentFixture::TearDown();
    }
};

// What the deferred procedures saw when they ran.
std::vector<std::string> g_deferredRuns;
AgentId                  g_deferredAgent;

void DeferredA () {
    AvCharViewState state = {};
    AvGetCharViewForTest(g_deferredAgent, &state);
    g_deferredRuns.push_back("A level " + std::to_string(state.level) + " queued " +
                             std::to_string(AvGetQueuedTotalForTest()));
}

void DeferredB () {
    g_deferredRuns.push_back("B queued " + std::to_string(AvGetQueuedTotalForTest()));
}

} // namespace

//============================================================================
// Views and their queries
//============================================================================
TEST_F(AgentViewTest, AViewAnswersWithItsAgentsPositionAndScaleOne) {
    ASSERT_TRUE(Create(5, 1000.0f, 2000.0f));
    ASSERT_TRUE(Create(6, 300.0f, 400.0f, VD_AGENTDEF_GADGET));
    AvCharCreate(5, 0x20000003);
    AvGadgetCreate(6, 4);

    MapPoint point = { 9, 9, 9, 9 };
    AvAgentGetPosition(&point, 5);
    EXPECT_EQ(point.x, 1000.0f);
    EXPECT_EQ(point.y, 2000.0f);
    AvAgentGetPosition(&point, 6);
    EXPECT_EQ(point.x, 300.0f);
    EXPECT_EQ(point.y, 400.0f);
    EXPECT_EQ(AvAgentGetScale(5), 1.0f);
    EXPECT_TRUE(AvAgentIsPresent(5));
    EXPECT_TRUE(AvAgentIsPresent(6));

    // An agent of the world without a view, and a view whose agent the world
    // does not know, answer with no position.
    ASSERT_TRUE(Create(7, 50.0f, 60.0f));
    point = { 9, 9, 9, 9 };
    AvAgentGetPosition(&point, 7);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_FALSE(AvAgentIsPresent(7));
    AvCharCreate(8, 0x20000003);
    point = { 9, 9, 9, 9 };
    AvAgentGetPosition(&point, 8);
    EXPECT_EQ(point.x, 0.0f);

    // Gone views are not present.
    AvCharDestroy(5);
    AvGadgetDestroy(6);
    EXPECT_FALSE(AvAgentIsPresent(5));
    EXPECT_FALSE(AvAgentIsPresent(6));
}

TEST_F(AgentViewTest, ACharacterViewKeepsWhatItIsTold) {
    AvCharCreateForPlayer(9, 0x30000004, 4);
    AvCharSetLevel(9, 17);
    AvCharSetScale(9, 0x20000011);
    AvCharSetStateWord(9, 0x55);
    AvCharSetGlow(9, 3);
    AvCharSetStatusBytes(9, 6, 7);
    AvCharSetStatusByte5(9, 8);
    AvCharSetStatusByte7(9, 10);
    AvCharSetEquipSlot(9, 0, 100);
    AvCharSetEquipSlot(9, 8, 108);
    AvCharSetEquipSlot(9, 3, 103);
    AvCharClearEquipSlot(9, 3);
    AvCharSetEquipSlot(9, 9, 999);  // no such slot: nothing kept
    AvCharFadeTo(9, 0.25f, 0);
    AvCharSetStatFraction(9, 1, 0.75f);
    AvCharSetStatRate(9, 0, -2.5f);
    AvCharSetWeaponsHidden(9, true);
    AvAgentSetShown(9, false);

    AvCharViewState state = {};
    ASSERT_TRUE(AvGetCharViewForTest(9, &state));
    EXPECT_EQ(state.classId, 0x30000004u);
    EXPECT_EQ(state.playerId, 4u);
    EXPECT_EQ(state.level, 17u);
    EXPECT_EQ(state.scaleClass, 0x20000011u);
    EXPECT_EQ(state.stateWord, 0x55u);
    EXPECT_EQ(state.glow, 3u);
    EXPECT_EQ(state.statusA, 6u);
    EXPECT_EQ(state.statusB, 7u);
    EXPECT_EQ(state.statusByte5, 8u);
    EXPECT_EQ(state.statusByte7, 10u);
    const u32 equip[AV_EQUIP_SLOTS] = { 100, 0, 0, 0, 0, 0, 0, 0, 108 };
    EXPECT_EQ(std::vector<u32>(state.equip, state.equip + AV_EQUIP_SLOTS),
              std::vector<u32>(equip, equip + AV_EQUIP_SLOTS));
    EXPECT_EQ(state.fade, 0.25f);
    EXPECT_EQ(state.statFraction[1], 0.75f);
    EXPECT_EQ(state.statRate[0], -2.5f);
    EXPECT_TRUE(state.weaponsHidden);
    EXPECT_FALSE(state.shown);

    // Set calls for an agent without a character view keep nothing.
    AvCharSetLevel(10, 5);
    EXPECT_FALSE(AvGetCharViewForTest(10, &state));
}

TEST_F(AgentViewTest, ItemViewsAnswerTheirAssignment) {
    AvItemCreate(12, 300);
    EXPECT_TRUE(AvItemSetAssigned(12, 7));
    // A character view is no item view.
    AvCharCreate(13, 0x20000001);
    EXPECT_FALSE(AvItemSetAssigned(13, 7));
    EXPECT_FALSE(AvItemSetAssigned(14, 7));
    AvItemDestroy(12);
    EXPECT_FALSE(AvItemSetAssigned(12, 7));
}

TEST_F(AgentViewTest, SelectionAndMusicState) {
    EXPECT_EQ(AvSelectGetSelectedAgent(), 0u);
    AvSelectIsSelectable(21);
    EXPECT_EQ(AvSelectGetSelectedAgent(), 21u);
    AvSelectIsSelectable(0);
    EXPECT_EQ(AvSelectGetSelectedAgent(), 0u);
    EXPECT_FALSE(AvManagerIsOptionBit1());
}

//============================================================================
// Calls and broadcasts, in order
//============================================================================
// The game model's markers as the test holds them: only marker 44.
static bool ReadTestMarker (u32 markerId, AvMarkerPlace * out) {
    *out = AvMarkerPlace{};
    if (markerId != 44)
        return false;
    *out = AvMarkerPlace{ 12.5f, -3.0f, 2, 9 };
    return true;
}

TEST_F(AgentViewTest, CreationDestructionAndMarkersAreBroadcast) {
    AvSetMarkerReader(ReadTestMarker);
    AvCharCreate(5, 0x20000002);
    AvCharCreateForPlayer(6, 0x30000001, 1);
    AvSetMarkedAgent(6);
    AvSetActiveMarker(44);
    AvCharDestroy(5);
    AvSetMarkerReader(nullptr);
    const std::vector<AvSeen> expected = {
        { "AvCharCreate", { 5, 0x20000002 } },
        { "FrameBroadcast", { 0x10000007, 5 } },
        { "AvCharCreateForPlayer", { 6, 0x30000001, 1 } },
        { "FrameBroadcast", { 0x10000007, 6 } },
        { "AvSetMarkedAgent", { 6 } },
        { "FrameBroadcast", { 0x10000022, 6 } },
        { "AvSetActiveMarker", { 44 } },
        // {marker id, position x, y, plane, word, two words}.
        { "FrameBroadcast", { 0x10000070, 44, FloatBits(12.5f), FloatBits(-3.0f), 2, 9, 0, 0 } },
        { "AvCharDestroy", { 5 } },
        { "FrameBroadcast", { 0x10000008, 5 } },
    };
    EXPECT_EQ(AvCalls(), expected);
}

TEST_F(AgentViewTest, AMarkerTheGameModelDoesNotHoldIsLoggedAndNotBroadcast) {
    // Without a reader, and with one that does not know the marker.
    for (AvMarkerReadProc reader : { (AvMarkerReadProc)nullptr, ReadTestMarker }) {
        AvSetMarkerReader(reader);
        AvClearCallsForTest();
        CTestLogCapture log;
        AvSetActiveMarker(45);
        const std::vector<AvSeen> expected = { { "AvSetActiveMarker", { 45 } } };
        EXPECT_EQ(AvCalls(), expected);
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LOG_ERROR);
        EXPECT_NE(lines[0].second.find(L"AvSetActiveMarker (marker 45)"), std::wstring::npos) << lines[0].second.c_str();
    }
    AvSetMarkerReader(nullptr);
}

TEST_F(AgentViewTest, MarkerZeroTellsThatNoMarkerIsActive) {
    AvSetMarkerReader(ReadTestMarker);
    CTestLogCapture log;
    AvSetActiveMarker(0);
    AvSetMarkerReader(nullptr);
    const std::vector<AvSeen> expected = {
        { "AvSetActiveMarker", { 0 } },
        { "FrameBroadcast", { 0x10000070, 0, 0, 0, 0, 0, 0, 0 } },
    };
    EXPECT_EQ(AvCalls(), expected);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AgentViewTest, AnIdNoAgentCanHaveMakesNoView) {
    CTestLogCapture log;
    AvCharCreate(AGENT_ID_LIMIT, 0x20000002);
    AvCharCreate(0, 0x20000002);
    AvGadgetCreate(0xFFFFFFFF, 1);
    EXPECT_EQ(log.Count(L"AvCharCreate (agent 1048576)"), 1);
    EXPECT_EQ(log.Count(L"AvCharCreate (agent 0)"), 1);
    EXPECT_EQ(log.Count(L"AvGadgetCreate (agent 4294967295)"), 1);
    // No view, so no creation broadcast.
    for (const AvSeen & call : AvCalls())
        EXPECT_NE(call.name, "FrameBroadcast");
    EXPECT_FALSE(AvAgentIsPresent(AGENT_ID_LIMIT));
    // Calls for such ids are answered, not asserted on.
    AvCharSetLevel(0xFFFFFFFF, 1);
    AvCharQueueAction0(0xFFFFFFFF);
    EXPECT_EQ(AvGetQueuedTotalForTest(), 0u);
}

//============================================================================
// Queues and deferred procedures
//============================================================================
TEST_F(AgentViewTest, ActionsWaitForTheFrameAndDeferredProceduresAfterThem) {
    g_deferredRuns.clear();
    g_deferredAgent = 5;
    AvCharCreate(5, 0x20000002);

    // Nothing queued: at once.
    AvDeferCallback(DeferredB);
    EXPECT_EQ(g_deferredRuns, std::vector<std::string>{ "B queued 0" });

    const MapPoint where = { 10.0f, 20.0f, 1, 0 };
    AvCharQueueLevelChange(5, 12);
    AvCharQueueAction11(5, where, 0.5f, 7, 8);
    // A queue needs a view: agent 6 has none.
    AvCharQueueAction0(6);
    EXPECT_EQ(AvGetQueuedForTest(5), 2u);
    EXPECT_EQ(AvGetQueuedTotalForTest(), 2u);

    AvDeferCallback(DeferredA);
    AvDeferCallback(DeferredB);
    EXPECT_EQ(g_deferredRuns.size(), 1u);

    AvFrameUpdate();
    // The actions were played first (the level change shows), then the
    // procedures ran in the order they were handed over.
    const std::vector<std::string> ran = { "B queued 0", "A level 12 queued 0", "B queued 0" };
    EXPECT_EQ(g_deferredRuns, ran);
    EXPECT_EQ(AvGetQueuedTotalForTest(), 0u);

    // They ran once.
    AvFrameUpdate();
    EXPECT_EQ(g_deferredRuns.size(), 3u);

    const std::vector<AvSeen> expected = {
        { "AvCharCreate", { 5, 0x20000002 } },
        { "FrameBroadcast", { 0x10000007, 5 } },
        { "AvDeferCallback", {} },
        { "AvCharQueueLevelChange", { 5, 12 } },
        { "AvCharQueueAction11", { 5, FloatBits(10.0f), FloatBits(20.0f), 1, FloatBits(0.5f), 7, 8 } },
        { "AvCharQueueAction0", { 6 } },
        { "AvDeferCallback", {} },
        { "AvDeferCallback", {} },
    };
    EXPECT_EQ(AvCalls(), expected);
}

TEST_F(AgentViewTest, AViewThatGoesTakesItsActionsAlong) {
    g_deferredRuns.clear();
    AvCharCreate(5, 0x20000002);
    AvCharQueueAction1(5);
    AvCharQueueSideAction8(5, 3);
    AvDeferCallback(DeferredB);
    AvCharDestroy(5);
    EXPECT_EQ(AvGetQueuedTotalForTest(), 0u);
    // The procedure still waits for the frame it was promised, and one
    // handed over now waits behind it.
    g_deferredAgent = 5;
    AvDeferCallback(DeferredA);
    EXPECT_TRUE(g_deferredRuns.empty());
    AvFrameUpdate();
    const std::vector<std::string> ran = { "B queued 0", "A level 0 queued 0" };
    EXPECT_EQ(g_deferredRuns, ran);
}

TEST_F(AgentViewTest, AFullQueueRefusesTheNextAction) {
    CTestLogCapture log;
    AvCharCreate(5, 0x20000002);
    for (unsigned i = 0; i < AV_QUEUE_MAX_ACTIONS; ++i)
        AvCharQueueAction13(5, i);
    EXPECT_EQ(log.Count(L"AvCharQueueAction13 (agent 5)"), 0);
    AvCharQueueAction13(5, 999);
    EXPECT_EQ(AvGetQueuedForTest(5), (unsigned)AV_QUEUE_MAX_ACTIONS);
    EXPECT_EQ(log.Count(L"AvCharQueueAction13 (agent 5)"), 1);
    AvFrameUpdate();
    EXPECT_EQ(AvGetQueuedForTest(5), 0u);
}

TEST_F(AgentViewTest, TheNextAction3CarriesTheMarkOnce) {
    AvCharCreate(5, 0x20000002);
    AvCharMarkNextAction3(5);
    AvCharQueueAction3(5, 9, 1);
    AvCharQueueAction3(5, 9, 2);
    const std::vector<AvSeen> calls = AvCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3], (AvSeen{ "AvCharQueueAction3", { 5, 9, 1, 1 } }));
    EXPECT_EQ(calls[4], (AvSeen{ "AvCharQueueAction3", { 5, 9, 2, 0 } }));
}
