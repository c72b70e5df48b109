// CharPeerRecvATest: the server's character messages 48 to 140 sent by the scripted game peer over a real game connection, each seen reaching its operation: a broadcast with its record's words, an agent-view call, or state read back.
#include "CharPeerFixture.h"

#include "Base/Rtl/Log.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMap.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Char/CharCliStat.h"
#include "Game/Char/CharCliText.h"

#include <string.h>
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

// A vector2 token.
std::string RaVec (float x, float y) { return "a" + RaNum(RaBits(x)) + "," + RaNum(RaBits(y)); }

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

struct RaRow {
    const char *                                   name;
    std::vector<std::string>                       before = {};     // state first, effects not compared
    std::vector<std::string>                       lines = {};
    std::vector<u32>                               heard = {};      // the broadcasts of `lines`, in order
    unsigned                                       wordCount = 0;  // words read of each broadcast record
    std::vector<std::vector<u32>>                  words = {};
    std::function<std::string(u32, const void *)>  describe = {};
    std::vector<std::string>                       said = {};
    std::vector<std::string>                       avCalls = {};    // the agent view's calls, in order (prefixes)
    std::function<void()>                          check = {};      // read back in a turn
};

const AgentId RA_AGENT = 7;

// The current challenge's marker as read back.
struct RaCurrent {
    u32          id  = 0;
    CharCliPoint pos = {};
    u32          map = 0;
};

std::string RaAgent () { return RaNum(RA_AGENT); }

const u32 RA_MSG_ACCT_TEXT = 0x10000028u;

// Describes records {pointer to text, ...} by their text.
std::string RaFirstText (u32, const void * record) { return RaText(*(const wchar_t * const *)record); }

