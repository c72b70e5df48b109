// FntGlyphTest: run-length glyphs decoded and refused, the glyph index, range walks, profiles, the pen and the glyph blit.
#include "Engine/Gr/Fnt/FntGlyph.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace FntGlyphTestNs {

// Glyph bytes written nibble by nibble, low half first, straight from the byte layout.
class GlyphWriter {
public:
    GlyphWriter & Nibbles (std::initializer_list<unsigned> values) {
        for (unsigned v : values)
            Nibble(v);
        return *this;
    }
    void Nibble (unsigned v) {
        if (m_nibbles % 2 == 0)
            m_bytes.push_back((u8)(v & 0xF));
        else
            m_bytes.back() |= (u8)(v << 4);
        ++m_nibbles;
    }
    // Header numbers in their variable-length form.
    GlyphWriter & Number (unsigned v) {
        if (v < 8)
            return Nibbles({ v });
        if (v <= 119)
            return Nibbles({ 8 | (v & 7), v >> 3 });
        return Nibbles({ 8 | (v & 7), 15, (v >> 3) & 15, v >> 7 });
    }
    GlyphWriter & Header (unsigned top, unsigned width, unsigned height, unsigned type) {
        Number(top).Number(width - 1).Number(height - 1);
        return Nibbles({ type });
    }
    GlyphWriter & Run (unsigned length) {
        if (length <= 15)
            return Nibbles({ length - 1 });
        Nibble(15);
        unsigned rest = length - 16;
        for (; rest >= 15; rest -= 15)
            Nibble(15);
        return Nibbles({ rest });
    }
    std::vector<u8> Bytes () const { return m_bytes; }
    size_t          NibbleCount () const { return m_nibbles; }

private:
    std::vector<u8> m_bytes;
    size_t          m_nibbles = 0;
};

// The coverage of the level nibbles, as the glyph format defines them.
static const u8 kFntLevelTable[16] = { 0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255 };

static std::vector<u8> DecodeAll (const std::vector<u8> & bytes, CFntRle * rle) {
    std::vector<u8> levels;
    EXPECT_TRUE(rle->Start(bytes.data(), bytes.data() + bytes.size()));
    u8 level;
    while (rle->Next(&level))
        levels.push_back(level);
    return levels;
}

//============================================================================
// Header numbers and spans
//============================================================================
struct NumberCase {
    unsigned              value;
    std::vector<unsigned> nibbles;  // the number as stored
};

TEST(FntGlyphRle, HeaderNumbersTakeOneTwoOrFourNibbles) {
    const NumberCase cases[] = {
        { 0, { 0 } },
        { 7, { 7 } },
        { 8, { 8, 1 } },
        { 119, { 15, 14 } },
        { 120, { 8, 15, 15, 0 } },
        { 1000, { 8, 15, 13, 7 } },
        { 2047, { 15, 15, 15, 15 } },
    };
    for (const NumberCase & c : cases) {
        // The number is the top offset of a 1 x 1 clear glyph.
        GlyphWriter w;
        for (unsigned n : c.nibbles)
            w.Nibble(n);
        w.Nibbles({ 0, 0, 0, 0 });
        std::vector<u8> bytes = w.Bytes();
        CFntRle rle;
        ASSERT_TRUE(rle.Start(bytes.data(), bytes.data() + bytes.size())) << c.value;
        EXPECT_EQ(rle.Top(), c.value);
        EXPECT_EQ(rle.Width(), 1u);
        EXPECT_EQ(rle.Height(), 1u);
        u8 level = 1;
        EXPECT_TRUE(rle.Next(&level));
        EXPECT_EQ(level, 0);
        EXPECT_FALSE(rle.Next(&level));
        EXPECT_FALSE(rle.Failed());
        EXPECT_EQ(rle.End(), bytes.data() + (c.nibbles.size() + 4 + 1) / 2) << c.value;
    }
}

TEST(FntGlyphRle, WidthAndHeightAreStoredLessOne) {
    GlyphWriter w;
    w.Header(3, 121, 9, FNT_RLE_TWO_LEVEL_CLEAR).Run(121 * 9);
    std::vector<u8> bytes = w.Bytes();
    CFntRle         rle;
    ASSERT_TRUE(rle.Start(bytes.data(), bytes.data() + bytes.size()));
    EXPECT_EQ(rle.Top(), 3u);
    EXPECT_EQ(rle.Width(), 121u);
    EXPECT_EQ(rle.Height(), 9u);
}

