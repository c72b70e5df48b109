// AccountTemplateCodeTest: skill and equipment template codes: their exact bits and text, the decoders' checks and refusals, and random round trips.
#include "Game/Account/AccountTemplateCode.h"
#include "Game/Account/AccountTemplateCodeInt.h"

#include "Game/Const/Const.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

// TplSkills of the table the cases rely on: {id, profession}, all allowed in templates.
const u32 TPL_SKILL_COMMON       = 1; // profession 0
const u32 TPL_SKILL_PROF1        = 17;
const u32 TPL_SKILL_PROF1_B      = 30;
const u32 TPL_SKILL_PROF1_9BITS  = 268;
const u32 TPL_SKILL_PROF7_12BITS = 3429;
const u32 TPL_SKILL_PROF8        = 15;
// TplSkills kept out of templates: their template flag is 0 and 3.
const u32 TPL_SKILL_NO_TEMPLATE = 432; // profession 0
const u32 TPL_SKILL_FLAG3_PROF3 = 16;

// Attributes: {id, profession, primary}.
const u32 TPL_ATTRIB_PROF1_PRIMARY = 17;
const u32 TPL_ATTRIB_PROF7_PRIMARY = 35;
const u32 TPL_ATTRIB_PROF8         = 32;
const u32 TPL_ATTRIB_PROF8_PRIMARY = 36;
const u32 TPL_ATTRIB_NO_PROFESSION = 26;

class AccountTemplateCode : public ::testing::Test {
protected:
    static void SetUpTestSuite () {
        // The cases above stand on these rows of the tables.
        struct SkillRow {
            u32 skill, profession, flag;
        };
        for (SkillRow row : { SkillRow { TPL_SKILL_COMMON, 0, 1 }, SkillRow { TPL_SKILL_PROF1, 1, 1 },
                              SkillRow { TPL_SKILL_PROF1_B, 1, 1 }, SkillRow { TPL_SKILL_PROF1_9BITS, 1, 1 },
                              SkillRow { TPL_SKILL_PROF7_12BITS, 7, 1 }, SkillRow { TPL_SKILL_PROF8, 8, 1 },
                              SkillRow { TPL_SKILL_NO_TEMPLATE, 0, 0 }, SkillRow { TPL_SKILL_FLAG3_PROF3, 3, 3 } }) {
            ASSERT_EQ(row.profession, ConstSkillGet(row.skill)->profession) << row.skill;
            ASSERT_EQ(row.flag, ConstSkillGet(row.skill)->templateFlag) << row.skill;
        }
        struct AttribRow {
            u32  attrib, profession;
            bool primary;
        };
        for (AttribRow row :
             { AttribRow { TPL_ATTRIB_PROF1_PRIMARY, 1, true }, AttribRow { TPL_ATTRIB_PROF7_PRIMARY, 7, true },
               AttribRow { TPL_ATTRIB_PROF8, 8, false }, AttribRow { TPL_ATTRIB_PROF8_PRIMARY, 8, true },
               AttribRow { TPL_ATTRIB_NO_PROFESSION, CHAR_ATTRIB_PROFESSION_NONE, false } }) {
            ASSERT_EQ(row.profession, ConstAttribGetProfession(row.attrib)) << row.attrib;
            ASSERT_EQ(row.primary, ConstAttribIsPrimary(row.attrib)) << row.attrib;
        }
    }
};

// One field of a code as the test lays it out: its width and value.
struct TplField {
    unsigned bits;
    u32      value;
};

// Packs fields least significant bit first, then writes the bytes six bits
// at a time, least significant first, in the code alphabet. Written apart
// from the product's code so that the two cannot share a mistake.
std::wstring TplPackCode (const std::vector<TplField> & fields) {
    std::vector<u8> bytes;
    unsigned        bit = 0;
    for (const TplField & field : fields) {
        for (unsigned i = 0; i < field.bits; ++i, ++bit) {
            if (bit / 8 >= bytes.size())
                bytes.push_back(0);
            if ((field.value >> i) & 1)
                bytes[bit / 8] |= (u8)(1 << (bit % 8));
        }
    }
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring      text;
    unsigned          total = (unsigned)bytes.size() * 8;
    for (unsigned at = 0; at < total; at += 6) {
        unsigned value = 0;
        for (unsigned i = 0; i < 6 && at + i < total; ++i)
            value |= ((bytes[(at + i) / 8] >> ((at + i) % 8)) & 1) << i;
        text += (wchar_t)alphabet[value];
    }
    return text;
}

