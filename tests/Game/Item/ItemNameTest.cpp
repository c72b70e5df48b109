// ItemNameTest: the item-name builder's names and descriptions, checked against coded strings the test
// composes itself from the text ids, and its answer to modifier words beyond the tables they read.
#include "Game/Item/ItemName.h"

#include "Base/Rtl/Log.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Item/ItemCli.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A modifier word: id in bits 20..29, a1 in 8..17, a2 in 0..7; bit 19 ends its group.
const u32 END = 0x80000;
u32 Mod (u32 id, u32 a1 = 0, u32 a2 = 0) {
    return (id << 20) | ((a1 & 0x3FF) << 8) | (a2 & 0xFF);
}
// A modifier word with an 18-bit argument.
u32 Mod18 (u32 id, u32 a18) {
    return (id << 20) | (a18 & 0x3FFFF);
}
// An upgrade-naming word (id 7) naming an item attribute: a prefix, or with
// suffix a suffix.
u32 Upgrade (u32 attribute, bool suffix) {
    return (7u << 20) | (attribute << 1) | (suffix ? 1u : 0u);
}

// Item attributes with and without a text of their own, as the item constants hold them.
std::vector<u32> ItemAttributes (bool withText, unsigned count) {
    std::vector<u32> found;
    for (u32 a = 1; a < ITEM_ATTRIBUTES && found.size() < count; ++a) {
        if ((ConstItemGetAttributeText(a) != TEXTSTRS) == withText)
            found.push_back(a);
    }
    return found;
}

std::wstring Str (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

// Coded strings composed by the test: a line, lines joined by text 2, and
// blocks joined by text 2.
class Expect {
public:
    // The coded string of a text id with no parameters.
    static std::wstring T (u32 id) { return TextBuild(id); }

    Expect & Add (const wchar_t * coded) {
        TextAppendCoded(&m_buffer, coded);
        return *this;
    }
    // Appends after a line break when something is there already.
    Expect & Line (const wchar_t * coded) {
        if (m_buffer.Count())
            TextAppend(&m_buffer, 2);
        return Add(coded);
    }
    Expect & Line (const std::wstring & coded) { return Line(coded.c_str()); }
    Expect & Add (const std::wstring & coded) { return Add(coded.c_str()); }
    bool         Empty () const { return !m_buffer.Count(); }
    std::wstring Str () const { return m_buffer.Count() ? std::wstring(m_buffer.Data()) : std::wstring(L"(null)"); }

private:
    TextBuffer m_buffer;
};

// The conditions of a line as the builder closes it: 2472 {10: conditions}.
std::wstring Cond (const std::wstring & conditions) {
    return TextBuildParams(2472, TEXT_PARAM_CODED1, conditions.c_str(), 0);
}

// F {10: text V, 1: N}.
std::wstring Value (u32 format, u32 valueText, u32 number) {
    return TextBuildParams(format, TEXT_PARAM_CODED1, Expect::T(valueText).c_str(), TEXT_PARAM_NUM1, number, 0);
}

std::wstring Amount (u32 amount) {
    if (amount < 1000)
        return TextBuildParams(2498, TEXT_PARAM_NUM1, amount, 0);
    if (amount % 1000 == 0)
        return TextBuildParams(2499, TEXT_PARAM_NUM1, amount / 1000, 0);
    return TextBuildParams(2500, TEXT_PARAM_NUM1, amount / 1000, TEXT_PARAM_NUM1 + 1, amount % 1000, 0);
}

// The Error lines of the builder logged since the last look.
int ItemNameErrors (CTestLogCapture & log) {
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"ItemNameBuild") != std::wstring::npos;
    return errors;
}

class ItemNameTest : public ::testing::Test {
protected:
    void SetUp () override {
        ItemTypeTableInitDefaults();
        ItemTypeTableInitValues();
        ItemNameBuilderInit(&builder);
        base = TextBuildParams(30001, 0);
    }
    void TearDown () override {
        ItemNameBuilderDestroy(&builder);
        TextFrameCleanup();
    }

