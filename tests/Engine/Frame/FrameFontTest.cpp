// FrameFontTest: font indexes resolved over font sets and size levels, the interface scale, the display level and
// when the resolved fonts are flushed.
#include "FrameFontTestFixture.h"

namespace {

class FrameFontTest : public FrameFontFixture {
protected:
    // Font set 0: levels 0 to 4 with font 0 of 10, 12, 14, 16 and 20 pixels; level 0 has fonts 0 to 7
    // (font 5 and 6 never registered) of 10 + index pixels. Font set 1: level 0 with font 0 of 13 pixels.
    static void Table () {
        const u32 heights[5] = { 10, 12, 14, 16, 20 };
        for (u32 level = 0; level < 5; ++level)
            Register(0, level, 0, heights[level]);
        for (u32 index = 1; index < 8; ++index) {
            if (index != 5 && index != 6)
                Register(0, 0, index, 10 + index);
        }
        Register(1, 0, 0, 13);
    }
};

TEST_F(FrameFontTest, AFontIndexResolvesOverSetLevelAndIndex) {
    struct Case {
        const char * name;
        i32          fontSet, uiLevel, textLevel;
        u32          fontIndex;
        float        height;
    };
    const Case cases[] = {
        { "level 0", 0, 0, 0, 0, 10 },
        { "text and interface levels add", 0, 1, 2, 0, 16 },
        { "level 6 over levels 0-4 is level 4 x 1.30", 0, 0, 6, 0, 26 },
        { "a negative size level is level 0", 0, 0, -3, 0, 10 },
        { "index 9 of 8 fonts is font 7", 0, 0, 0, 9, 17 },
        { "an unregistered index takes the one below with a height", 0, 0, 0, 6, 14 },
        { "another font set", 1, 0, 0, 0, 13 },
        { "an unknown font set is set 0", 7, 0, 0, 0, 10 },
        { "a level the set lacks scales its highest", 1, 0, 2, 0, 16 },   // 13 x 1.30 = 16.9
    };
    In([&] {
        Table();
        for (const Case & c : cases) {
            FrameFontSetFontSet(c.fontSet);
            FrameFontSetUiLevel(c.uiLevel);
            FrameFontSetTextLevel(c.textLevel);
            EXPECT_EQ(Height(c.fontIndex), c.height) << c.name;
        }
    });
}

TEST_F(FrameFontTest, AFallbackIndexSharesItsFontAndIsServedFromTheCache) {
    In([] {
        Table();
        HGrFont nine, seven, again;
        CRefObj * nineObject = FontObject(9, &nine);
        EXPECT_EQ(FontObject(7, &seven), nineObject);
        EXPECT_EQ(FontObject(9, &again), nineObject);
        HandleClose(nine);
        HandleClose(seven);
        HandleClose(again);
    });
}

TEST_F(FrameFontTest, NoFontsGiveTheBuiltInFontOf14Pixels) {
    In([] {
        u32   flags  = 1;
        float offset = 1;
        float height = 0;
        FrameFontGet(3, nullptr, &height, &flags, &offset);
        EXPECT_EQ(height, 14.0f);
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(offset, 0.0f);
    });
}

TEST_F(FrameFontTest, HeightAndOffsetComeInFrameUnits) {
    In([] {
        Register(0, 0, 0, 18, 4);
        // 800 x 600: the interface shrinks by 0.9, a pixel is 1.111 units; the offset snaps to whole pixels.
        FrameComputeMetrics(800, 600, 1.0f);
        float pixel  = 1.0f / 0.9f;
        float height = 0, offset = 0;
        FrameFontGet(0, nullptr, &height, nullptr, &offset);
        EXPECT_NEAR(height, 18 * pixel, 1e-4);
        EXPECT_NEAR(offset, 4 * pixel, 1e-4);
    });
}

TEST_F(FrameFontTest, TheInterfaceScaleFollowsTheLevels) {
    struct Case {
        const char * name;
        i32          fontSet, uiLevel;
        float        scale;
    };
    const Case cases[] = {
        { "level 0", 0, 0, 1.0f },
        { "interface level -2 gives 0.8", 0, -2, 0.8f },
        { "level 2's font 0 over level 0's", 0, 2, 1.4f },
        { "beyond the highest level: int(20 x 1.30) / 10", 0, 6, 2.6f },
        { "another font set against set 0", 1, 0, 1.3f },
        // Levels the preferences set: any value keeps the scale above 0.
        { "interface level -12 stays at -9", 0, -12, 0.1f },
        { "the lowest integer", 0, -2147483647 - 1, 0.1f },
    };
    In([&] {
        Table();
        for (const Case & c : cases) {
            FrameFontSetFontSet(c.fontSet);
            FrameFontSetUiLevel(c.uiLevel);
            EXPECT_NEAR(FrameFontGetScale(), c.scale, 1e-5) << c.name;
        }
    });
}

TEST_F(FrameFontTest, TheDisplayLevelIsTheNearestRatioUpToTheFirstAbove) {
    struct Case {
        float displayScale;
        float height;   // font 0 at the chosen level
    };
    // Ratios over level 0: 1.2, 1.4, 1.6, 2.0.
    const Case cases[] = {
        { 1.0f, 10 }, { 1.09f, 10 }, { 1.15f, 12 }, { 1.45f, 14 }, { 1.75f, 16 }, { 1.85f, 20 }, { 3.0f, 20 },
    };
    In([&] {
        Table();
        for (const Case & c : cases) {
            FrameFontChooseDisplayLevel(c.displayScale);
            EXPECT_EQ(Height(0), c.height) << c.displayScale;
        }
    });
}

TEST_F(FrameFontTest, ASlotRegisteredTwiceAsserts) {
    In([] {
        Register(0, 0, 0, 10);
        EXPECT_ASSERTION(Register(0, 0, 0, 12), "data->fileCount == 0");
        const wchar_t *      names[1]  = { L"font.fnt" };
        const FrameFontRange ranges[1] = { { 32, 126 } };
        FrameFontInitialize(0, 0, 1, 0, Coord2u { 8, 16 }, 1, names, ranges, 0);
        EXPECT_ASSERTION(FrameFontInitialize(0, 0, 1, 0, Coord2u { 8, 16 }, 1, names, ranges, 0),
                         "data->fileCount == 0");
        EXPECT_ASSERTION(Register(0, 0, 2, 0), "extents.y");
    });
}

TEST_F(FrameFontTest, AFontWithFilesTakesItsHeightFromItsExtents) {
    In([] {
        // An empty name keeps its place among the ranges but adds no glyph file.
        const wchar_t *      names[3]  = { L"", nullptr, L"latin.fnt" };
        const FrameFontRange ranges[3] = { { 32, 63 }, { 64, 95 }, { 96, 126 } };
        FrameFontInitialize(0, 0, 0, 0x100, Coord2u { 9, 17 }, 3, names, ranges, -2);
        float height = 0, offset = 0;
        u32   flags  = 0;
        FrameFontGet(0, nullptr, &height, &flags, &offset);
        EXPECT_EQ(height, 17.0f);
        EXPECT_EQ(flags, 0x100u);
        EXPECT_EQ(offset, -2.0f);
    });
}

TEST_F(FrameFontTest, SelectionChangesFlushTheResolvedFonts) {
    struct Case {
        const char *          name;
        std::function<void()> change;
        bool                  flushes;
    };
    const Case cases[] = {
        { "the same font set", [] { FrameFontSetFontSet(0); }, true },
        { "the same interface level", [] { FrameFontSetUiLevel(0); }, true },
        { "the same text level", [] { FrameFontSetTextLevel(0); }, false },
        { "another text level", [] { FrameFontSetTextLevel(1); }, true },
        { "the same display level", [] { FrameFontChooseDisplayLevel(1.0f); }, false },
        { "another display level", [] { FrameFontChooseDisplayLevel(2.0f); }, true },
        { "a flush", [] { FrameFontFlush(); }, true },
    };
    In([&] {
        Table();
        for (const Case & c : cases) {
            HGrFont   before, after;
            CRefObj * old = FontObject(0, &before);
            c.change();
            EXPECT_EQ(FontObject(0, &after) != old, c.flushes) << c.name;
            HandleClose(before);
            HandleClose(after);
        }
    });
}

} // namespace