std::vector<TplField> TplJoin (std::initializer_list<std::vector<TplField>> parts) {
    std::vector<TplField> all;
    for (const std::vector<TplField> & part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<TplField> TplRepeat (unsigned times, TplField field) {
    return std::vector<TplField>(times, field);
}

AccountTemplateSkillData TplSkills (u32 primary, u32 secondary, std::initializer_list<std::pair<u32, u32>> attribs,
                                    std::initializer_list<u32> skills) {
    AccountTemplateSkillData data = {};
    data.profPrimary              = primary;
    data.profSecondary            = secondary;
    for (const std::pair<u32, u32> & attrib : attribs) {
        data.attrib[data.attribCount]      = attrib.first;
        data.attribValue[data.attribCount] = attrib.second;
        ++data.attribCount;
    }
    unsigned slot = 0;
    for (u32 skill : skills)
        data.skill[slot++] = skill;
    return data;
}

std::wstring TplEncodeSkills (const AccountTemplateSkillData & data) {
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeSkills(&data, code, arrsize(code));
    return code;
}

std::wstring TplEncodeEquipment (const AccountTemplateEquipData & data) {
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeEquipment(&data, code, arrsize(code));
    return code;
}

// A decoder's result, with data and error filled with garbage first so that
// what it leaves is seen.
template <class Data>
struct TplResult {
    unsigned ok;
    unsigned error;
    Data     data;
};
typedef TplResult<AccountTemplateSkillData> TplSkillResult;
typedef TplResult<AccountTemplateEquipData> TplEquipResult;

template <class Data>
TplResult<Data> TplDecode (unsigned (*decode)(const wchar_t *, Data *, unsigned *), const std::wstring & code) {
    TplResult<Data> result;
    memset(&result.data, 0xAB, sizeof(result.data));
    result.error = 77;
    result.ok    = decode(code.c_str(), &result.data, &result.error);
    return result;
}

TplSkillResult TplDecodeSkills (const std::wstring & code) {
    return TplDecode(AccountCliTemplateDecodeSkills, code);
}

TplEquipResult TplDecodeEquipment (const std::wstring & code) {
    return TplDecode(AccountCliTemplateDecodeEquipment, code);
}

template <class T>
bool TplIsZero (const T & data) {
    static const T zero = {};
    return !memcmp(&data, &zero, sizeof(T));
}

template <class T>
bool TplSame (const T & a, const T & b) {
    return !memcmp(&a, &b, sizeof(T));
}

// A refusal: 0, zeroed data and the invalid-data error.
template <class Result>
::testing::AssertionResult TplRefused (const Result & result) {
    if (result.ok)
        return ::testing::AssertionFailure() << "the code was accepted";
    if (result.error != ACCOUNT_TEMPLATE_ERROR_INVALID_DATA)
        return ::testing::AssertionFailure() << "error " << result.error;
    if (!TplIsZero(result.data))
        return ::testing::AssertionFailure() << "the data was not cleared";
    return ::testing::AssertionSuccess();
}

std::string TplNarrow (const std::wstring & text) {
    return std::string(text.begin(), text.end());
}

// The skill code's head: kind 14, version 0.
const std::vector<TplField> TPL_SKILL_HEAD = { { 4, 14 }, { 4, 0 } };
const std::vector<TplField> TPL_EQUIP_HEAD = { { 4, 15 }, { 4, 0 } };

// A skill body of professions 1 and 0, no attributes and eight empty 8-bit skills.
const std::vector<TplField> TPL_EMPTY_SKILL_BODY =
    TplJoin({ { { 2, 0 }, { 4, 1 }, { 4, 0 }, { 4, 0 }, { 4, 0 }, { 4, 0 } }, TplRepeat(8, { 8, 0 }) });

//============================================================================
// Layout
//============================================================================
TEST_F(AccountTemplateCode, TheSmallestSkillCodeIs94BitsIn16Characters) {
    AccountTemplateSkillData data = TplSkills(1, 0, {}, {});
    std::wstring             code = TplEncodeSkills(data);
    // Kind 14 fills the first character's low four bits; profession 1 sits at
    // bit 10, bit 4 of the second character.
    EXPECT_EQ("OQAAAAAAAAAAAAAA", TplNarrow(code));
    EXPECT_EQ(TplNarrow(TplPackCode(TplJoin({ TPL_SKILL_HEAD, TPL_EMPTY_SKILL_BODY }))), TplNarrow(code));

    TplSkillResult back = TplDecodeSkills(code);
    EXPECT_EQ(1u, back.ok);
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, back.error);
    EXPECT_TRUE(TplSame(data, back.data));
}

TEST_F(AccountTemplateCode, SkillCodesTakeTheWidthsTheirLargestIdsNeed) {
    struct Case {
        const char *             name;
        AccountTemplateSkillData data;
        std::vector<TplField>    fields;
    };
    const Case cases[] = {
        { "attribute ids of 6 bits, skills of 12",
          TplSkills(7, 8, { { TPL_ATTRIB_PROF7_PRIMARY, 12 }, { TPL_ATTRIB_PROF8, 3 } },
                    { TPL_SKILL_PROF7_12BITS, TPL_SKILL_COMMON, TPL_SKILL_PROF8 }),
          TplJoin({ TPL_SKILL_HEAD,
                    { { 2, 0 },
                      { 4, 7 },
                      { 4, 8 },
                      { 4, 2 },
                      { 4, 2 },
                      { 6, TPL_ATTRIB_PROF7_PRIMARY },
                      { 4, 12 },
                      { 6, TPL_ATTRIB_PROF8 },
                      { 4, 3 },
                      { 4, 4 },
                      { 12, TPL_SKILL_PROF7_12BITS },
                      { 12, TPL_SKILL_COMMON },
                      { 12, TPL_SKILL_PROF8 } },
                    TplRepeat(5, { 12, 0 }) }) },
        { "attribute ids of 5 bits, skills of 9",
          TplSkills(1, 0, { { TPL_ATTRIB_PROF1_PRIMARY, 10 } }, { TPL_SKILL_PROF1_9BITS, TPL_SKILL_PROF1_B }),
          TplJoin({ TPL_SKILL_HEAD,
                    { { 2, 0 },
                      { 4, 1 },
                      { 4, 0 },
                      { 4, 1 },
                      { 4, 1 },
                      { 5, TPL_ATTRIB_PROF1_PRIMARY },
                      { 4, 10 },
                      { 4, 1 },
                      { 9, TPL_SKILL_PROF1_9BITS },
                      { 9, TPL_SKILL_PROF1_B } },
                    TplRepeat(6, { 9, 0 }) }) },
        { "the skills in their hot keys, gaps kept",
          TplSkills(1, 0, {}, { 0, 0, TPL_SKILL_PROF1, 0, 0, 0, 0, TPL_SKILL_PROF1_B }),
          TplJoin({ TPL_SKILL_HEAD,
                    { { 2, 0 }, { 4, 1 }, { 4, 0 }, { 4, 0 }, { 4, 0 }, { 4, 0 } },
                    TplRepeat(2, { 8, 0 }),
                    { { 8, TPL_SKILL_PROF1 } },
                    TplRepeat(4, { 8, 0 }),
                    { { 8, TPL_SKILL_PROF1_B } } }) },
    };
    for (const Case & c : cases) {
        std::wstring code = TplEncodeSkills(c.data);
        EXPECT_EQ(TplNarrow(TplPackCode(c.fields)), TplNarrow(code)) << c.name;
        TplSkillResult back = TplDecodeSkills(code);
        EXPECT_EQ(1u, back.ok) << c.name;
        EXPECT_TRUE(TplSame(c.data, back.data)) << c.name;
    }
}

TEST_F(AccountTemplateCode, EquipmentCodesWriteNineBitIndexesAndTheUpgradesTheyCount) {
    AccountTemplateEquipData data = {};
    data.itemCount                = 2;
    data.item[0]                  = { 2, ITEM_PVP_ITEM_COUNT - 1, 1, { ITEM_PVP_UNLOCK_COUNT - 1, 0, 0 }, 13 };
    data.item[1]                  = { 7, 0, 0, {}, 0 };
    std::vector<TplField> fields  = TplJoin({ TPL_EQUIP_HEAD,
                                              { { 4, 9 },
                                                { 4, 9 },
                                                { 3, 2 },
                                                { 3, 2 },
                                                { 9, ITEM_PVP_ITEM_COUNT - 1 },
                                                { 2, 1 },
                                                { 4, 13 },
                                                { 9, ITEM_PVP_UNLOCK_COUNT - 1 },
                                                { 3, 7 },
                                                { 9, 0 },
                                                { 2, 0 },
                                                { 4, 0 } } });
    std::wstring          code    = TplEncodeEquipment(data);
    EXPECT_EQ(TplNarrow(TplPackCode(fields)), TplNarrow(code));
    TplEquipResult back = TplDecodeEquipment(code);
    EXPECT_EQ(1u, back.ok);
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, back.error);
    EXPECT_TRUE(TplSame(data, back.data));
}