    struct Item {
        u32              type      = 2;
        u32              quantity  = 1;
        u32              request   = 0;
        u32              itemFlags = 0;
        u32              amount    = 0;
        u32              param     = 0;
        u32              value     = 0;
        std::vector<u32> code      = {};
    };
    struct Result {
        std::wstring name;
        std::wstring single;
        std::wstring description;
    };

    Result Build (const Item & item) {
        const wchar_t * name        = nullptr;
        const wchar_t * single      = nullptr;
        const wchar_t * description = nullptr;
        std::vector<u32> code = item.code;
        code.push_back(ITEM_CODE_TERMINATOR);
        ItemNameBuild(&builder, base.c_str(), item.quantity, item.type, item.value, item.request, item.itemFlags,
                      item.amount, item.param, (u32)code.size(), code.data(), &name, &single, &description);
        for (const wchar_t * text : { name, single, description }) {
            if (text) {
                EXPECT_TRUE(TextValidateCoded(text));
            }
        }
        return { Str(name), Str(single), Str(description) };
    }

    ItemNameBuilder builder;
    std::wstring    base;
};

//============================================================================
// Names and descriptions
//============================================================================
TEST_F(ItemNameTest, ComposedTexts) {
    const u32 attribName5 = ConstAttribGetNameText(5);
    std::vector<u32> named = ItemAttributes(true, 4);
    ASSERT_EQ(4u, named.size());
    auto attrText = [] (u32 a) { return Expect::T(ConstItemGetAttributeText(a)); };

    struct Case {
        const char *                              what;
        Item                                      item;
        std::function<std::wstring()>             name;         // for the quantity
        std::function<std::wstring()>             single;       // null: as name
        std::function<std::wstring()>             description;
    };
    const std::wstring & b = base;
    const Case cases[] = {
        { "the terminator alone: the header's type line, the footer's value and usage lines, the base name",
          { .type = 0, .request = ITEM_NAME_TYPE_LINES | ITEM_NAME_VALUE_LINE | ITEM_NAME_USAGE, .itemFlags = 0x1,
            .amount = 250 },
          [&] { return b; }, nullptr,
          [&] {
              Expect footer;
              footer.Line(TextBuildParams(2442, TEXT_PARAM_CODED1, Expect::T(2393).c_str(), TEXT_PARAM_CODED1 + 1,
                                          Amount(250).c_str(), 0));
              footer.Line(Expect::T(2462));
              Expect all;
              return all.Line(Expect::T(2461)).Line(footer.Str()).Str();
          } },
        { "no lines at all: no description",
          { .type = 2 }, [&] { return b; }, nullptr, [] { return std::wstring(L"(null)"); } },
        { "a prefix and a suffix offered twice keep the first of each",
          { .code = { Upgrade(named[0], false), Upgrade(named[1], true) | END, Upgrade(named[2], false),
                      Upgrade(named[3], true) | END } },
          [&] {
              return std::wstring(TextBuildParams(2353, TEXT_PARAM_CODED1, b.c_str(), TEXT_PARAM_CODED1 + 1,
                                                  attrText(named[0]).c_str(), TEXT_PARAM_CODED1 + 2,
                                                  attrText(named[1]).c_str(), 0));
          },
          nullptr, [] { return std::wstring(L"(null)"); } },
        { "the damage prefix after an upgrade's prefix loses to it; the damage type colours the range",
          { .type = 2, .code = { Upgrade(named[0], false), Mod(587, 3), Mod(584, 20, 15) | END } },
          [&] {
              return std::wstring(TextBuildParams(2352, TEXT_PARAM_CODED1, b.c_str(), TEXT_PARAM_CODED1 + 1,
                                                  attrText(named[0]).c_str(), 0));
          },
          nullptr,
          [&] {
              return std::wstring(TextBuildParams(2441, TEXT_PARAM_CODED1, Expect::T(2382).c_str(),
                                                  TEXT_PARAM_CODED1 + 1, Expect::T(ConstCharGetDamageText(3)).c_str(),
                                                  TEXT_PARAM_NUM1, 15u, TEXT_PARAM_NUM1 + 1, 20u, 0));
          } },
        { "two words of 556 show only the last",
          { .code = { Mod(556, 5) | END, Mod(528, 0, 3) | END, Mod(556, 0x3F9) | END } },
          [&] { return b; }, nullptr,
          [&] {
              Expect all;
              // -7 as a 10-bit number: the negative format with the magnitude.
              all.Line(Value(2430, 2071, 7));
              all.Line(Value(2436, 2372, 3));
              return all.Str();
          } },
        { "two words of 584 show only the last",
          { .code = { Mod(584, 10, 5) | END, Mod(584, 30, 25) | END } },
          [&] { return b; }, nullptr,
          [&] {
              return std::wstring(TextBuildParams(2440, TEXT_PARAM_CODED1, Expect::T(2382).c_str(), TEXT_PARAM_NUM1,
                                                  25u, TEXT_PARAM_NUM1 + 1, 30u, 0));
          } },
        { "a requirement attribute of 45 makes 634 show five damage lines, one per attribute of the group",
          { .code = { Mod(633, 45, 9), Mod(634, 20, 15) | END } },
          [&] { return b; }, nullptr,
          [&] {
              Expect all;
              for (u32 attrib : { 16u, 0u, 6u, 12u, 36u }) {
                  Expect line;
                  line.Add(TextBuildParams(2440, TEXT_PARAM_CODED1, Expect::T(2382).c_str(), TEXT_PARAM_NUM1, 15u,
                                           TEXT_PARAM_NUM1 + 1, 20u, 0));
                  line.Add(Cond(Value(2473, ConstAttribGetNameText(attrib), 9)));
                  all.Line(line.Str());
              }
              return all.Str();
          } },
        { "a plain requirement gives one damage line with its attribute",
          { .code = { Mod(633, 5, 9), Mod(634, 20, 15) | END } },
          [&] { return b; }, nullptr,
          [&] {
              Expect line;
              line.Add(TextBuildParams(2440, TEXT_PARAM_CODED1, Expect::T(2382).c_str(), TEXT_PARAM_NUM1, 15u,
                                       TEXT_PARAM_NUM1 + 1, 20u, 0));
              line.Add(Cond(Value(2473, attribName5, 9)));
              return line.Str();
          } },
        { "an item that names no requirement shows its damage without one",
          { .code = { Mod(634, 20, 15) | END, Mod(635, 6) | END } },
          [&] { return b; }, nullptr,
          [&] {
              Expect all;
              all.Line(TextBuildParams(2440, TEXT_PARAM_CODED1, Expect::T(2382).c_str(), TEXT_PARAM_NUM1, 15u,
                                       TEXT_PARAM_NUM1 + 1, 20u, 0));
              all.Line(Value(2438, 2372, 6));
              return all.Str();
          } },
        { "item type 17 ignores all modifiers",
          { .type = 17, .request = ITEM_NAME_TYPE_LINES,
            .code = { Upgrade(named[0], false), Mod(556, 5) | END, Mod(528, 0, 3) | END } },
          [&] { return b; }, nullptr, [&] { return Expect::T(2461); } },
        { "quantity 1 with request flag 0x400 uses the formats with quantity",
          { .quantity = 1, .request = ITEM_NAME_ALWAYS_QUANTITY },
          [&] { return std::wstring(TextBuildParams(2357, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_CODED1, b.c_str(), 0)); },
          nullptr, [] { return std::wstring(L"(null)"); } },
        { "a quantity above 1 uses them for the name, the single name does not",
          { .quantity = 3, .code = { Upgrade(named[1], true) | END } },
          [&] {
              return std::wstring(TextBuildParams(2361, TEXT_PARAM_NUM1, 3u, TEXT_PARAM_CODED1, b.c_str(),
                                                  TEXT_PARAM_CODED1 + 1, attrText(named[1]).c_str(), 0));
          },
          [&] {
              return std::wstring(TextBuildParams(2355, TEXT_PARAM_CODED1, b.c_str(), TEXT_PARAM_CODED1 + 1,
                                                  attrText(named[1]).c_str(), 0));
          },
          [] { return std::wstring(L"(null)"); } },
        { "type 20 names the amount",
          { .type = 20, .quantity = 1, .amount = 40 },
          [&] { return std::wstring(TextBuildParams(2357, TEXT_PARAM_NUM1, 40u, TEXT_PARAM_CODED1, b.c_str(), 0)); },
          [&] { return b; }, [] { return std::wstring(L"(null)"); } },
        { "a requirement word's conditions close the group's line; groups make lines of their own",
          { .code = { Mod(1, 5, 9), Mod(528, 0, 4) | END, Mod(523, 0, 6) | END } },
          [&] { return b; }, nullptr,
          [&] {
              Expect first;
              first.Add(Value(2436, 2372, 4)).Add(Cond(Value(2473, attribName5, 9)));
              Expect all;
              return all.Line(first.Str()).Line(Value(2430, 2383, 6)).Str();
          } },
        { "conditions within a group are joined by text 2475",
          { .code = { Mod(3), Mod(9), Mod(528, 0, 4) | END } },
          [&] { return b; }, nullptr,
          [&] {
              Expect conditions;
              conditions.Add(Expect::T(2477)).Add(Expect::T(2475)).Add(Expect::T(2484));
              Expect line;
              return line.Add(Value(2436, 2372, 4)).Add(Cond(conditions.Str())).Str();
          } },
        { "colourised: the rarity colour, the wrapped conditions with a requirement, the rarity name",
          { .request = ITEM_NAME_COLORIZE | ITEM_NAME_FLAG_200, .itemFlags = 0x400000,
            .code = { Mod(1, 5, 9), Mod(528, 0, 4) | END } },
          [&] { return std::wstring(TextBuildParams(2370, TEXT_PARAM_CODED1, b.c_str(), 0)); }, nullptr,
          [&] {
              Expect line;
              line.Add(TextBuildParams(2370, TEXT_PARAM_CODED1, Value(2436, 2372, 4).c_str(), 0));
              // 2453's line: item flag 0x800000 is not set, so only the effect line.
              line.Add(TextBuildParams(2369, TEXT_PARAM_CODED1, Cond(Value(2473, attribName5, 9)).c_str(), 0));
              return line.Str();
          } },
        { "colourised without an item rarity: colour 3 and the name of an item that took it",
          { .request = ITEM_NAME_COLORIZE, .code = { Mod(3), Mod(528, 0, 4) | END } },
          [&] { return std::wstring(TextBuildParams(2367, TEXT_PARAM_CODED1, b.c_str(), 0)); }, nullptr,
          [&] {
              Expect line;
              line.Add(TextBuildParams(2364, TEXT_PARAM_CODED1, Value(2436, 2372, 4).c_str(), 0));
              line.Add(TextBuildParams(2366, TEXT_PARAM_CODED1, Cond(Expect::T(2477)).c_str(), 0));
              return line.Str();
          } },
        { "colourised header line keeps its basic colour; the name of an item without rarity lines",
          { .type = 8, .request = ITEM_NAME_COLORIZE | ITEM_NAME_TYPE_LINES },
          [&] { return std::wstring(TextBuildParams(2365, TEXT_PARAM_CODED1, b.c_str(), 0)); }, nullptr,
          [&] { return std::wstring(TextBuildParams(2363, TEXT_PARAM_CODED1, Expect::T(2454).c_str(), 0)); } },
        { "the second value: a footer line in colour 8 and text 71729 after the name",
          { .request = ITEM_NAME_SECOND_VALUE, .param = 2500 },
          [&] { return std::wstring(TextConcat(b.c_str(), 71729)); }, nullptr,
          [&] {
              return std::wstring(TextBuildParams(2442, TEXT_PARAM_CODED1, Expect::T(71728).c_str(),
                                                  TEXT_PARAM_CODED1 + 1, Amount(2500).c_str(), 0));
          } },
        { "list lines: one flushed line per value, each with its condition",
          { .code = { Mod(623, 7) | END } },
          [&] { return b; }, nullptr,
          [&] {
              Expect all;
              for (u32 v : { 1u, 2u, 3u }) {
                  Expect line;
                  all.Line(line.Add(Value(2436, 2372, 7)).Add(Cond(TextBuildParams(31874, TEXT_PARAM_NUM1, v, 0))).Str());
              }
              return all.Str();
          } },
        { "three lines for most types, one for a type that shows one stage",
          { .type = 7, .code = { Mod(620, 0, 4) | END } },
          [&] { return b; }, nullptr, [&] { return Value(2436, 2383, 12); } },
        { "three lines: 3n, 2n and n with their conditions",
          { .type = 2, .code = { Mod(620, 0, 4) | END } },
          [&] { return b; }, nullptr,
          [&] {
              Expect all;
              const u32 rows[3][2] = { { 12, 51815 }, { 8, 51816 }, { 4, 51817 } };
              for (const auto & row : rows) {
                  Expect line;
                  all.Line(line.Add(Value(2436, 2383, row[0])).Add(Cond(Expect::T(row[1]))).Str());
              }
              return all.Str();
          } },
        { "a dye colour: the dyed suffix format and the suffix of the colour's name",
          { .code = { Mod(589, 4) | END } },
          [&] {
              std::wstring suffix = TextBuildParams(8, TEXT_PARAM_CODED1, Expect::T(ConstItemGetColorText(4)).c_str(), 0);
              return std::wstring(TextBuildParams(2356, TEXT_PARAM_CODED1, b.c_str(), TEXT_PARAM_CODED1 + 1,
                                                  suffix.c_str(), 0));
          },
          nullptr, [] { return std::wstring(L"(null)"); } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        Result result = Build(c.item);
        EXPECT_EQ(c.name(), result.name);
        EXPECT_EQ(c.single ? c.single() : c.name(), result.single);
        EXPECT_EQ(c.description(), result.description);
    }
}

// Skill lines read the skill's description with the value at the line's
// level: level 1 is the value at attribute level 0, level 3 the value at 15.
TEST_F(ItemNameTest, SkillLines) {
    unsigned skill = 0;
    for (unsigned s = 1; s < SKILLS && !skill; ++s) {
        const ConstSkill * record = ConstSkillGet(s);
        if (!(record->flags & (SKILL_FLAG_ITEM_COND_1 | SKILL_FLAG_ITEM_COND_2)) && record->valueAt0 >= 0 &&
            record->valueAt15 >= 0 && record->valueAt0 != record->valueAt15)
            skill = s;
    }
    ASSERT_NE(0u, skill);
    const ConstSkill * record = ConstSkillGet(skill);
    std::wstring atLevel0  = TextBuildParams(record->descText, TEXT_PARAM_NUM1, (u32)record->valueAt0, 0);
    std::wstring atLevel15 = TextBuildParams(record->descText, TEXT_PARAM_NUM1, (u32)record->valueAt15, 0);

    Item item;
    item.code = { Mod18(600, skill) | END };
    EXPECT_EQ(atLevel0, Build(item).description);
    // A later 601 takes the skill and gives its level (a18 + 1).
    item.code = { Mod18(600, skill), Mod18(601, 2) | END };
    EXPECT_EQ(atLevel15, Build(item).description);
    item.code = { Mod18(638, skill | (2u << 16)) | END };
    EXPECT_EQ(atLevel15, Build(item).description);

    // After an upgrade's suffix without a text of its own the skill names the item, with its rank.
    std::vector<u32> unnamed = ItemAttributes(false, 1);
    if (unnamed.empty())
        GTEST_SKIP() << "every item attribute has a text";
    item.code = { Upgrade(unnamed[0], true), Mod18(638, skill | (2u << 16)) | END };
    std::wstring ranked = TextBuildParams(2443, TEXT_PARAM_CODED1, Expect::T(record->nameText).c_str(),
                                          TEXT_PARAM_CODED1 + 1, Expect::T(2396).c_str(), 0);
    EXPECT_EQ(std::wstring(TextBuildParams(2355, TEXT_PARAM_CODED1, base.c_str(), TEXT_PARAM_CODED1 + 1,
                                           ranked.c_str(), 0)),
              Build(item).name);
}

// The look-back of an upgrade word lasts one word and one group.
TEST_F(ItemNameTest, UpgradeLookBackReachesOnlyTheNextWordOfItsGroup) {
    std::vector<u32> unnamed = ItemAttributes(false, 1);
    if (unnamed.empty())
        GTEST_SKIP() << "every item attribute has a text";
    const u32    name   = ConstAttribGetNameText(12);
    std::wstring suffix = Expect::T(name);
    struct Case {
        std::vector<u32> code;
        bool             suffixed;
    };
    const Case cases[] = {
        { { Upgrade(unnamed[0], true), Mod(577, 12, 3) | END }, true },
        { { Upgrade(unnamed[0], true) | END, Mod(577, 12, 3) | END }, false },
        { { Upgrade(unnamed[0], true), Mod(3), Mod(577, 12, 3) | END }, false },
        { { Upgrade(unnamed[0], false), Mod(577, 12, 3) | END }, false },
    };
    for (const Case & c : cases) {
        Item item;
        item.code       = c.code;
        Result result   = Build(item);
        std::wstring expected = c.suffixed ? std::wstring(TextBuildParams(2355, TEXT_PARAM_CODED1, base.c_str(),
                                                                          TEXT_PARAM_CODED1 + 1, suffix.c_str(), 0))
                                           : base;
        EXPECT_EQ(expected, result.name) << c.code.size();
    }
    // The no-naming request skips the word after an upgrade word instead.
    Item item;
    item.request = ITEM_NAME_NO_UPGRADE_NAMING;
    item.code    = { Upgrade(unnamed[0], true), Mod(528, 0, 4), Mod(523, 0, 6) | END };
    EXPECT_EQ(Value(2430, 2383, 6), Build(item).description);
}

TEST_F(ItemNameTest, FormatAmount) {
    struct Case {
        u32  amount;
        bool flag;
        u32  text;
        u32  first;
        u32  second;     // 0: one parameter
    };
    const Case cases[] = {
        { 0, true, 2498, 0, 0 },       { 999, false, 2498, 999, 0 },  { 1000, true, 2499, 1, 0 },
        { 25000, false, 2499, 25, 0 }, { 1001, true, 2500, 1, 1 },    { 1001, false, 2501, 1, 1 },
        { 123456, true, 2500, 123, 456 },
    };
    for (const Case & c : cases) {
        std::wstring expected = c.second ? TextBuildParams(c.text, TEXT_PARAM_NUM1, c.first, TEXT_PARAM_NUM1 + 1,
                                                           c.second, 0)
                                         : TextBuildParams(c.text, TEXT_PARAM_NUM1, c.first, 0);
        EXPECT_EQ(expected, std::wstring(ItemNameFormatAmount(c.amount, c.flag))) << c.amount;
    }
}

TEST_F(ItemNameTest, TypeTexts) {
    const u32 expected[30] = { TEXTSTRS, 34036, 931,   956,   948,      946,   950,   936,   940,   32224,
                               960,      32222, 952,   TEXTSTRS, 911,   944,   942,   TEXTSTRS, TEXTSTRS, 923,
                               938,      958,   TEXTSTRS, 32219, 32220, 954,   38863, 36382, 18450, 51773 };
    for (u32 type = 0; type < 30; ++type)
        EXPECT_EQ(expected[type], ItemNameGetTypeText(type)) << type;
    EXPECT_EQ(TEXTSTRS, ItemNameGetTypeText(1000));
}

// A base name nested so deep that the name's formats would pass the coded
// texts' limit is shown as string 0, once logged; one two levels less is shown.
TEST_F(ItemNameTest, BaseNamesWithoutRoomForTheFormatsAreRefused) {
    // Text 1 with a nested text as its parameter 10, depth levels deep, as
    // the word format writes it.
    auto nested = [] (unsigned depth) {
        std::wstring words;
        for (unsigned i = 0; i < depth; ++i)
            words += { (wchar_t)(WORD_VALUE_BASE + 1), (wchar_t)((unsigned)WORD_VALUE_BASE + TEXT_PARAM_CODED1) };
        words += (wchar_t)(WORD_VALUE_BASE + 1);
        words += std::wstring(depth, (wchar_t)TERM_INTERMEDIATE);
        return words;
    };
    unsigned deepest = 0;
    while (deepest < 64 && TextValidateCoded(nested(deepest + 1).c_str()))
        ++deepest;
    ASSERT_GT(deepest, 2u);
    ASSERT_LT(deepest, 64u);

    const std::wstring deep = nested(deepest);
    const wchar_t *    name = nullptr;
    const u32          code = ITEM_CODE_TERMINATOR;
    CTestLogCapture    log;
    for (unsigned twice = 0; twice < 2; ++twice) {
        ItemNameBuild(&builder, deep.c_str(), 2, 2, 0, ITEM_NAME_COLORIZE, 0, 0, 0, 1, &code, &name, nullptr, nullptr);
        EXPECT_EQ(std::wstring(TextBuildParams(2365, TEXT_PARAM_CODED1,
                                               TextBuildParams(2357, TEXT_PARAM_NUM1, 2u, TEXT_PARAM_CODED1,
                                                               Expect::T(0).c_str(), 0),
                                               0)),
                  std::wstring(name));
    }
    EXPECT_EQ(1, ItemNameErrors(log));

    const std::wstring room = nested(deepest - 2);
    ItemNameBuild(&builder, room.c_str(), 2, 2, 0, ITEM_NAME_COLORIZE, 0, 0, 0, 1, &code, &name, nullptr, nullptr);
    EXPECT_EQ(std::wstring(TextBuildParams(2365, TEXT_PARAM_CODED1,
                                           TextBuildParams(2357, TEXT_PARAM_NUM1, 2u, TEXT_PARAM_CODED1, room.c_str(), 0),
                                           0)),
              std::wstring(name));
}

//============================================================================
// Item type queries
//============================================================================
TEST_F(ItemNameTest, ComponentsFitByTheBaseTypesUpgradeFlags) {
    struct Case {
        u32  component;
        u32  base;
        bool accepts;
    };
    // Type 2's upgrade flags are 489 (bits 0, 3, 5, 6, 7, 8); type 4's 386 (bits 1, 7, 8).
    const Case cases[] = {
        { 40, 2, true },  { 0, 2, false }, { 37, 2, true },  { 38, 2, true },  { 39, 2, false }, { 41, 2, false },
        { 0, 4, true },   { 40, 4, false }, { 17, 2, false }, { 9, 9, true },  { 40, 46, false }, { 46, 46, true },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.accepts, ItemTypeAcceptsComponent(c.component, c.base)) << c.component << " " << c.base;
}

TEST_F(ItemNameTest, UpgradesFitByOneKindOfComponentAndTheBaseItem) {
    struct Case {
        u32  componentFlags;
        u32  base;
        u32  baseFlags;
        bool strict;
        bool accepts;
    };
    const Case cases[] = {
        { 0, 2, 0, false, false },                          // no kind
        { 0x10000 | 0x100000, 2, 0, false, false },         // two kinds
        { 0x10000, 2, 0, false, true },                     // bit 7 of 489
        { 0x10000, 2, 0x4000, false, false },
        { 0x10000, 2, 0x42, true, false },
        { 0x10000, 2, 0x42, false, true },
        { 0x10000, 2, 0x442, true, true },
        { 0x10000, 12, 0, false, false },                   // 849 lacks bit 7
        { 0x100000, 2, 0, false, true },                    // bit 8
        { 0x100000, 2, 0x8000, false, false },
        { 0x100000, 12, 0, true, false },                   // 849 has 0x200: strict needs 0x400
        { 0x100000, 12, 0x400, true, true },
        { 0x100000, 12, 0, false, true },
        { 0x4000000, 2, 0x8000000, false, true },           // bit 6
        { 0x4000000, 2, 0, false, false },
        { 0x4000000, 4, 0x8000000, false, false },          // 386 lacks bit 6
        { 0x10000, 46, 0, false, false },                   // no such type
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.accepts, ItemTypeAcceptsUpgrade(c.componentFlags, c.base, c.baseFlags, c.strict))
            << std::hex << c.componentFlags << " " << std::dec << c.base << " " << std::hex << c.baseFlags << " "
            << c.strict;
}

//============================================================================
// Words beyond their tables
//============================================================================
// A word that names what no table holds adds nothing, the rest of the item
// is composed, and each kind of fault is logged once at Error.
TEST_F(ItemNameTest, BadWordsAddNothingAndAreLoggedOncePerKind) {
    std::vector<u32> unnamed = ItemAttributes(false, 1);
    std::vector<u32> named   = ItemAttributes(true, 1);
    ASSERT_EQ(1u, named.size());
    struct Case {
        const char *     what;
        std::vector<u32> bad;       // placed between good words
    };
    const Case cases[] = {
        { "attribute of a requirement", { Mod(1, 51, 3) } },
        { "attribute of the item's requirement", { Mod(633, 60, 3) } },
        { "attribute of 14", { Mod(14, 700, 3) } },
        { "attribute of 545", { Mod(545, 1, 60) } },
        { "attribute of 650", { Mod(650, 60, 3) } },
        { "kind", { Mod(8, 12) } },
        { "kind of 532", { Mod(532, 1023, 1) } },
        { "colour", { Mod(589, 14) } },
        { "damage type of 587", { Mod(587, 14) } },
        { "damage type of 629", { Mod(629, 1, 14) } },
        { "condition", { Mod(645, 10) } },
        { "condition of 631", { Mod(631, 1, 200) } },
        { "skill of 600", { Mod18(600, SKILLS) } },
        { "skill of 582", { Mod18(582, 0x3FFFF) } },
        { "skill of 638", { Mod18(638, SKILLS) } },
        { "description", { Mod18(632, ITEM_DESCRIPTIONS) } },
        { "text list of 606", { Mod(606, 15) } },
        { "text list of 611", { Mod(611, 18) } },
        { "text list of 615", { Mod(615, 1, 16) } },
        { "text list of 609", { Mod(609, 5) } },
        { "item attribute of an upgrade", { (595u << 20) | (ITEM_ATTRIBUTES << 1) } },
        // An upgrade word without a text of its own adds nothing but the look-back.
        { "unknown suffix attribute of 650", { Upgrade(unnamed.empty() ? 0 : unnamed[0], true), Mod(650, 1, 2) } },
    };
    Item good;
    good.type    = 5;
    good.request = ITEM_NAME_USAGE;
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        if (unnamed.empty() && c.bad.size() > 1)
            continue;
        // The same item without the bad words.
        good.code = { Mod(528, 0, 4) | END, Mod(523, 0, 6), Upgrade(named[0], false) | END };
        Result expected = Build(good);

        ItemNameBuilderDestroy(&builder);
        ItemNameBuilderInit(&builder);
        CTestLogCapture log;
        Item bad   = good;
        bad.code.clear();
        for (unsigned twice = 0; twice < 2; ++twice)
            bad.code.insert(bad.code.end(), c.bad.begin(), c.bad.end());
        bad.code.insert(bad.code.end(), { Mod(528, 0, 4) | END, Mod(523, 0, 6) });
        bad.code.insert(bad.code.end(), c.bad.begin(), c.bad.end());
        bad.code.insert(bad.code.end(), { Upgrade(named[0], false) | END });
        Result result = Build(bad);
        EXPECT_EQ(expected.name, result.name);
        EXPECT_EQ(expected.description, result.description);
        // And again: the builder has logged this kind already.
        Build(bad);
        EXPECT_EQ(1, ItemNameErrors(log));
    }
}

}  // namespace
