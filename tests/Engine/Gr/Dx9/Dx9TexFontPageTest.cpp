// Dx9TexFontPageTest: text models drawn through the graphics core on the real Direct3D 9 device: text built again
// after its string, font or style changed draws as a fresh build of it, and glyphs added to a page while draws
// that read it are still queued leave both pictures as they were built.
#include "Base/Rtl/Handle.h"
#include "Dx9TestCoreFixture.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTexSheet.h"
#include "Engine/Gr/GrTrans.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace Dx9TexFontPageTest {

static const u32 WIDTH = 256, HEIGHT = 64;
static const u32 BACKGROUND = 0xFF203040;

// A range file of solid glyphs, each a box of width x height at the top of
// its cell: a two-level glyph that starts opaque and runs to its end.
static std::string FontBoxes (unsigned count, unsigned width, unsigned height) {
    std::string bytes;
    bool        odd    = false;
    auto        nibble = [&](unsigned v) {
        if (!odd)
            bytes.push_back((char)(v & 0xF));
        else
            bytes.back() = (char)(bytes.back() | v << 4);
        odd = !odd;
    };
    auto number = [&](unsigned v) {
        if (v < 8) {
            nibble(v);
            return;
        }
        nibble(8 | (v & 7));
        nibble(v >> 3);
    };
    for (unsigned g = 0; g < count; ++g) {
        number(0);
        number(width - 1);
        number(height - 1);
        nibble(15);
        unsigned rest = width * height - 1;
        nibble(rest < 15 ? rest : 15);
        if (rest >= 15) {
            for (rest -= 15; rest >= 15; rest -= 15)
                nibble(15);
            nibble(rest);
        }
        odd = false;
    }
    return bytes;
}

static u32 PageUsedTexels () {
    u32 used = 0;
    for (u32 p = 0; p < GrFontPageCountForTest(); ++p) {
        CIGrTextureSheet * sheet = GrFontPageForTest(p);
        used += sheet->m_packer.m_totalTexels - sheet->m_packer.m_freeTexels;
    }
    return used;
}

// What a text model is built from.
struct TextArgs {
    HGrFont         font;
    const wchar_t * text;
    float           height;
    Vec2            origin;
    u32             color;
    u32             flags;
};

class Dx9TexFontPages : public Dx9TestCoreFixture {
protected:
    Dx9TexFontPages () : Dx9TestCoreFixture(WIDTH, HEIGHT) {}

    void SetUp () override {
        Dx9TestCoreFixture::SetUp();
        if (IsSkipped())
            return;
        m_folder = TestScratchFolder(L"Dx9TexFontPages");
        for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
            GrTransformSetIdentity(t);
        // Screen pixels, y upward as the text models have them.
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{ 0.0f, 0.0f, (float)WIDTH, (float)HEIGHT }, 1.0f);
    }
    void TearDown () override {
        for (HGrModel model : m_models)
            GrModelClose(model);
        m_models.clear();
        for (HGrFont font : m_fonts)
            HandleClose(font);
        m_fonts.clear();
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
        Dx9TestCoreFixture::TearDown();
    }

    HGrFont Font (HGrFont font) {
        m_fonts.push_back(font);
        return font;
    }
    std::wstring File (const wchar_t * name, const std::string & bytes) {
        std::wstring path = m_folder + L"\\" + name;
        FILE *       file = _wfopen(path.c_str(), L"wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return path;
    }

    HGrModel Build (const TextArgs & a) {
        const float clip[4] = { 0.0f, (float)HEIGHT, (float)WIDTH, 0.0f };
        HGrModel    model   = GrFontBuildModel(a.font, a.text, (u32)wcslen(a.text), a.height, a.origin, clip,
                                               a.color, a.flags);
        EXPECT_NE(model, nullptr);
        return model;
    }
    void Close (HGrModel model) { GrModelClose(model); }

    // The models queued and sent to the device, without waiting for them.
    void Send (std::vector<HGrModel> models) {
        GrModelArraySetCurrentTransforms((u32)models.size(), models.data());
        GrDeviceRenderModels(nullptr, (u32)models.size(), models.data(), 0);
        EXPECT_TRUE(GrDeviceFlush(nullptr));
    }
    void Clear () {
        u32 background = BACKGROUND;
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &background);
    }
    // The frame read back (ARGB 8888, rows top down) and ended.
    std::vector<u32> ReadFrame () {
        std::vector<u32> frame(WIDTH * HEIGHT);
        const Coord2u    dims{ WIDTH, HEIGHT };
        GrDeviceReadPixels(nullptr, 0, &dims, frame.data());
        GrDeviceEndFrame(nullptr);
        return frame;
    }
    std::vector<u32> Picture (std::vector<HGrModel> models) {
        Clear();
        Send(models);
        return ReadFrame();
    }
    // A fresh build drawn alone: no other model of any text is alive.
    std::vector<u32> FreshPicture (const TextArgs & a) {
        HGrModel         model = Build(a);
        std::vector<u32> frame = Picture({ model });
        Close(model);
        return frame;
    }

    std::wstring          m_folder;
    std::vector<HGrFont>  m_fonts;
    std::vector<HGrModel> m_models;
};