//============================================================================
// Decoding
//============================================================================
TEST_F(AccountTemplateCode, ACodeEndingEarlyIsInvalidEvenWhenEveryValueReadPassed) {
    // 94 bits: 15 characters still carry 90 bits in 12 bytes, 14 only 88 bits.
    const std::wstring small = TplEncodeSkills(TplSkills(1, 0, {}, {}));
    // 146 bits in 26 characters: 25 keep 19 bytes, 24 only 144 bits; the two
    // missing bits are zeros of the last skill, which would pass.
    const std::wstring wide =
        TplEncodeSkills(TplSkills(7, 8, { { TPL_ATTRIB_PROF7_PRIMARY, 12 }, { TPL_ATTRIB_PROF8, 3 } },
                                  { TPL_SKILL_PROF7_12BITS, TPL_SKILL_COMMON, TPL_SKILL_PROF8 }));
    ASSERT_EQ(16u, small.size());
    ASSERT_EQ(26u, wide.size());
    struct Case {
        const std::wstring * code;
        size_t               chars;
        unsigned             ok;
    };
    const Case cases[] = {
        { &small, 16, 1 }, { &small, 15, 1 }, { &small, 14, 0 }, { &small, 8, 0 },
        { &small, 0, 0 },  { &wide, 25, 1 },  { &wide, 24, 0 },  { &wide, 20, 0 },
    };
    for (const Case & c : cases) {
        TplSkillResult result = TplDecodeSkills(c.code->substr(0, c.chars));
        EXPECT_EQ(c.ok, result.ok) << TplNarrow(*c.code) << " cut to " << c.chars;
        if (!c.ok) {
            EXPECT_TRUE(TplRefused(result)) << TplNarrow(*c.code) << " cut to " << c.chars;
        }
    }

    AccountTemplateEquipData equip = {};
    equip.itemCount                = 1;
    equip.item[0]                  = { 1, 5, 3, { 1, 2, 3 }, 2 };
    std::wstring equipCode         = TplEncodeEquipment(equip);
    EXPECT_EQ(1u, TplDecodeEquipment(equipCode).ok);
    EXPECT_TRUE(TplRefused(TplDecodeEquipment(equipCode.substr(0, equipCode.size() - 2))));
}

