// CharCliCmdTest: the character commands over a driven game context with a controlled character: their checks, the movement and position reports, and the records they hand to the connection.
#include "CharCmdWorld.h"
#include "CharDriveTest.h"
#include "TestUtil.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Map/MapInt.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliCmd.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Char/Cli/ChCliBaseForTest.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Item/ItemCli.h"
#include "Game/Item/ItemCliInt.h"
#include "Game/Mission/MissionCliForTest.h"
#include "Game/Mission/MissionCliInt.h"

#include <math.h>
#include <string.h>
#include <functional>
#include <vector>

namespace {

const AgentId CMD_AGENT  = 30;      // the controlled character
const u32     CMD_PLAYER = 7;
const u32     CMD_TEAM   = 0x1234;

// What the character client handed to the connection: each record's bytes.
std::vector<std::vector<u8>> g_cmdSent;

void CmdSend (unsigned bytes, const void * record) {
    const u8 * p = (const u8 *)record;
    g_cmdSent.emplace_back(p, p + bytes);
}

template <class T>
T CmdRecord (const std::vector<u8> & bytes) {
    T record = {};
    EXPECT_EQ(bytes.size(), sizeof(T));
    memcpy(&record, bytes.data(), bytes.size() < sizeof(T) ? bytes.size() : sizeof(T));
    return record;
}

std::vector<u32> CmdSentIds () {
    std::vector<u32> ids;
    for (const std::vector<u8> & bytes : g_cmdSent)
        ids.push_back(CmdRecord<u32>(std::vector<u8>(bytes.begin(), bytes.begin() + 4)));
    return ids;
}

float CmdFloat (u32 bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// The controlled character stands elsewhere.
void CmdPlace (float x, float y) {
    AgentFind(WORLD_ASYNC, CMD_AGENT)->m_point = MapPoint{ x, y, 0, 0 };
}

// Every walk yields the knots; open ground between any two points.
std::vector<MapPoint> g_cmdKnots;

void CmdTrace (const MapPoint &, const float[2], unsigned maxCount, unsigned * count, MapPoint * knots) {
    *count = 0;
    for (const MapPoint & knot : g_cmdKnots)
        if (*count < maxCount)
            knots[(*count)++] = knot;
}
void CmdTraceTo (const MapPoint & start, const MapPoint &, unsigned maxCount, unsigned * count, MapPoint * knots) {
    CmdTrace(start, nullptr, maxCount, count, knots);
}
float CmdDistance (const MapPoint & a, const MapPoint & b) {
    return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}
const CharCliBaseWalk s_cmdWalk = { CmdTrace, CmdTraceTo, CmdDistance };

// The first skill of the table the test accepts; 0 when none is.
u32 CmdFindSkill (std::function<bool(const ConstSkill &)> wanted) {
    for (u32 skill = 1; skill < SKILLS; ++skill)
        if (wanted(*ConstSkillGet(skill)))
            return skill;
    return 0;
}

// The skills used from the bar while the character walks on.
bool CmdWalksOn (const ConstSkill & record) {
    return record.kind == 3 || record.kind == 15 || record.kind == 16 || record.kind == 20 ||
           (record.flags & SKILL_FLAG_NO_STOP);
}

// A skill of the second form the bar may hold that stops the character when used.
u32 CmdStoppingSkill () {
    return CmdFindSkill(
        [](const ConstSkill & r) { return r.kind != 0 && r.kind != 14 && r.kind != 17 && !CmdWalksOn(r); });
}

//============================================================================
// A driven game context with the character client, a map of 0..960 by
// 0..480 and the controlled character at (130, 100)
//============================================================================
class CharCliCmdTest : public CharDriveTest {
protected:
    void SetUp () override {
        AgentRegister();
        ItemCliRegister();
        MissionCliRegister();
        CharCliRegister();
        AvResetForTest();
        g_cmdSent.clear();
        g_cmdKnots = { MapPoint{ 200, 100, 0, 0 }, MapPoint{ 300, 100, 0, 0 } };
        CharCliSetSendForTest(CmdSend);
        CharCliBaseSetWalkForTest(&s_cmdWalk);
        drive.Start();
        Turn([] {
            CharCliOnOwnTeam(CMD_TEAM);
            CharCmdWorldCreate(CMD_PLAYER, CMD_AGENT, CMD_TEAM, 130.0f, 100.0f);
        });
    }

    void TearDown () override {
        if (drive.Alive())
            Turn([] { CharCmdWorldDestroy(); });
        EventDriveTest::TearDown();
        CharCliSetSendForTest(nullptr);
        CharCliBaseSetWalkForTest(nullptr);
        AvResetForTest();
    }

    static CCharCliBase * Controlled () { return (CCharCliBase *)CharCliGetContext()->playerControlledChar; }

    // What fn hands to the connection.
    std::vector<u32> Sent (std::function<void()> fn) {
        std::vector<u32> ids;
        Turn([&] {
            g_cmdSent.clear();
            fn();
            ids = CmdSentIds();
        });
        return ids;
    }
};

TEST_F(CharCliCmdTest, ADeadCharacterSendsNothingButTheFirstWorldAction) {
    const u32 design[CHAR_TABARD_DESIGN_WORDS] = {};
    const u32 item                             = 5;
    const CharCliPoint inside                  = { 100, 100, 0, 0 };
    const float        ahead[2]                = { 1, 0 };
    struct Case {
        u32                   id;
        std::function<void()> command;
    };
    const Case cases[] = {
        { 40, [] { CharCliSendCommand40(); } },
        { 51, [] { CharCliWorldAction1(9); } },
        { 52, [&] { CharCliBuyGuildService(1, 2, 1, &item); } },
        { 53, [] { CharCliSendGuildFactionAdjust(1, 2, 3); } },
        { 54, [] { CharCliRegisterGuild(1, L"Guild", L"TAG"); } },
        { 56, [&] { CharCliSetGuildTabard(1, design); } },
        { 57, [] { CharCliWorldAction2(9, 1); } },
        { 59, [] { CharCliSendIfAllowed(1); } },
        { 60, [] { CharCliSendSkillPlace(1); } },
        { 61, [&] { CharCliMoveToPoint(ahead, 10, 1, 0, true); } },
        { 62, [&] { CharCliMoveToPosition(inside); } },
        { 63, [] { CharCliWorldAction3(9, 1); } },
        { 71, [] { CharCliCancelAction(); } },
        { 72, [&] { CharCliMapPointSend(inside); } },
        { 73, [] { CharCliRequestTrade(9); } },
        { 74, [] { CharCliTransact(1, 2, 0, nullptr, nullptr, 3, 0, nullptr, nullptr); } },
        { 75, [] { CharCliSendCommand75(1); } },
        { 76, [] { CharCliRequestQuote(1, 1, 2, 0, nullptr, 3, 0, nullptr); } },
        { 78, [] { CharCliSendNameChange(1, L"Name"); } },
        { 81, [] { CharCliWorldAction5(9, 1); } },
        { 82, [] { CharCliSendCommand82(9, 1); } },
        { 83, [] { CharCliSendCommand83(1); } },
    };
    for (const Case & c : cases)
        EXPECT_EQ(Sent(c.command), std::vector<u32>{ c.id }) << "alive, message " << c.id;
    Turn([] { Controlled()->status |= CHAR_STATUS_DEAD; });
    for (const Case & c : cases)
        EXPECT_EQ(Sent(c.command), std::vector<u32>{}) << "dead, message " << c.id;
    EXPECT_EQ(Sent([] { CharCliWorldAction0(9, 1); }), std::vector<u32>{ 38 });
}

TEST_F(CharCliCmdTest, MapKindsDecideDropsAndPartyHeroes) {
    EXPECT_EQ(Sent([] { CharCliDropItem(5); }), std::vector<u32>{ 44 });
    EXPECT_EQ(Sent([] { CharCliHeroAddToParty(3); }), std::vector<u32>{});
    EXPECT_EQ(Sent([] { CharCliHeroRemoveFromParty(3); }), std::vector<u32>{});
    Turn([] { MissionCliSetMapForTest(MISSION_MAP_OUTPOST); });
    EXPECT_EQ(Sent([] { CharCliDropItem(5); }), std::vector<u32>{});
    EXPECT_EQ(Sent([] { CharCliWorldAction0(9, 1); }), std::vector<u32>{});
    EXPECT_EQ(Sent([] { CharCliHeroAddToParty(3); }), std::vector<u32>{ 30 });
    EXPECT_EQ(Sent([] { CharCliHeroRemoveFromParty(CONST_HEROES); }), std::vector<u32>{ 31 });
    // A mercenary is told to the party only in an outpost.
    EXPECT_EQ(Sent([] { CharCliMercenaryAssign(3, 4); }), (std::vector<u32>{ 31, 86 }));
    Turn([] {
        EXPECT_EQ(CmdRecord<CharCliSendMsg86>(g_cmdSent[1]).f2, 5u);
        MissionCliSetMapForTest(MISSION_MAP_GAME);
    });
    EXPECT_EQ(Sent([] { CharCliMercenaryReset(3); }), std::vector<u32>{ 86 });
    Turn([] { EXPECT_EQ(CmdRecord<CharCliSendMsg86>(g_cmdSent[0]).f2, 0u); });
}

TEST_F(CharCliCmdTest, ACancelReportsAPositionOnceUntilTheCharacterMoves) {
    EXPECT_EQ(Sent([] { CharCliCancelAction(); }), std::vector<u32>{ 71 });
    Turn([] {
        CharCliSendMsg71 msg = CmdRecord<CharCliSendMsg71>(g_cmdSent[0]);
        EXPECT_EQ(CmdFloat(msg.f1[0]), 130.0f);
        EXPECT_EQ(CmdFloat(msg.f1[1]), 100.0f);
        EXPECT_EQ(CharCliGetContext()->lastReported.x, 130.0f);
    });
    EXPECT_EQ(Sent([] { CharCliCancelAction(); }), std::vector<u32>{});
    // Less than a unit away is the same place; a unit is not.
    Turn([] { CmdPlace(130.5f, 100.5f); });
    EXPECT_EQ(Sent([] { CharCliCancelAction(); }), std::vector<u32>{});
    Turn([] { CmdPlace(131.0f, 100.0f); });
    EXPECT_EQ(Sent([] { CharCliCancelAction(); }), std::vector<u32>{ 71 });
    // A new game forgets what was reported.
    Turn([] {
        CCharCliBase * object = Controlled();
        CharCliContextReset();
        CharCliGetContext()->playerControlledChar = object;
    });
    EXPECT_EQ(Sent([] { CharCliCancelAction(); }), std::vector<u32>{ 71 });
}

TEST_F(CharCliCmdTest, AWalkCarriesTheCodeOfItsInputSigns) {
    struct Case {
        float forward, side;
        u32   code;
    };
    const Case cases[] = {
        { 1, -1, 2 }, { 1, 0, 1 }, { 1, 1, 3 },  { 0, -1, 7 }, { 0, 0, 1 },
        { 0, 1, 8 },  { -1, -1, 5 }, { -1, 0, 4 }, { -1, 1, 6 },
    };
    for (const Case & c : cases) {
        const float direction[2] = { 0, 1 };
        EXPECT_EQ(Sent([&] { CharCliMoveToPoint(direction, 4, c.forward, c.side, true); }), std::vector<u32>{ 61 });
        Turn([&] {
            CharCliSendMsg61 msg = CmdRecord<CharCliSendMsg61>(g_cmdSent[0]);
            EXPECT_EQ(msg.f4, c.code) << c.forward << ", " << c.side;
            EXPECT_EQ(CmdFloat(msg.f1[0]), 130.0f);
            EXPECT_EQ(CmdFloat(msg.f3[0]), 0.0f);
            EXPECT_EQ(CmdFloat(msg.f3[1]), 4.0f);
            EXPECT_EQ(Controlled()->movementType, c.code);
        });
    }
    const float direction[2] = { 1, 0 };
    EXPECT_EQ(Sent([&] { CharCliMoveToPoint(direction, 4, 1, 0, false); }), std::vector<u32>{});
}

TEST_F(CharCliCmdTest, PointsOnTheMapsFarEdgesAreOutside) {
    struct Case {
        CharCliPoint point;
        bool         sent;
    };
    const Case cases[] = {
        { { 0, 0, 0, 0 }, true },       { { 959.5f, 479.5f, 0, 0 }, true }, { { 960, 100, 0, 0 }, false },
        { { 100, 480, 0, 0 }, false },  { { -0.5f, 100, 0, 0 }, false },
    };
    for (const Case & c : cases) {
        EXPECT_EQ(Sent([&] { CharCliMapPointSend(c.point); }), c.sent ? std::vector<u32>{ 72 } : std::vector<u32>{})
            << c.point.x << ", " << c.point.y;
        EXPECT_EQ(Sent([&] { CharCliMoveToPosition(c.point); }), c.sent ? std::vector<u32>{ 62 } : std::vector<u32>{})
            << c.point.x << ", " << c.point.y;
    }
}

TEST_F(CharCliCmdTest, ASkillOfAnUnavailableCampaignSendsNothingAndKeepsTheWalk) {
    const u32 skill = CmdStoppingSkill();
    ASSERT_NE(skill, 0u);
    const float direction[2] = { 1, 0 };
    Turn([&] {
        u32 copy = 0;
        CharCliOnSkillBarLoad(CMD_AGENT, 1, &skill, 1, &copy, 1);
        CharCliMoveToPoint(direction, 100, 1, 0, false);
        ASSERT_NE(Controlled()->m_path[0].x, HUGE_VALF);
    });
    // The mission client names no campaign: none is available.
    EXPECT_EQ(Sent([] { CharCliSkillUseHotKey(CMD_AGENT, 0, 9, 1); }), std::vector<u32>{});
    Turn([] { EXPECT_NE(Controlled()->m_path[0].x, HUGE_VALF); });
    // A command that stops the character empties the walk.
    EXPECT_EQ(Sent([] { CharCliWorldAction1(9); }), std::vector<u32>{ 51 });
    Turn([] { EXPECT_EQ(Controlled()->m_path[0].x, HUGE_VALF); });
}

TEST_F(CharCliCmdTest, PreferenceDataGoesOutOnlyForAControlledCharacter) {
    const u8 blob[3] = { 1, 2, 3 };
    bool     result  = false;
    EXPECT_EQ(Sent([&] { result = CharCliSavePrefData(sizeof(blob), blob); }), std::vector<u32>{ 69 });
    EXPECT_TRUE(result);
    Turn([&] {
        CharCliSendMsg69 msg = CmdRecord<CharCliSendMsg69>(g_cmdSent[0]);
        EXPECT_EQ(msg.f1, 3u);
        EXPECT_EQ(memcmp(msg.f2, blob, 3), 0);
    });
    Turn([] { CharCliGetContext()->playerControlledChar = nullptr; });
    EXPECT_EQ(Sent([&] { result = CharCliSavePrefData(sizeof(blob), blob); }), std::vector<u32>{});
    EXPECT_FALSE(result);
    EXPECT_EQ(Sent([] { CharCliSendCommand41(1); }), std::vector<u32>{});
}

TEST_F(CharCliCmdTest, AUsedSkillGoesOutInItsFormAndStopsTheWalkUnlessItWalksOn) {
    struct Case {
        const char * what;
        u32          skill;
        bool         disabled;
        u32          id;        // 0: nothing is sent
        bool         stops;
    };
    const Case cases[] = {
        { "first form", CmdFindSkill([](const ConstSkill & r) { return r.kind == 14 && !CmdWalksOn(r); }), false, 39,
          true },
        { "second form", CmdStoppingSkill(), false, 70, true },
        { "walking kind",
          CmdFindSkill([](const ConstSkill & r) { return r.kind != 14 && ConstSkillKindTest(r.kind); }), false, 70,
          false },
        { "walking flag", CmdFindSkill([](const ConstSkill & r) {
              return r.kind != 0 && r.kind != 14 && r.kind != 17 && !ConstSkillKindTest(r.kind) &&
                     (r.flags & SKILL_FLAG_NO_STOP);
          }), false, 70, false },
        { "passive", CmdFindSkill([](const ConstSkill & r) { return r.kind == 17; }), false, 0, false },
        { "disabled", CmdFindSkill([](const ConstSkill & r) {
              return r.skillId != CmdStoppingSkill() && r.kind != 0 && r.kind != 14 && r.kind != 17 && !CmdWalksOn(r);
          }), true, 0, false },
    };
    const float direction[2] = { 1, 0 };
    for (const Case & c : cases) {
        ASSERT_NE(c.skill, 0u) << c.what;
        Turn([&] {
            // Every campaign is open.
            MissionCliOnAccessWords(0xFFu, 0xFFu, 0xFFu);
            const u32 copy = 2;
            CharCliOnSkillBarLoad(CMD_AGENT, 1, &c.skill, 1, &copy, 1);
            if (c.disabled)
                CharCliOnSkillDisabled(CMD_AGENT, c.skill, copy);
            CharCliMoveToPoint(direction, 100, 1, 0, false);
            ASSERT_NE(Controlled()->m_path[0].x, HUGE_VALF);
        });
        const ConstSkill & record = *ConstSkillGet(c.skill);
        EXPECT_EQ(Sent([] { CharCliSkillUseHotKey(CMD_AGENT, 0, 9, 0x55); }),
                  c.id ? std::vector<u32>{ c.id } : std::vector<u32>{})
            << c.what << ": skill " << c.skill << " of kind " << record.kind << ", flags " << std::hex << record.flags;
        Turn([&] {
            if (c.id && !g_cmdSent.empty()) {
                // Both forms carry the skill, its copy, the target and the value.
                const CharCliSendMsg70 msg = CmdRecord<CharCliSendMsg70>(g_cmdSent[0]);
                EXPECT_EQ(msg.f1, c.skill) << c.what;
                EXPECT_EQ(msg.f2, 2u) << c.what;
                EXPECT_EQ(msg.f3, 9u) << c.what;
                EXPECT_EQ(msg.f4, 0x55u) << c.what;
            }
            EXPECT_EQ(CharCliSkillBarIsPending(CMD_AGENT, 0), c.id != 0) << c.what;
            EXPECT_EQ(Controlled()->m_path[0].x == HUGE_VALF, c.stops) << c.what;
        });
    }
}

TEST_F(CharCliCmdTest, TheMapAndTheAccessWordsOpenASkillsCampaign) {
    const u32 skill = CmdStoppingSkill();
    ASSERT_NE(skill, 0u);
    const u32 bit = 1u << (ConstSkillGet(skill)->campaign & 31);
    struct Case {
        u32  map;
        u32  b, c, a;
        bool altAccess;     // the controlled player's class reads the second word
        bool sent;
    };
    const Case cases[] = {
        { 1, 0, 0, 0, false, false },           { 1, bit, 0, 0, false, true },
        { 1, 0, 0, bit, false, true },          { 1, 0xFFu & ~bit, 0xFFu & ~bit, 0xFFu & ~bit, false, false },
        { 1, 0, bit, 0, false, false },         { 1, 0, bit, 0, true, true },
        { 1, bit, 0, bit, true, false },
        // Sealed-deck and preset maps bring their own skills.
        { 720, 0, 0, 0, false, false },         { 721, 0, 0, 0, false, true },
        { 725, 0, 0, 0, true, true },           { 726, 0, 0, 0, false, false },
        { 796, 0, 0, 0, false, true },
    };
    for (const Case & c : cases) {
        Turn([&] {
            MissionCliOnMapEntered(MissionMapEntry{ CMD_PLAYER, c.map, MISSION_MAP_GAME, 0, 0, 0 });
            MissionCliOnAccessWords(c.b, c.c, c.a);
            u32 words[CHAR_CLASS_WORDS] = {};
            words[CHAR_CLASS_WORD_FLAGS] = c.altAccess ? CHAR_CLASS_FLAG_ALT_ACCESS : 0;
            CharCliOnPlayerData(CMD_PLAYER, CMD_AGENT, words, L"Me", 3);
            const u32 copy = 0;
            CharCliOnSkillBarLoad(CMD_AGENT, 1, &skill, 1, &copy, 1);
        });
        EXPECT_EQ(Sent([] { CharCliSkillUseHotKey(CMD_AGENT, 0, 9, 1); }),
                  c.sent ? std::vector<u32>{ 70 } : std::vector<u32>{})
            << "map " << c.map << ", words " << std::hex << c.b << " " << c.c << " " << c.a << ", second word "
            << c.altAccess;
    }
}

TEST_F(CharCliCmdTest, AWalkWithoutAPathStopsAndPutsTheAgentsWhereTheServerHasThem) {
    const float        direction[2] = { 1, 0 };
    const CharCliPoint target       = { 300, 100, 0, 0 };
    struct Case {
        const char *          what;
        std::function<void()> command;
        u32                   id;
    };
    const Case cases[] = {
        { "towards a point", [&] { CharCliMoveToPoint(direction, 50, 1, 0, true); }, 61 },
        { "to a position", [&] { CharCliMoveToPosition(target); }, 62 },
    };
    for (const Case & c : cases) {
        Turn([&] {
            g_cmdKnots = { MapPoint{ 200, 100, 0, 0 }, MapPoint{ 300, 100, 0, 0 } };
            CharCliMoveToPoint(direction, 100, 1, 0, false);
            ASSERT_NE(Controlled()->m_path[0].x, HUGE_VALF);
            // No way on from here, which is off the path map and not where
            // the server has the character.
            g_cmdKnots.clear();
            CmdPlace(500, 100);
        });
        EXPECT_EQ(Sent(c.command), std::vector<u32>{ c.id }) << c.what;
        Turn([&] {
            EXPECT_EQ(Controlled()->m_path[0].x, HUGE_VALF) << c.what;
            EXPECT_EQ(AgentFind(WORLD_ASYNC, CMD_AGENT)->m_point.x, 130.0f) << c.what;
        });
    }
    // Without a map the walk still stops and is told.
    Turn([] {
        MapDestroy();
        CmdPlace(500, 100);
    });
    EXPECT_EQ(Sent([&] { CharCliMoveToPoint(direction, 50, 1, 0, true); }), std::vector<u32>{ 61 });
}

TEST_F(CharCliCmdTest, AWholeAttributeDistributionGoesOutInItsFullRecord) {
    const u32 ids[2]    = { 3, 9 };
    const u32 values[2] = { 10, 12 };
    EXPECT_EQ(Sent([&] {
                  CharCliOnAttribCreate(CMD_AGENT, 0, 0);
                  g_cmdSent.clear();
                  CharCliAttribApply(CMD_AGENT, 2, ids, values);
              }),
              std::vector<u32>{ 16 });
    Turn([&] {
        ASSERT_EQ(g_cmdSent[0].size(), 144u);
        const CharCliSendMsg16 msg = CmdRecord<CharCliSendMsg16>(g_cmdSent[0]);
        EXPECT_EQ(msg.f1, CMD_AGENT);
        EXPECT_EQ(msg.f2, 2u);
        EXPECT_EQ(msg.f3[1], 9u);
        EXPECT_EQ(msg.f4, 2u);
        EXPECT_EQ(msg.f5[1], 12u);
    });
}

TEST_F(CharCliCmdTest, ExpectedQuantitiesTravelOnlyWhenAnItemNoLongerHoldsThem) {
    const u32 give[2]    = { 10, 11 };
    const u32 holds[2]   = { 3, 4 };
    const u32 differs[2] = { 3, 5 };
    const u32 receive[1] = { 12 };
    Turn([] {
        ItemCliItemCreate(10)->data.quantity = 3;
        ItemCliItemCreate(11)->data.quantity = 4;
    });
    EXPECT_EQ(Sent([&] { CharCliTransact(1, 2, 2, give, holds, 3, 1, receive, nullptr); }), std::vector<u32>{ 74 });
    EXPECT_EQ(Sent([&] { CharCliTransact(1, 2, 2, give, differs, 3, 1, receive, nullptr); }),
              std::vector<u32>{ 77 });
    Turn([] {
        const CharCliSendMsg77 msg = CmdRecord<CharCliSendMsg77>(g_cmdSent[0]);
        EXPECT_EQ(msg.f5, 2u);
        EXPECT_EQ(msg.f6[0], 3u);
        EXPECT_EQ(msg.f6[1], 5u);
        // The receiving side has no quantities of its own: one of each.
        EXPECT_EQ(msg.f10, 1u);
        EXPECT_EQ(msg.f11[0], 1u);
    });
}

TEST(CharCliCmdSkillSearch, FindsTheCampaignsSearchableSkillsOfAProfessionInOrderThenStops) {
    const u32 first = CmdFindSkill([](const ConstSkill & r) { return r.templateFlag == 1 && r.profession != 0; });
    ASSERT_NE(first, 0u);
    const u32        campaign   = ConstSkillGet(first)->campaign;
    const u32        profession = ConstSkillGet(first)->profession;
    std::vector<u32> found;
    u32              index = 0;
    u32              out   = 0;
    while (found.size() < SKILLS && CharCliSkillFindNext(campaign, profession, &index, &out)) {
        EXPECT_EQ(index, out);
        found.push_back(out);
    }
    EXPECT_EQ(index, (u32)SKILLS);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], first);
    for (size_t i = 0; i < found.size(); ++i) {
        const ConstSkill & r = *ConstSkillGet(found[i]);
        EXPECT_TRUE(r.templateFlag == 1 && r.campaign == campaign && r.profession == profession) << found[i];
        if (i) {
            EXPECT_LT(found[i - 1], found[i]);
        }
    }
    // From the last one found, nothing is left.
    index = found.back();
    EXPECT_FALSE(CharCliSkillFindNext(campaign, profession, &index, &out));
    EXPECT_EQ(index, (u32)SKILLS);
}

} // namespace
