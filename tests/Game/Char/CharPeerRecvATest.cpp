// CharPeerRecvATest: the server's character messages 48 to 140 sent by the scripted game peer over a real game connection, each seen reaching its operation: a broadcast with its record's words, an agent-view call, or state read back.
#include "CharContextTest.h"
#include "CharPeerFixture.h"

#include "Base/Rtl/Log.h"
#include "TestUtil.h"
#include "Engine/Agent/AgentFixture.h"
#include "Engine/Agent/AgentInt.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMap.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Char/CharCliStat.h"
#include "Game/Char/CharCliText.h"
#include "Game/Comm/CommCli.h"
#include "Game/Download/DnFake.h"
#include "Game/Mission/MissionCliForTest.h"

#include <string.h>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

u32 RaBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::string RaNum (u32 value) { return std::to_string(value); }
std::string RaF (float value) { return RaNum(RaBits(value)); }

// A vector2 token.
std::string RaVec (float x, float y) { return "a" + RaF(x) + "," + RaF(y); }

// A counted list of u32 as its bytes, little-endian.
std::string RaList (const std::vector<u32> & values) {
    static const char kHex[] = "0123456789abcdef";
    std::string       token  = "x";
    for (u32 value : values) {
        for (unsigned b = 0; b < 4; ++b) {
            u8 byte = (u8)(value >> (8 * b));
            token += kHex[byte >> 4];
            token += kHex[byte & 15];
        }
    }
    return token;
}

std::string RaText (const wchar_t * text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 128 ? (char)*text : '?';
    return out;
}

// What a row reads of each broadcast: its leading words, or its own form.
unsigned                                       g_raWordCount;
std::function<std::string(u32, const void *)>  g_raDescribe;
std::vector<std::vector<u32>>                  g_raWords;
std::vector<std::string>                       g_raSaid;

void RaHeard (u32 msgId, const void * record) {
    if (g_raWordCount && record) {
        std::vector<u32> words(g_raWordCount);
        memcpy(words.data(), record, g_raWordCount * sizeof(u32));
        g_raWords.push_back(words);
    }
    if (g_raDescribe)
        g_raSaid.push_back(g_raDescribe(msgId, record));
}

// The party client's member value as the character client hands it over.
std::vector<u32> g_raPartyValues;
void RaPartyValue (PlayerId playerId, u32 value) {
    g_raPartyValues.push_back(playerId);
    g_raPartyValues.push_back(value);
}
CharCliHooks RaHooks () {
    CharCliHooks hooks        = {};
    hooks.partySetMemberValue = RaPartyValue;
    return hooks;
}
const CharCliHooks kRaHooks = RaHooks();

// The client's attribute changes go to the test, not to the peer.
std::vector<u32> g_raSent;
void RaSend (unsigned bytes, const void * record) {
    const u32 * words = (const u32 *)record;
    g_raSent.assign(words, words + bytes / sizeof(u32));
}

struct RaRow {
    const char *                                   name;
    std::vector<std::string>                       before = {};     // state first, effects not compared
    std::function<void()>                          prepare = {};    // in a turn, after `before`
    std::vector<std::string>                       lines = {};
    std::vector<u32>                               heard = {};      // the broadcasts of `lines`, in order
    unsigned                                       wordCount = 0;  // words read of each broadcast record
    std::vector<std::vector<u32>>                  words = {};
    std::function<std::string(u32, const void *)>  describe = {};
    std::vector<std::string>                       said = {};
    std::vector<std::string>                       avCalls = {};    // the agent view's calls, all of them, in order
    std::function<void()>                          check = {};      // read back in a turn
    std::vector<std::wstring>                      errors = {};     // each Error line of `lines` holds its text
};

const AgentId RA_AGENT = 7;
const AgentId RA_OTHER = 8;
const u32     RA_CLASS = 3;

std::string RaAgent () { return RaNum(RA_AGENT); }

// A character the engine knows, of monster class RA_CLASS (message 86 first).
void RaCreateChar () {
    AgentCreateParams params = AgentFixture::Params(RA_AGENT, 200.0f, 200.0f, VD_AGENTDEF_CHAR);
    params.creationWord      = CHAR_CLASS_MONSTER_BASE + RA_CLASS;
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        params.world = world;
        ASSERT_NE(AgentCreate(params), nullptr);
    }
    AgNotifyDispatch();
}

const std::string RA_CLASS_LINE = "86 " + RaNum(RA_CLASS) + " 1 2 3 4 5 6 7 s";

// A skill bar of skills 44 and 55 (copies 0 and 1) for RA_AGENT.
void RaLoadBar () {
    const u32 skills[2] = { 44, 55 };
    const u32 copies[2] = { 0, 1 };
    CharCliOnSkillBarLoad(RA_AGENT, 2, skills, 2, copies, 1);
}

// Attribute 2 at rank 3 (value 5) lowered by the player: a change the
// server has not confirmed, sent with the sequence number it answers with.
const std::vector<std::string> RA_ATTRIB_LINES = { "55 " + RaAgent() + " 9 4", "59 " + RaAgent() + " 2 3 5" };
void RaLowerAttrib () {
    g_raSent.clear();
    CharCliSetSendForTest(RaSend);
    CharCliAttribDecrease(RA_AGENT, 2);
    CharCliSetSendForTest(nullptr);
    // {14, agent, sequence, attribute}: the first sequence number is 0.
    EXPECT_EQ((std::vector<u32>{ 14, RA_AGENT, 0, 2 }), g_raSent);
    EXPECT_EQ(12, CharCliAttribGetInfo(RA_AGENT));
}

// The attribute's ranks as read back; {0, 0} when it is not listed.
std::vector<i32> RaAttrib (unsigned attrib) {
    const CharCliAttribEntry * entry = CharCliAttribGet(RA_AGENT, attrib);
    return entry ? std::vector<i32>{ entry->baseValue, entry->value } : std::vector<i32>{ 0, 0 };
}

// The current challenge's marker as read back.
struct RaCurrent {
    u32          id  = 0;
    CharCliPoint pos = {};
    u32          map = 0;
};
std::vector<u32> RaCurrentMarker () {
    RaCurrent cur;
    if (!CharCliGetCurrentMarker(&cur.id, &cur.pos, &cur.map))
        return {};
    return { cur.id, RaBits(cur.pos.x), RaBits(cur.pos.y), cur.pos.plane, cur.pos.word, cur.map };
}

std::vector<u32> RaSources () {
    std::vector<u32> out;
    u32              cursor = 0;
    while (const CharCliBuffSource * s = CharCliEffectEnum(RA_AGENT, &cursor))
        out.insert(out.end(), { s->skill, s->value, s->buffId, s->targetAgent });
    return out;
}