TEST_F(AccountTemplateCode, EachDecoderRefusesTheOtherKindAndOtherVersions) {
    AccountTemplateEquipData equip = {};
    equip.itemCount                = 1;
    equip.item[0]                  = { 3, 12, 0, {}, 0 };
    const std::wstring skillCode   = TplEncodeSkills(TplSkills(1, 0, {}, { TPL_SKILL_PROF1 }));
    const std::wstring equipCode   = TplEncodeEquipment(equip);
    ASSERT_EQ(1u, TplDecodeSkills(skillCode).ok);
    ASSERT_EQ(1u, TplDecodeEquipment(equipCode).ok);

    // A valid body of each decoder's own kind, to follow the other kind below.
    const std::vector<TplField> equipBody = { { 4, 9 }, { 4, 9 }, { 3, 1 }, { 3, 0 }, { 9, 9 }, { 2, 0 }, { 4, 0 } };
    ASSERT_EQ(1u, TplDecodeEquipment(TplPackCode(TplJoin({ TPL_EQUIP_HEAD, equipBody }))).ok);
    ASSERT_EQ(1u, TplDecodeSkills(TplPackCode(TplJoin({ TPL_SKILL_HEAD, TPL_EMPTY_SKILL_BODY }))).ok);

    CTestLogCapture log;
    EXPECT_TRUE(TplRefused(TplDecodeEquipment(skillCode)));
    EXPECT_TRUE(TplRefused(TplDecodeSkills(equipCode)));
    EXPECT_TRUE(TplRefused(TplDecodeSkills(TplPackCode(TplJoin({ { { 4, 14 }, { 4, 1 } }, TPL_EMPTY_SKILL_BODY })))));
    EXPECT_TRUE(TplRefused(TplDecodeEquipment(TplPackCode({ { 4, 15 }, { 4, 2 }, { 4, 9 }, { 4, 9 }, { 3, 0 } }))));
    // The kind alone refuses these.
    EXPECT_TRUE(TplRefused(TplDecodeSkills(TplPackCode(TplJoin({ TPL_EQUIP_HEAD, TPL_EMPTY_SKILL_BODY })))));
    EXPECT_TRUE(TplRefused(TplDecodeEquipment(TplPackCode(TplJoin({ TPL_SKILL_HEAD, equipBody })))));
    // Each refusal is one line at severity Error naming its decoder.
    int skillLines = 0, equipLines = 0;
    for (const TestLogLine & line : log.Lines()) {
        if (line.second.find(L"AccountCliTemplateDecodeSkills") != std::wstring::npos)
            skillLines += line.first == LOG_ERROR ? 1 : 100;
        if (line.second.find(L"AccountCliTemplateDecodeEquipment") != std::wstring::npos)
            equipLines += line.first == LOG_ERROR ? 1 : 100;
    }
    EXPECT_EQ(3, skillLines);
    EXPECT_EQ(3, equipLines);
}

TEST_F(AccountTemplateCode, ACodeWithoutKindAndVersionIsReadFromItsSecondField) {
    // Any first value but 14 and 15 is dropped and the body follows it.
    TplSkillResult skills = TplDecodeSkills(TplPackCode(TplJoin({ { { 4, 3 } }, TPL_EMPTY_SKILL_BODY })));
    EXPECT_EQ(1u, skills.ok);
    EXPECT_TRUE(TplSame(TplSkills(1, 0, {}, {}), skills.data));

    TplEquipResult equip = TplDecodeEquipment(
        TplPackCode({ { 4, 0 }, { 4, 9 }, { 4, 9 }, { 3, 1 }, { 3, 4 }, { 9, 77 }, { 2, 0 }, { 4, 5 } }));
    EXPECT_EQ(1u, equip.ok);
    EXPECT_EQ(1u, equip.data.itemCount);
    EXPECT_EQ(4u, equip.data.item[0].equipSlot);
    EXPECT_EQ(77u, equip.data.item[0].pvpItem);
    EXPECT_EQ(5u, equip.data.item[0].color);
}

TEST_F(AccountTemplateCode, SkillsAndAttributesMustBelongToTheBuildsProfessions) {
    struct Case {
        const char *             name;
        AccountTemplateSkillData data;
        unsigned                 ok;
    };
    const Case cases[] = {
        { "a skill of the secondary", TplSkills(7, 8, {}, { TPL_SKILL_PROF8 }), 1 },
        { "a skill of the primary", TplSkills(7, 8, {}, { TPL_SKILL_PROF7_12BITS }), 1 },
        { "a common skill", TplSkills(7, 0, {}, { TPL_SKILL_COMMON }), 1 },
        { "a skill of a third profession", TplSkills(7, 8, {}, { TPL_SKILL_PROF1 }), 0 },
        { "a skill of the secondary missing", TplSkills(7, 0, {}, { TPL_SKILL_PROF8 }), 0 },
        { "a skill kept out of templates", TplSkills(7, 0, {}, { TPL_SKILL_NO_TEMPLATE }), 0 },
        { "a skill of template flag 3", TplSkills(3, 0, {}, { TPL_SKILL_FLAG3_PROF3 }), 0 },
        { "an attribute of the secondary", TplSkills(7, 8, { { TPL_ATTRIB_PROF8, 4 } }, {}), 1 },
        { "an attribute of no profession in the build", TplSkills(7, 0, { { TPL_ATTRIB_PROF8, 4 } }, {}), 0 },
        { "the secondary's primary attribute", TplSkills(7, 8, { { TPL_ATTRIB_PROF8_PRIMARY, 4 } }, {}), 0 },
        { "the primary's primary attribute", TplSkills(8, 7, { { TPL_ATTRIB_PROF8_PRIMARY, 4 } }, {}), 1 },
        { "an attribute of no profession", TplSkills(7, 0, { { TPL_ATTRIB_NO_PROFESSION, 1 } }, {}), 0 },
        { "no primary profession", TplSkills(0, 7, {}, {}), 0 },
        { "primary and secondary alike", TplSkills(7, 7, { { TPL_ATTRIB_PROF7_PRIMARY, 12 } }, {}), 1 },
    };
    for (const Case & c : cases) {
        TplSkillResult result = TplDecodeSkills(TplEncodeSkills(c.data));
        EXPECT_EQ(c.ok, result.ok) << c.name;
        if (c.ok) {
            EXPECT_TRUE(TplSame(c.data, result.data)) << c.name;
        }
        else {
            EXPECT_TRUE(TplRefused(result)) << c.name;
        }
    }
}