static size_t Differing (const std::vector<u32> & a, const std::vector<u32> & b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}

// Text built while a model of other text is alive is that text: each change of string, font (another font or new
// glyphs of the same one), size, place or style gives the pixels of a fresh build of the changed text. Text that
// did not change places nothing new on the glyph pages and draws as before.
TEST_F(Dx9TexFontPages, TextBuiltAgainAfterAChangeDrawsAsAFreshBuild) {
    HGrFont builtIn = Font(GrFontCreate());
    // Boxes for the capitals; the digits come in later, as a range added to the font.
    HGrFont boxes = Font(GrFontCreateWithExtents({ 10, 16 }));
    GrFontAddRange(boxes, 'A', 'Z' + 1, File(L"letters.rng", FontBoxes(26, 7, 11)).c_str());
    const std::wstring digits = File(L"digits.rng", FontBoxes(10, 5, 9));

    const TextArgs base = { builtIn, L"Hello 12", 21, { 8, 20 }, 0xFFFFFFFF, 0 };
    struct Case {
        const char * what;
        TextArgs     after;
        bool         addDigits;     // the digits' range is added to the boxes font between the builds
    };
    TextArgs string = base, font = base, size = base, place = base, color = base, underline = base,
             shadow = base, glyphs = base, before = base;
    string.text      = L"Hellp 12";
    font.font        = boxes;
    font.text        = L"HELLO 12";
    size.height      = 14;
    place.origin     = { 9, 20 };
    color.color      = 0xFFFF8040;
    underline.flags  = GR_FONT_TEXT_UNDERLINE;
    shadow.flags     = 0x10;
    glyphs.font      = boxes;
    glyphs.text      = L"HELLO 12";
    const Case cases[] = {
        { "string", string, false },   { "font", font, false },       { "size", size, false },
        { "place", place, false },     { "colour", color, false },    { "underline", underline, false },
        { "shadow", shadow, false },   { "new glyphs", glyphs, true },
    };
    for (const Case & c : cases) {
        // The glyph case starts from the boxes font before it has digits.
        before              = c.addDigits ? glyphs : base;
        HGrModel         m0 = Build(before);
        std::vector<u32> p0 = Picture({ m0 });
        if (c.addDigits)
            GrFontAddRange(boxes, '0', '9' + 1, digits.c_str());
        HGrModel         m1 = Build(c.after);
        std::vector<u32> p1 = Picture({ m1 });
        Close(m1);
        Close(m0);
        std::vector<u32> fresh = FreshPicture(c.after);
        EXPECT_EQ(Differing(p1, fresh), 0u) << c.what;
        EXPECT_GT(Differing(p1, p0), 0u) << c.what << ": the change must show";
    }

    // Unchanged: the second build of the text while the first is alive writes no page texel.
    HGrModel         m0   = Build(base);
    std::vector<u32> p0   = Picture({ m0 });
    u32              used = PageUsedTexels();
    HGrModel         m1   = Build(base);
    EXPECT_EQ(PageUsedTexels(), used);
    Close(m0);
    std::vector<u32> p1 = Picture({ m1 });
    Close(m1);
    EXPECT_EQ(Differing(p1, p0), 0u);
    EXPECT_EQ(Differing(p1, FreshPicture(base)), 0u);
    // Its last model gone, the text gives its page rectangles back.
    EXPECT_EQ(PageUsedTexels(), 0u);
}

