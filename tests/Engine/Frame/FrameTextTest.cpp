// FrameTextTest: text styles, line breaking, vertical and horizontal placement at two pixel sizes, pens and models.
#include "FrameFontTestFixture.h"

#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexSheet.h"

namespace {

// Style 0: font 0, built in, 14 pixels. Style 1: font 1, 14 pixels with its baseline 3 pixels up.
class FrameTextTest : public FrameFontFixture {
protected:
    static void Styles () {
        Register(0, 0, 0, 14);
        Register(0, 0, 1, 14, 3);
        FrameTextStyleRegister(0, 0, 0, 0xFFFFFFFF, L"Body");
        FrameTextStyleRegister(1, 1, 0, 0xFF00FF00, L"Emphasis");
    }

    // The width the graphics font gives the text at 14 pixels: the reference for the widths below.
    static float Width (const std::wstring & text, u32 renderFlags = 0) {
        HGrFont font;
        FrameFontGet(0, &font, nullptr, nullptr, nullptr);
        u32   chars = 0;
        float width = 0;
        GrFontMeasureText(font, text.c_str(), (u32)text.size(), 1e30f, 14.0f, renderFlags, &chars, &width);
        HandleClose(font);
        return width;
    }

    struct Laid {
        std::vector<std::wstring>  lines;
        std::vector<FrameTextLine> records;
        u32                        chars = 0;
    };
    static Laid Lay (const std::wstring & text, const FrameRectF & rect, u32 layoutFlags, i32 style = 0,
                     Vec2 * pen = nullptr) {
        TArray<FrameTextLine> lineData;
        Laid                  laid;
        FrameTextParams       params = { FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_LINE_DATA, nullptr, &laid.chars,
                                         &lineData, pen };
        if (pen)
            params.flags |= FRAME_TEXT_PARAM_PEN;
        FrameTextBuild(0, text.c_str(), (u32)-1, rect, layoutFlags, style, 0, 0, &params, nullptr);
        for (const FrameTextLine & line : lineData) {
            laid.lines.push_back(std::wstring(line.text, line.drawn));
            laid.records.push_back(line);
        }
        return laid;
    }
};

TEST_F(FrameTextTest, LinesBreakWhereTheRulesAllow) {
    struct Case {
        const char *              name;
        std::wstring              text;
        std::wstring              fits;     // the width is this text's
        u32                       layoutFlags;
        std::vector<std::wstring> lines;
        u32                       chars;
    };
    const Case cases[] = {
        { "the first word and part of the second", L"hello world", L"hello wo", 0, { L"hello", L"world" }, 11 },
        { "\"(\" before a space never ends a line", L"xxxxxxxx cd( ef", L"xxxxxxxx cd( e", 0,
          { L"xxxxxxxx", L"cd( ef" }, 15 },
        { "a newline ends a line", L"ab\ncd", L"ab cd ef", 0, { L"ab", L"cd" }, 5 },
        { "Japanese breaks between any two characters", L"\x3042\x3044\x3046\x3048\x304A",
          L"\x3042\x3044\x3046", 0, { L"\x3042\x3044\x3046", L"\x3048\x304A" }, 5 },
        { "never before U+3001", L"\x3042\x3044\x3001\x3046\x3048", L"\x3042\x3044", 0,
          { L"\x3042", L"\x3044\x3001", L"\x3046\x3048" }, 5 },
        { "never before U+3002", L"\x3042\x3044\x3002\x3046", L"\x3042\x3044", 0,
          { L"\x3042", L"\x3044\x3002", L"\x3046" }, 4 },
        { "never after U+300C", L"\x3042\x3044\x300C\x3046\x3048", L"\x3042\x3044\x300C", 0,
          { L"\x3042\x3044", L"\x300C\x3046\x3048" }, 5 },
        { "a long word is cut hard", L"abcdefghij", L"abcd", 0, { L"abcd", L"efgh", L"ij" }, 10 },
        { "flag 0x10: one line, the characters consumed", L"hello world again", L"hello w", FRAME_TEXT_ONE_LINE,
          { L"hello w" }, 7 },
    };
    In([&] {
        Styles();
        for (const Case & c : cases) {
            // Room for ten lines; half a unit more than the fitting text, none of the next character's.
            FrameRectF rect = { 0, 0, Width(c.fits) + 0.5f, 160 };
            Laid       laid = Lay(c.text, rect, c.layoutFlags);
            EXPECT_EQ(laid.lines, c.lines) << c.name;
            EXPECT_EQ(laid.chars, c.chars) << c.name;
        }
    });
}

TEST_F(FrameTextTest, TextBeyondTheLinesThatFitIsLeftOver) {
    In([] {
        Styles();
        // 40 units hold round(42 / 16) = 3 lines of 14.
        Laid laid = Lay(L"a b c d e", FrameRectF { 0, 0, Width(L"a") + 0.5f, 40 }, 0);
        EXPECT_EQ(laid.lines, (std::vector<std::wstring> { L"a", L"b", L"c" }));
        EXPECT_EQ(laid.chars, 6u);
    });
}

TEST_F(FrameTextTest, ALongWordAfterAPenMovesToTheNextLine) {
    In([] {
        Styles();
        float width = Width(L"abcde") + 0.5f;
        // The previous run ended two characters in: the word does not fit the rest of the line, so the
        // first line takes nothing and the word starts the next.
        Vec2 pen  = { Width(L"xx"), 0 };
        Laid laid = Lay(L"abcdefgh", FrameRectF { 0, 0, width, 100 }, 0, 0, &pen);
        EXPECT_EQ(laid.lines, (std::vector<std::wstring> { L"", L"abcde", L"fgh" }));
        // The pen ends after the last line, three lines down (each 14 + 2 units at one unit per pixel).
        EXPECT_NEAR(pen.x, Width(L"fgh"), 1e-4);
        EXPECT_NEAR(pen.y, -32.0f, 1e-4);
        // A short run continues the line where the pen stands.
        Vec2 next = { Width(L"xx"), 0 };
        laid      = Lay(L"ab", FrameRectF { 0, 0, width, 100 }, 0, 0, &next);
        ASSERT_EQ(laid.lines, (std::vector<std::wstring> { L"ab" }));
        EXPECT_NEAR(laid.records[0].x0, MathRoundF(Width(L"xx")), 1e-4);
        EXPECT_NEAR(next.x, Width(L"xx") + Width(L"ab"), 1e-4);
    });
}

TEST_F(FrameTextTest, TheBlockIsPlacedByTheLayoutFlagsAtBothPixelSizes) {
    struct Case {
        const char * name;
        u32          display;       // width of a 4:3 display
        u32          layoutFlags;
        i32          style;
        float        y0[3];         // bottoms of the three line boxes
    };
    // In a rect from y 0 to 100. One unit per pixel: lines of 14 step by 16. At 800 x 600 a pixel is 10/9
    // units: lines of 15.556 step by 17.778 (h + 2 pixels) while the start keeps its 2-unit gaps, and every
    // box snaps to whole pixels.
    const Case cases[] = {
        { "top", 1024, 0, 0, { 86, 70, 54 } },
        { "0x8: the last line on the bottom edge", 1024, FRAME_TEXT_BOTTOM, 0, { 32, 16, 0 } },
        { "0x8 with a baseline 3 up", 1024, FRAME_TEXT_BOTTOM, 1, { 35, 19, 3 } },
        { "0x4: centred", 1024, FRAME_TEXT_CENTER_Y, 0, { 59, 43, 27 } },
        { "0x8 before 0x4", 1024, FRAME_TEXT_BOTTOM | FRAME_TEXT_CENTER_Y, 0, { 32, 16, 0 } },
        { "top, pixel 10/9", 800, 0, 0, { 76 * 10 / 9.0f, 60 * 10 / 9.0f, 44 * 10 / 9.0f } },
        { "0x8, pixel 10/9", 800, FRAME_TEXT_BOTTOM, 0, { 32 * 10 / 9.0f, 16 * 10 / 9.0f, 0 } },
        { "0x4, pixel 10/9", 800, FRAME_TEXT_CENTER_Y, 0, { 54 * 10 / 9.0f, 38 * 10 / 9.0f, 22 * 10 / 9.0f } },
    };
    In([&] {
        Styles();
        for (const Case & c : cases) {
            FrameComputeMetrics(c.display, c.display * 3 / 4, 1.0f);
            float h    = 14 * FrameGetPixelSize();
            Laid  laid = Lay(L"aa\nbb\ncc", FrameRectF { 0, 0, 200, 100 }, c.layoutFlags, c.style);
            ASSERT_EQ(laid.records.size(), 3u) << c.name;
            for (unsigned i = 0; i < 3; ++i) {
                EXPECT_NEAR(laid.records[i].y0, c.y0[i], 1e-3) << c.name << " line " << i;
                EXPECT_NEAR(laid.records[i].y1, c.y0[i] + h, 1e-3) << c.name << " line " << i;
                EXPECT_EQ(laid.records[i].x0, 0.0f) << c.name;
            }
        }
    });
}

TEST_F(FrameTextTest, LinesAlignLeftCentredOrRight) {
    struct Case {
        u32   layoutFlags;
        float x0;       // of "ab" in a rect from x 10 to 110, before snapping
    };
    In([] {
        Styles();
        float      w       = Width(L"ab");
        const Case cases[] = {
            { 0, 10 },
            { FRAME_TEXT_CENTER_X, 60 - w / 2 },
            { FRAME_TEXT_RIGHT, 110 - w },
            { FRAME_TEXT_RIGHT | FRAME_TEXT_CENTER_X, 110 - w },
        };
        for (const Case & c : cases) {
            Laid laid = Lay(L"ab", FrameRectF { 10, 0, 110, 50 }, c.layoutFlags);
            ASSERT_EQ(laid.records.size(), 1u);
            EXPECT_NEAR(laid.records[0].x0, MathRoundF(c.x0), 1e-4) << c.layoutFlags;
            EXPECT_NEAR(laid.records[0].x1 - laid.records[0].x0, w, 1e-4) << c.layoutFlags;
        }
    });
}

TEST_F(FrameTextTest, MeasuringGivesTheLinesExtentAndModelsComeOnePerLine) {
    In([] {
        Styles();
        FrameRectF rect = { 0, 0, Width(L"hello") + 0.5f, 100 };
        Vec2       size = FrameMeasureText(0, L"hello hell", (u32)-1, rect, 0, 0, 0, nullptr);
        EXPECT_NEAR(size.x, Width(L"hello"), 1e-4);
        EXPECT_NEAR(size.y, 14 + 2 + 14, 1e-4);
        Vec2 none = FrameMeasureText(0, L"", (u32)-1, rect, 0, 0, 0, nullptr);
        EXPECT_EQ(none.x, 0.0f);
        EXPECT_EQ(none.y, 0.0f);

        // Each line's model lies in its line box; the graphics core clips to whole glyph texels, which are
        // smaller than a frame unit here.
        TArray<HGrModel>      models;
        TArray<FrameTextLine> lines;
        FrameTextParams       params = { FRAME_TEXT_PARAM_LINE_DATA, nullptr, nullptr, &lines, nullptr };
        FrameTextBuild(0, L"hello hell", (u32)-1, rect, 0, 1, 0, 0, &params, &models);
        ASSERT_EQ(models.Count(), 2u);
        ASSERT_EQ(lines.Count(), 2u);
        for (unsigned i = 0; i < 2; ++i) {
            const CGrModel * object = IGrModelFromHandle(models[i]);
            ASSERT_GE(object->m_submodel.Count(), 1u);
            const CGrGeosetData * data = object->m_submodel[0].geoset->data;
            ASSERT_EQ(data->vertexSize, 5 * sizeof(float));
            const float * v = (const float *)data->vertices.Data();
            for (unsigned n = 0; n < data->vertexCount; ++n, v += 5) {
                EXPECT_GE(v[0], lines[i].x0 - 1) << "line " << i;
                EXPECT_LE(v[0], lines[i].x1 + 1) << "line " << i;
                EXPECT_GE(v[1], lines[i].y0 - 1) << "line " << i;
                EXPECT_LE(v[1], lines[i].y1 + 1) << "line " << i;
            }
            HandleClose(models[i]);
        }
    });
}

TEST_F(FrameTextTest, OfTheExclusiveRenderingBitsTheFirstInOrderStays) {
    struct Case {
        u32  renderFlags, styleFlags;
        bool extraSpace;    // bit 0x1, the one the measured width shows
    };
    const Case cases[] = {
        { 0x1 | 0x8, 0, true },
        { 0x8, 0x1, true },
        { 0x40 | 0x10, 0x1, true },
        { 0x8 | 0x10, 0, false },
    };
    In([&] {
        Styles();
        const std::wstring text  = L"spacing";
        float              plain = Width(text), spaced = Width(text, GR_FONT_TEXT_EXTRA_SPACE);
        ASSERT_GT(spaced, plain);
        for (const Case & c : cases) {
            FrameTextStyleRegister(2, 0, c.styleFlags, 0xFFFFFFFF, nullptr);
            Vec2 size = FrameMeasureText(0, text.c_str(), (u32)-1, FrameRectF { 0, 0, 500, 50 }, 0, 2, c.renderFlags,
                                         nullptr);
            EXPECT_NEAR(size.x, c.extraSpace ? spaced : plain, 1e-4) << c.renderFlags << " " << c.styleFlags;
        }
    });
}

TEST_F(FrameTextTest, TheDefaultStyleIsTheFramesOwn) {
    In([] {
        Styles();
        FrameId frame = Make("frame");
        FrameSetTextStyle(frame, 1);
        // Style 1's font sits 3 units up: the single line's box starts at 86 + 3 in a rect up to 100.
        TArray<FrameTextLine> lines;
        FrameTextParams       params = { FRAME_TEXT_PARAM_LINE_DATA, nullptr, nullptr, &lines, nullptr };
        TArray<HGrModel>      models;
        // Layers are filled only while the frame builds them.
        FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT)
                FrameSetLayerText(frame, L"ab", (u32)-1, FrameRectF { 0, 0, 100, 100 }, 0, 0, 0, &params, &models,
                                  6);
            return FrameCallNext(hdr, data, result);
        };
        FrameSetRect(frame, Vec2 { 0, 0 }, Vec2 { 100, 100 });
        FrameLayoutProcess();
        FrameContentUpdate(0.0f);
        FrameScripts().on[0] = nullptr;
        ASSERT_EQ(lines.Count(), 1u);
        EXPECT_EQ(lines[0].y0, 89.0f);
        EXPECT_EQ(models.Count(), 1u) << "the caller keeps its models";
        for (HGrModel model : models)
            HandleClose(model);
        FrameTextBuild(frame, L"ab", (u32)-1, FrameRectF { 0, 0, 100, 100 }, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0,
                       &params, nullptr);
        ASSERT_EQ(lines.Count(), 2u);
        EXPECT_EQ(lines[1].y0, 89.0f);
        FrameTextBuild(frame, L"ab", (u32)-1, FrameRectF { 0, 0, 100, 100 }, 0, 0, 0, 0, &params, nullptr);
        ASSERT_EQ(lines.Count(), 3u);
        EXPECT_EQ(lines[2].y0, 86.0f) << "style 0 named";
        EXPECT_ASSERTION(FrameSetLayerText(frame, L"ab", (u32)-1, FrameRectF { 0, 0, 100, 100 }, 0, 0, 0, &params,
                                           nullptr, 10),
                         "layer < FRAME_CONTENT_LAYERS");
    });
}

