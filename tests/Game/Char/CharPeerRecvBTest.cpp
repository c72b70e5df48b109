// CharPeerRecvBTest: the game server's character messages 141 to 253 sent by the scripted game peer over a real game connection, and what the character client makes of each.
#include "CharPeerFixture.h"
#include "Engine/Agent/AgentFixture.h"
#include "TestUtil.h"

#include "Engine/Agent/AgentInt.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMap.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Char/CharCliStat.h"
#include "Base/Rtl/BitArray.h"
#include "Game/Const/ConstSkill.h"

#include <string.h>
#include <functional>
#include <string>
#include <vector>

namespace {

const AgentId RB_AGENT   = 40;     // a character the tests create
const AgentId RB_UNKNOWN = 77;     // no agent of that id exists
const u32     RB_CLASS   = 2;

// Tokens of the control protocol.
std::string RbBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return std::to_string(bits);
}
std::string RbPos (float x, float y, u32 plane) {
    return "a" + RbBits(x) + "," + RbBits(y) + " " + std::to_string(plane);
}
std::string RbWords (const std::vector<u32> & values) {
    std::string token = "x";
    char        hex[9];
    for (u32 value : values) {
        for (unsigned b = 0; b < 4; ++b) {
            snprintf(hex, sizeof(hex), "%02x", (value >> (b * 8)) & 0xFF);
            token += hex;
        }
    }
    return token;
}

// What a row reads of the broadcast records it names: the words a reader
// takes from each, in order.
typedef std::vector<u32> (*RbReader)(const void * record);

// Records of one word travel as the word itself.
std::vector<u32> RbValue (const void * r) { return { (u32)(uintptr_t)r }; }
std::vector<u32> RbFirst1 (const void * r) { return { ((const u32 *)r)[0] }; }
std::vector<u32> RbFirst2 (const void * r) { return { ((const u32 *)r)[0], ((const u32 *)r)[1] }; }
std::vector<u32> RbFirst3 (const void * r) {
    return { ((const u32 *)r)[0], ((const u32 *)r)[1], ((const u32 *)r)[2] };
}
std::vector<u32> RbFirst4 (const void * r) {
    return { ((const u32 *)r)[0], ((const u32 *)r)[1], ((const u32 *)r)[2], ((const u32 *)r)[3] };
}
std::vector<u32> RbReward (const void * r) {
    const CharCliRewardNotice * notice = (const CharCliRewardNotice *)r;
    return { notice->zero, notice->count, notice->entries[0].value[0], notice->entries[0].value[2] };
}
std::vector<u32> RbKnots (const void * r) {
    const CharCliMinimapDrawNotify * notify = (const CharCliMinimapDrawNotify *)r;
    std::vector<u32>                 out    = { notify->value, notify->value2, notify->count };
    for (u32 i = 0; i < notify->count * 2; ++i)
        out.push_back((u32)notify->knots[i]);
    return out;
}
std::vector<u32> RbSkillLists (const void * r) {
    const CharCliSkillListNotify * notify = (const CharCliSkillListNotify *)r;
    std::vector<u32>               out    = { notify->kind, notify->count };
    out.insert(out.end(), notify->values, notify->values + notify->count);
    out.push_back(notify->count2);
    out.insert(out.end(), notify->values2, notify->values2 + notify->count2);
    return out;
}

u32              g_rbPrefBytes;
std::vector<u32> g_rbPrefData;
void RbPrefServerData (unsigned bytes, const void * data) {
    g_rbPrefBytes = bytes;
    g_rbPrefData.assign((const u8 *)data, (const u8 *)data + bytes);
}

// One row: what the peer sends, the broadcast ids the client makes of it in
// order, the words read of the records of one id, the agent view's calls
// that must be among those made (by name and first arguments), the Error
// lines naming an operation, and a state read back afterwards.
struct RbRow {
    const char *               what;
    std::vector<std::string>   lines;
    std::vector<u32>           heard;
    u32                        readId = 0;
    RbReader                   reader = nullptr;
    std::vector<u32>           read   = {};
    std::vector<std::string>   calls  = {};
    const wchar_t *            errorOp = nullptr;
    std::function<bool()>      state   = nullptr;
};