std::vector<u32> RaTargets () {
    std::vector<u32> out;
    u32              cursor = 0;
    while (const CharCliBuffTarget * t = CharCliBuffEnum(RA_AGENT, &cursor))
        out.insert(out.end(), { t->skill, t->value, t->buffId, t->sourceAgent, RaBits(t->duration) });
    return out;
}

std::vector<u32> RaActiveHero () {
    const CharCliHeroActive * a = HeroGetByAgent(RA_AGENT);
    if (!a)
        return {};
    return { a->hero, a->inventoryId, a->aiMode, RaBits(a->movePoint.x), RaBits(a->movePoint.y), a->movePoint.plane,
             a->movePoint.word, a->target };
}

std::vector<u32> RaMapWords (const TArray<u32> * bits) { return std::vector<u32>(bits->begin(), bits->end()); }

bool RaCompleted (u32 id) {
    const TArray<u32> * bits = CharCliGetRequirementBits();
    return id / 32 < bits->Count() && ((*bits)[id / 32] >> (id % 32) & 1);
}

// A reward notice: its count and the values of its entry.
std::string RaDescribeReward (u32, const void * r) {
    const CharCliRewardNotice * n = (const CharCliRewardNotice *)r;
    std::string                 o = RaNum(n->count);
    for (u32 i = 0; i < n->count; ++i)
        o += " {" + RaNum(n->entries[i].kind) + " " + RaNum(n->entries[i].value[0]) + " " +
             RaNum(n->entries[i].value[1]) + " " + RaNum(n->entries[i].value[2]) + "}";
    return o;
}

// An attribute broadcast: the agent, then the entry's attribute and ranks.
std::string RaDescribeAttrib (u32, const void * r) {
    const CharCliAttribChanged * c = (const CharCliAttribChanged *)r;
    return RaNum(c->agent) + " " + RaNum(c->entry->attrib) + " " + std::to_string(c->entry->baseValue) + " " +
           std::to_string(c->entry->value);
}

std::string RaDescribeAccount (u32, const void * r) {
    const CharCliAcctNameData * d = (const CharCliAcctNameData *)r;
    std::string                 o = RaText(d->name);
    for (u32 value : d->value)
        o += " " + RaNum(value);
    return o;
}

// The item client knows none of the test's items: the view still shows them.
const std::wstring RA_UNKNOWN_ITEM = L"the item is not known";

const std::string RA_HERO_SHORT = "115 30 17 1 2 300 400 5 0";
const std::string RA_HERO_ACTIVE = "114 30 " + RaAgent() + " 61 1";