// The record form draws into the text layer, adopting its models unless the caller keeps them.
TEST_F(FrameTextTest, TheRecordFormDrawsIntoTheTextLayer) {
    In([] {
        Styles();
        FrameId          frame = Make("frame");
        TArray<HGrModel> kept;
        bool             keep = false;
        FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
                FrameTextRecord record = { L"a b", (u32)-1, 0, 0, 100, 100, { 0, 0, 0xFFFFFFFF, 0, 0 }, nullptr,
                                           keep ? &kept : nullptr };
                FrameSetLayerTextEx(frame, record);
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameSetRect(frame, Vec2 { 0, 0 }, Vec2 { 100, 100 });
        FrameLayoutProcess();
        FrameContentUpdate(0.0f);
        const TArray<HGrModel> & layer = FrameLookup(frame)->content.m_layers[FRAME_TEXT_LAYER];
        ASSERT_EQ(layer.Count(), 1u);
        EXPECT_EQ(kept.Count(), 0u);
        keep = true;
        FrameClearContent(frame);
        FrameContentUpdate(0.0f);
        FrameScripts().on[0] = nullptr;
        ASSERT_EQ(layer.Count(), 1u);
        ASSERT_EQ(kept.Count(), 1u);
        EXPECT_NE(layer[0], kept[0]) << "the layer holds a duplicate";
        HandleClose(kept[0]);
    });
}