TEST(FntGlyphRle, LevelNibbleSevenIsOnePixelOf189) {
    // Top 0, width 1, height 1, levelled, level nibble 7.
    const u8 bytes[] = { 0x00, 0x10, 0x07 };
    CFntRle  rle;
    ASSERT_TRUE(rle.Start(bytes, bytes + sizeof(bytes)));
    u8 level = 0;
    ASSERT_TRUE(rle.Next(&level));
    EXPECT_EQ(level, 189);
    EXPECT_FALSE(rle.Next(&level));
    EXPECT_FALSE(rle.Failed());
    EXPECT_EQ(rle.End(), bytes + 3);
}

TEST(FntGlyphRle, EveryLevelNibbleHasItsCoverage) {
    // One row of the fourteen single-pixel levels, then runs of levels 0 and 15.
    GlyphWriter w;
    w.Header(0, 14 + 3 + 2, 1, FNT_RLE_LEVELS);
    for (unsigned n = 1; n <= 14; ++n)
        w.Nibble(n);
    w.Nibble(0);
    w.Run(3);
    w.Nibble(15);
    w.Run(2);
    CFntRle         rle;
    std::vector<u8> got = DecodeAll(w.Bytes(), &rle);
    std::vector<u8> want;
    for (unsigned n = 1; n <= 14; ++n)
        want.push_back(kFntLevelTable[n]);
    want.insert(want.end(), { 0, 0, 0, 255, 255 });
    EXPECT_EQ(got, want);
    EXPECT_TRUE(rle.Done());
}

TEST(FntGlyphRle, RunOf15Then15Then3Is34) {
    const u8 types[] = { FNT_RLE_TWO_LEVEL_CLEAR, FNT_RLE_TWO_LEVEL_OPAQUE };
    for (u8 type : types) {
        GlyphWriter w;
        w.Header(0, 34, 1, type).Nibbles({ 15, 15, 3 });
        std::vector<u8> bytes = w.Bytes();
        CFntRle         rle;
        ASSERT_TRUE(rle.Start(bytes.data(), bytes.data() + bytes.size()));
        u8  level = 7;
        u32 count = 0;
        ASSERT_TRUE(rle.NextSpan(&level, &count));
        EXPECT_EQ(count, 34u);
        // Clear glyphs start transparent, opaque ones with full coverage.
        EXPECT_EQ(level, type == FNT_RLE_TWO_LEVEL_CLEAR ? 0 : 255);
        EXPECT_FALSE(rle.NextSpan(&level, &count));
        EXPECT_TRUE(rle.Done());
    }
}

TEST(FntGlyphRle, TwoLevelSpansAlternateAcrossRows) {
    GlyphWriter w;
    w.Header(2, 3, 2, FNT_RLE_TWO_LEVEL_CLEAR).Run(2).Run(3).Run(1);
    CFntRle rle;
    EXPECT_EQ(DecodeAll(w.Bytes(), &rle), (std::vector<u8>{ 0, 0, 255, 255, 255, 0 }));

    GlyphWriter o;
    o.Header(0, 2, 2, FNT_RLE_TWO_LEVEL_OPAQUE).Run(1).Run(2).Run(1);
    EXPECT_EQ(DecodeAll(o.Bytes(), &rle), (std::vector<u8>{ 255, 0, 0, 255 }));
}

TEST(FntGlyphRle, SkipAndSpansResumeMidSpan) {
    GlyphWriter w;
    w.Header(0, 10, 1, FNT_RLE_LEVELS).Nibbles({ 0 }).Run(4).Nibbles({ 5 }).Nibbles({ 15 }).Run(5);
    std::vector<u8> bytes = w.Bytes();
    CFntRle         rle;
    ASSERT_TRUE(rle.Start(bytes.data(), bytes.data() + bytes.size()));
    ASSERT_TRUE(rle.Skip(2));
    u8  level;
    u32 count;
    ASSERT_TRUE(rle.NextSpan(&level, &count));
    EXPECT_EQ(level, 0);
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(rle.Skip(2));   // the 165 and one 255
    ASSERT_TRUE(rle.Next(&level));
    EXPECT_EQ(level, 255);
    EXPECT_TRUE(rle.Skip(3));
    EXPECT_FALSE(rle.Skip(1));
    EXPECT_FALSE(rle.Failed());
}