const std::vector<RaRow> & RaRows () {
    static const std::vector<RaRow> s_rows = {
        { .name = "48 account name data", .lines = { "48 sAnn 11 12 13 14 15 16" }, .heard = { 0x1000002A },
          .describe = RaDescribeAccount, .said = { "Ann 11 12 13 14 15 16" } },
        { .name = "49 account name", .before = { "48 sAnn 11 12 13 14 15 16" }, .lines = { "49 sBea" },
          .heard = { 0x1000002B }, .describe = RaDescribeAccount, .said = { "Bea 11 12 13 14 15 16" } },
        { .name = "50 account values", .before = { "48 sAnn 11 12 13 14 15 16" }, .lines = { "50 21 22 23 24 25 26" },
          .heard = { 0x1000002C }, .describe = RaDescribeAccount, .said = { "Ann 21 22 23 24 25 26" } },
        { .name = "51 account text", .lines = { "51 sHello%20there" }, .heard = { 0x10000028 },
          .describe = [](u32, const void * r) { return RaText((const wchar_t *)r); }, .said = { "Hello there" } },
        { .name = "52 member value handed to the party client", .prepare = [] { CharCliSetHooks(&kRaHooks); },
          .lines = { "52 12 " + RaAgent() },
          .check = [] { EXPECT_EQ((std::vector<u32>{ 12, RA_AGENT }), g_raPartyValues); } },
        { .name = "53 attack timing", .lines = { "53 " + RaAgent() + " " + RaF(1.5f) + " " + RaF(2.5f) },
          .avCalls = { "AvCharSetAttackTiming " + RaAgent() + " " + RaF(1.5f) + " " + RaF(2.5f) } },
        { .name = "54 acknowledges the pending change", .before = RA_ATTRIB_LINES, .prepare = RaLowerAttrib,
          .lines = { "54 " + RaAgent() + " 0" }, .heard = { 0x1000002E }, .wordCount = 2, .words = { { RA_AGENT, 9 } },
          .check =
              [] {
                  // The change is taken back: the server's next values hold it.
                  EXPECT_EQ((std::vector<i32>{ 3, 5 }), RaAttrib(2));
                  EXPECT_EQ(9, CharCliAttribGetInfo(RA_AGENT));
              } },
        { .name = "54 of another sequence is refused", .before = RA_ATTRIB_LINES, .prepare = RaLowerAttrib,
          .lines = { "54 " + RaAgent() + " 1" },
          .check =
              [] {
                  EXPECT_EQ((std::vector<i32>{ 2, 4 }), RaAttrib(2));
                  EXPECT_EQ(12, CharCliAttribGetInfo(RA_AGENT));
              },
          .errors = { L"CharCliOnAttribAck (agent 7, sequence 1)" } },
        { .name = "55 attribute state", .lines = { "55 " + RaAgent() + " 9 4" },
          .check =
              [] {
                  EXPECT_EQ(9, CharCliAttribGetInfo(RA_AGENT));
                  EXPECT_EQ(4, CharCliAttribGetSecondCounter(RA_AGENT));
              } },
        { .name = "56 attribute points", .before = { "55 " + RaAgent() + " 9 4" }, .lines = { "56 " + RaAgent() + " 13" },
          .heard = { 0x1000002E }, .wordCount = 2, .words = { { RA_AGENT, 13 } },
          .check = [] { EXPECT_EQ(13, CharCliAttribGetInfo(RA_AGENT)); } },
        { .name = "57 second counter", .before = { "55 " + RaAgent() + " 9 4" }, .lines = { "57 " + RaAgent() + " 6" },
          .heard = { 0x1000002F }, .wordCount = 2, .words = { { RA_AGENT, 6 } },
          .check = [] { EXPECT_EQ(6, CharCliAttribGetSecondCounter(RA_AGENT)); } },
        { .name = "58 attribute list, two trailing entries ignored", .before = { "55 " + RaAgent() + " 9 4" },
          .lines = { "58 " + RaAgent() + " " + RaList({ 1, 2, 3, 4, 5, 6, 7, 8 }) },
          .heard = { 0x10000030, 0x10000030 }, .describe = RaDescribeAttrib, .said = { "7 1 3 5", "7 2 4 6" },
          .check =
              [] {
                  // n = 8 / 3 = 2: ids {1, 2}, base values {3, 4}, values {5, 6}.
                  EXPECT_EQ((std::vector<i32>{ 3, 5 }), RaAttrib(1));
                  EXPECT_EQ((std::vector<i32>{ 4, 6 }), RaAttrib(2));
                  EXPECT_EQ((std::vector<i32>{ 0, 0 }), RaAttrib(7));
                  EXPECT_EQ((std::vector<i32>{ 0, 0 }), RaAttrib(8));
              } },
        { .name = "58 of count 0 clears and reverts the pending change", .before = RA_ATTRIB_LINES,
          .prepare = RaLowerAttrib, .lines = { "58 " + RaAgent() + " x" }, .heard = { 0x1000002E }, .wordCount = 2,
          .words = { { RA_AGENT, 9 } },
          .check =
              [] {
                  EXPECT_EQ((std::vector<i32>{ 0, 0 }), RaAttrib(2));
                  EXPECT_EQ(9, CharCliAttribGetInfo(RA_AGENT));
              } },
        { .name = "59 one attribute", .before = { "55 " + RaAgent() + " 9 4" }, .lines = { "59 " + RaAgent() + " 2 3 5" },
          .heard = { 0x10000030 }, .describe = RaDescribeAttrib, .said = { "7 2 3 5" },
          .check = [] { EXPECT_EQ((std::vector<i32>{ 3, 5 }), RaAttrib(2)); } },
        // Clears, then sets: a bit in both ends up set.
        { .name = "60 player flags", .before = { "60 12 3 0" }, .lines = { "60 12 2 3" }, .heard = { 0x10000067 },
          .wordCount = 4, .words = { { 12, 2, 3, 2 } },
          .check = [] { EXPECT_EQ(2u, CharCliGetContext()->players[12].flags); } },
        { .name = "61 prompt", .lines = { "61 sAsk sWhy 3 77" }, .heard = { 0x10000029 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgPrompt * p = (const CharCliMsgPrompt *)r;
                  return RaText(p->title) + " " + RaText(p->text) + " " + RaNum(p->value1) + " " + RaNum(p->value2) +
                         " " + RaNum(RaBits(p->value));
              },
          .said = { "Ask Why 3 77 " + RaF(-1.0f) } },
        { .name = "61 prompt with empty texts", .lines = { "61 s s 3 77" }, .heard = { 0x10000029 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgPrompt * p = (const CharCliMsgPrompt *)r;
                  return std::string(p->title ? "title" : "none") + " " + (p->text ? "text" : "none");
              },
          .said = { "none none" } },
        // Texts that fill their fields: each reaches the operation whole.
        { .name = "61 prompt with texts at their capacity",
          .lines = { "61 s" + std::string(7, 'T') + " s" + std::string(127, 'x') + " 3 77" }, .heard = { 0x10000029 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgPrompt * p = (const CharCliMsgPrompt *)r;
                  return RaText(p->title) + " " + RaText(p->text);
              },
          .said = { std::string(7, 'T') + " " + std::string(127, 'x') } },
        { .name = "62 agent removed", .before = { "113 " + RaAgent() }, .lines = { "62 " + RaAgent() },
          .heard = { 0x10000037 }, .wordCount = 1, .words = { { RA_AGENT } },
          .avCalls = { "AvCharResetPending " + RaAgent() },
          .check =
              [] {
                  u32 cursor = 0;
                  EXPECT_EQ(0u, CharCliHeroEnumIds(&cursor));
              } },
        { .name = "63 buff source added", .lines = { "63 " + RaNum(RA_OTHER) + " " + RaAgent() + " 44 5 900" },
          .heard = { 0x10000062 }, .wordCount = 1, .words = { { RA_AGENT } },
          .check = [] { EXPECT_EQ((std::vector<u32>{ 44, 5, 900, RA_OTHER }), RaSources()); } },
        { .name = "64 buff source removed", .before = { "63 " + RaNum(RA_OTHER) + " " + RaAgent() + " 44 5 900" },
          .lines = { "64 " + RaAgent() + " 900" }, .heard = { 0x10000063 }, .wordCount = 2,
          .words = { { RA_AGENT, 900 } }, .check = [] { EXPECT_TRUE(RaSources().empty()); } },
        { .name = "65 buff on the agent", .lines = { "65 " + RaAgent() + " " + RaNum(RA_OTHER) + " 44 5 901" },
          .heard = { 0x10000055 }, .wordCount = 1, .words = { { RA_AGENT } },
          .check = [] { EXPECT_EQ((std::vector<u32>{ 44, 5, 901, RA_OTHER, RaBits(0.0f) }), RaTargets()); } },
        { .name = "66 timed buff on the agent", .lines = { "66 " + RaAgent() + " 44 5 902 " + RaF(2.5f) },
          .heard = { 0x10000055 }, .wordCount = 1, .words = { { RA_AGENT } },
          .check = [] { EXPECT_EQ((std::vector<u32>{ 44, 5, 902, 0, RaBits(2.5f) }), RaTargets()); } },
        { .name = "67 timed buff extended", .before = { "66 " + RaAgent() + " 44 5 902 " + RaF(2.5f) },
          .lines = { "67 " + RaAgent() + " 6 902 " + RaF(4.5f) }, .heard = { 0x10000056 }, .wordCount = 3,
          .words = { { 902, 6, RaBits(4.5f) } },
          .check = [] { EXPECT_EQ((std::vector<u32>{ 44, 5, 902, 0, RaBits(4.5f) }), RaTargets()); } },
        { .name = "68 buff removed", .before = { "65 " + RaAgent() + " " + RaNum(RA_OTHER) + " 44 5 901" },
          .lines = { "68 " + RaAgent() + " 901" }, .heard = { 0x10000057 },
          .describe = [](u32, const void * r) { return RaNum((u32)(uintptr_t)r); }, .said = { "901" },
          .check = [] { EXPECT_TRUE(RaTargets().empty()); } },
        { .name = "69 cinematic point", .lines = { "69 " + RaF(2.0f) + " " + RaF(3.0f) }, .heard = { 0x10000071 },
          .wordCount = 2, .words = { { RaBits(2.0f), RaBits(3.0f) } } },
        { .name = "70 agent point", .lines = { "70 " + RaF(2.0f) + " " + RaF(3.0f) + " " + RaAgent() },
          .heard = { 0x10000073 }, .wordCount = 3, .words = { { RaBits(2.0f), RaBits(3.0f), RA_AGENT } } },
        { .name = "71 position point", .lines = { "71 4 " + RaF(0.5f) + " " + RaVec(10.0f, 20.0f) + " 3" },
          .heard = { 0x10000074 }, .wordCount = 6, .words = { { 4, RaBits(0.5f), RaBits(10.0f), RaBits(20.0f), 3, 0 } } },
        { .name = "72 agent shown", .lines = { "72 " + RaAgent() + " 1" }, .avCalls = { "AvAgentSetShown " + RaAgent() + " 1" } },
        { .name = "72 agent hidden", .lines = { "72 " + RaAgent() + " 0" }, .avCalls = { "AvAgentSetShown " + RaAgent() + " 0" } },
        { .name = "73 challenge set", .lines = { "73 40 " + RaVec(1.0f, 2.0f) + " 5 6 9 sNm sT2 sT3 3" },
          .heard = { 0x1000014E },
          .check =
              [] {
                  EXPECT_EQ((std::vector<u32>{ 40, RaBits(1.0f), RaBits(2.0f), 5, 0, 6 }), RaCurrentMarker());
                  CharCliQuestInfo info = {};
                  CharCliQuestGetInfo(40, &info);
                  EXPECT_EQ("Nm", RaText(info.name));
                  EXPECT_EQ("T2", RaText(info.text2));
                  EXPECT_EQ(9u, info.flags);
                  CharCliQuestTexts texts = {};
                  ASSERT_TRUE(CharCliQuestGetTexts(40, &texts));
                  EXPECT_EQ("T3", RaText(texts.text3));
                  EXPECT_EQ(3u, texts.value);
              } },
        { .name = "74 challenge completed", .before = { "75 x", "80 41 0 sA s s 1" }, .lines = { "74 41" },
          .heard = { 0x10000152 }, .wordCount = 1, .words = { { 41 } },
          .check =
              [] {
                  u32 cursor = 0;
                  EXPECT_EQ(CHAR_QUEST_ENUM_END, CharCliQuestEnum(&cursor));
                  EXPECT_TRUE(RaCompleted(41));
              } },
        { .name = "75 completion bits", .lines = { "75 " + RaList({ 0, 0x4 }) },
          .check =
              [] {
                  EXPECT_TRUE(RaCompleted(34));
                  EXPECT_FALSE(RaCompleted(33));
                  EXPECT_FALSE(RaCompleted(41));
              } },
        { .name = "76 challenge descriptions", .before = { "80 41 0 sA s s 1" }, .lines = { "76 41 sOne sTwo" },
          .heard = { 0x1000014F },
          .check =
              [] {
                  CharCliQuestTexts texts = {};
                  ASSERT_TRUE(CharCliQuestGetTexts(41, &texts));
                  EXPECT_EQ("One", RaText(texts.description1));
                  EXPECT_EQ("Two", RaText(texts.description2));
              } },
        { .name = "77 challenge marker", .before = { "80 41 0 sA s s 1" },
          .lines = { "77 41 " + RaVec(7.0f, 8.0f) + " 2 9" }, .heard = { 0x10000154 }, .wordCount = 7,
          // {id, position, map, flags with the marker bit}
          .words = { { 41, RaBits(7.0f), RaBits(8.0f), 2, 0, 9, CHAR_CHALLENGE_FLAG_MARKER } } },
        { .name = "78 challenge result", .lines = { "78 1 2 3" }, .heard = { 0x10000155 }, .describe = RaDescribeReward,
          .said = { "1 {4 1 2 3}" } },
        { .name = "78 without values", .lines = { "78 0 0 0" }, .heard = { 0x10000155 }, .describe = RaDescribeReward,
          .said = { "0" } },
        { .name = "80 challenge added", .lines = { "80 41 4 sA sB sC 1" }, .heard = { 0x1000014E },
          .check =
              [] {
                  CharCliQuestInfo info = {};
                  CharCliQuestGetInfo(41, &info);
                  EXPECT_EQ("A", RaText(info.name));
                  EXPECT_EQ("B", RaText(info.text2));
                  EXPECT_EQ(4u, info.flags);
                  EXPECT_TRUE(RaCurrentMarker().empty());
              } },
        { .name = "81 position of the current challenge",
          .before = { "73 40 " + RaVec(1.0f, 2.0f) + " 5 6 9 sNm s s 3" },
          .lines = { "81 40 " + RaVec(3.0f, 4.0f) + " 1 8" }, .heard = { 0x10000151 },
          .check =
              [] { EXPECT_EQ((std::vector<u32>{ 40, RaBits(3.0f), RaBits(4.0f), 1, 0, 8 }), RaCurrentMarker()); } },
        { .name = "82 challenge removed", .before = { "75 x", "80 41 0 sA s s 1" }, .lines = { "82 41" },
          .heard = { 0x10000152 }, .wordCount = 1, .words = { { 41 } },
          .check =
              [] {
                  u32 cursor = 0;
                  EXPECT_EQ(CHAR_QUEST_ENUM_END, CharCliQuestEnum(&cursor));
                  EXPECT_FALSE(RaCompleted(41));
              } },
        { .name = "83 challenge made current", .before = { "80 41 0 sA s s 1" },
          .lines = { "83 41 " + RaVec(5.0f, 6.0f) + " 2 4" }, .heard = { 0x10000153 },
          .check =
              [] { EXPECT_EQ((std::vector<u32>{ 41, RaBits(5.0f), RaBits(6.0f), 2, 0, 4 }), RaCurrentMarker()); } },
        { .name = "84 second description", .before = { "80 41 0 sA s s 1", "76 41 sOne sTwo" },
          .lines = { "84 41 sThree" }, .heard = { 0x1000014F },
          .check =
              [] {
                  CharCliQuestTexts texts = {};
                  ASSERT_TRUE(CharCliQuestGetTexts(41, &texts));
                  EXPECT_EQ("One", RaText(texts.description1));
                  EXPECT_EQ("Three", RaText(texts.description2));
              } },
        { .name = "86 monster class", .lines = { RA_CLASS_LINE },
          .check =
              [] {
                  const u32 * words = CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + RA_CLASS);
                  ASSERT_TRUE(words);
                  EXPECT_EQ((std::vector<u32>{ 1, 2, 3, 4, 5, 6, 0, 7 }),
                            std::vector<u32>(words, words + CHAR_CLASS_WORDS));
              } },
        { .name = "87 monster composite", .before = { RA_CLASS_LINE },
          .lines = { "87 " + RaNum(RA_CLASS) + " " + RaList({ 31, 32, 33 }) },
          .check =
              [] {
                  const CharCliMonsterClass & c = CharCliGetContext()->classes[RA_CLASS];
                  EXPECT_EQ((std::vector<u32>{ 31, 32, 33 }), std::vector<u32>(c.composite, c.composite + c.compositeCount));
              } },
        { .name = "88 player name", .lines = { "88 12 sKel" },
          .check =
              [] {
                  EXPECT_EQ(0u, CharCliPlayerGetAgentId(12));
                  EXPECT_EQ("Kel", RaText(CharCliPlayerGetAccountName(12)));
              } },
        { .name = "89 player data; value3 has no effect",
          .lines = { "89 12 " + RaAgent() + " 5242883 4 66 77 sKel", "89 13 " + RaAgent() + " 5242883 4 66 99 sKel" },
          // The view's status bytes: class words 5 and 6 (the profession and the value).
          .avCalls = { "AvCharSetStatusBytes " + RaAgent() + " 5 4", "AvCharSetStatusBytes " + RaAgent() + " 5 4" },
          .check =
              [] {
                  EXPECT_EQ(RA_AGENT, CharCliPlayerGetAgentId(12));
                  EXPECT_EQ("Kel", RaText(CharCliPlayerGetAccountName(12)));
                  const u32 * a = CharCliGetClassRecord(CHAR_CLASS_PLAYER_BASE + 12);
                  const u32 * b = CharCliGetClassRecord(CHAR_CLASS_PLAYER_BASE + 13);
                  ASSERT_TRUE(a && b);
                  // {0, 0, 0, appearance, value2 with bit 3, profession (bits 20-23), value, 0}
                  EXPECT_EQ((std::vector<u32>{ 0, 0, 0, 5242883, 66 | 8, 5, 4, 0 }),
                            std::vector<u32>(a, a + CHAR_CLASS_WORDS));
                  EXPECT_EQ(std::vector<u32>(a, a + CHAR_CLASS_WORDS), std::vector<u32>(b, b + CHAR_CLASS_WORDS));
              } },
        { .name = "90 player removed, its agent with it",
          .before = { "113 " + RaAgent(), "89 12 " + RaAgent() + " 0 5 66 77 sKel" }, .lines = { "90 12" },
          .heard = { 0x10000037 }, .wordCount = 1, .words = { { RA_AGENT } },
          .avCalls = { "AvCharResetPending " + RaAgent() },
          .check =
              [] {
                  EXPECT_EQ(0u, CharCliPlayerGetAgentId(12));
                  EXPECT_EQ(0u, CharCliGetContext()->players[12].words[4]);
                  EXPECT_EQ("Kel", RaText(CharCliPlayerGetAccountName(12)));
              } },
        { .name = "91 client flags", .lines = { "91 " + RaNum(0x41) },
          .check = [] { EXPECT_EQ(0x41u, CharCliGetContext()->clientFlags); } },
        { .name = "92 effect end seen by the controlled character",
          .before = { "89 12 " + RaAgent() + " 0 5 66 77 sKel" },
          .prepare = [] { MissionCliSetPlayerIdForTest(12); }, .lines = { "92 " + RaAgent() + " 8 3" },
          .avCalls = { "AvCharEndType3Effect 8 3" } },
        { .name = "92 effect end seen by another", .before = { "89 12 " + RaAgent() + " 0 5 66 77 sKel" },
          .prepare = [] { MissionCliSetPlayerIdForTest(12); }, .lines = { "92 9 8 3" } },
        { .name = "93 and 97 a coded player line", .lines = { "93 s%C4%B7", "97 12 4" }, .heard = { 0x10000082 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgPlayerLine * m = (const CharCliMsgPlayerLine *)r;
                  return RaNum(m->value) + " " + RaNum(m->player) + " " + (m->line ? "line" : "none");
              },
          .said = { "4 12 line" } },
        { .name = "93 and 95 a coded agent line", .lines = { "93 s%C4%B7", "95 " + RaAgent() + " 4 sBob" },
          .heard = { 0x10000080 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgAgentLine * m = (const CharCliMsgAgentLine *)r;
                  return RaNum(m->value) + " " + RaNum(m->agent) + " " + RaText(m->name) + " " + (m->line ? "line" : "none");
              },
          .said = { "4 " + RaAgent() + " Bob line" } },
        { .name = "93 and 96 a coded named line", .lines = { "93 s%C4%B7", "96 4 sKel sTg" }, .heard = { 0x10000081 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgNamedLine * m = (const CharCliMsgNamedLine *)r;
                  return RaNum(m->value) + " " + RaText(m->senderName) + " " + RaText(m->tag);
              },
          .said = { "4 Kel Tg" } },
        { .name = "93 and 96 with a name and tag at their capacity",
          .lines = { "93 s%C4%B7", "96 4 s" + std::string(31, 'K') + " sTgTgT" }, .heard = { 0x10000081 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgNamedLine * m = (const CharCliMsgNamedLine *)r;
                  return RaText(m->senderName) + " " + RaText(m->tag);
              },
          .said = { std::string(31, 'K') + " TgTgT" } },
        { .name = "93 and 94 a coded chat line", .lines = { "93 s%C4%B7", "94 0 2" }, .heard = { COMM_CLI_MSG_TEXT },
          .describe =
              [](u32, const void * r) {
                  const CommCliTextMsg * m = (const CommCliTextMsg *)r;
                  return RaNum(m->channel) + " " + (m->text ? "line" : "none");
              },
          .said = { "2 line" } },
        { .name = "98 companion mode", .before = { RA_HERO_SHORT, RA_HERO_ACTIVE },
          .lines = { "98 " + RaAgent() + " 2" }, .heard = { 0x1000003A },
          .check = [] { EXPECT_EQ(2u, RaActiveHero().at(2)); } },
        { .name = "99 companion target", .before = { RA_HERO_SHORT, RA_HERO_ACTIVE },
          .lines = { "99 " + RaAgent() + " " + RaNum(RA_OTHER) }, .heard = { 0x1000003F },
          .check = [] { EXPECT_EQ(RA_OTHER, RaActiveHero().at(7)); } },
        { .name = "100 one hot key's flag", .prepare = RaLoadBar, .lines = { "100 " + RaAgent() + " 2 1" },
          .heard = { 0x1000005A }, .wordCount = 3, .words = { { RA_AGENT, 2, 1 } } },
        { .name = "101 the hot keys' flags", .prepare = RaLoadBar, .lines = { "101 " + RaAgent() + " 5" },
          .heard = { 0x1000005A, 0x1000005A }, .wordCount = 3, .words = { { RA_AGENT, 0, 1 }, { RA_AGENT, 2, 1 } } },
        { .name = "102 hero moved", .before = { RA_HERO_SHORT, RA_HERO_ACTIVE },
          .lines = { "102 " + RaAgent() + " " + RaVec(1.0f, 2.0f) + " 6" }, .heard = { 0x100000A0 },
          .wordCount = 5, .words = { { RA_AGENT, RaBits(1.0f), RaBits(2.0f), 6, 0 } },
          .check =
              [] {
                  EXPECT_EQ((std::vector<u32>{ 30, 61, 1, RaBits(1.0f), RaBits(2.0f), 6, 0, 0 }), RaActiveHero());
              } },
        { .name = "103 map position", .lines = { "103 " + RaVec(9.0f, 10.0f) + " 2" }, .heard = { 0x100000A1 },
          .wordCount = 4, .words = { { RaBits(9.0f), RaBits(10.0f), 2, 0 } } },
        { .name = "104 skill active", .prepare = RaLoadBar, .lines = { "104 " + RaAgent() + " 55 1" },
          .heard = { 0x1000005C }, .wordCount = 4, .words = { { RA_AGENT, 55, 1, 1 } } },
        { .name = "105 skill no longer active", .before = { "104 " + RaAgent() + " 55 1" }, .prepare = RaLoadBar,
          .lines = { "104 " + RaAgent() + " 55 1", "105 " + RaAgent() }, .heard = { 0x1000005C, 0x1000005C },
          .wordCount = 4, .words = { { RA_AGENT, 55, 1, 1 }, { RA_AGENT, 55, 1, 0 } } },
        { .name = "106 file needed, asked for once", .lines = { "106 4660", "106 4660" },
          .check =
              [] {
                  ASSERT_EQ(1u, g_dnFake.requests.size());
                  EXPECT_EQ((std::vector<u32>{ 4660 }), g_dnFake.requests[0].baseIds);
              } },
        { .name = "107 progress value", .lines = { "107 10 77" }, .heard = { 0x10000034 }, .wordCount = 2,
          .words = { { 77, RaBits(2.0f) } } },
        { .name = "108 quest reward", .lines = { "108 1 2 3" }, .heard = { 0x10000156 }, .describe = RaDescribeReward,
          .said = { "1 {4 1 2 3}" } },
        { .name = "109 main equipment", .before = { RA_CLASS_LINE }, .prepare = RaCreateChar,
          .lines = { "109 " + RaAgent() + " 0 12" },
          .avCalls = { "AvCharClearEquipSlot " + RaAgent() + " 0", "AvCharSetEquipSlot " + RaAgent() + " 1 12" },
          .errors = { RA_UNKNOWN_ITEM } },
        { .name = "110 all equipment, props to view slots", .before = { RA_CLASS_LINE }, .prepare = RaCreateChar,
          .lines = { "110 " + RaAgent() + " 21 22 23 24 25 26 27 0 0" },
          .avCalls = { "AvCharSetEquipSlot " + RaAgent() + " 0 21", "AvCharSetEquipSlot " + RaAgent() + " 1 22",
                       "AvCharSetEquipSlot " + RaAgent() + " 2 23", "AvCharSetEquipSlot " + RaAgent() + " 5 24",
                       "AvCharSetEquipSlot " + RaAgent() + " 3 25", "AvCharSetEquipSlot " + RaAgent() + " 6 26",
                       "AvCharSetEquipSlot " + RaAgent() + " 4 27", "AvCharClearEquipSlot " + RaAgent() + " 7",
                       "AvCharClearEquipSlot " + RaAgent() + " 8" },
          .errors = std::vector<std::wstring>(7, RA_UNKNOWN_ITEM) },
        { .name = "111 one prop", .before = { RA_CLASS_LINE }, .prepare = RaCreateChar,
          .lines = { "111 " + RaAgent() + " 6 31" }, .avCalls = { "AvCharSetEquipSlot " + RaAgent() + " 4 31" },
          .errors = { RA_UNKNOWN_ITEM } },
        { .name = "111 a prop beyond the nine is refused", .before = { RA_CLASS_LINE }, .prepare = RaCreateChar,
          .lines = { "111 " + RaAgent() + " 9 31" }, .errors = { L"CharCliOnEquipProp (agent 7, prop 9, item 31)" } },
        { .name = "111 for an agent that is no character is refused", .lines = { "111 " + RaAgent() + " 6 31" },
          .errors = { L"CharCliOnEquipProp (agent 7): the agent is no character" } },
        { .name = "112 party size", .lines = { "112 6" }, .heard = { 0x10000035 }, .wordCount = 1, .words = { { 6 } } },
        { .name = "113 available agent", .lines = { "113 " + RaAgent() }, .heard = { 0x10000036 }, .wordCount = 1,
          .words = { { RA_AGENT } } },
        { .name = "114 hero activated", .before = { RA_HERO_SHORT }, .lines = { RA_HERO_ACTIVE },
          .heard = { 0x10000038 },
          .check =
              [] {
                  EXPECT_EQ(30u, RaActiveHero().at(0));
                  EXPECT_EQ(61u, RaActiveHero().at(1));
                  EXPECT_EQ(1u, RaActiveHero().at(2));
                  ASSERT_TRUE(HeroGetData(30));
                  EXPECT_EQ(RA_AGENT, HeroGetData(30)->agentId);
              } },
        { .name = "115 hero data, short form", .lines = { RA_HERO_SHORT }, .heard = { 0x10000039 },
          .check =
              [] {
                  const CharCliHeroData * hero = HeroGetData(30);
                  ASSERT_TRUE(hero);
                  EXPECT_EQ((std::vector<u32>{ 30, 17, 1, 2, 300, 400, 5, 0, 0 }),
                            (std::vector<u32>{ hero->heroId, hero->level, hero->primary, hero->secondary,
                                               hero->composite, hero->appearance, hero->value5, hero->flags,
                                               hero->custom }));
                  EXPECT_EQ("", RaText(hero->name));
              } },
        { .name = "116 hero data, full form", .lines = { "116 31 18 1 2 300 400 5 0 1 1 2 3 4 5 6 7 8 9 10 sKes" },
          .heard = { 0x10000039 },
          .check =
              [] {
                  const CharCliHeroData * hero = HeroGetData(31);
                  ASSERT_TRUE(hero);
                  EXPECT_EQ(18u, hero->level);
                  EXPECT_EQ(1u, hero->custom);
                  EXPECT_EQ((std::vector<u32>{ 1, 2, 3, 4, 5 }), std::vector<u32>(hero->look, hero->look + 5));
                  EXPECT_EQ((std::vector<u32>{ 6, 7, 8, 9, 10 }),
                            std::vector<u32>(hero->lookValues, hero->lookValues + 5));
                  EXPECT_EQ("Kes", RaText(hero->name));
              } },
        { .name = "117 hero deactivated", .before = { RA_HERO_SHORT, RA_HERO_ACTIVE }, .lines = { "117 " + RaAgent() },
          .heard = { 0x1000003B }, .check = [] { EXPECT_TRUE(RaActiveHero().empty()); } },
        { .name = "118 hero disabled", .before = { RA_HERO_SHORT }, .lines = { "118 30" }, .heard = { 0x1000003C },
          .check = [] { EXPECT_TRUE(HeroIsDisabled(30)); } },
        { .name = "119 hero enabled", .before = { "115 30 17 1 2 300 400 5 1" }, .lines = { "119 30" },
          .heard = { 0x1000003D }, .check = [] { EXPECT_FALSE(HeroIsDisabled(30)); } },
        { .name = "120 hero offers", .lines = { "120 3 2 30 4 500 600 1 31 5 700 800 0" }, .heard = { 0x100000B7 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgHeroUnlock * m      = (const CharCliMsgHeroUnlock *)r;
                  const CharCliHeroData *      heroes = (const CharCliHeroData *)m->heroes;
                  std::string                  out    = RaNum(m->kind) + " " + RaNum(m->count);
                  for (u32 i = 0; i < m->count; ++i) {
                      const u32 * w = (const u32 *)&heroes[i];
                      out += " {";
                      for (unsigned k = 0; k < 9; ++k)
                          out += (k ? " " : "") + RaNum(w[k]);
                      out += "}";
                  }
                  return out;
              },
          // Words 0 to 8: id, 0, level 20, value, 0, value2, value3, 0, 2 when flagged.
          .said = { "3 2 {30 0 20 4 0 500 600 0 2} {31 0 20 5 0 700 800 0 0}" } },
        { .name = "120 with zero groups", .lines = { "120 3 0" }, .heard = { 0x100000B7 }, .wordCount = 2,
          .words = { { 3, 0 } } },
        { .name = "121 hero value", .before = { RA_HERO_SHORT }, .lines = { "121 30 999" }, .heard = { 0x1000003E },
          .check =
              [] {
                  ASSERT_TRUE(HeroGetData(30));
                  EXPECT_EQ(999u, HeroGetData(30)->appearance);
              } },
        { .name = "122 hint", .lines = { "122 5 sA sB sC 2 6 7 8 9" }, .heard = { 0x100000E1 },
          .describe =
              [](u32, const void * r) {
                  const UiMsgHint * h = (const UiMsgHint *)r;
                  return RaNum(h->hintId) + " " + RaText(h->text1) + RaText(h->text2) + RaText(h->text3) + " " +
                         RaNum(h->value6) + RaNum(h->value7) + RaNum(h->value8) + " " + RaNum(h->durationMs) + " " +
                         RaNum(h->value9);
              },
          .said = { "5 ABC 678 2500 9" } },
        { .name = "122 a hint with the client's own bit is refused",
          .lines = { "122 " + RaNum(0x10000005) + " sA sB sC 2 6 7 8 9" },
          .errors = { L"CharCliOnHint (hint 0x10000005): the id has the client's own bit" } },
        { .name = "123 hint closed", .lines = { "123 5" }, .heard = { 0x100000E2 }, .wordCount = 1, .words = { { 5 } } },
        { .name = "124 second controlled word", .lines = { "124 55" },
          .check = [] { EXPECT_EQ(55u, CharCliGetContext()->controlledAux2); } },
        // The client keeps nothing of it: handled, nothing broadcast.
        { .name = "125 third controlled word", .lines = { "125 56" } },
        { .name = "126 npc dialog data", .lines = { "126 2 sTalk 3 4" }, .heard = { 0x100000A3 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgNpcDialog * d = (const CharCliMsgNpcDialog *)r;
                  return RaNum(d->kind) + " " + RaText(d->text) + " " + RaNum(d->value1) + " " + RaNum(d->value2);
              },
          .said = { "2 Talk 3 4" } },
        { .name = "128 and 129 an interaction with its text", .lines = { "128 s%C4%B7", "129 " + RaAgent() },
          .heard = { 0x100000A6 },
          .describe =
              [](u32, const void * r) {
                  const CharCliMsgInteract * m = (const CharCliMsgInteract *)r;
                  return RaNum(m->one) + " " + RaNum(m->agent) + " " + (m->text ? "text" : "none");
              },
          .said = { "1 " + RaAgent() + " text" } },
        { .name = "129 without a text", .lines = { "129 " + RaAgent() }, .heard = { 0x100000A6 },
          .describe =
              [](u32, const void * r) { return std::string(((const CharCliMsgInteract *)r)->text ? "text" : "none"); },
          .said = { "none" } },
        { .name = "130 skill unlock query", .lines = { "130 " + RaAgent() + " 44" }, .heard = { 0x100000A5 },
          .wordCount = 3, .words = { { RA_AGENT, 44, 0 } } },
        { .name = "131 game event 2", .lines = { "131 " + RaAgent() + " 2 99" }, .heard = { 0x10000042 },
          .wordCount = 2, .words = { { RA_AGENT, 99 } } },
        { .name = "132 and 133 an item list", .lines = { "132 " + RaList({ 5, 6, 7 }), "132 " + RaList({ 8 }), "133 4" },
          .heard = { 0x100000B8 },
          .describe =
              [](u32, const void * r) {
                  const CharCliListNotify * n = (const CharCliListNotify *)r;
                  std::string               o = RaNum(n->kind) + " " + RaNum(n->count);
                  for (u32 i = 0; i < n->count; ++i)
                      o += " " + RaNum(n->values[i]);
                  return o;
              },
          .said = { "4 4 5 6 7 8" } },
        { .name = "134 an empty trade list", .lines = { "134 2" }, .heard = { 0x100000B9 }, .wordCount = 2,
          .words = { { 2, 0 } } },
        { .name = "135 mannequin set", .lines = { "135 3 77 2 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15" },
          .avCalls = { "AvMannequinSet 18 3" } },
        { .name = "136 mannequin removed", .lines = { "136 3" }, .avCalls = { "AvMannequinRemove 3" } },
        { .name = "137 mannequin placed",
          .lines = { "137 3 a" + RaF(1.0f) + "," + RaF(2.0f) + "," + RaF(3.0f) + " " + RaVec(0.0f, 1.0f) },
          .avCalls = { "AvMannequinPlace 3 5" } },
        // Bytes {10, 0, 0, 31}: no 0-bits, then 31 1-bits... of a 32 by 32 map: its first word.
        { .name = "139 and 138 the explored map", .lines = { "139 32 32 4", "138 " + RaList({ 0x1F00000A }) },
          .check =
              [] {
                  EXPECT_EQ(32u, CharCliGetMapBitsD()[0]);
                  EXPECT_EQ(32u, CharCliGetMapBitsD()[1]);
                  std::vector<u32> bits(32);
                  bits[0] = ~0u;
                  EXPECT_EQ(bits, RaMapWords(CharCliGetMapBitsC()));
              } },
        { .name = "138 beyond its buffer is refused",
          .before = { "139 32 32 4", "138 " + RaList({ 0x1F00000A }) }, .lines = { "138 " + RaList({ 1, 2 }) },
          .check =
              [] {
                  std::vector<u32> bits(32);
                  bits[0] = ~0u;
                  EXPECT_EQ(bits, RaMapWords(CharCliGetMapBitsC()));
              },
          .errors = { L"CharCliOnMapInitData (2 words): no explored map is being sent" } },
        // Cell (1, 2) of a 32 by 16 map: columns 0 to 2 of rows 1 to 3.
        { .name = "140 map reveal", .before = { "139 32 16 0" }, .lines = { "140 1 2" }, .heard = { 0x10000090 },
          .check =
              [] {
                  std::vector<u32> bits(16);
                  bits[1] = 0x7;
                  bits[2] = 0x7;
                  bits[3] = 0x7;
                  EXPECT_EQ(bits, RaMapWords(CharCliGetMapBitsC()));
              } },
    };
    return s_rows;
}