// A range whose glyphs decode to more than the font keeps of them: glyphs drawn after its store is full are decoded
// where they are drawn, and draw as the same glyphs drawn from a fresh font's store.
TEST_F(Dx9TexFontPages, GlyphsPastTheDecodedStoreDrawAsKeptOnes) {
    // 96 x 100 boxes, about 9.4 KB each decoded: 480 of them pass 4 MB.
    const unsigned     count = 480;
    const std::wstring path  = File(L"big.rng", FontBoxes(count, 96, 100));
    HGrFont            kept  = Font(GrFontCreateWithExtents({ 100, 110 }));
    HGrFont            full  = Font(GrFontCreateWithExtents({ 100, 110 }));
    GrFontAddRange(kept, 0x100, 0x100 + count, path.c_str());
    GrFontAddRange(full, 0x100, 0x100 + count, path.c_str());
    // The last two codes, drawn 20 high from the fresh font.
    const wchar_t  last[]  = { (wchar_t)(0x100 + count - 2), (wchar_t)(0x100 + count - 1), 0 };
    const TextArgs fromKept = { kept, last, 20, { 10, 20 }, 0xFFFFFFFF, 0 };
    const std::vector<u32> reference = FreshPicture(fromKept);
    // Every other glyph of the second font decoded first, in texts of which a corner shows.
    const float corner[4] = { 0.0f, 20.0f, 4.0f, 0.0f };
    std::wstring text;
    for (unsigned c = 0; c + 2 < count; ++c) {
        text.push_back((wchar_t)(0x100 + c));
        if (text.size() == 40 || c + 3 == count) {
            HGrModel model = GrFontBuildModel(full, text.c_str(), (u32)text.size(), 20, { 0, 0 }, corner, 0xFFFFFFFF,
                                              0);
            EXPECT_NE(model, nullptr);
            if (model)
                Close(model);
            text.clear();
        }
    }
    TextArgs fromFull = fromKept;
    fromFull.font     = full;
    EXPECT_EQ(Differing(FreshPicture(fromFull), reference), 0u);
    size_t lit = 0;
    for (u32 p : reference)
        lit += p != BACKGROUND;
    EXPECT_GT(lit, 0u);
}

// A draw is queued and sent, then more text is built onto the same glyph page (in the rectangle the first text
// gave back, or beside it while it is still held) and drawn in the same frame: each text shows as it was built.
TEST_F(Dx9TexFontPages, GlyphsAddedWhileDrawsOfThePageAreQueuedLeaveBothPictures) {
    HGrFont        font  = Font(GrFontCreate());
    const TextArgs left  = { font, L"ABCD", 21, { 4, 20 }, 0xFFFFFFFF, 0 };
    const TextArgs right = { font, L"wxyz", 21, { 132, 20 }, 0xFFFFFFFF, 0 };
    const std::vector<u32> leftAlone  = FreshPicture(left);
    const std::vector<u32> rightAlone = FreshPicture(right);
    ASSERT_EQ(GrFontPageCountForTest(), 1u);

    struct Case {
        const char * what;
        bool         closeFirst;    // the first text's model goes before the second is built
    } cases[] = { { "its rectangle given back", true }, { "still held", false } };
    for (const Case & c : cases) {
        Clear();
        HGrModel first = Build(left);
        Send({ first });
        if (c.closeFirst)
            Close(first);
        HGrModel second = Build(right);
        EXPECT_EQ(GrFontPageCountForTest(), 1u) << c.what;
        Send({ second });
        std::vector<u32> both = ReadFrame();
        Close(second);
        if (!c.closeFirst)
            Close(first);

        size_t wrong = 0;
        for (u32 y = 0; y < HEIGHT; ++y) {
            for (u32 x = 0; x < WIDTH; ++x) {
                u32 i    = y * WIDTH + x;
                u32 want = x < WIDTH / 2 ? leftAlone[i] : rightAlone[i];
                wrong   += both[i] != want;
            }
        }
        EXPECT_EQ(wrong, 0u) << c.what;
    }
}

} // namespace Dx9TexFontPageTest