class CharPeerRecvB : public CharPeerTest {
protected:
    void SetUp () override {
        AgentRegister();
        CharPeerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        static CharCliHooks s_hooks;
        s_hooks.prefSetServerData = RbPrefServerData;
        CharCliSetHooks(&s_hooks);
        InTurn([] {
            const float rect[4] = { 0, 0, 4096, 4096 };
            AgentSetWorldRect(rect);
            const u32 words[CHAR_CLASS_WORDS] = {};
            CharCliOnMonsterClass(RB_CLASS, words, L"", 1);
            AgentCreateParams params = AgentFixture::Params(RB_AGENT, 140.0f, 100.0f, VD_AGENTDEF_CHAR);
            params.creationWord      = CHAR_CLASS_MONSTER_BASE + RB_CLASS;
            for (unsigned world = 0; world < WORLD_COUNT; ++world) {
                params.world = world;
                AgentCreate(params);
            }
            AgNotifyDispatch();
        });
    }

    void TearDown () override {
        if (started)
            InTurn([] { AgentClear(1); });
        CharPeerTest::TearDown();
    }
};

TEST_F(CharPeerRecvB, EveryMessageReachesItsOperation) {
    const std::string A  = std::to_string(RB_AGENT);
    const std::string U  = std::to_string(RB_UNKNOWN);
    const u32         B5 = 0x100000B5;    // the dialog notice
    // A skill that costs adrenaline; the bar holds it and the next one.
    u32 skill = 1;
    while (skill < SKILLS && !ConstSkillGet(skill)->adrenaline)
        ++skill;
    ASSERT_LT(skill, SKILLS);
    const std::string S  = std::to_string(skill);
    const std::vector<RbRow> rows = {
        // Markers: the set one is announced, then each change of it.
        { "141 sets a marker", { "141 7 " + RbPos(1.5f, 2.5f, 3) + " 9 11 12 sMk" }, { 0x10000091 }, 0x10000091, RbValue, { 7 } },
        { "143 its value", { "143 7 5" }, { 0x10000091 } },
        { "144 its third value", { "144 7 6" }, { 0x10000091 } },
        { "142 removes it", { "142 7" }, { 0x10000091 } },
        // Map drawings: knots split into signed halves.
        { "145 without knots", { "145 3 4 x" }, { 0x1000009E }, 0x1000009E, RbKnots, { 3, 4, 0 } },
        { "145 knot low 1 high all ones", { "145 3 4 " + RbWords({ 0xFFFF0001u, 0x00028000u }) }, { 0x1000009E },
          0x1000009E, RbKnots, { 3, 4, 2, 1, 0xFFFFFFFFu, 0xFFFF8000u, 2 } },
        { "146 a point", { "146 " + std::to_string(0xFFFE0003u) + " 9" }, { 0x1000009F }, 0x1000009F, RbFirst3,
          { 3, 0xFFFFFFFEu, 9 } },
        { "147 an agent's counter", { "147 " + A + " 5" }, { 0x10000046 }, 0x10000046, RbFirst2, { RB_AGENT, 5 } },
        { "148 the progress sets", { "148 " + RbWords({ 1 }) + " x " + RbWords({ 2, 3 }) + " x x" }, { 0x100000C7 } },
        { "149 one progress bit", { "149 3 1" }, { 0x100000C7 } },
        { "150 a quest offer", { "150 1 2 3 4 5" }, { 0x10000158 } },
        { "152 then 151 the reward list", { "152 1 2 3 4", "151 5 sReward" }, { 0x10000157 } },
        { "153 an unlock bit", { "153 12 3" }, { 0x100000C2 }, 0x100000C2, RbFirst2, { 12, 3 } },
        // An override word counts only with its high byte set.
        { "154 an agent's word", { "154 " + A + " " + std::to_string(0x05000077u) }, {}, 0, nullptr, {}, {}, nullptr,
          [] { return CharCliAgentGetAppearanceWord(RB_AGENT) == 0x05000077u; } },
        // A coded text of one word: text 43.
        { "155 an agent's name", { "155 " + A + " s%C4%AB" }, {}, 0, nullptr, {}, {}, nullptr,
          [] { return wcscmp(CharCliGetDisplayName(RB_AGENT), L"\x012B") == 0; } },
        { "156 morale", { "156 " + A + " " + std::to_string((u32)-3) }, { 0x10000047 }, 0, nullptr, {}, {}, nullptr,
          [] { return CharCliGetMorale(RB_AGENT) == -3; } },
        { "157 an agent's scale", { "157 " + A + " " + RbBits(0.5f) + " " + RbBits(2.0f) }, {} },
        { "158 an emote", { "158 " + A + " sName 4 sHello" }, { 0x1000000C } },
        { "159 an event", { "159 5 " + A + " 6" }, {} },
        { "160 an event with a source", { "160 5 " + A + " " + A + " 6" }, {} },
        { "161 a side action", { "161 " + RbPos(1, 2, 0) + " " + A + " 3 4 5" }, {}, 0, nullptr, {},
          { "AvCharQueueSideAction10 " + A } },
        { "162 a value", { "162 5 " + A + " " + RbBits(1.0f) }, {} },
        { "163 a value with a source", { "163 5 " + A + " " + A + " " + RbBits(1.0f) }, {} },
        { "164 a projectile", { "164 " + A + " " + RbPos(1, 2, 0) + " " + RbBits(1.0f) + " 3 4 5" }, {}, 0, nullptr,
          {}, { "AvCharQueueAction11 " + A } },
        { "164 for no agent is refused", { "164 " + U + " " + RbPos(1, 2, 0) + " " + RbBits(1.0f) + " 3 4 5" }, {},
          0, nullptr, {}, {}, L"CharCliOnAgentProjectile" },
        { "165 speech", { "165 " + A + " sHi" }, { 0x10000017 } },
        { "166 status bytes", { "166 " + A + " 1 2" }, {}, 0, nullptr, {}, { "AvCharSetStatusBytes " + A + " 1 2" } },
        { "167 an animation", { "167 " + A + " 7 8" }, {}, 0, nullptr, {}, { "AvCharQueueAction12 " + A } },
        { "168 a positional sound", { "168 " + RbPos(1, 2, 0) + " 55" }, {} },
        { "169 a voice", { "169 " + A + " 66" }, {}, 0, nullptr, {}, { "AvCharPlayLipSync " + A } },
        { "170 a minion", { "170 " + A + " 3 " + std::to_string(CHAR_CLASS_MONSTER_BASE + 4) }, {}, 0, nullptr, {}, {},
          nullptr, [] {
              const TArray<CharCliMinion> & minions = CharCliGetContext()->minions;
              return minions.Count() == 1 && minions[0].agent == RB_AGENT && minions[0].owner == 3 &&
                     minions[0].classId == CHAR_CLASS_MONSTER_BASE + 4;
          } },
        { "171 clears the objectives", { "171" }, { 0x10000013 } },
        { "172 observes an agent", { "172 " + A + " 0" }, { 0x1000010E } },
        { "173 observes a marker", { "173 7 0" }, {} },
        { "174 overrides a class", { "174 " + A + " 2" }, {}, 0, nullptr, {}, { "AvCharSetScale " + A } },
        { "174 for no agent is refused", { "174 " + U + " 2" }, {}, 0, nullptr, {}, {},
          L"CharCliOnAgentClassOverride" },
        { "175 the controlled name", { "175 sHero" }, {}, 0, nullptr, {}, {}, nullptr,
          [] { return wcscmp(CharCliGetControlledName(), L"Hero") == 0; } },
        { "176 a player group", { "176 5 1" }, {} },
        { "177 a player link", { "177 5 6" }, { 0x10000048 } },
        { "178 a pet", { "178 " + A + " " + A + " sPet 1 2 3" }, { 0x10000049 } },
        { "180 renames it", { "180 " + A + " sPet2" }, { 0x100000AD }, 0x100000AD, RbValue, { RB_AGENT } },
        { "179 removes it", { "179 " + A }, { 0x1000004A }, 0x1000004A, RbValue, { RB_AGENT } },
        { "181 character preferences", { "181 x010203" }, {}, 0, nullptr, {}, {}, nullptr,
          [] { return g_rbPrefData == std::vector<u32>{ 1, 2, 3 }; } },
        { "182 secondary professions", { "182 " + A + " 5" }, {} },
        { "183 professions", { "183 " + A + " 1 2 0" }, { 0x1000004E } },
        { "184 resets the notes", { "184" }, { 0x1000014B } },
        { "185 a note", { "185 sNote 9" }, { 0x1000014C } },
        { "186 clears the notes", { "186" }, { 0x1000014D } },
        { "187 an objective", { "187 11 0 sObj" }, { 0x1000015A } },
        { "188 completes it", { "188 11" }, { 0x1000015B } },
        { "189 its text", { "189 11 sNew" }, { 0x1000015C } },
        { "190 rebuilds an agent", { "190 " + A }, {}, 0, nullptr, {}, { "AvCharRebuildModels " + A } },
        // Score 0 alone: three values a slice.
        { "191 then 193 the score history", { "191 " + RbWords({ 1, 2 }), "191 " + RbWords({ 3 }), "193 1 1" },
          { 0x1000015E } },
        { "191 then 194 a score slice", { "191 " + RbWords({ 4, 5, 6 }), "194 1 1" }, { 0x1000015F }, 0x1000015F,
          RbFirst1, { 2 } },
        { "192 a score text", { "192 1 2 3 sOne sTwo" }, { 0x1000015D } },
        { "196 then 195 a dialog value", { "196 " + A, "195 1 9" }, { B5 }, B5, RbFirst4, { 1, RB_AGENT, 9, 1 } },
        { "195 again: the speaker's mark is gone", { "195 1 9" }, { B5 }, B5, RbFirst4, { 1, RB_AGENT, 9, 0 } },
        { "215 then 197 a dialog text", { "215 " + RbWords({ 1, 2 }), "197 2 sTxt" }, { B5 } },
        { "198 shows a dialog", { "198 3 4" }, { 0x100000B6 }, 0x100000B6, RbFirst2, { 3, 4 } },
        { "199 dialog items", { "199 4 5 " + RbWords({ 6, 7 }) }, { B5 } },
        { "200 two values", { "200 5 6 7" }, { B5 } },
        { "201 a byte", { "201 6 7" }, { B5 } },
        { "202 an amount", { "202 7 " + RbBits(1.5f) }, { B5 } },
        { "203 kind 10 pairs", { "215 " + RbWords({ 0x80000005u }), "203 10" }, { B5 } },
        { "203 another kind", { "215 " + RbWords({ 5 }), "203 3" }, {} },
        { "204 closes a dialog", { "204 8" }, { 0x100000BB }, 0x100000BB, RbFirst1, { 8 } },
        { "205 kind 12", { "205 12 1 2 3" }, { B5 } },
        { "205 another kind", { "205 14 1 2 3" }, {} },
        { "206 an unlock notice", { "206 1 2" }, { 0x100000BC }, 0x100000BC, RbFirst3, { 15, 1, 2 } },
        { "218 loads a bar", { "218 " + A + " " + RbWords({ skill, skill + 1 }) + " " + RbWords({ 0, 0 }) + " 1" },
          { 0x1000005E } },
        { "217 a bar slot", { "217 " + A + " 0 " + S + " 0" }, { 0x1000005E } },
        { "209 sets its adrenaline", { "209 " + A + " " + S + " 0 50" }, { 0x10000059 } },
        { "207 gains adrenaline", { "207 " + A + " 5" }, { 0x10000058 } },
        { "210 spends it", { "210 " + A + " " + S + " 0" }, { 0x10000059 } },
        { "208 clears it", { "208 " + A }, { 0x10000059 } },
        { "211 the second bit set", { "211 " + RbWords({ 0, 4 }) }, {}, 0, nullptr, {}, {}, nullptr,
          [] { return CharCliGetContext()->skillBits2.Test(34) && !CharCliGetContext()->skillBits2.Test(0); } },
        { "219 the available skills", { "219 " + RbWords({ 0xFFFF }) }, { 0x1000005F } },
        { "216 and 215 then 212 the capture list", { "216 " + RbWords({ 1 }), "215 " + RbWords({ 2 }), "212" },
          { 0x10000052 } },
        { "213 closes the capture", { "213" }, { 0x10000053 } },
        { "214 copies a skill", { "214 3 4 0" }, { 0x10000051, 0x10000060, 0x10000054 } },
        { "220 adds copies", { "220 12 2" }, { 0x10000051 }, 0x10000051, RbFirst3, { 12, 1, 0xFFFFFFFFu } },
        { "221 sets copies", { "221 12 3" }, {} },
        { "222 removes the skill", { "222 12" }, { 0x10000060, 0x10000060, 0x10000060 } },
        { "223 skill presets", { "223 " + A + " 99" }, { 0x10000061, 0x1000005E } },
        { "224 with 1 and 2, then 225", { "224 1 " + RbWords({ 5 }), "224 2 " + RbWords({ 6, 7 }), "225 4" },
          { 0x100000BA }, 0x100000BA, RbSkillLists, { 4, 1, 5, 2, 6, 7 } },
        { "224 with 0, 249 and 216, then 225",
          { "224 0 " + RbWords({ 5 }), "249 " + RbWords({ 8 }), "216 " + RbWords({ 9 }), "225 4" }, { 0x100000BA },
          0x100000BA, RbSkillLists, { 4, 1, 5, 2, 8, 9 } },
        { "228 twice then 226", { "228 " + A + " " + S + " 0", "228 " + A + " " + S + " 0", "226 " + A + " " + S + " 0", "226 " + A + " " + S + " 0" },
          { 0x1000005B, 0x1000005B } },
        { "228 twice then 227", { "228 " + A + " " + S + " 0", "228 " + A + " " + S + " 0", "227 " + A + " " + S + " 0", "227 " + A + " " + S + " 0" },
          { 0x1000005B, 0x1000005B } },
        { "229 starts a recharge", { "229 " + A + " " + S + " 0 5" }, { 0x1000005D } },
        { "230 ends it", { "230 " + A + " " + S + " 0" }, {} },
        { "231 disables the skill", { "231 " + A + " " + S + " 0" }, { 0x1000005D } },
        { "232 a recharge", { "232 " + A + " " + S + " 0 5 " + RbBits(2.0f) }, { 0x1000005D } },
        { "233 all stats from nothing", { "233 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15" }, {} },
        { "233 one changed", { "233 1 2 3 4 5 6 7 8 9 10 11 12 13 14 16" }, { 0x10000066 }, 0x10000066, RbFirst1,
          { 14 } },
        { "234 stat 1's maximum", { "234 9" }, { 0x10000068 } },
        { "235 stat 3's maximum", { "235 9" }, { 0x10000069 } },
        { "236 stat 11's maximum", { "236 9" }, { 0x1000006A } },
        { "237 stat 5's maximum", { "237 9" }, { 0x1000006B } },
        { "238 a stat delta", { "238 2 5" }, {} },
        { "239 stat visibility", { "239 5 0" }, { 0x1000006C }, 0x1000006C, RbFirst2, { 0, 5 } },
        { "240 an agent's flags", { "240 " + A + " 1" }, {} },
        { "241 its second flags", { "241 " + A + " 1" }, {} },
        { "242 the own team", { "242 77" }, {}, 0, nullptr, {}, {}, nullptr,
          [] { return CharCliGetContext()->playerTeamToken == 77; } },
        { "243 a title rank", { "243 1 2 3 s%C4%AB" }, {}, 0, nullptr, {}, {}, nullptr, [] {
              const CharCliTitleRank * rank = CharCliGetTableEntryB(1);
              return rank && rank->flags == 2 && rank->value == 3 && rank->text && wcscmp(rank->text, L"\x012B") == 0;
          } },
        { "244 a player's title", { "244 5 9" }, { 0x10000064 }, 0x10000064, RbFirst2, { 5, 9 } },
        { "246 a title track", { "246 3 1 2 3 4 5 6 7 8 9 s%C4%AB s%C4%AC" }, { 0x10000065 }, 0x10000065, RbFirst1, { 3 } },
        { "245 its value", { "245 3 7" }, { 0x10000065 }, 0x10000065, RbFirst1, { 3 } },
        { "250 location bits", { "250 " + RbWords({ 0, 2 }) }, {}, 0, nullptr, {}, {}, nullptr,
          [] { return BitArrayTest(CharCliGetLocationBits(), 33) && !BitArrayTest(CharCliGetLocationBits(), 0); } },
        { "251 one location bit", { "251 3 1 2" }, { 0x10000159 }, 0x10000159, RbReward, { 0, 1, 1, 2 } },
        { "252 the status counter", { "252 1 2" }, { 0x1000006D }, 0x1000006D, RbFirst2, { 1, 2 } },
        { "253 a named notice", { "253 sNm 4" }, { 0x1000006E } },
        { "248 forgets the agent", { "248 " + A }, {} },
    };
    for (const RbRow & row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::vector<u32>> read;
        InTurn([&] {
            g_charPeerOnHeard = [&](u32 id, const void * record) {
                if (row.reader && id == row.readId && record)
                    read.push_back(row.reader(record));
            };
        });
        CTestLogCapture log;
        EXPECT_EQ(Script(row.lines), row.heard);
        if (row.reader) {
            ASSERT_FALSE(read.empty());
            EXPECT_EQ(read.back(), row.read);
        }
        std::vector<std::string> calls = AvCalls();
        for (const std::string & call : row.calls) {
            bool found = false;
            for (const std::string & made : calls)
                found |= made.rfind(call, 0) == 0;
            EXPECT_TRUE(found) << call;
        }
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && row.errorOp && line.second.find(row.errorOp) != std::wstring::npos;
        EXPECT_EQ(errors, row.errorOp ? 1 : 0);
        if (row.errorOp) {
            EXPECT_TRUE(calls.empty());
        }
        if (row.state) {
            bool ok = false;
            InTurn([&] { ok = row.state(); });
            EXPECT_TRUE(ok);
        }
    }
    InTurn([] { g_charPeerOnHeard = nullptr; });
    EXPECT_NE(GcGetGameConn(), nullptr);
    EXPECT_TRUE(Script({}).empty());
}

} // namespace