const std::vector<RaRow> & RaRows () {
    static const std::vector<RaRow> s_rows = {
        { "48 account name data", {}, { "48 sAnn 11 12 13 14 15 16" }, { 0x1000002A },
          0, {},
          [](u32, const void * r) {
              const CharCliAcctNameData * d = (const CharCliAcctNameData *)r;
              return RaText(d->name) + " " + RaNum(d->value[0]) + " " + RaNum(d->value[5]);
          },
          { "Ann 11 16" } },
        { "49 account name", { "48 sAnn 11 12 13 14 15 16" }, { "49 sBea" }, { 0x1000002B },
          0, {}, [](u32, const void * r) { return RaText(((const CharCliAcctNameData *)r)->name); }, { "Bea" } },
        { "50 account values", { "48 sAnn 11 12 13 14 15 16" }, { "50 21 22 23 24 25 26" }, { 0x1000002C },
          0, {},
          [](u32, const void * r) {
              const CharCliAcctNameData * d = (const CharCliAcctNameData *)r;
              return RaText(d->name) + " " + RaNum(d->value[0]) + " " + RaNum(d->value[5]);
          },
          { "Ann 21 26" } },
        { "51 account text", {}, { "51 sHello%20there" }, { RA_MSG_ACCT_TEXT },
          0, {}, [](u32, const void * r) { return RaText((const wchar_t *)r); }, { "Hello there" } },
        { "53 attack timing", {}, { "53 " + RaAgent() + " " + RaNum(RaBits(1.5f)) + " " + RaNum(RaBits(2.5f)) }, {},
          0, {}, nullptr, {}, { "AvCharSetAttackTiming " + RaAgent() } },
        { "55 attribute state", {}, { "55 " + RaAgent() + " 9 4" }, {},
          0, {}, nullptr, {}, {},
          [] {
              EXPECT_EQ(9, CharCliAttribGetInfo(RA_AGENT));
              EXPECT_EQ(4, CharCliAttribGetSecondCounter(RA_AGENT));
          } },
        { "56 attribute points", { "55 " + RaAgent() + " 9 4" }, { "56 " + RaAgent() + " 13" }, {},
          0, {}, nullptr, {}, {}, [] { EXPECT_EQ(13, CharCliAttribGetInfo(RA_AGENT)); } },
        { "57 second counter", { "55 " + RaAgent() + " 9 4" }, { "57 " + RaAgent() + " 6" }, {},
          0, {}, nullptr, {}, {}, [] { EXPECT_EQ(6, CharCliAttribGetSecondCounter(RA_AGENT)); } },
        { "58 attribute list, two trailing entries ignored", { "55 " + RaAgent() + " 9 4" },
          { "58 " + RaAgent() + " " + RaList({ 1, 2, 3, 4, 5, 6, 7, 8 }) }, {},
          0, {}, nullptr, {}, {},
          [] {
              // n = 8 / 3 = 2: ids {1, 2}, base values {3, 4}, values {5, 6}.
              const CharCliAttribEntry * a = CharCliAttribGet(RA_AGENT, 1);
              const CharCliAttribEntry * b = CharCliAttribGet(RA_AGENT, 2);
              ASSERT_TRUE(a && b);
              EXPECT_EQ(3, a->baseValue);
              EXPECT_EQ(5, a->value);
              EXPECT_EQ(4, b->baseValue);
              EXPECT_EQ(6, b->value);
              const CharCliAttribEntry * c = CharCliAttribGet(RA_AGENT, 7);
              EXPECT_TRUE(!c || (c->baseValue == 0 && c->value == 0));
          } },
        { "58 count 0 clears", { "55 " + RaAgent() + " 9 4", "59 " + RaAgent() + " 2 3 5" },
          { "58 " + RaAgent() + " x" }, {},
          0, {}, nullptr, {}, {},
          [] {
              const CharCliAttribEntry * b = CharCliAttribGet(RA_AGENT, 2);
              EXPECT_TRUE(!b || (b->baseValue == 0 && b->value == 0));
          } },
        { "59 one attribute", { "55 " + RaAgent() + " 9 4" }, { "59 " + RaAgent() + " 2 3 5" }, {},
          0, {}, nullptr, {}, {},
          [] {
              const CharCliAttribEntry * b = CharCliAttribGet(RA_AGENT, 2);
              ASSERT_TRUE(b);
              EXPECT_EQ(3, b->baseValue);
              EXPECT_EQ(5, b->value);
          } },
        { "60 player flags", {}, { "60 12 6 0" }, { 0x10000067 }, 0, {}, nullptr, {}, {} },
        { "61 prompt", {}, { "61 sAsk sWhy 3 77" }, { 0x10000029 },
          0, {},
          [](u32, const void * r) {
              const CharCliMsgPrompt * p = (const CharCliMsgPrompt *)r;
              return RaText(p->title) + " " + RaText(p->text) + " " + RaNum(p->value1) + " " + RaNum(p->value2);
          },
          { "Ask Why 3 77" } },
        { "62 agent removed", {}, { "62 " + RaAgent() }, { 0x10000037 }, 1, { { RA_AGENT } } },
        { "69 cinematic point", {}, { "69 " + RaNum(RaBits(2.0f)) + " " + RaNum(RaBits(3.0f)) }, { 0x10000071 },
          2, { { RaBits(2.0f), RaBits(3.0f) } } },
        { "70 agent point", {}, { "70 " + RaNum(RaBits(2.0f)) + " " + RaNum(RaBits(3.0f)) + " " + RaAgent() },
          { 0x10000073 }, 3, { { RaBits(2.0f), RaBits(3.0f), RA_AGENT } } },
        { "71 position point", {}, { "71 4 " + RaNum(RaBits(0.5f)) + " " + RaVec(10.0f, 20.0f) + " 3" },
          { 0x10000074 }, 6, { { 4, RaBits(0.5f), RaBits(10.0f), RaBits(20.0f), 3, 0 } } },
        { "72 agent shown", {}, { "72 " + RaAgent() + " 1" }, {}, 0, {}, nullptr, {},
          { "AvAgentSetShown " + RaAgent() + " 1" } },
        { "73 challenge set", {}, { "73 40 " + RaVec(1.0f, 2.0f) + " 5 6 9 sNm s s 3" }, { 0x1000014E },
          0, {}, nullptr, {}, {},
          [] {
              RaCurrent cur;
              ASSERT_TRUE(CharCliGetCurrentMarker(&cur.id, &cur.pos, &cur.map));
              EXPECT_EQ(40u, cur.id);
              EXPECT_EQ(1.0f, cur.pos.x);
              EXPECT_EQ(2.0f, cur.pos.y);
              EXPECT_EQ(5u, cur.pos.plane);
              EXPECT_EQ(6u, cur.map);
              CharCliQuestInfo info = {};
              CharCliQuestGetInfo(40, &info);
              EXPECT_EQ("Nm", RaText(info.name));
          } },
        { "74 challenge completed", { "80 41 0 sA s s 1" }, { "74 41" }, { 0x10000152 }, 1, { { 41 } } },
        { "76 challenge descriptions", { "80 41 0 sA s s 1" }, { "76 41 sOne sTwo" }, { 0x1000014F },
          0, {}, nullptr, {}, {},
          [] {
              CharCliQuestTexts texts = {};
              ASSERT_TRUE(CharCliQuestGetTexts(41, &texts));
              EXPECT_EQ("One", RaText(texts.description1));
              EXPECT_EQ("Two", RaText(texts.description2));
          } },
        { "77 challenge marker", { "80 41 0 sA s s 1" }, { "77 41 " + RaVec(7.0f, 8.0f) + " 2 9" }, { 0x10000154 } },
        { "78 challenge result", {}, { "78 1 2 3" }, { 0x10000155 } },
        { "80 challenge added", {}, { "80 41 0 sA s s 1" }, { 0x1000014E } },
        { "81 position of the current challenge",
          { "73 40 " + RaVec(1.0f, 2.0f) + " 5 6 9 sNm s s 3" }, { "81 40 " + RaVec(3.0f, 4.0f) + " 1 8" },
          { 0x10000151 }, 0, {}, nullptr, {}, {},
          [] {
              RaCurrent cur;
              ASSERT_TRUE(CharCliGetCurrentMarker(&cur.id, &cur.pos, &cur.map));
              EXPECT_EQ(3.0f, cur.pos.x);
              EXPECT_EQ(4.0f, cur.pos.y);
              EXPECT_EQ(1u, cur.pos.plane);
              EXPECT_EQ(8u, cur.map);
          } },
        { "82 challenge removed", { "80 41 0 sA s s 1" }, { "82 41" }, { 0x10000152 }, 1, { { 41 } } },
        { "83 challenge made current", { "80 41 0 sA s s 1" }, { "83 41 " + RaVec(5.0f, 6.0f) + " 2 4" },
          { 0x10000153 }, 0, {}, nullptr, {}, {},
          [] {
              RaCurrent cur;
              ASSERT_TRUE(CharCliGetCurrentMarker(&cur.id, &cur.pos, &cur.map));
              EXPECT_EQ(41u, cur.id);
              EXPECT_EQ(6.0f, cur.pos.y);
              EXPECT_EQ(4u, cur.map);
          } },
        { "84 second description", { "80 41 0 sA s s 1", "76 41 sOne sTwo" }, { "84 41 sThree" }, { 0x1000014F },
          0, {}, nullptr, {}, {},
          [] {
              CharCliQuestTexts texts = {};
              ASSERT_TRUE(CharCliQuestGetTexts(41, &texts));
              EXPECT_EQ("Three", RaText(texts.description2));
          } },
        { "86 monster class", {}, { "86 3 1 2 3 4 5 6 7 s" }, {}, 0, {}, nullptr, {}, {},
          [] {
              const u32 * words = CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + 3);
              ASSERT_TRUE(words);
              const std::vector<u32> expected = { 1, 2, 3, 4, 5, 6, 0, 7 };
              EXPECT_EQ(expected, std::vector<u32>(words, words + CHAR_CLASS_WORDS));
          } },
        { "87 monster composite", { "86 3 1 2 3 4 5 6 7 s" }, { "87 3 " + RaList({ 31, 32, 33 }) }, {},
          0, {}, nullptr, {}, {},
          [] {
              const CharCliMonsterClass & c = CharCliGetContext()->classes[3];
              EXPECT_EQ(3u, c.compositeCount);
              EXPECT_EQ(33u, c.composite[2]);
          } },
        { "88 player name", {}, { "88 12 sKel" }, {}, 0, {}, nullptr, {}, {},
          [] { EXPECT_EQ(0u, CharCliPlayerGetAgentId(12)); } },
        { "89 player data, value3 has no effect", {},
          { "89 12 " + RaAgent() + " 0 5 66 77 sKel", "89 13 " + RaAgent() + " 0 5 66 99 sKel" }, {},
          0, {}, nullptr, {}, {},
          [] {
              EXPECT_EQ(RA_AGENT, CharCliPlayerGetAgentId(12));
              const u32 * a = CharCliGetClassRecord(CHAR_CLASS_PLAYER_BASE + 12);
              const u32 * b = CharCliGetClassRecord(CHAR_CLASS_PLAYER_BASE + 13);
              ASSERT_TRUE(a && b);
              EXPECT_EQ(std::vector<u32>(a, a + CHAR_CLASS_WORDS), std::vector<u32>(b, b + CHAR_CLASS_WORDS));
              EXPECT_EQ(66u | 8u, a[4]);
              EXPECT_EQ(5u, a[6]);
          } },
        { "90 player removed", { "89 12 " + RaAgent() + " 0 5 66 77 sKel" }, { "90 12" }, { 0x10000037 },
          1, { { RA_AGENT } }, nullptr, {}, {}, [] { EXPECT_EQ(0u, CharCliPlayerGetAgentId(12)); } },
        { "91 client flags", {}, { "91 " + RaNum(0x41) }, {}, 0, {}, nullptr, {}, {},
          [] { EXPECT_EQ(0x41u, CharCliGetContext()->clientFlags); } },
        { "92 effect end of someone else's", {}, { "92 " + RaAgent() + " 8 3" }, {} },
        { "93 and 97 a coded player line", {}, { "93 s%C4%B7", "97 12 4" }, { 0x10000082 } },
        { "93 and 95 a coded agent line", {}, { "93 s%C4%B7", "95 " + RaAgent() + " 4 s" }, { 0x10000080 } },
        { "93 and 96 a coded named line", {}, { "93 s%C4%B7", "96 4 sKel s" }, { 0x10000081 } },
        { "93 and 94 a coded chat line", {}, { "93 s%C4%B7", "94 0 2" }, { 0x1000007F } },
        { "98 companion mode", {}, { "98 " + RaAgent() + " 2" }, {} },
        { "99 companion target", {}, { "99 " + RaAgent() + " 8" }, {} },
        { "102 hero moved", {}, { "102 " + RaAgent() + " " + RaVec(1.0f, 2.0f) + " 0" }, {} },
        { "103 map position", {}, { "103 " + RaVec(9.0f, 10.0f) + " 2" }, { 0x100000A1 },
          4, { { RaBits(9.0f), RaBits(10.0f), 2, 0 } } },
        { "107 progress value", {}, { "107 10 77" }, { 0x10000034 }, 2, { { 77, RaBits(2.0f) } } },
        { "108 quest reward", {}, { "108 1 2 3" }, { 0x10000156 } },
        { "112 party size", {}, { "112 6" }, { 0x10000035 }, 1, { { 6 } } },
        { "113 available agent", {}, { "113 " + RaAgent() }, { 0x10000036 }, 1, { { RA_AGENT } } },
        { "115 hero data, short form", {}, { "115 30 20 1 2 300 400 5 0" }, {}, 0, {}, nullptr, {}, {},
          [] {
              const CharCliHeroData * hero = HeroGetData(30);
              ASSERT_TRUE(hero);
              EXPECT_EQ(20u, hero->level);
              EXPECT_EQ(0u, hero->custom);
          } },
        { "116 hero data, full form", {},
          { "116 31 20 1 2 300 400 5 0 1 1 2 3 4 5 6 7 8 9 10 sKes" }, {}, 0, {}, nullptr, {}, {},
          [] {
              const CharCliHeroData * hero = HeroGetData(31);
              ASSERT_TRUE(hero);
              EXPECT_EQ(1u, hero->custom);
              EXPECT_EQ("Kes", RaText(hero->name));
          } },
        { "118 hero disabled", { "115 30 20 1 2 300 400 5 0" }, { "118 30" }, {} },
        { "119 hero enabled", { "115 30 20 1 2 300 400 5 1" }, { "119 30" }, {} },
        { "120 hero offers", {}, { "120 3 2 30 4 500 600 1 31 5 700 800 0" }, { 0x100000B7 },
          0, {},
          [](u32, const void * r) {
              const CharCliMsgHeroUnlock * m      = (const CharCliMsgHeroUnlock *)r;
              const CharCliHeroData *      heroes = (const CharCliHeroData *)m->heroes;
              std::string                  out    = RaNum(m->kind) + " " + RaNum(m->count);
              for (u32 i = 0; i < m->count; ++i)
                  out += " {" + RaNum(heroes[i].heroId) + " " + RaNum(heroes[i].level) + " " +
                         RaNum(heroes[i].primary) + " " + RaNum(heroes[i].composite) + " " +
                         RaNum(heroes[i].appearance) + " " + RaNum(heroes[i].flags) + "}";
              return out;
          },
          { "3 2 {30 20 4 500 600 2} {31 20 5 700 800 0}" } },
        { "120 with zero groups", {}, { "120 3 0" }, { 0x100000B7 }, 2, { { 3, 0 } } },
        { "121 hero value", { "115 30 20 1 2 300 400 5 0" }, { "121 30 999" }, {}, 0, {}, nullptr, {}, {},
          [] { EXPECT_EQ(999u, HeroGetData(30)->appearance); } },
        { "122 hint", {}, { "122 5 sA sB sC 2 6 7 8 9" }, { 0x100000E1 },
          0, {},
          [](u32, const void * r) {
              const UiMsgHint * h = (const UiMsgHint *)r;
              return RaNum(h->hintId) + " " + RaText(h->text1) + RaText(h->text2) + RaText(h->text3) + " " +
                     RaNum(h->durationMs) + " " + RaNum(h->value9);
          },
          { "5 ABC 2500 9" } },
        { "122 a hint with the client's own bit is refused", {}, { "122 " + RaNum(0x10000005) + " sA sB sC 2 6 7 8 9" },
          {} },
        { "123 hint closed", {}, { "123 5" }, { 0x100000E2 }, 1, { { 5 } } },
        { "124 second controlled word", {}, { "124 55" }, {}, 0, {}, nullptr, {}, {},
          [] { EXPECT_EQ(55u, CharCliGetContext()->controlledAux2); } },
        { "126 npc dialog data", {}, { "126 2 sTalk 3 4" }, { 0x100000A3 },
          0, {},
          [](u32, const void * r) {
              const CharCliMsgNpcDialog * d = (const CharCliMsgNpcDialog *)r;
              return RaNum(d->kind) + " " + RaText(d->text) + " " + RaNum(d->value1) + " " + RaNum(d->value2);
          },
          { "2 Talk 3 4" } },
        { "128 and 129 an interaction with its text", {}, { "128 s%C4%B7", "129 " + RaAgent() }, { 0x100000A6 },
          0, {},
          [](u32, const void * r) {
              const CharCliMsgInteract * m = (const CharCliMsgInteract *)r;
              return RaNum(m->one) + " " + RaNum(m->agent) + " " + (m->text ? "text" : "none");
          },
          { "1 " + RaAgent() + " text" } },
        { "130 skill unlock query", {}, { "130 " + RaAgent() + " 44" }, { 0x100000A5 }, 3, { { RA_AGENT, 44, 0 } } },
        { "131 game event 2", {}, { "131 " + RaAgent() + " 2 99" }, { 0x10000042 }, 2, { { RA_AGENT, 99 } } },
        { "132 and 133 an item list", {}, { "132 " + RaList({ 5, 6, 7 }), "133 4" }, { 0x100000B8 },
          0, {},
          [](u32, const void * r) {
              const CharCliListNotify * n = (const CharCliListNotify *)r;
              std::string               o = RaNum(n->kind) + " " + RaNum(n->count);
              for (u32 i = 0; i < n->count; ++i)
                  o += " " + RaNum(n->values[i]);
              return o;
          },
          { "4 3 5 6 7" } },
        { "134 an empty trade list", {}, { "134 2" }, { 0x100000B9 }, 2, { { 2, 0 } } },
        { "136 mannequin removed", {}, { "136 3" }, {}, 0, {}, nullptr, {}, { "AvMannequinRemove 3" } },
        { "139 and 138 the explored map", {}, { "139 4 4 8", "138 " + RaList({ 0, 0 }) }, {} },
        { "138 beyond its buffer is refused", {}, { "138 " + RaList({ 1, 2 }) }, {} },
        { "140 map reveal", {}, { "140 2 3" }, { 0x10000090 } },
    };
    return s_rows;
}