// Runs a row's own reading or set-up: a state that a faulty handler never
// made fails the row (the windows' readers assert on it), not the table.
void RaGuard (const std::function<void()> & fn) {
    try {
        fn();
    }
    catch (const EdAssertionForTest & failure) {
        ADD_FAILURE() << "the client asserted \"" << failure.expression << "\"";
    }
    catch (const std::exception & failure) {
        ADD_FAILURE() << "the row's reading failed: " << failure.what();
    }
}

// The peer's fixture with the engine's agents in the property context, on
// open ground, and a file client the requested files go to.
class CharPeerRecvA : public CharPeerTest {
protected:
    void SetUp () override {
        AgentRegister();
        CharPeerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InTurn([] {
            const float rect[4] = { 0, 0, 4096, 4096 };
            AgentSetWorldRect(rect);
            DnFakeReset();
        });
    }

    void TearDown () override {
        if (started) {
            InTurn([] {
                AgentClear(1);
                DnFakeRestore();
            });
        }
        CharPeerTest::TearDown();
    }

    // Each row starts from an empty game: no agents, no controlled player,
    // no hooks, nothing asked of the file client.
    void RowStart () {
        InTurn([] {
            AgentClear(1);
            CharCliContextReset();
            MissionCliSetPlayerIdForTest(0);
            CharCliSetHooks(nullptr);
            g_raPartyValues.clear();
            g_dnFake.requests.clear();
        });
    }
};