//============================================================================
// Malformed glyphs fail without reading past their bytes
//============================================================================
// A glyph of every kind of span, 5 x 3.
static std::vector<u8> FntGlyphSample () {
    GlyphWriter w;
    w.Header(130, 5, 3, FNT_RLE_LEVELS).Nibbles({ 0 }).Run(3).Nibbles({ 7, 9 }).Nibbles({ 15 }).Run(9).Nibbles({ 1 });
    return w.Bytes();
}

TEST(FntGlyphRle, EveryTruncationFails) {
    std::vector<u8> whole = FntGlyphSample();
    FntGlyph        glyph;
    ASSERT_EQ(FntGlyphBytes(&glyph, whole.data(), (u32)whole.size(), 0, 0), whole.size());
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // Its own allocation, so that a read past the cut is a read past the block.
        std::vector<u8> part(whole.begin(), whole.begin() + cut);
        u8 *            copy = part.empty() ? nullptr : new u8[cut];
        if (copy)
            memcpy(copy, part.data(), cut);
        EXPECT_EQ(FntGlyphBytes(&glyph, copy, (u32)cut, 0, 0), 0u) << cut;
        CFntRle rle;
        if (rle.Start(copy, copy + cut)) {
            u8 level;
            while (rle.Next(&level))
                ;
        }
        EXPECT_TRUE(rle.Failed()) << cut;
        delete[] copy;
    }
}

struct BadGlyphCase {
    const char *    what;
    std::vector<u8> bytes;
};

TEST(FntGlyphRle, MalformedGlyphsFail) {
    std::vector<BadGlyphCase> cases;
    for (unsigned type = 2; type <= 14; ++type)
        cases.push_back({ "unknown type", GlyphWriter().Header(0, 2, 2, type).Run(4).Bytes() });
    cases.push_back({ "run past the glyph", GlyphWriter().Header(0, 2, 1, FNT_RLE_TWO_LEVEL_CLEAR).Run(3).Bytes() });
    cases.push_back({ "second run past the glyph",
                      GlyphWriter().Header(0, 4, 1, FNT_RLE_TWO_LEVEL_CLEAR).Run(2).Run(3).Bytes() });
    cases.push_back({ "level run past the glyph", GlyphWriter().Header(0, 4, 1, FNT_RLE_LEVELS).Nibbles({ 3, 15 }).Run(4).Bytes() });
    cases.push_back({ "long run past the glyph", GlyphWriter().Header(0, 20, 1, FNT_RLE_TWO_LEVEL_CLEAR).Run(50).Bytes() });
    std::vector<u8> endless = GlyphWriter().Header(0, 2047, 2047, FNT_RLE_TWO_LEVEL_CLEAR).Bytes();
    endless.resize(endless.size() + 4096, 0xFF);
    cases.push_back({ "a stream of fifteens", endless });
    cases.push_back({ "spans stop early", GlyphWriter().Header(0, 4, 4, FNT_RLE_TWO_LEVEL_CLEAR).Run(4).Run(4).Bytes() });
    for (const BadGlyphCase & c : cases) {
        FntGlyph glyph;
        EXPECT_EQ(FntGlyphBytes(&glyph, c.bytes.data(), (u32)c.bytes.size(), 0, 0), 0u) << c.what;
        // The blit stops at the fault; what it reached before stays inside the rectangle.
        Rect2u          rect = { 0, 0, 1, 1 };
        std::vector<u8> dest(16, 0);
        FntGlyphBlit(glyph, c.bytes.data(), (u32)c.bytes.size(), dest.data(), 1, rect);
    }
}

TEST(FntGlyphRle, GlyphOutsideItsBytesFails) {
    std::vector<u8> bytes = FntGlyphSample();
    FntGlyph        glyph = {};
    glyph.offset          = (u32)bytes.size();
    Coord2u dims;
    EXPECT_FALSE(FntGlyphSize(glyph, bytes.data(), (u32)bytes.size(), &dims));
    EXPECT_EQ(FntGlyphBytes(&glyph, bytes.data(), (u32)bytes.size(), (u32)bytes.size() + 7, 0), 0u);
    EXPECT_EQ(FntGlyphBytes(&glyph, nullptr, 0, 0, 0), 0u);
}

