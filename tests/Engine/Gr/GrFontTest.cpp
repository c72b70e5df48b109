// GrFontTest: fonts: ranges served by their codes, escapes in measuring, missing and malformed range files, the cache flush.
#include "Engine/Gr/GrFont.h"

#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexSheet.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GrFontTestNs {

// Range files written from the glyph layout: each glyph a solid box, top
// offset 0, as a two-level glyph starting opaque with one run.
class FontRangeWriter {
public:
    void Glyph (unsigned width, unsigned height) {
        Number(0);
        Number(width - 1);
        Number(height - 1);
        Nibble(15);
        unsigned length = width * height;
        if (length <= 15) {
            Nibble(length - 1);
        }
        else {
            Nibble(15);
            unsigned rest = length - 16;
            for (; rest >= 15; rest -= 15)
                Nibble(15);
            Nibble(rest);
        }
        m_odd = false;     // a glyph ends on a byte
    }
    std::string Bytes () const { return m_bytes; }

private:
    void Nibble (unsigned v) {
        if (!m_odd)
            m_bytes.push_back((char)(v & 0xF));
        else
            m_bytes.back() = (char)(m_bytes.back() | v << 4);
        m_odd = !m_odd;
    }
    void Number (unsigned v) {
        if (v < 8) {
            Nibble(v);
            return;
        }
        Nibble(8 | (v & 7));
        Nibble(v >> 3);
    }
    std::string m_bytes;
    bool        m_odd = false;
};

static void FontWriteFile (const std::wstring & path, const std::string & bytes) {
    FILE * file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Ten digits 5 x 8, in a font of cell 8 x 12: space advance (12 + 3) / 4 = 3.
static std::string FontDigits () {
    FontRangeWriter w;
    for (int i = 0; i < 10; ++i)
        w.Glyph(5, 8);
    return w.Bytes();
}

static u32 s_fontTestNow;
static u32 FontTestClock () {
    return s_fontTestNow;
}

class GrFontTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        m_folder = TestScratchFolder(L"GrFontTest");
        GrFontSetClockForTest(FontTestClock);
        s_fontTestNow = 1000;
        GrFontFrameUpdate();
    }
    void TearDown () override {
        GrFontSetClockForTest(nullptr);
        TestRemoveTree(m_folder);
        GrTestContext::Fixture::TearDown();
    }
    // The width in pixels of text measured at the font's own height.
    static float Measure (HGrFont font, const wchar_t * text, u32 flags, u32 * chars = nullptr) {
        Coord2u extents;
        GrFontGetExtents(font, &extents);
        u32   count = 0;
        float width = -1;
        GrFontMeasureText(font, text, (u32)wcslen(text), 1e9f, (float)extents.y, flags, &count, &width);
        if (chars)
            *chars = count;
        return width;
    }
    std::wstring File (const wchar_t * name) { return m_folder + L"\\" + name; }

    std::wstring m_folder;
};

TEST_F(GrFontTest, RangeServesItsCodesOnly) {
    FontWriteFile(File(L"digits.rng"), FontDigits());
    HGrFont font = GrFontCreateWithExtents({ 8, 12 });
    GrFontAddRange(font, 0x30, 0x3A, File(L"digits.rng").c_str());
    EXPECT_FLOAT_EQ(Measure(font, L"0", 0), 5);
    EXPECT_FLOAT_EQ(Measure(font, L"9", 0), 5);
    // The colon is past the range and the slash before it: both measure as spaces.
    EXPECT_FLOAT_EQ(Measure(font, L":", 0), 3);
    EXPECT_FLOAT_EQ(Measure(font, L"/", 0), 3);
    HandleClose(font);
}

TEST_F(GrFontTest, EscapesMarkTheNextCharacter) {
    HGrFont font = GrFontCreate();
    u32     chars;
    float   abc = Measure(font, L"ABC", 0);
    EXPECT_FLOAT_EQ(Measure(font, L"A_BC", GR_FONT_TEXT_ESCAPE, &chars), abc);
    EXPECT_EQ(chars, 4u);
    // Without the flag the underscore is a glyph of its own.
    EXPECT_GT(Measure(font, L"A_BC", 0), abc);
    // Two underscores show one.
    EXPECT_FLOAT_EQ(Measure(font, L"A__B", GR_FONT_TEXT_ESCAPE, &chars), Measure(font, L"A_B", 0));
    EXPECT_EQ(chars, 4u);
    HandleClose(font);
}