TEST_F(AccountTemplateCode, ValuesPastTheTablesAreRefusedNotLookedUp) {
    // Codes no encoder writes: each value is read at a width that can hold
    // more than the tables have.
    auto body = [] (std::vector<TplField> profs, std::vector<TplField> attribs, std::vector<TplField> skills) {
        return TplPackCode(TplJoin({ TPL_SKILL_HEAD, profs, attribs, skills }));
    };
    const std::vector<TplField> profs17  = { { 2, 0 }, { 4, 1 }, { 4, 7 } };
    const std::vector<TplField> noAttrib = { { 4, 0 }, { 4, 0 } };
    const std::vector<TplField> noSkill  = TplJoin({ { { 4, 0 } }, TplRepeat(8, { 8, 0 }) });
    struct Case {
        const char * name;
        std::wstring code;
        unsigned     ok;
    };
    const Case cases[] = {
        { "the fields as written", body(profs17, noAttrib, noSkill), 1 },
        { "primary 11", body({ { 2, 0 }, { 4, 11 }, { 4, 0 } }, noAttrib, noSkill), 0 },
        { "secondary 15", body({ { 2, 0 }, { 4, 1 }, { 4, 15 } }, noAttrib, noSkill), 0 },
        { "professions 10 bits wide", body({ { 2, 3 }, { 10, 1 }, { 10, 7 } }, noAttrib, noSkill), 1 },
        { "professions 10 bits wide, primary 600", body({ { 2, 3 }, { 10, 600 }, { 10, 7 } }, noAttrib, noSkill), 0 },
        { "attribute 51", body(profs17, { { 4, 1 }, { 4, 2 }, { 6, 51 }, { 4, 1 } }, noSkill), 0 },
        { "attribute 63, then one of the build",
          body(profs17, { { 4, 2 }, { 4, 2 }, { 6, 63 }, { 4, 1 }, { 6, TPL_ATTRIB_PROF7_PRIMARY }, { 4, 1 } },
               noSkill),
          0 },
        { "attribute 2^19 - 1", body(profs17, { { 4, 1 }, { 4, 15 }, { 19, 0x7FFFF }, { 4, 1 } }, noSkill), 0 },
        { "13 points", body(profs17, { { 4, 1 }, { 4, 2 }, { 6, TPL_ATTRIB_PROF7_PRIMARY }, { 4, 13 } }, noSkill), 0 },
        { "12 attribute entries",
          body(profs17, TplJoin({ { { 4, 12 }, { 4, 2 } }, TplRepeat(12, { 10, 0 }) }), noSkill), 0 },
        { "skill 3436", body(profs17, noAttrib, TplJoin({ { { 4, 4 }, { 12, SKILLS } }, TplRepeat(7, { 12, 0 }) })),
          0 },
        { "skill 2^23 - 1",
          body(profs17, noAttrib, TplJoin({ { { 4, 15 } }, TplRepeat(7, { 23, 0 }), { { 23, 0x7FFFFF } } })), 0 },
    };
    for (const Case & c : cases) {
        TplSkillResult result = TplDecodeSkills(c.code);
        EXPECT_EQ(c.ok, result.ok) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(TplRefused(result)) << c.name;
        }
    }
}

TEST_F(AccountTemplateCode, EquipmentItemsAreCheckedAgainstTheirTables) {
    // One item: slot 3, then index, upgrades, colour and unlocks at the widths given.
    auto item = [] (unsigned indexBits, unsigned unlockBits, u32 index, u32 color, std::vector<u32> unlocks) {
        std::vector<TplField> fields = TplJoin({ TPL_EQUIP_HEAD,
                                                 { { 4, indexBits },
                                                   { 4, unlockBits },
                                                   { 3, 1 },
                                                   { 3, 3 },
                                                   { indexBits, index },
                                                   { 2, (u32)unlocks.size() },
                                                   { 4, color } } });
        for (u32 unlock : unlocks)
            fields.push_back({ unlockBits, unlock });
        return TplPackCode(fields);
    };
    struct Case {
        const char * name;
        std::wstring code;
        unsigned     ok;
    };
    const Case cases[] = {
        { "the last index, colour and unlock", item(9, 9, 339, 13, { 389, 0, 388 }), 1 },
        { "index 340", item(9, 9, 340, 0, {}), 0 },
        { "colour 1", item(9, 9, 3, 1, {}), 0 },
        { "colour 14", item(9, 9, 3, 14, {}), 0 },
        { "unlock 390", item(9, 9, 3, 2, { 4, 390 }), 0 },
        { "the code's own widths", item(12, 5, 300, 2, { 17 }), 1 },
        { "an index of 15 bits past the table", item(15, 9, 0x7FFF, 2, {}), 0 },
    };
    for (const Case & c : cases) {
        TplEquipResult result = TplDecodeEquipment(c.code);
        EXPECT_EQ(c.ok, result.ok) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(TplRefused(result)) << c.name;
        }
    }
    TplEquipResult wide = TplDecodeEquipment(item(12, 5, 300, 2, { 17 }));
    EXPECT_EQ(300u, wide.data.item[0].pvpItem);
    EXPECT_EQ(1u, wide.data.item[0].upgradeCount);
    EXPECT_EQ(17u, wide.data.item[0].unlock[0]);
}