TEST(FntGlyphRle, GlyphBytesCountsAHalfUsedByteAndKeepsTheValue) {
    // 9 nibbles: a byte and a half is two bytes.
    GlyphWriter w;
    w.Header(0, 3, 1, FNT_RLE_LEVELS).Nibbles({ 4, 4, 4 });
    std::vector<u8> glyphs = w.Bytes();
    glyphs.push_back(0xEE); // the next glyph's byte
    ASSERT_EQ(w.NibbleCount(), 7u);
    FntGlyph glyph = {};
    EXPECT_EQ(FntGlyphBytes(&glyph, glyphs.data(), (u32)glyphs.size(), 0, 0x1234), 4u);
    EXPECT_EQ(glyph.offset, 0u);
    EXPECT_EQ(glyph.value, 0x1234u);
    Coord2u dims;
    ASSERT_TRUE(FntGlyphSize(glyph, glyphs.data(), (u32)glyphs.size(), &dims));
    EXPECT_EQ(dims.x, 3u);
    EXPECT_EQ(dims.y, 1u);
}

//============================================================================
// Glyph index
//============================================================================
static FntGlyph FntGlyphAt (u32 offset) {
    FntGlyph glyph = {};
    glyph.offset   = offset;
    return glyph;
}

TEST(FntGlyphHash, SharedHomeSlotKeepsBothNewestFirst) {
    FntHash table;
    ASSERT_EQ(table.mask, 2047u);
    EXPECT_EQ(FntHashFind(table, 'A'), nullptr);
    FntHashAdd(&table, 'A', FntGlyphAt(1));
    FntHashAdd(&table, 'A' + 2048, FntGlyphAt(2));
    EXPECT_EQ(table.entries.Count(), 2049u);

    const FntHashEntry * a = FntHashFind(table, 'A');
    const FntHashEntry * b = FntHashFind(table, 'A' + 2048);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->glyph.offset, 1u);
    EXPECT_EQ(b->glyph.offset, 2u);
    // The newer character holds the home slot, the older one is chained after it.
    EXPECT_EQ(b, &table.entries['A']);
    EXPECT_EQ(b->next, 2048u);
    EXPECT_EQ(a, &table.entries[2048]);

    // A character added again is found as its newest glyph.
    FntHashAdd(&table, 'A', FntGlyphAt(3));
    EXPECT_EQ(FntHashFind(table, 'A')->glyph.offset, 3u);
    EXPECT_EQ(FntHashFind(table, 'A' + 2048)->glyph.offset, 2u);
    EXPECT_EQ(FntHashFind(table, 'B'), nullptr);
    EXPECT_EQ(FntHashFind(table, 'A' + 4096), nullptr);
    EXPECT_EQ(FntHashFind(table, 0), nullptr);
}

TEST(FntGlyphHash, NextWalksTheCharactersInArrayOrder) {
    FntHash table;
    FntHashSetSlots(&table, 8);
    FntHashAdd(&table, 3, FntGlyphAt(0));
    FntHashAdd(&table, 11, FntGlyphAt(0));  // home 3 as well
    FntHashAdd(&table, 6, FntGlyphAt(0));
    std::vector<u32> seen;
    u32              ch;
    for (const FntHashEntry * e = FntHashNext(table, nullptr, &ch); e; e = FntHashNext(table, e, &ch))
        seen.push_back(ch);
    EXPECT_EQ(seen, (std::vector<u32>{ 11, 6, 3 }));
}

TEST(FntGlyphHash, SlotsRoundUpToAPowerOfTwo) {
    const u32 cases[][2] = { { 1, 0 }, { 2, 1 }, { 3, 3 }, { 100, 127 }, { 128, 127 }, { 129, 255 }, { 0x10000, 0xFFFF } };
    for (const auto & c : cases) {
        FntHash table;
        FntHashSetSlots(&table, c[0]);
        EXPECT_EQ(table.mask, c[1]) << c[0];
    }
}

TEST(FntGlyphHash, CharacterZeroIsRefused) {
    FntHash table;
    EXPECT_ASSERTION(FntHashAdd(&table, 0, FntGlyphAt(0)), "ch");
}