// The texel of the last glyph page at (x, y): where the text models' bands are placed.
static u16 * FramePageTexel (u32 x, u32 y) {
    CIGrTextureSheet * sheet = GrFontPageForTest(GrFontPageCountForTest() - 1);
    if (!sheet || !sheet->m_texture)
        return nullptr;
    void *  bits   = nullptr;
    u32     format = 0;
    Coord2u dims   = {};
    IGrTexture2dGetData(sheet->m_texture)->GetLevel(0, &bits, &format, &dims);
    return bits && x < dims.x && y < dims.y ? (u16 *)bits + y * dims.x + x : nullptr;
}

// A frame whose text layer is rebuilt with the same text does not draw the text onto the glyph page again: a texel
// of its band changed since stays changed. Changed text is drawn anew, and the old text's rectangle given back.
TEST_F(FrameTextTest, ARebuildWithTheSameTextDrawsNothingOntoTheGlyphPageAgain) {
    In([] {
        Styles();
        FrameId         frame = Make("frame");
        const wchar_t * text  = L"Hello";
        FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT
                && (((const FrameBuildContent *)data)->layers & (1u << FRAME_TEXT_LAYER)))
                FrameSetLayerText(frame, text, (u32)-1, FrameRectF { 0, 0, 200, 40 }, 0, 0, 0, nullptr, nullptr,
                                  FRAME_TEXT_LAYER);
            return FrameCallNext(hdr, data, result);
        };
        FrameSetRect(frame, Vec2 { 0, 0 }, Vec2 { 200, 40 });
        FrameLayoutProcess();
        FrameContentUpdate(0.0f);
        const TArray<HGrModel> & layer = FrameLookup(frame)->content.m_layers[FRAME_TEXT_LAYER];
        ASSERT_EQ(layer.Count(), 1u);
        // The band's first texel: its rectangle is the page's first, at the corner.
        u16 * texel = FramePageTexel(0, 0);
        ASSERT_NE(texel, nullptr);
        const u16 drawn = *texel;
        *texel          = (u16)(drawn ^ 0x5A5A);

        FrameClearContentLayers(frame, 1u << FRAME_TEXT_LAYER);
        FrameContentUpdate(0.0f);
        ASSERT_EQ(layer.Count(), 1u);
        EXPECT_EQ(*FramePageTexel(0, 0), (u16)(drawn ^ 0x5A5A)) << "the same text was drawn onto the page again";

        // Changed text is drawn anew beside the old, whose rectangle is given back once the new one is built.
        CIGrRectangleSheet & packer = GrFontPageForTest(GrFontPageCountForTest() - 1)->m_packer;
        const u32            used   = packer.m_totalTexels - packer.m_freeTexels;
        text                        = L"Help!";
        FrameClearContentLayers(frame, 1u << FRAME_TEXT_LAYER);
        FrameContentUpdate(0.0f);
        FrameScripts().on[0] = nullptr;
        ASSERT_EQ(layer.Count(), 1u);
        EXPECT_EQ(*FramePageTexel(0, 0), (u16)(drawn ^ 0x5A5A));
        EXPECT_EQ(packer.m_totalTexels - packer.m_freeTexels, used);
    });
}