TEST_F(GrFontTest, MeasuringScalesToTheCallersUnitsAndStopsAtTheLimit) {
    HGrFont font = GrFontCreateWithExtents({ 8, 12 });
    u32     chars = 0;
    float   width = 0;
    // Spaces only: 3 pixels each.
    GrFontMeasureText(font, L"::::", 4, 1e9f, 24, 0, &chars, &width);
    EXPECT_EQ(chars, 4u);
    EXPECT_FLOAT_EQ(width, 24);
    // Limit (12 x 7 + 6) / 12 = 7 pixels: two spaces end at 6, the third at 9.
    GrFontMeasureText(font, L"::::", 4, 7, 12, 0, &chars, &width);
    EXPECT_EQ(chars, 2u);
    EXPECT_FLOAT_EQ(width, 6);
    // A 0 code ends the text.
    GrFontMeasureText(font, L"::\0:", 4, 1e9f, 12, 0, &chars, &width);
    EXPECT_EQ(chars, 2u);
    HandleClose(font);
}

struct FontBadRange {
    const char * what;
    bool         write;
    std::string  bytes;
};

TEST_F(GrFontTest, MissingOrMalformedRangeMeasuresAsSpacesAndLogsOnce) {
    std::string digits = FontDigits();
    size_t      glyph  = digits.size() / 10;
    // The last digit replaced by a 1 x 1 glyph whose run is 16.
    std::string overrun = digits.substr(0, 9 * glyph) + std::string("\x00\x00\x0F", 3);
    const FontBadRange cases[] = {
        { "missing", false, "" },
        { "truncated", true, digits.substr(0, digits.size() - 1) },
        { "more glyphs than codes", true, digits + digits.substr(0, glyph) },
        { "a run past its glyph", true, overrun },
    };
    for (const FontBadRange & c : cases) {
        std::wstring path = File(L"bad.rng");
        DeleteFileW(path.c_str());
        if (c.write)
            FontWriteFile(path, c.bytes);
        CTestLogCapture log;
        HGrFont         font = GrFontCreateWithExtents({ 8, 12 });
        GrFontAddRange(font, 0x30, 0x3A, path.c_str());
        EXPECT_FLOAT_EQ(Measure(font, L"01", 0), 6) << c.what;
        EXPECT_FLOAT_EQ(Measure(font, L"5", 0), 3) << c.what;
        EXPECT_EQ(log.Count(L"Failed to load font range 0x30 - 0x3a"), 1) << c.what;
        HandleClose(font);
    }
}

TEST_F(GrFontTest, IdleRangesAreDroppedAfterFiveMinutes) {
    FontWriteFile(File(L"kept.rng"), FontDigits());
    FontWriteFile(File(L"gone.rng"), FontDigits());
    HGrFont kept = GrFontCreateWithExtents({ 8, 12 });
    HGrFont gone = GrFontCreateWithExtents({ 8, 12 });
    GrFontAddRange(kept, 0x30, 0x3A, File(L"kept.rng").c_str());
    GrFontAddRange(gone, 0x30, 0x3A, File(L"gone.rng").c_str());
    EXPECT_FLOAT_EQ(Measure(kept, L"0", 0), 5);
    EXPECT_FLOAT_EQ(Measure(gone, L"0", 0), 5);
    // Without its file a dropped range cannot come back: it then measures as a space.
    DeleteFileW(File(L"gone.rng").c_str());

    s_fontTestNow = 1000 + 299999;
    GrFontFrameUpdate();
    GrFontFlushCaches();
    EXPECT_FLOAT_EQ(Measure(gone, L"0", 0), 5);  // still held; this use renews it
    EXPECT_FLOAT_EQ(Measure(kept, L"0", 0), 5);

    s_fontTestNow += 300001;
    GrFontFrameUpdate();
    GrFontFlushCaches();
    CTestLogCapture log;
    EXPECT_FLOAT_EQ(Measure(gone, L"0", 0), 3);
    EXPECT_EQ(log.Count(L"Failed to load font range"), 1);
    // A dropped range whose file is there is read again.
    EXPECT_FLOAT_EQ(Measure(kept, L"0", 0), 5);
    EXPECT_EQ(log.Count(L"Failed to load font range"), 1);
    HandleClose(kept);
    HandleClose(gone);
}