TEST_F(AccountTemplateCode, TheFirstCharacterOutsideTheAlphabetEndsTheCode) {
    const std::wstring code = TplEncodeSkills(TplSkills(1, 0, {}, { TPL_SKILL_PROF1 }));
    // 14 characters lack the last bits; two more 'A's would supply them.
    const std::wstring cut = code.substr(0, 14);
    ASSERT_EQ(1u, TplDecodeSkills(cut + L"AA").ok);
    const wchar_t * const stops[] = { L" ", L"]", L"=", L"\r\n", L"\x00C1", L"\x0141", L"-", L"." };
    for (const wchar_t * stop : stops) {
        EXPECT_TRUE(TplRefused(TplDecodeSkills(cut + stop + L"AA"))) << (unsigned)stop[0];
        TplSkillResult whole = TplDecodeSkills(code + stop + L"zz/+");
        EXPECT_EQ(1u, whole.ok) << (unsigned)stop[0];
        EXPECT_TRUE(TplSame(TplSkills(1, 0, {}, { TPL_SKILL_PROF1 }), whole.data)) << (unsigned)stop[0];
    }
    // An opening bracket ends the code before it starts.
    EXPECT_TRUE(TplRefused(TplDecodeSkills(L"[" + code + L"]")));
}

TEST_F(AccountTemplateCode, AVeryLongTextDecodesAsItsCode) {
    const std::wstring code   = TplEncodeSkills(TplSkills(7, 8, { { TPL_ATTRIB_PROF8, 5 } }, { TPL_SKILL_PROF8 }));
    TplSkillResult     result = TplDecodeSkills(code + std::wstring(5000, L'A'));
    EXPECT_EQ(1u, result.ok);
    EXPECT_TRUE(TplSame(TplSkills(7, 8, { { TPL_ATTRIB_PROF8, 5 } }, { TPL_SKILL_PROF8 }), result.data));
}

//============================================================================
// Round trips
//============================================================================
// Random data the decoders accept: professions and their attributes and
// skills from the tables, widths of every size.
class TplRandomTemplates {
public:
    TplRandomTemplates() : m_random(20261218) {
        for (u32 skill = 1; skill < SKILLS; ++skill) {
            const ConstSkill * record = ConstSkillGet(skill);
            if (record->templateFlag == 1)
                m_skillsOf[record->profession].push_back(skill);
        }
        for (u32 attrib = 0; attrib < CHAR_ATTRIBS; ++attrib) {
            u32 profession = ConstAttribGetProfession(attrib);
            if (profession < CHAR_PROFESSIONS)
                m_attribsOf[profession].push_back(attrib);
        }
    }

    AccountTemplateSkillData Skills () {
        AccountTemplateSkillData data = {};
        data.profPrimary              = Pick(1, 10);
        data.profSecondary            = Pick(0, 10);
        std::vector<u32> attribs;
        for (u32 attrib : m_attribsOf[data.profPrimary])
            attribs.push_back(attrib);
        for (u32 attrib : m_attribsOf[data.profSecondary]) {
            if (!ConstAttribIsPrimary(attrib) || data.profSecondary == data.profPrimary)
                attribs.push_back(attrib);
        }
        data.attribCount = attribs.empty() ? 0 : Pick(0, 11);
        for (unsigned i = 0; i < data.attribCount; ++i) {
            data.attrib[i]      = attribs[Pick(0, (u32)attribs.size() - 1)];
            data.attribValue[i] = Pick(0, 12);
        }
        // Some bars keep to low ids, so that every skill width is seen.
        const u32        limits[] = { 256, 512, 1024, 2048, SKILLS };
        u32              limit    = limits[Pick(0, arrsize(limits) - 1)];
        std::vector<u32> skills;
        for (u32 profession : { 0u, data.profPrimary, data.profSecondary }) {
            for (u32 skill : m_skillsOf[profession]) {
                if (skill < limit)
                    skills.push_back(skill);
            }
        }
        for (u32 & skill : data.skill)
            skill = Pick(0, 3) && !skills.empty() ? skills[Pick(0, (u32)skills.size() - 1)] : 0;
        return data;
    }

    AccountTemplateEquipData Equipment () {
        AccountTemplateEquipData data = {};
        data.itemCount                = Pick(0, ACCOUNT_TEMPLATE_EQUIP_ITEMS);
        for (unsigned i = 0; i < data.itemCount; ++i) {
            AccountTemplateEquipItem & item = data.item[i];
            item.equipSlot                  = Pick(0, 7);
            item.pvpItem                    = Pick(0, ITEM_PVP_ITEM_COUNT - 1);
            item.upgradeCount               = Pick(0, ACCOUNT_TEMPLATE_EQUIP_UPGRADES);
            for (unsigned u = 0; u < item.upgradeCount; ++u)
                item.unlock[u] = Pick(0, ITEM_PVP_UNLOCK_COUNT - 1);
            item.color = Pick(0, 12);
            if (item.color)
                ++item.color;
        }
        return data;
    }

private:
    u32 Pick (u32 low, u32 high) { return std::uniform_int_distribution<u32>(low, high)(m_random); }

    std::mt19937     m_random;
    std::vector<u32> m_skillsOf[CHAR_PROFESSIONS];
    std::vector<u32> m_attribsOf[CHAR_PROFESSIONS];
};