TEST_F(FrameTextTest, StylesResolveByNumberAndTagAndFramesInheritThem) {
    In([] {
        Styles();
        FrameTextStyleRegister(4, 1, 0x40, 0xFF0000FF, L"Header1");
        EXPECT_EQ(FrameTextStyleFind(L"header1"), 4);
        EXPECT_EQ(FrameTextStyleFind(L"emphasis"), 1);
        EXPECT_EQ(FrameTextStyleFind(L"Footer"), -1);
        // Slots grown on the way hold white font-0 styles; a number past the last is the last.
        EXPECT_EQ(FrameTextStyleGet(2)->color, 0xFFFFFFFFu);
        EXPECT_EQ(FrameTextStyleGet(2)->font, 0u);
        EXPECT_EQ(FrameTextStyleGet(9)->color, 0xFF0000FFu);
        EXPECT_ASSERTION(FrameTextStyleRegister(5, 0, 0, 0x00FFFFFF, nullptr), "color.a != 0");

        FrameId parent = Make("parent");
        FrameScripts().log.clear();
        FrameSetTextStyle(parent, 4);
        EXPECT_EQ(TakeLog(), "parent:57");
        FrameId child = Make("child", parent);
        EXPECT_EQ(FrameLookup(child)->textStyle.m_style, 4u);
        EXPECT_EQ(FrameGetFontHeight(child), 14.0f);
        EXPECT_ASSERTION(FrameTextStyleGetFontHeight(FRAME_TEXT_STYLE_DEFAULT), "style != FRAME_TEXT_STYLE_DEFAULT");
    });
}

} // namespace