TEST_F(GrFontTest, ExtentsOfTheBuiltInFont) {
    HGrFont font = GrFontCreate();
    Coord2u extents;
    GrFontGetExtents(font, &extents);
    EXPECT_EQ(extents.x, 18u);
    EXPECT_EQ(extents.y, 21u);
    HandleClose(font);
}

//============================================================================
// Text models
//============================================================================
static const float kFontOpenClip[4] = { -10000, 10000, 10000, -10000 };

static u32 FontPageUsedTexels (u32 page) {
    CIGrTextureSheet * sheet = GrFontPageForTest(page);
    return sheet ? sheet->m_packer.m_totalTexels - sheet->m_packer.m_freeTexels : 0;
}

// The side the glyph layout gives a band of that many texels: a power of two, 4 to 256.
static u32 FontBandSide (u32 texels) {
    u32 side = 4;
    while (side < texels && side < 256)
        side *= 2;
    return side;
}

TEST_F(GrFontTest, SingleLineIsOneSubmodelPlacedInStepsOf4) {
    HGrFont font = GrFontCreate();
    float   width;
    u32     chars;
    GrFontMeasureText(font, L"Hello", 5, 1e9f, 21, 0, &chars, &width);
    HGrModel model = GrFontBuildModel(font, L"Hello", 5, 21, { 0, 0 }, kFontOpenClip, 0xFFFFFFFF, 0);
    ASSERT_NE(model, nullptr);
    CGrModel * m = IGrModelFromHandle(model);
    ASSERT_EQ(m->m_submodel.Count(), 1u);
    EXPECT_EQ(m->m_submodel[0].materialFlags, 0x20003E0u);
    EXPECT_EQ(m->m_sortGroup, 6u);

    // One band 32 rows high (21 + 1 rounded up); its image is as wide as the
    // band, and only whole steps of 4 rows of it are placed.
    ASSERT_GE(GrFontPageCountForTest(), 1u);
    u32 imageWidth = FontBandSide((u32)width + 2);
    imageWidth     = imageWidth > 32 ? imageWidth : 32;
    u32 used       = FontPageUsedTexels(GrFontPageCountForTest() - 1);
    ASSERT_EQ(used % imageWidth, 0u);
    u32 rows = used / imageWidth;
    EXPECT_EQ(rows % 4, 0u);
    EXPECT_GE(rows, 21u);
    EXPECT_LE(rows, 32u);

    // Released, the model gives its rectangle back to the page.
    HandleClose(model);
    EXPECT_EQ(FontPageUsedTexels(GrFontPageCountForTest() - 1), 0u);
    HandleClose(font);
}

TEST_F(GrFontTest, LongLineSpansBandsOnOnePage) {
    HGrFont      font = GrFontCreate();
    std::wstring text(40, L'M');
    HGrModel     model = GrFontBuildModel(font, text.c_str(), (u32)text.size(), 21, { 0, 0 }, kFontOpenClip,
                                          0xFF80FF80, GR_FONT_TEXT_UNDERLINE);
    ASSERT_NE(model, nullptr);
    CGrModel * m = IGrModelFromHandle(model);
    EXPECT_EQ(m->m_submodel.Count(), 1u);
    // Two or more bands of 32 rows stacked on a page image 256 wide.
    u32 used = FontPageUsedTexels(GrFontPageCountForTest() - 1);
    EXPECT_EQ(used % 256, 0u);
    EXPECT_GE(used / 256, 64u);
    HandleClose(model);
    EXPECT_EQ(FontPageUsedTexels(GrFontPageCountForTest() - 1), 0u);
    HandleClose(font);
}