TEST_F(AccountTemplateCode, RandomValidTemplatesComeBackUnchanged) {
    TplRandomTemplates random;
    for (unsigned round = 0; round < 3000; ++round) {
        AccountTemplateSkillData skills = random.Skills();
        std::wstring             code   = TplEncodeSkills(skills);
        ASSERT_LT(code.size(), (size_t)ACCOUNT_TEMPLATE_CODE_CHARS);
        TplSkillResult back = TplDecodeSkills(code);
        ASSERT_EQ(1u, back.ok) << TplNarrow(code);
        ASSERT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, back.error);
        ASSERT_TRUE(TplSame(skills, back.data)) << TplNarrow(code);
        ASSERT_EQ((unsigned)ACCOUNT_TEMPLATE_TYPE_SKILL, AcctTemplateReadAny(code.c_str())) << TplNarrow(code);

        AccountTemplateEquipData equip     = random.Equipment();
        std::wstring             equipCode = TplEncodeEquipment(equip);
        ASSERT_LT(equipCode.size(), (size_t)ACCOUNT_TEMPLATE_CODE_CHARS);
        TplEquipResult equipBack = TplDecodeEquipment(equipCode);
        ASSERT_EQ(1u, equipBack.ok) << TplNarrow(equipCode);
        ASSERT_TRUE(TplSame(equip, equipBack.data)) << TplNarrow(equipCode);
        ASSERT_EQ((unsigned)ACCOUNT_TEMPLATE_TYPE_EQUIP, AcctTemplateReadAny(equipCode.c_str()))
            << TplNarrow(equipCode);
    }
}

TEST_F(AccountTemplateCode, TheLongestCodesFitTheCodeBuffer) {
    AccountTemplateEquipData equip = {};
    equip.itemCount                = ACCOUNT_TEMPLATE_EQUIP_ITEMS;
    for (AccountTemplateEquipItem & item : equip.item)
        item = { 7, ITEM_PVP_ITEM_COUNT - 1, 3, { 1, 2, 3 }, 13 };
    std::wstring equipCode = TplEncodeEquipment(equip);
    EXPECT_EQ(56u, equipCode.size());
    EXPECT_EQ(1u, TplDecodeEquipment(equipCode).ok);

    AccountTemplateSkillData skills = TplSkills(7, 8, {}, {});
    skills.attribCount              = 11;
    for (unsigned i = 0; i < 11; ++i) {
        skills.attrib[i]      = TPL_ATTRIB_PROF8;
        skills.attribValue[i] = 12;
    }
    for (u32 & skill : skills.skill)
        skill = TPL_SKILL_PROF7_12BITS;
    std::wstring skillCode = TplEncodeSkills(skills);
    EXPECT_EQ(40u, skillCode.size());
    EXPECT_EQ(1u, TplDecodeSkills(skillCode).ok);
}

//============================================================================
// Imports and the secondary profession
//============================================================================
TEST_F(AccountTemplateCode, AnImportedCodeIsSortedByItsKindAndBody) {
    AccountTemplateEquipData equip        = {};
    equip.itemCount                       = 1;
    equip.item[0]                         = { 0, 9, 0, {}, 0 };
    const std::vector<TplField> equipBody = { { 4, 9 }, { 4, 9 }, { 3, 1 }, { 3, 0 }, { 9, 9 }, { 2, 0 }, { 4, 0 } };
    struct Case {
        const char * name;
        std::wstring code;
        unsigned     kind;
    };
    const Case cases[] = {
        { "a skill code", TplEncodeSkills(TplSkills(1, 0, {}, { TPL_SKILL_PROF1 })), ACCOUNT_TEMPLATE_TYPE_SKILL },
        { "an equipment code", TplEncodeEquipment(equip), ACCOUNT_TEMPLATE_TYPE_EQUIP },
        { "a bare equipment body after 1", TplPackCode(TplJoin({ { { 4, 1 } }, equipBody })),
          ACCOUNT_TEMPLATE_TYPE_EQUIP },
        { "a bare skill body after 3", TplPackCode(TplJoin({ { { 4, 3 } }, TPL_EMPTY_SKILL_BODY })),
          ACCOUNT_TEMPLATE_TYPE_SKILL },
        { "an equipment body after 3", TplPackCode(TplJoin({ { { 4, 3 } }, equipBody })), ACCOUNT_TEMPLATE_TYPES },
        { "a skill code of version 1", TplPackCode(TplJoin({ { { 4, 14 }, { 4, 1 } }, TPL_EMPTY_SKILL_BODY })),
          ACCOUNT_TEMPLATE_TYPES },
        { "an invalid skill code", TplEncodeSkills(TplSkills(7, 0, {}, { TPL_SKILL_PROF8 })), ACCOUNT_TEMPLATE_TYPES },
        { "no code", L"", ACCOUNT_TEMPLATE_TYPES },
        { "not a code", L"!!", ACCOUNT_TEMPLATE_TYPES },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.kind, AcctTemplateReadAny(c.code.c_str())) << c.name;
}

