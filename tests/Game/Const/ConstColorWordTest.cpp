// ConstColorWordTest: colour words, dye records and mixes, guild colours, effect placement bytes, hair and skin colour lists.
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstColorReference.h"

#include "Base/Services/Color.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <stdio.h>

namespace {

class ConstColorWord : public ::testing::Test {
protected:
    void SetUp () override { ConstStartupInit(); }
};

void ExpectRecord (const ConstColorRecord & got, const float (&want)[5], float tolerance, const char * what) {
    EXPECT_NEAR(got.c0, want[0], tolerance) << what;
    EXPECT_NEAR(got.c1, want[1], tolerance) << what;
    EXPECT_NEAR(got.c2, want[2], tolerance) << what;
    EXPECT_NEAR(got.c3, want[3], tolerance) << what;
    EXPECT_NEAR(got.c4, want[4], tolerance) << what;
}

int ErrorLines (CTestLogCapture & log, const wchar_t * text) {
    int count = 0;
    for (const TestLogLine & line : log.Lines())
        count += line.first == LOG_ERROR && line.second.find(text) != std::wstring::npos;
    return count;
}

// The values the composite, the agent view and the tabard windows rely on.
TEST_F(ConstColorWord, TheColoursTheirUsersKnow) {
    ConstColorRecord identity;
    ConstColorUnpack(57400, 0, 0, &identity);
    ExpectRecord(identity, { 0, 1, 0, 0.99987f, 1 }, 1e-5f, "57400");
    EXPECT_TRUE(ConstColorIsDefault(0, 0x20000000));
    EXPECT_TRUE(ConstColorIsDefault(57400, 0));
    // Each kind of word has its own "no colour".
    EXPECT_FALSE(ConstColorIsDefault(57400, 0x20000000));
    EXPECT_FALSE(ConstColorIsDefault(0, 0));

    u32 team = 0;
    ConstColorGetTeamColor(&team, 9);
    EXPECT_EQ(team, 0xFF606060u);

    EXPECT_EQ(ConstColorPackGuild({ 3, 9 }), 57u);
    ConstColorGuild unpacked = ConstColorUnpackGuild(57);
    EXPECT_EQ(unpacked.colorId, 3u);
    EXPECT_EQ(unpacked.brightness, 9u);
    ConstColorRecord guild;
    ConstColorGuildToRgb({ 3, 15 }, &guild);
    EXPECT_NEAR(guild.c0, 0.7f, 1e-6f);

    float placement[3];
    ConstUnpackAngleScales(0xFF, 0, 0, placement);
    EXPECT_FLOAT_EQ(placement[0], 99 * 0.06283185631f);
    EXPECT_EQ(placement[1], 1.0f);
    EXPECT_EQ(placement[2], 1.0f);
}

// One field step in each channel in turn: a channel read from the wrong bits
// or scaled over the wrong range shows in its own row.
TEST_F(ConstColorWord, PackedWordChannels) {
    const float lowest[5] = { -0.25f, 0.5f, 0, 0, 1.0f };
    struct Case {
        u32      word;
        unsigned channel;
        float    value;
    };
    const Case cases[] = {
        { 0x4000, 0, -0.25f + 0.25f / 3 }, { 0x1000, 1, 0.5f + 0.75f / 3 }, { 0x0080, 2, 6.2831855f / 31 },
        { 0x0004, 3, 2.214f / 31 },        { 0x0001, 4, 1.0f + 0.3f / 3 },
    };
    for (const Case & c : cases) {
        float want[5];
        for (unsigned i = 0; i < 5; ++i)
            want[i] = i == c.channel ? c.value : lowest[i];
        ConstColorRecord got;
        ConstColorUnpack(c.word, 0, 0, &got);
        ExpectRecord(got, want, 1e-6f, "one step");
    }
    ConstColorRecord top;
    ConstColorUnpack(0xFFFF, 0, 0, &top);
    ExpectRecord(top, { 0, 1.25f, 6.2831855f, 2.214f, 1.3f }, 1e-6f, "0xFFFF");
    // Bits above the sixteen are no channel's.
    ConstColorRecord high, plain;
    ConstColorUnpack(0xFFFF0000u | 57400, 0, 0, &high);
    ConstColorUnpack(57400, 0, 0, &plain);
    ExpectRecord(high, { plain.c0, plain.c1, plain.c2, plain.c3, plain.c4 }, 0, "high bits");
}

TEST(ConstColorPlacement, AnglesAndScales) {
    struct Case {
        u8    v, a, b;
        float x, y, z;
    };
    const float step  = 0.06283185631f;
    const Case  cases[] = {
        { 0xFF, 0, 0, 99 * step, 1, 1 },      // 0xFF + 100 wraps to 99
        { 0x80, 0, 0, -28 * step, 1, 1 },     // 0x80 + 100 = 0xE4, -28
        { 0x9C, 0, 0, 0, 1, 1 },              // 0x9C + 100 wraps to 0
        { 0x7F, 0, 0, 127 * step, 1, 1 },     // bit 7 clear: as it is
        { 10, 0xF6, 5, 10 * step, 0.9f, 1.05f },
        { 0, 0x80, 0x7F, 0, -0.28f, 2.27f },
    };
    for (const Case & c : cases) {
        float out[3];
        ConstUnpackAngleScales(c.v, c.a, c.b, out);
        EXPECT_NEAR(out[0], c.x, 1e-6f) << (unsigned)c.v;
        EXPECT_NEAR(out[1], c.y, 1e-6f) << (unsigned)c.a;
        EXPECT_NEAR(out[2], c.z, 1e-6f) << (unsigned)c.b;
    }
}

TEST(ConstColorDye, RecordsAsColourRecords) {
    ConstColorRecord out;
    ConstColorFromRecord({ { 128, 64, 0, 64, 128 } }, &out);
    ExpectRecord(out, { 0, 1, 0, 1, 1 }, 0, "identity");
    ConstColorFromRecord({ { 0, 128, 128, 32, 255 } }, &out);
    ExpectRecord(out, { -128.0f / 255, 2, 3.14159274f, 0.5f, 255.0f / 128 }, 1e-6f, "extremes");
}

TEST(ConstColorDye, DisplayColoursAgreeWithColorsys) {
    for (const ColorDyeRgbCase & c : s_dyeToRgbCases) {
        u8 bgr[3];
        ConstColorDyeToRgb({ { c.dye[0], c.dye[1], c.dye[2], c.dye[3], c.dye[4] } }, bgr);
        EXPECT_EQ(bgr[0], c.bgr[0]) << "blue of hue " << (unsigned)c.dye[2];
        EXPECT_EQ(bgr[1], c.bgr[1]) << "green of hue " << (unsigned)c.dye[2];
        EXPECT_EQ(bgr[2], c.bgr[2]) << "red of hue " << (unsigned)c.dye[2];
    }
}

// The colour services the dye colours convert with, against colorsys. HSL to
// RGB offsets the hue by the single-precision thirds 0.333333 and 0.666666,
// 3.3e-7 and 6.7e-7 short of colorsys's exact ones: a falling channel moves
// by up to 6 x 1e-6 x (q - p) from colorsys's, so that direction is held to
// 1e-6 beyond that.
TEST(ConstColorDye, HslConversionsAgreeWithColorsys) {
    const float thirds = 6e-6f;
    for (const ColorHslRgbCase & c : s_hslToRgbCases) {
        float r, g, b;
        ColorHslToRgb(c.h, c.s, c.l, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-6f + thirds) << c.h << " " << c.s << " " << c.l;
        EXPECT_NEAR(g, c.g, 1e-6f + thirds) << c.h << " " << c.s << " " << c.l;
        EXPECT_NEAR(b, c.b, 1e-6f + thirds) << c.h << " " << c.s << " " << c.l;
    }
    for (const ColorHslRgbCase & c : s_rgbToHslCases) {
        float h, s, l;
        ColorRgbToHsl(c.r, c.g, c.b, &h, &s, &l);
        EXPECT_NEAR(h, c.h, 1e-6f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(s, c.s, 1e-6f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(l, c.l, 1e-6f) << c.r << " " << c.g << " " << c.b;
    }
}

// 0x21 mixes colours 1 and 2; the others skip groups 0 and 14, take three and
// four dyes, and dye a material past the table as material 1.
TEST_F(ConstColorWord, DyeMixesAgreeWithColorsys) {
    for (const ColorDyeMixCase & c : s_dyeMixCases) {
        ConstColorRecord out;
        ConstColorUnpack(c.word, 0x20000000, c.material, &out);
        char what[48];
        snprintf(what, sizeof(what), "word 0x%x, material %u", c.word, c.material);
        ExpectRecord(out, c.c, 1e-6f, what);
    }
}

TEST(ConstColorDye, SingleColoursAreTheMaterialsColour) {
    for (u32 word : { 1u, 5u, 13u }) {
        ConstColorRecord got, want;
        ConstItemColorUnpack(word, 3, &got);
        ConstColorFromRecord(*ConstItemGetMaterialColor(word, 3), &want);
        ExpectRecord(got, { want.c0, want.c1, want.c2, want.c3, want.c4 }, 0, "material 3");
        ConstItemColorUnpack(word, ITEM_MATERIALS, &got);
        ConstColorFromRecord(*ConstItemGetMaterialColor(word, 1), &want);
        ExpectRecord(got, { want.c0, want.c1, want.c2, want.c3, want.c4 }, 0, "past the materials");
    }
}

TEST(ConstColorDye, ProgramSideFaultsAreFatal) {
    ConstColorRecord out;
    EXPECT_ASSERTION(ConstItemColorUnpack(ITEM_COLOR_IDENTITY, 0, &out), "packed != ITEM_COLOR_IDENTITY");
    EXPECT_ASSERTION(ConstItemColorUnpack(0x21, 0, nullptr), "shift");
    EXPECT_ASSERTION(ConstItemColorUnpack(0x54321, 0, &out), "colorCount < arrsize(colors)");
    EXPECT_ASSERTION(ConstItemColorUnpack(14, 0, &out), "color < ITEM_COLORS");
    EXPECT_ASSERTION(ConstItemColorUnpack(0xE0, 0, &out), "colorCount");
}

// Words and dye bytes from the server: a word that is no colour is refused
// with one Error line and leaves the texture as it is.
TEST_F(ConstColorWord, CheckedUnpackRefusesWhatIsNoColour) {
    CTestLogCapture log;
    for (u32 word : { 0u, 14u, 15u, 0xE0u, 0xFEEEu, 0x54321u, 0x11111111u }) {
        ConstColorRecord out = { 9, 9, 9, 9, 9 };
        EXPECT_FALSE(ConstColorUnpackChecked(word, 0x20000004, 7, &out)) << word;
        ExpectRecord(out, { 0, 1, 0, 1, 1 }, 0, "refused");
        EXPECT_EQ(ErrorLines(log, L"ConstColorUnpack"), 1) << word;
    }
    for (u32 word : { 0x21u, 13u, 0x4321u, 0xEDCBu }) {
        ConstColorRecord checked, plain;
        EXPECT_TRUE(ConstColorUnpackChecked(word, 0x20000000, 255, &checked)) << word;
        ConstColorUnpack(word, 0x20000000, 255, &plain);
        ExpectRecord(checked, { plain.c0, plain.c1, plain.c2, plain.c3, plain.c4 }, 0, "accepted");
    }
    // Every packed word is a colour.
    ConstColorRecord out;
    EXPECT_TRUE(ConstColorUnpackChecked(0, 0, 0, &out));
    EXPECT_TRUE(ConstColorUnpackChecked(0xFFFFFFFFu, 0, 0, &out));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ConstColorGuildTable, BrightnessRangesAndTints) {
    struct Case {
        unsigned colorId;
        float    c1, c2, c3, c4, min, max;
    };
    const Case cases[] = {
        { 0, 1, 0, 1, 1, -0.4f, 0.4f },          { 1, 1, 0.6f, 1, 1, -0.1f, 0.3f },
        { 2, 1, 0.73f, 0.8f, 0.7f, -0.15f, 0.3f }, { 3, 1, 0.96f, 1, 0.5f, -0.1f, 0.7f },
        { 4, 1, 1.41f, 1, 0.2f, -1.0f, 0.1f },    { 5, 1, 1.8f, 0.6f, 1, -0.1f, 0.3f },
        { 6, 1, 0.9f, 1, 1, 0.1f, 0.5f },         { 7, 1, 2.78f, 0.8f, 0.8f, -0.1f, 0.35f },
        { 8, 1, 4.16f, 1, 1, -0.3f, 0.3f },       { 9, 1, 3.84f, 0.9f, 0.8f, -0.5f, 0 },
        { 10, 1, 3.42f, 1, 1, -0.1f, 0.6f },      { 11, 1, 5.32f, 0.8f, 0.4f, -0.3f, 0.3f },
        { 12, 1, 4.83f, 0.8f, 0.69f, -0.1f, 0.5f }, { 13, 1, 5.55f, 1, 0.15f, -0.4f, 0.7f },
        { 14, 1, 5.9f, 0.8f, 0.6f, -0.05f, 0.5f }, { 15, 1, 0, 0, 1, -0.2f, 0.6f },
    };
    for (const Case & c : cases) {
        for (unsigned brightness : { 0u, 6u, 15u }) {
            float            c0 = c.min + (c.max - c.min) * (float)brightness / 15;
            ConstColorRecord direct, packed;
            ConstColorGuildToRgb({ c.colorId, brightness }, &direct);
            ExpectRecord(direct, { c0, c.c1, c.c2, c.c3, c.c4 }, 1e-6f, "guild colour");
            ConstColorPackedGuildToRgb(c.colorId << 4 | brightness, &packed);
            ExpectRecord(packed, { c0, c.c1, c.c2, c.c3, c.c4 }, 1e-6f, "packed guild colour");
        }
    }
    ConstColorRecord out;
    EXPECT_ASSERTION(ConstColorGuildToRgb({ 16, 0 }, &out), "color.colorId < COLOR_COUNT_GUILD");
    EXPECT_ASSERTION(ConstColorGuildToRgb({ 0, 16 }, &out), "color.brightness < COLOR_COUNT_GUILD_BRIGHTNESS");
    EXPECT_ASSERTION(ConstColorGuildToRgb({ 0, 0 }, nullptr), "result");
    EXPECT_ASSERTION(ConstColorPackedGuildToRgb(256, &out), "packed < 256");
    EXPECT_ASSERTION(ConstColorPackGuild({ 16, 0 }), "colorGuild.colorId < COLOR_COUNT_GUILD");
    EXPECT_ASSERTION(ConstColorPackGuild({ 0, 16 }), "colorGuild.brightness < COLOR_COUNT_GUILD_BRIGHTNESS");
    EXPECT_ASSERTION(ConstColorUnpackGuild(256), "packed < 256");
}

// A tabard record's words come from the server.
TEST(ConstColorGuildTable, CheckedPackedColourRefusesPastTheTable) {
    CTestLogCapture  log;
    ConstColorRecord out;
    for (u32 packed : { 256u, 0x1000u, 0xFFFFFFFFu }) {
        out = { 9, 9, 9, 9, 9 };
        EXPECT_FALSE(ConstColorPackedGuildToRgbChecked(packed, &out)) << packed;
        ExpectRecord(out, { 0, 1, 0, 1, 1 }, 0, "refused");
        EXPECT_EQ(ErrorLines(log, L"ConstColorPackedGuildToRgb"), 1) << packed;
    }
    EXPECT_TRUE(ConstColorPackedGuildToRgbChecked(255, &out));
    ExpectRecord(out, { 0.6f, 1, 0, 0, 1 }, 1e-6f, "colour 15, brightest");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ConstColorChoice, ItemColourChoices) {
    const unsigned want[] = { 9, 2, 3, 4, 5, 6, 7, 8, 0, 0 };
    for (unsigned index = 0; index < 10; ++index)
        EXPECT_EQ(ConstColorGetChoice(index), want[index]) << index;
    EXPECT_EQ(ConstColorGetChoice(0xFFFFFFFFu), 0u);
}

//============================================================================
// Hair and skin colours
//============================================================================
struct ColorListCase {
    const char * name;
    const ConstDyeRecord * (*getInfo)(unsigned, unsigned, unsigned, unsigned *);
    const ConstDyeRecord * (*getInfoChecked)(unsigned, unsigned, unsigned, unsigned *);
    const ConstColorFlagRecord * (*getFlags)(unsigned);
    unsigned appearance;    // the appearance kind whose limits the counts are
    unsigned colors;
};
const ColorListCase s_lists[] = {
    { "hair", ConstColorHairGetInfo, ConstColorHairGetInfoChecked, ConstColorHairGetFlags, 1, CONST_COLOR_HAIR_COLORS },
    { "skin", ConstColorSkinGetInfo, ConstColorSkinGetInfoChecked, ConstColorSkinGetFlags, 7, CONST_COLOR_SKIN_COLORS },
};

// The counts of races 0..2 are the appearance limits of character creation,
// kept in another table: the two must tell the same.
TEST(ConstColorLists, CountsAreTheAppearanceLimits) {
    for (const ColorListCase & list : s_lists) {
        for (unsigned race = 0; race < 3; ++race) {
            for (unsigned profession = 1; profession < CHAR_PROFESSIONS; ++profession) {
                for (unsigned sex = 0; sex < 2; ++sex) {
                    unsigned count = 99;
                    list.getInfo(race, sex, profession, &count);
                    EXPECT_EQ(count, ConstCharGetAppearanceLimit(list.appearance, race, profession, sex))
                        << list.name << " race " << race << " profession " << profession << " sex " << sex;
                }
            }
        }
    }
}

// Offsets into each sex's list: the spans of one list follow each other
// without gap or overlap, race 3's last, to the list's end.
TEST(ConstColorLists, SpansTileEachList) {
    struct Span {
        unsigned race, profession, offset, count;
    };
    const Span hairEnds[] = { { 0, 1, 0, 8 }, { 1, 8, 106, 7 }, { 2, 9, 209, 16 }, { 2, 10, 225, 16 },
                              { 3, 1, 241, 2 } };
    const Span skinEnds[] = { { 0, 1, 0, 8 }, { 1, 8, 88, 7 }, { 2, 9, 143, 8 }, { 2, 10, 151, 8 },
                              { 3, 1, 159, 2 } };
    for (const ColorListCase & list : s_lists) {
        const Span * spans = list.appearance == 1 ? hairEnds : skinEnds;
        for (unsigned sex = 0; sex < 3; ++sex) {
            unsigned               count;
            const ConstDyeRecord * first = list.getInfo(0, sex, 1, &count);
            unsigned               next  = 0;
            for (unsigned race = 0; race < CONST_COLOR_RACES; ++race) {
                for (unsigned profession = 0; profession < CHAR_PROFESSIONS; ++profession) {
                    const ConstDyeRecord * colors = list.getInfo(race, sex, profession, &count);
                    if (!count)
                        continue;
                    EXPECT_EQ((unsigned)(colors - first), next) << list.name << " " << race << " " << profession;
                    next += count;
                }
            }
            EXPECT_EQ(next, list.colors) << list.name;
            for (unsigned i = 0; i < 5; ++i) {
                const ConstDyeRecord * colors = list.getInfo(spans[i].race, sex, spans[i].profession, &count);
                EXPECT_EQ((unsigned)(colors - first), spans[i].offset) << list.name << " " << i;
                EXPECT_EQ(count, spans[i].count) << list.name << " " << i;
            }
        }
        unsigned count;
        // Profession 0 and the professions race 0 lacks have none.
        list.getInfo(0, 0, 0, &count);
        EXPECT_EQ(count, 0u) << list.name;
        list.getInfo(0, 0, 7, &count);
        EXPECT_EQ(count, 0u) << list.name;
        list.getInfo(3, 0, 2, &count);
        EXPECT_EQ(count, 0u) << list.name;
        // Sex 1 has a list of its own; any other sex reads as 1.
        EXPECT_NE(list.getInfo(2, 0, 4, &count), list.getInfo(2, 1, 4, &count)) << list.name;
        EXPECT_EQ(list.getInfo(2, 2, 4, &count), list.getInfo(2, 1, 4, &count)) << list.name;

        EXPECT_NE(list.getFlags(list.colors - 1), nullptr);
        EXPECT_ASSERTION(list.getFlags(list.colors), "index < arrsize(s_flags)");
        EXPECT_ASSERTION(list.getInfo(CONST_COLOR_RACES, 0, 1, &count), "race < arrsize(s_colorInfo)");
        EXPECT_ASSERTION(list.getInfo(0, 0, CHAR_PROFESSIONS, &count), "profession < arrsize(s_colorInfo[0])");
    }
}

// The profession field of an appearance word holds 0..15.
TEST(ConstColorLists, CheckedInfoRefusesWhatNoAppearanceHas) {
    CTestLogCapture log;
    for (const ColorListCase & list : s_lists) {
        struct Case {
            unsigned race, profession;
        };
        for (const Case & c : { Case{ 4, 1 }, Case{ 0, 11 }, Case{ 1, 15 }, Case{ 0xFFFFFFFFu, 0 } }) {
            unsigned count = 99;
            EXPECT_EQ(list.getInfoChecked(c.race, 0, c.profession, &count), nullptr) << list.name;
            EXPECT_EQ(count, 0u) << list.name;
            EXPECT_EQ(ErrorLines(log, L"GetInfo (race"), 1) << list.name << " " << c.race << " " << c.profession;
        }
        unsigned checkedCount, count;
        EXPECT_EQ(list.getInfoChecked(3, 1, 1, &checkedCount), list.getInfo(3, 1, 1, &count)) << list.name;
        EXPECT_EQ(checkedCount, count) << list.name;
    }
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