TEST_F(GrFontTest, GlyphTexelsLandOneColumnInFromTheBandsLeftEdge) {
    // One solid 5 x 8 glyph at the top of a 12-row cell, drawn 12 high:
    // the band is 8 x 16 (5 + 2 columns, 12 + 1 rows, rounded up) and
    // starts one column left of the text, so the glyph covers columns 1 to 5
    // and rows 0 to 7 of the page image, placed 16 x 16 (12 rows kept, in steps of 4).
    FontRangeWriter w;
    w.Glyph(5, 8);
    FontWriteFile(File(L"box.rng"), w.Bytes());
    HGrFont font = GrFontCreateWithExtents({ 8, 12 });
    GrFontAddRange(font, 0x30, 0x31, File(L"box.rng").c_str());
    u32 before = GrFontPageCountForTest() ? FontPageUsedTexels(GrFontPageCountForTest() - 1) : 0;
    HGrModel model = GrFontBuildModel(font, L"0", 1, 12, { 0, 0 }, kFontOpenClip, 0xFFFFFFFF, 0);
    ASSERT_NE(model, nullptr);
    CIGrTextureSheet * sheet = GrFontPageForTest(GrFontPageCountForTest() - 1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(FontPageUsedTexels(GrFontPageCountForTest() - 1) - before, 16u * 16u);

    // Find the rectangle by its ink: the only opaque texels on the page.
    CIGrTexture2dData * data = IGrTexture2dGetData(sheet->m_texture);
    void *              bits;
    u32                 format;
    Coord2u             dims;
    data->GetLevel(0, &bits, &format, &dims);
    ASSERT_NE(bits, nullptr);
    ASSERT_EQ(dims.x, 256u);
    const u16 * texels = (const u16 *)bits;
    u32 minX = 256, minY = 256, maxX = 0, maxY = 0, count = 0;
    for (u32 y = 0; y < 256; ++y) {
        for (u32 x = 0; x < 256; ++x) {
            if (texels[y * 256 + x] != 0xFFFF)
                continue;
            minX = x < minX ? x : minX;
            minY = y < minY ? y : minY;
            maxX = x > maxX ? x : maxX;
            maxY = y > maxY ? y : maxY;
            ++count;
        }
    }
    EXPECT_EQ(count, 40u);
    EXPECT_EQ(maxX - minX + 1, 5u);
    EXPECT_EQ(maxY - minY + 1, 8u);
    // Around the ink the band is clear: white at alpha 0.
    ASSERT_GE(minX, 1u);
    EXPECT_EQ(texels[minY * 256 + minX - 1], 0x0FFF);
    EXPECT_EQ(texels[(maxY + 1) * 256 + minX], 0x0FFF);
    EXPECT_EQ(texels[minY * 256 + maxX + 1], 0x0FFF);
    // The band's first column, left of the ink, starts the rectangle: it is 16-aligned.
    EXPECT_EQ((minX - 1) % 16, 0u);
    EXPECT_EQ(minY % 16, 0u);
    HandleClose(model);
    HandleClose(font);
}

TEST_F(GrFontTest, FrameStepCountsTheGlyphPagesAsFontWork) {
    HGrFont  font  = GrFontCreate();
    HGrModel model = GrFontBuildModel(font, L"Hello", 5, 21, { 0, 0 }, kFontOpenClip, 0xFFFFFFFF, 0);
    ASSERT_NE(model, nullptr);
    u32 pages  = GrFontPageCountForTest();
    u32 before = GrPerfGetCounter(GR_COUNTER_FONT_WORK, GR_PERIOD_CURRENT);
    GrFontFrameUpdate();
    EXPECT_GE(pages, 1u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FONT_WORK, GR_PERIOD_CURRENT) - before, pages);
    HandleClose(model);
    HandleClose(font);
}

TEST_F(GrFontTest, NothingVisibleBuildsNoModel) {
    HGrFont     font    = GrFontCreate();
    const float away[4] = { 5000, 10000, 6000, -10000 };
    EXPECT_EQ(GrFontBuildModel(font, L"Hello", 5, 21, { 0, 0 }, away, 0xFFFFFFFF, 0), nullptr);
    HandleClose(font);
}

} // namespace GrFontTestNs