//============================================================================
// Range walks
//============================================================================
static std::vector<u8> FntRangeOf (unsigned glyphs) {
    std::vector<u8> bytes;
    for (unsigned i = 0; i < glyphs; ++i) {
        GlyphWriter w;
        w.Header(i, 2 + i, 1, FNT_RLE_TWO_LEVEL_OPAQUE).Run(2 + i);
        std::vector<u8> one = w.Bytes();
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

TEST(FntGlyphRange, WellFormedRangeIndexesEveryCode) {
    std::vector<u8> bytes = FntRangeOf(3);
    FntHash         table;
    FntHashSetSlots(&table, 4);
    ASSERT_TRUE(FntRangeIndex(&table, bytes.data(), (u32)bytes.size(), 0x30, 0x33));
    for (u32 i = 0; i < 3; ++i) {
        const FntHashEntry * e = FntHashFind(table, 0x30 + i);
        ASSERT_NE(e, nullptr);
        Coord2u dims;
        ASSERT_TRUE(FntGlyphSize(e->glyph, bytes.data(), (u32)bytes.size(), &dims));
        EXPECT_EQ(dims.x, 2 + i);
    }
    EXPECT_EQ(FntHashFind(table, 0x33), nullptr);
}

TEST(FntGlyphRange, MalformedRangesFailAndLeaveNoGlyphs) {
    std::vector<u8> good = FntRangeOf(3);
    struct Case {
        const char *    what;
        std::vector<u8> bytes;
        u32             termChar;
    };
    std::vector<Case> cases;
    cases.push_back({ "truncated", std::vector<u8>(good.begin(), good.end() - 1), 0x33 });
    cases.push_back({ "more glyphs than codes", good, 0x32 });
    std::vector<u8> tail = good;
    tail.push_back(0x07); // a header cut short
    cases.push_back({ "a byte after the last glyph", tail, 0x40 });
    std::vector<u8> overrun = good;
    overrun.insert(overrun.end(), { 0x00, 0x00, 0x0F }); // 1 x 1 glyph whose run is 16
    cases.push_back({ "a run past its glyph", overrun, 0x40 });
    for (const Case & c : cases) {
        FntHash table;
        EXPECT_FALSE(FntRangeIndex(&table, c.bytes.data(), (u32)c.bytes.size(), 0x30, c.termChar)) << c.what;
        EXPECT_EQ(FntHashFind(table, 0x30), nullptr) << c.what;
    }
}

//============================================================================
// Kerning profiles
//============================================================================
TEST(FntGlyphProfile, InkInTheTopQuarterOnly) {
    // Cell 20 rows: rows 0-4 are the top quarter. Glyph at top 1, 6 x 3,
    // inked columns 1-2 on row 1 and 4 on row 3; row 3 is still in quarter 0.
    GlyphWriter w;
    w.Header(1, 6, 3, FNT_RLE_LEVELS);
    w.Nibbles({ 0 }).Run(1).Nibbles({ 15 }).Run(2).Nibbles({ 0 }).Run(13).Nibbles({ 14 }).Nibbles({ 0 }).Run(1);
    std::vector<u8> bytes = w.Bytes();
    FntGlyph        glyph = FntGlyphAt(0);
    FntProfile      profile;
    ASSERT_TRUE(FntProfileBuild(glyph, bytes.data(), (u32)bytes.size(), { 6, 20 }, 200, true, &profile));
    EXPECT_EQ(profile.valid, 1u);
    EXPECT_EQ(profile.left[0], 1u);
    EXPECT_EQ(profile.width[0], 4u);
    for (unsigned q = 1; q < 4; ++q)
        EXPECT_EQ(profile.width[q], 0u) << q;

    // Below the threshold the level 247 pixel does not count.
    ASSERT_TRUE(FntProfileBuild(glyph, bytes.data(), (u32)bytes.size(), { 6, 20 }, 248, true, &profile));
    EXPECT_EQ(profile.width[0], 2u);

    ASSERT_TRUE(FntProfileBuild(glyph, bytes.data(), (u32)bytes.size(), { 6, 20 }, 200, false, &profile));
    EXPECT_EQ(profile.valid, 0u);
    for (unsigned q = 0; q < 4; ++q) {
        EXPECT_EQ(profile.left[q], 0u);
        EXPECT_EQ(profile.width[q], 6u);
    }
}

TEST(FntGlyphProfile, RowsFallInTheQuarterOfTheirCellRow) {
    // Cell 8 rows (quarters of 2 rows); a 1-wide glyph at top 0 inked on rows 1, 2 and 7.
    GlyphWriter w;
    w.Header(0, 3, 8, FNT_RLE_LEVELS);
    w.Nibbles({ 0 }).Run(3);                        // row 0
    w.Nibbles({ 15 }).Run(1).Nibbles({ 0 }).Run(2); // row 1, column 0
    w.Nibbles({ 0 }).Run(2).Nibbles({ 15 }).Run(1); // row 2, column 2
    w.Nibbles({ 0 }).Run(3 * 4 + 1).Nibbles({ 15 }).Run(2); // row 7, columns 1-2
    std::vector<u8> bytes = w.Bytes();
    FntProfile      profile;
    ASSERT_TRUE(FntProfileBuild(FntGlyphAt(0), bytes.data(), (u32)bytes.size(), { 3, 8 }, 128, true, &profile));
    const u32 left[4]  = { 0, 2, 0, 1 };
    const u32 width[4] = { 1, 1, 0, 2 };
    for (unsigned q = 0; q < 4; ++q) {
        EXPECT_EQ(profile.width[q], width[q]) << q;
        if (width[q]) {
            EXPECT_EQ(profile.left[q], left[q]) << q;
        }
    }
}

//============================================================================
// Pen skyline
//============================================================================
TEST(FntGlyphPen, SetClearAndNewLine) {
    FntPen pen;
    FntPenSet(&pen, 9);
    EXPECT_EQ(pen.pen, 9u);
    for (u32 r : pen.right)
        EXPECT_EQ(r, 9u);
    pen.right[2] = 30;
    EXPECT_EQ(FntPenNewLine(&pen, 4), 30u);
    EXPECT_EQ(pen.pen, 34u);
    for (u32 r : pen.right)
        EXPECT_EQ(r, 34u);
    FntPenClear(&pen);
    EXPECT_EQ(pen.pen, 0u);
    EXPECT_EQ(pen.right[3], 0u);
}

TEST(FntGlyphPen, PlaceAndAdvanceWithoutAProfile) {
    FntProfile flat = {};
    flat.width[0]   = 7;
    FntPen pen      = { 5, { 12, 20, 20, 20 } };
    EXPECT_EQ(FntPenPlace(&pen, flat, 2, false), 14u);  // max(5, 12) + 2
    // e = 16 + 7, against 2 + 12: all quarters reach 23.
    EXPECT_EQ(FntPenAdvance(&pen, flat, 2), 23u);
    EXPECT_EQ(pen.pen, 16u);
    for (u32 r : pen.right)
        EXPECT_EQ(r, 23u);
}

TEST(FntGlyphPen, PlaceTucksAProfileUnderTheSkyline) {
    // Quarter 0 reached 10, the others 4; the glyph's ink starts at column 3
    // in quarter 0 and at 0 below.
    FntProfile p = {};
    p.valid      = 1;
    p.left[0]    = 3;
    p.width[0]   = 3;
    p.left[1] = p.left[2] = p.left[3] = 0;
    p.width[1] = p.width[2] = p.width[3] = 6;
    FntPen pen = { 2, { 10, 4, 4, 4 } };
    // Quarter 0 needs 10 - 3 = 7, the others 4: pen 7, + 1 spacing = 8;
    // b = max(left + width) = 6, / 3 = 2: quarter 0 needs 10 - 2 = 8.
    EXPECT_EQ(FntPenPlace(&pen, p, 1, false), 8u);
    // Advance by 1: pen 9; quarter 0 reaches max(3 + 3 + 9, 1 + 10) = 15, the others 6 + 9 = 15.
    EXPECT_EQ(FntPenAdvance(&pen, p, 1), 15u);
    EXPECT_EQ(pen.pen, 9u);
    const u32 right[4] = { 15, 15, 15, 15 };
    for (unsigned q = 0; q < 4; ++q)
        EXPECT_EQ(pen.right[q], right[q]) << q;
}

TEST(FntGlyphPen, ForcedPlacementUsesTheQuartersEvenWhenNotValid) {
    FntProfile p = {};
    p.left[2]    = 1;
    p.width[2]   = 2;
    FntPen pen = { 0, { 9, 9, 9, 9 } };
    // Quarter 2: 9 - 1 = 8; + 0 spacing; b = 3 / 3 = 1: every quarter needs 9 - 1 = 8.
    EXPECT_EQ(FntPenPlace(&pen, p, 0, true), 8u);
    FntPen again = { 0, { 9, 9, 9, 9 } };
    EXPECT_EQ(FntPenPlace(&again, p, 0, false), 9u);
}

//============================================================================
// Glyph blit
//============================================================================
TEST(FntGlyphBlitTest, ClipsToTheRectangleAndKeepsTheStrongerInk) {
    // 3 x 2 glyph at top 1: rows 102 121 141 / 151 165 175.
    GlyphWriter w;
    w.Header(1, 3, 2, FNT_RLE_LEVELS).Nibbles({ 1, 2, 3, 4, 5, 6 });
    std::vector<u8> bytes = w.Bytes();
    struct Case {
        Rect2u rect;
        u8     want[4][4];
    };
    const Case cases[] = {
        { { 0, 0, 4, 4 }, { { 0, 0, 0, 0 }, { 102, 121, 141, 130 }, { 151, 165, 175, 0 }, { 0, 0, 0, 0 } } },
        // Rows from 2, columns 1 to 2.
        { { 1, 2, 3, 4 }, { { 0, 0, 0, 0 }, { 0, 0, 0, 130 }, { 0, 165, 175, 0 }, { 0, 0, 0, 0 } } },
        // Rows 0 to 1 only: the first glyph row, columns 0 and 1.
        { { 0, 0, 2, 2 }, { { 0, 0, 0, 0 }, { 102, 121, 0, 130 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        // Nothing visible.
        { { 3, 0, 4, 4 }, { { 0, 0, 0, 0 }, { 0, 0, 0, 130 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { { 0, 3, 4, 4 }, { { 0, 0, 0, 0 }, { 0, 0, 0, 130 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
    };
    for (const Case & c : cases) {
        u8 dest[4][4] = {};
        dest[1][3]    = 130;
        dest[2][1]    = 200; // stronger than the glyph's 165
        ASSERT_TRUE(FntGlyphBlit(FntGlyphAt(0), bytes.data(), (u32)bytes.size(), &dest[0][0], 4, c.rect));
        for (unsigned y = 0; y < 4; ++y) {
            for (unsigned x = 0; x < 4; ++x) {
                u8 want = c.want[y][x];
                if (y == 2 && x == 1)
                    want = 200;
                EXPECT_EQ(dest[y][x], want) << c.rect.x0 << "," << c.rect.y0 << " at " << x << "," << y;
            }
        }
    }
}

//============================================================================
// The built-in range
//============================================================================
TEST(FntGlyphBuiltin, EveryGlyphFrom33To126DecodesInsideItsCell) {
    u32        first;
    const u8 * data;
    u32        bytes;
    Coord2u    cell;
    FntBuiltinRange(&first, &data, &bytes, &cell);
    EXPECT_EQ(first, 33u);
    EXPECT_EQ(cell.x, 18u);
    EXPECT_EQ(cell.y, 21u);

    u32 offset = 0;
    for (u32 code = 33; code <= 126; ++code) {
        ASSERT_LT(offset, bytes) << code;
        FntGlyph glyph;
        u32      size = FntGlyphBytes(&glyph, data, bytes, offset, 0);
        ASSERT_NE(size, 0u) << code;
        CFntRle rle;
        ASSERT_TRUE(rle.Start(data + offset, data + offset + size));
        EXPECT_LE(rle.Top() + rle.Height(), cell.y) << code;
        EXPECT_LE(rle.Width(), cell.x) << code;
        // Every printable character has ink.
        u8  most = 0, level;
        u32 pixels = 0;
        while (rle.Next(&level)) {
            most = level > most ? level : most;
            ++pixels;
        }
        EXPECT_TRUE(rle.Done()) << code;
        EXPECT_EQ(pixels, rle.Width() * rle.Height()) << code;
        EXPECT_GT(most, 0) << code;
        offset += size;
    }
    EXPECT_EQ(offset, bytes);

    FntHash table;
    FntHashSetSlots(&table, 127 - 33 + 1);
    ASSERT_TRUE(FntRangeIndex(&table, data, bytes, 33, 127));
    for (u32 code = 33; code <= 126; ++code)
        EXPECT_NE(FntHashFind(table, code), nullptr) << code;
    EXPECT_EQ(FntHashFind(table, 32), nullptr);
}

TEST(FntGlyphBuiltin, UnderscoreSitsBelowTheLetters) {
    // The glyphs stand on one baseline: '_' lies lower than 'A', whose
    // bottom row is inked, and '-' between them.
    u32        first;
    const u8 * data;
    u32        bytes;
    Coord2u    cell;
    FntBuiltinRange(&first, &data, &bytes, &cell);
    FntHash table;
    ASSERT_TRUE(FntRangeIndex(&table, data, bytes, first, 127));
    auto top = [&](u32 code) {
        CFntRle rle;
        EXPECT_TRUE(rle.Start(data + FntHashFind(table, code)->glyph.offset, data + bytes));
        return rle.Top();
    };
    auto bottom = [&](u32 code) {
        CFntRle rle;
        EXPECT_TRUE(rle.Start(data + FntHashFind(table, code)->glyph.offset, data + bytes));
        return rle.Top() + rle.Height();
    };
    EXPECT_GT(top('_'), bottom('A') - 1);
    EXPECT_LT(top('-'), bottom('A'));
    EXPECT_GT(top('-'), top('A'));
    EXPECT_EQ(bottom('A'), bottom('H'));
    EXPECT_GT(bottom('g'), bottom('a'));
}

//============================================================================
// Coverage histograms
//============================================================================
TEST(FntGlyphHist, BuildCountsSpansOfGlyphsBackToBack) {
    GlyphWriter w;
    // 2 x 2 opaque-first: one pixel of 255, then three of 0.
    w.Header(0, 2, 2, FNT_RLE_TWO_LEVEL_OPAQUE).Run(1).Run(3);
    // 2 x 2 levelled: one pixel of nibble 7 (189), then a run of three 255.
    w.Header(1, 2, 2, FNT_RLE_LEVELS).Nibbles({ 7, 15 }).Run(3);
    std::vector<u8> bytes = w.Bytes();
    u32             hist[256];
    memset(hist, 0xCD, sizeof(hist));
    ASSERT_TRUE(FntHistBuild(hist, bytes.data(), bytes.data() + bytes.size()));
    u32 expected[256] = {};
    expected[0]   = 3;
    expected[189] = 1;
    expected[255] = 4;
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(hist[level], expected[level]) << "level " << level;
}

TEST(FntGlyphHist, BuildFailsOnACutGlyph) {
    GlyphWriter w;
    w.Header(0, 4, 4, FNT_RLE_TWO_LEVEL_CLEAR).Run(5);
    std::vector<u8> bytes = w.Bytes();
    u32             hist[256];
    EXPECT_FALSE(FntHistBuild(hist, bytes.data(), bytes.data() + bytes.size()));
}

TEST(FntGlyphHist, PeakTakesTheLowestOfEqualCounts) {
    u32 hist[256] = {};
    hist[40]      = 7;
    hist[90]      = 9;
    hist[200]     = 9;
    EXPECT_EQ(FntHistPeak(hist, 0, 255), 90u);
    EXPECT_EQ(FntHistPeak(hist, 91, 255), 200u);
    EXPECT_EQ(FntHistPeak(hist, 0, 89), 40u);
    EXPECT_EQ(FntHistPeak(hist, 100, 150), 100u);    // all zero: the first
    EXPECT_ASSERTION(FntHistPeak(hist, 10, 9), "first <= last");
}

TEST(FntGlyphHist, PercentileOfOneLevelIsThatLevel) {
    for (u32 level : { 0u, 1u, 128u, 254u, 255u }) {
        u32 hist[256] = {};
        hist[level]   = 1234;
        EXPECT_EQ(FntHistPercentile(hist, 0, 255, 50), level);
    }
}

struct FntHistPercentileCase {
    u32 first, last, percent, expected;
};

TEST(FntGlyphHist, PercentileWalksTheRunningCount) {
    // Counts 10, 30 and 60 at levels 10, 20 and 30 (total 100). The walk
    // passes a level while the target left is at least its count, so a
    // target met exactly moves on to the next inked level.
    u32 hist[256] = {};
    hist[10]      = 10;
    hist[20]      = 30;
    hist[30]      = 60;
    const FntHistPercentileCase cases[] = {
        { 0, 255, 0, 10 },    { 0, 255, 9, 10 },   { 0, 255, 10, 20 },
        { 0, 255, 39, 20 },   { 0, 255, 40, 30 },  { 0, 255, 99, 30 },
        { 0, 255, 100, 255 }, // target beyond the range: the last level
        { 15, 25, 50, 20 },   { 15, 40, 100, 40 }, { 0, 5, 50, 0 },    // empty range: first
        { 31, 200, 70, 31 },
    };
    for (const FntHistPercentileCase & c : cases)
        EXPECT_EQ(FntHistPercentile(hist, c.first, c.last, c.percent), c.expected)
            << c.first << ".." << c.last << " at " << c.percent << "%";
}

TEST(FntGlyphHist, PercentileOfAHugeTotalStaysInThirtyTwoBits) {
    // 100,000,000 pixels: 50 % of them is 50,000,000, met exactly at level 7,
    // so the answer is level 9. Multiplying first would wrap and stop at 7.
    u32 hist[256] = {};
    hist[7]       = 50000000;
    hist[9]       = 50000000;
    EXPECT_EQ(FntHistPercentile(hist, 0, 255, 50), 9u);
}

} // namespace FntGlyphTestNs