// Every row's effect, in one connection that stays open throughout.
TEST_F(CharPeerRecvA, EachMessageReachesItsOperation) {
    for (const RaRow & row : RaRows()) {
        SCOPED_TRACE(row.name);
        RowStart();
        if (!row.before.empty())
            Script(row.before);
        if (row.prepare)
            InTurn([&] { RaGuard(row.prepare); });
        InTurn([&] {
            g_raWordCount = row.wordCount;
            g_raDescribe  = row.describe;
            g_raWords.clear();
            g_raSaid.clear();
        });
        g_charPeerOnHeard = RaHeard;
        CTestLogCapture          log;
        std::vector<u32>         heard = Script(row.lines);
        std::vector<std::string> calls = AvCalls();
        g_charPeerOnHeard = nullptr;
        std::vector<std::wstring> errors;
        for (const TestLogLine & line : log.Lines()) {
            if (line.first == LOG_ERROR)
                errors.push_back(line.second);
        }
        std::string logged;
        for (const std::wstring & error : errors)
            logged += RaText(error.c_str()) + "\n";
        EXPECT_EQ(row.errors.size(), errors.size()) << logged;
        for (size_t i = 0; i < errors.size() && i < row.errors.size(); ++i)
            EXPECT_NE(std::wstring::npos, errors[i].find(row.errors[i])) << RaText(errors[i].c_str());
        EXPECT_EQ(row.heard, heard);
        InTurn([&] {
            EXPECT_EQ(row.words, g_raWords);
            EXPECT_EQ(row.said, g_raSaid);
            g_raDescribe  = nullptr;
            g_raWordCount = 0;
        });
        EXPECT_EQ(row.avCalls, calls);
        if (row.check)
            InTurn([&] { RaGuard(row.check); });
        ASSERT_NE(GcGetGameConn(), nullptr) << "the connection closed";
    }
}

} // namespace