TEST_F(AccountTemplateCode, AnUnusedSecondaryProfessionIsDropped) {
    struct Case {
        const char *             name;
        AccountTemplateSkillData data;
        unsigned                 uses;
    };
    AccountTemplateSkillData pastCount = TplSkills(7, 8, { { TPL_ATTRIB_PROF7_PRIMARY, 3 } }, {});
    pastCount.attrib[1]                = TPL_ATTRIB_PROF8;
    const Case cases[]                 = {
                        { "no secondary", TplSkills(7, 0, { { TPL_ATTRIB_PROF7_PRIMARY, 3 } }, { TPL_SKILL_PROF7_12BITS }), 0 },
                        { "an attribute of it", TplSkills(7, 8, { { TPL_ATTRIB_PROF7_PRIMARY, 3 }, { TPL_ATTRIB_PROF8, 0 } }, {}), 1 },
                        { "a skill of it", TplSkills(7, 8, {}, { 0, 0, 0, 0, 0, 0, 0, TPL_SKILL_PROF8 }), 1 },
                        { "only the primary's and common ones",
                          TplSkills(7, 8, { { TPL_ATTRIB_PROF7_PRIMARY, 3 } }, { TPL_SKILL_PROF7_12BITS, TPL_SKILL_COMMON }), 0 },
                        { "its attribute past the count", pastCount, 0 },
    };
    for (const Case & c : cases) {
        EXPECT_EQ(c.uses, AccountCliTemplateUsesSecondary(&c.data)) << c.name;
        AccountTemplateSkillData cleared = c.data;
        AccountCliTemplateClearUnusedSecondary(&cleared);
        AccountTemplateSkillData expected = c.data;
        if (!c.uses)
            expected.profSecondary = 0;
        EXPECT_TRUE(TplSame(expected, cleared)) << c.name;
    }
}

//============================================================================
// Program-side faults
//============================================================================
TEST_F(AccountTemplateCode, EncodingDataOutOfItsBoundsIsFatal) {
    struct SkillCase {
        void (*spoil)(AccountTemplateSkillData *);
        const char * text;
    };
    const SkillCase skillCases[] = {
        { [] (AccountTemplateSkillData * d) { d->profPrimary = CHAR_PROFESSIONS; },
          "data.profPrimary < CHAR_PROFESSIONS" },
        { [] (AccountTemplateSkillData * d) { d->profSecondary= 15; }, "data.profSecondary < CHAR_PROFESSIONS" },
        { [] (AccountTemplateSkillData * d) { d->profPrimary= 0x10000; }, "bitCountEncoding < 4" },
        { [] (AccountTemplateSkillData * d) { d->attribCount= 12; }, "data.attribCount < arrsize(data.attrib)" },
        { [] (AccountTemplateSkillData * d) { d->attrib[0]= CHAR_ATTRIBS; }, "data.attrib[index] < CHAR_ATTRIBS" },
        { [] (AccountTemplateSkillData * d) { d->attribValue[0]= 13; }, "data.attribValue[index] <= 12" },
        { [] (AccountTemplateSkillData * d) { d->skill[5]= SKILLS; }, "data.skill[index] < SKILLS" },
    };
    for (const SkillCase & c : skillCases) {
        AccountTemplateSkillData data = TplSkills(1, 0, { { TPL_ATTRIB_PROF1_PRIMARY, 1 } }, {});
        c.spoil(&data);
        wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
        EXPECT_ASSERTION(AccountCliTemplateEncodeSkills(&data, code, arrsize(code)), c.text);
    }

    struct EquipCase {
        void (*spoil)(AccountTemplateEquipData *);
        const char * text;
    };
    const EquipCase equipCases[] = {
        { [] (AccountTemplateEquipData * d) { d->itemCount       = 8; }, "data.itemCount <= arrsize(data.item)" },
        { [] (AccountTemplateEquipData * d) { d->item[0].pvpItem= ITEM_PVP_ITEM_COUNT; },
          "item.pvpItem < ITEM_PVP_ITEM_COUNT" },
        { [] (AccountTemplateEquipData * d) { d->item[0].color= 1; }, "item.color" },
        { [] (AccountTemplateEquipData * d) { d->item[0].upgradeCount= 4; },
          "item.upgradeCount <= arrsize(item.unlock)" },
        { [] (AccountTemplateEquipData * d) { d->item[0].unlock[1]= ITEM_PVP_UNLOCK_COUNT; },
          "item.unlock[upgrade] < ITEM_PVP_UNLOCK_COUNT" },
        { [] (AccountTemplateEquipData * d) { d->item[0].equipSlot= 8; }, "item.equipSlot" },
    };
    for (const EquipCase & c : equipCases) {
        AccountTemplateEquipData data = {};
        data.itemCount                = 1;
        data.item[0]                  = { 0, 1, 2, { 3, 4, 0 }, 0 };
        c.spoil(&data);
        wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
        EXPECT_ASSERTION(AccountCliTemplateEncodeEquipment(&data, code, arrsize(code)), c.text);
    }

    AccountTemplateSkillData skills = TplSkills(1, 0, {}, {});
    AccountTemplateEquipData equip  = {};
    unsigned                 error;
    wchar_t                  code[ACCOUNT_TEMPLATE_CODE_CHARS];
    EXPECT_ASSERTION(AccountCliTemplateEncodeSkills(&skills, nullptr, 0), "code");
    EXPECT_ASSERTION(AccountCliTemplateEncodeEquipment(&equip, code, 16), "chars >= ACCOUNT_TEMPLATE_CODE_CHARS");
    EXPECT_ASSERTION(AccountCliTemplateDecodeSkills(nullptr, &skills, &error), "code");
    EXPECT_ASSERTION(AccountCliTemplateDecodeSkills(L"OQAA", nullptr, &error), "skillData");
    EXPECT_ASSERTION(AccountCliTemplateDecodeSkills(L"OQAA", &skills, nullptr), "error");
    EXPECT_ASSERTION(AccountCliTemplateDecodeEquipment(L"PA", nullptr, &error), "equipData");
    EXPECT_ASSERTION(AccountCliTemplateClearUnusedSecondary(nullptr), "data");
}

} // namespace