class CharPeerRecvA : public CharPeerTest {};

// Every row's effect, in one connection that stays open throughout.
TEST_F(CharPeerRecvA, EachMessageReachesItsOperation) {
    for (const RaRow & row : RaRows()) {
        SCOPED_TRACE(row.name);
        InTurn([] { CharCliContextReset(); });
        if (!row.before.empty())
            Script(row.before);
        InTurn([&] {
            g_raWordCount = row.wordCount;
            g_raDescribe  = row.describe;
            g_raWords.clear();
            g_raSaid.clear();
        });
        g_charPeerOnHeard = RaHeard;
        std::vector<u32> heard = Script(row.lines);
        std::vector<std::string> calls = AvCalls();
        g_charPeerOnHeard = nullptr;
        EXPECT_EQ(row.heard, heard);
        InTurn([&] {
            if (row.wordCount) {
                EXPECT_EQ(row.words, g_raWords);
            }
            if (row.describe) {
                EXPECT_EQ(row.said, g_raSaid);
            }
            g_raDescribe  = nullptr;
            g_raWordCount = 0;
        });
        ASSERT_GE(calls.size(), row.avCalls.size());
        for (size_t i = 0; i < row.avCalls.size(); ++i)
            EXPECT_EQ(0u, calls[i].rfind(row.avCalls[i], 0)) << calls[i];
        if (row.check)
            InTurn(row.check);
        ASSERT_NE(GcGetGameConn(), nullptr) << "the connection closed";
    }
}

} // namespace