//============================================================================
// The handlers' own check of a list's count against the record (the
// channel's definitions never let a larger count through, so the records
// are handed to the handlers directly)
//============================================================================
namespace {

u32 g_raFlushed;
void RaHearFlush (u32 msgId, const void * record) {
    if (msgId == 0x100000B8)
        g_raFlushed = ((const CharCliListNotify *)record)->count;
}

class CharRecvAChecks : public CharContextTest {};

TEST_F(CharRecvAChecks, AListCountBeyondItsRecordIsRefusedBeforeAnythingIsRead) {
    GameEnsureReceives(48, CharCliMsgRegister);
    unsigned     largest = 0;
    MsgChannel * channel = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
    ASSERT_TRUE(channel);
    // Room past each record, so that a handler reading beyond it stays in
    // the test's memory.
    struct {
        CharCliRecvMsg58 msg;
        u32              beyond[128];
    } list58 = {};
    struct {
        CharCliRecvMsg132 msg;
        u32               beyond[16];
    } list132 = {};
    struct Case {
        const char *  name;
        unsigned      id;
        void *        record;
        u32 *         count;
        u32           value;
        const wchar_t * error;     // the one Error line's text, null for none of the handler's
    };
    const Case cases[] = {
        // 51 entries would hand the operation runs of 17, read up to entry 50.
        { "58 beyond", 58, &list58, &list58.msg.f2, 51, L"CharCliRecv58: 51 entries, the record holds 48" },
        { "58 full", 58, &list58, &list58.msg.f2, 48, nullptr },
        { "132 beyond", 132, &list132, &list132.msg.f1, 17, L"CharCliRecv132: 17 entries, the record holds 16" },
        { "132 full", 132, &list132, &list132.msg.f1, 16, nullptr },
    };
    list58.msg.id  = 58;
    list58.msg.f1  = RA_AGENT;
    list132.msg.id = 132;
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        *c.count                   = c.value;
        const MsgRecvDef * def     = MsgChannelGetRecvDef(channel, c.id);
        ASSERT_TRUE(def && def->dispatch);
        CTestLogCapture log;
        EXPECT_TRUE(def->dispatch(c.record, nullptr));
        std::vector<std::wstring> handlerErrors;
        for (const TestLogLine & line : log.Lines()) {
            if (line.first == LOG_ERROR && line.second.find(L"CharCliRecv") != std::wstring::npos)
                handlerErrors.push_back(line.second);
        }
        if (c.error) {
            ASSERT_EQ(1u, handlerErrors.size());
            EXPECT_NE(std::wstring::npos, handlerErrors[0].find(c.error)) << RaText(handlerErrors[0].c_str());
        }
        else {
            EXPECT_TRUE(handlerErrors.empty());
        }
    }
    MsgChannelRelease(channel);
    // Nothing of the refused list reached the accumulated list: the full one alone.
    CharCliSetBroadcastForTest(RaHearFlush);
    g_raFlushed = ~0u;
    CharCliOnItemListFlush(1);
    EXPECT_EQ(16u, g_raFlushed);
}

} // namespace
