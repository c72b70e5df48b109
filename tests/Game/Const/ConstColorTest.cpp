// ConstColorTest: the team colours: marks, texts, names and texture tints by colour id.
#include "Game/Const/Const.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

TEST(ConstColor, TeamColorsAndNamesById) {
    struct Case {
        unsigned id;
        u32      color, color2, name;
    };
    // Ids past the last (the server sends a byte) read as the last.
    const Case cases[] = {
        { 1, 0xFF0000FF, 0xFF99CCFF, 2174 }, { 2, 0xFFFF0000, 0xFFFF9999, 2175 },
        { 3, 0xFFFFFF00, 0xFFFFFF99, 2176 }, { 4, 0xFF00FFFF, 0xFF99FFFF, 2177 },
        { 5, 0xFFFF00FF, 0xFFFF99FF, 2178 }, { 6, 0xFF00FF00, 0xFF99FF99, 2179 },
        { 7, 0xFF606060, 0xFFCCCCCC, 2180 }, { 8, 0xFF606060, 0xFFCCCCCC, 2180 },
        { 9, 0xFF606060, 0xFFCCCCCC, 2180 }, { 255, 0xFF606060, 0xFFCCCCCC, 2180 },
    };
    for (const Case & c : cases) {
        u32 color = 0, color2 = 0;
        ConstColorGetTeamColor(&color, c.id);
        ConstColorGetTeamColor2(&color2, c.id);
        EXPECT_EQ(c.color, color) << c.id;
        EXPECT_EQ(c.color2, color2) << c.id;
        EXPECT_EQ(c.name, ConstColorGetTeamNameText(c.id)) << c.id;
    }
}

u32 Bits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The tints are the exact floats of the table, as the textures were made
// with them: compared bit for bit.
TEST(ConstColor, TeamTintsAreTheTablesFloats) {
    const u32 zero = 0, one = 0x3F800000, three = 0x40400000;
    struct Case {
        unsigned id;
        u32      c[5];
    };
    const Case cases[] = {
        { 1, { zero, one, 0x4078F5C3, 0x3F170A3D, one } },
        { 2, { zero, one, zero, 0x3F8147AE, one } },
        { 3, { zero, one, 0x3F866666, 0x3F970A3D, 0x3F8A3D71 } },
        { 4, { zero, one, three, 0x3F3AE148, one } },
        { 5, { zero, one, 0x4095C28F, 0x3F28F5C3, 0x3F8B851F } },
        { 6, { zero, one, 0x3FF1EB85, 0x3F3AE148, one } },
        { 7, { zero, one, zero, zero, one } },
        { 12, { zero, one, zero, zero, one } },
    };
    for (const Case & c : cases) {
        ConstColorRecord record = ConstColorGetTeamInfo(c.id);
        const u32        got[5] = { Bits(record.c0), Bits(record.c1), Bits(record.c2), Bits(record.c3),
                                    Bits(record.c4) };
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_EQ(c.c[i], got[i]) << "id " << c.id << " c" << i;
    }
}

// Colour 0 is "no colour": the callers ask only for a party's colour when it has one.
TEST(ConstColor, NoColourIsTheCallersFault) {
    u32 color = 0;
    EXPECT_ASSERTION(ConstColorGetTeamColor(&color, 0), "colorId");
    EXPECT_ASSERTION(ConstColorGetTeamColor2(&color, 0), "colorId");
    EXPECT_ASSERTION(ConstColorGetTeamInfo(0), "colorId");
    EXPECT_ASSERTION(ConstColorGetTeamNameText(0), "colorId");
}

} // namespace
