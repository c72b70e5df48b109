// FntGlyph: run-length glyph coverage, the glyph index of a range, kerning profiles, the pen skyline and the glyph blit.
#include "Engine/Gr/Fnt/FntGlyph.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

// The levels are spread over the upper part of the range: lighter
// anti-aliasing than 102 is not worth a nibble at text sizes.
const u8 g_fntLevels[16] = {
    0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255,
};

//============================================================================
// CFntRle
//============================================================================
CFntRle::CFntRle ()
    : m_data(nullptr), m_end(nullptr), m_highHalf(false), m_failed(true), m_top(0), m_width(0), m_height(0),
      m_rleType(0), m_remaining(0), m_spanCount(0), m_spanLevel(0), m_twoLevel(0) {
}

bool CFntRle::Fail () {
    m_failed    = true;
    m_remaining = 0;
    m_spanCount = 0;
    return false;
}

u32 CFntRle::ReadNibble () {
    if (m_data >= m_end) {
        Fail();
        return 0;
    }
    if (!m_highHalf) {
        m_highHalf = true;
        return *m_data & 0xF;
    }
    m_highHalf = false;
    return *m_data++ >> 4;
}

u32 CFntRle::ReadNumber () {
    u32 a = ReadNibble();
    if (a < 8)
        return a;
    u32 b = ReadNibble();
    if (b < 15)
        return (a & 7) | b << 3;
    u32 c = ReadNibble();
    u32 d = ReadNibble();
    return (a & 7) | c << 3 | d << 7;
}

bool CFntRle::ReadSpan () {
    u32 nibble = 15;
    u8  level;
    if (m_rleType == FNT_RLE_LEVELS) {
        nibble = ReadNibble();
        level  = g_fntLevels[nibble];
    }
    else {
        level      = m_twoLevel;
        m_twoLevel = (u8)(255 - m_twoLevel);
    }

    u32 count = 1;
    if (nibble == 0 || nibble == 15) {
        u32 a = ReadNibble();
        count = a + 1;
        // A long run adds nibbles of 15 until one is not: stop as soon as the
        // run outgrows the glyph, so a stream of 15s can neither wrap the
        // count nor be walked to its end.
        while (a == 15 && !m_failed && count <= m_remaining) {
            a      = ReadNibble();
            count += a;
        }
    }
    if (m_failed || !count || count > m_remaining)
        return Fail();
    m_remaining -= count;
    m_spanCount  = count;
    m_spanLevel  = level;
    return true;
}

bool CFntRle::Start (const u8 * data, const u8 * end) {
    m_data      = data;
    m_end       = end;
    m_highHalf  = false;
    m_failed    = !data || end < data;
    m_remaining = 0;
    m_spanCount = 0;
    if (m_failed)
        return false;
    m_top     = ReadNumber();
    m_width   = ReadNumber() + 1;
    m_height  = ReadNumber() + 1;
    m_rleType = ReadNibble();
    if (m_failed)
        return false;
    if (m_rleType != FNT_RLE_TWO_LEVEL_CLEAR && m_rleType != FNT_RLE_LEVELS && m_rleType != FNT_RLE_TWO_LEVEL_OPAQUE)
        return Fail();
    m_twoLevel  = m_rleType == FNT_RLE_TWO_LEVEL_OPAQUE ? 255 : 0;
    m_remaining = m_width * m_height;
    return ReadSpan();
}

bool CFntRle::Next (u8 * level) {
    if (!m_spanCount && (!m_remaining || !ReadSpan()))
        return false;
    *level = m_spanLevel;
    --m_spanCount;
    return true;
}

bool CFntRle::NextSpan (u8 * level, u32 * count) {
    if (!m_spanCount && (!m_remaining || !ReadSpan()))
        return false;
    *level      = m_spanLevel;
    *count      = m_spanCount;
    m_spanCount = 0;
    return true;
}

bool CFntRle::Skip (u32 count) {
    while (count) {
        if (!m_spanCount && (!m_remaining || !ReadSpan()))
            return false;
        u32 take     = count < m_spanCount ? count : m_spanCount;
        m_spanCount -= take;
        count       -= take;
    }
    return !m_failed;
}

//============================================================================
// Glyph records
//============================================================================
static bool GlyphStart (CFntRle * rle, const FntGlyph & glyph, const u8 * data, u32 bytes) {
    if (!data || glyph.offset >= bytes)
        return false;
    return rle->Start(data + glyph.offset, data + bytes);
}

bool FntGlyphSize (const FntGlyph & glyph, const u8 * data, u32 bytes, Coord2u * dims) {
    CFntRle rle;
    if (!GlyphStart(&rle, glyph, data, bytes)) {
        *dims = { 0, 0 };
        return false;
    }
    *dims = { rle.Width(), rle.Height() };
    return true;
}

u32 FntGlyphBytes (FntGlyph * glyph, const u8 * data, u32 bytes, u32 offset, u32 value) {
    glyph->offset = offset;
    glyph->value  = value;
    CFntRle rle;
    if (!GlyphStart(&rle, *glyph, data, bytes))
        return 0;
    u8  level;
    u32 count;
    while (rle.NextSpan(&level, &count))
        ;
    if (rle.Failed())
        return 0;
    return (u32)(rle.End() - (data + offset));
}

//============================================================================
// Glyph index
//============================================================================
void FntHashAdd (FntHash * table, u32 ch, const FntGlyph & glyph) {
    ASSERT(ch);
    ASSERT_TEXT(ch <= 0xFFFF, "ch <= 0xFFFF");
    if (!table->entries.Count()) {
        table->entries.SetCount(table->mask + 1);
        MemZero(table->entries.Data(), table->entries.Bytes());
    }
    u32 home = ch & table->mask;
    u32 next = 0;
    if (table->entries[home].ch) {
        // The older glyph moves to the end of the array and stays on the chain.
        next = table->entries.Add(table->entries[home]);
    }
    FntHashEntry & entry = table->entries[home];
    entry.glyph = glyph;
    entry.ch    = (u16)ch;
    entry.next  = next;
}

const FntHashEntry * FntHashFind (const FntHash & table, u32 ch) {
    if (!ch || !table.entries.Count())
        return nullptr;
    u32 index = ch & table.mask;
    for (;;) {
        const FntHashEntry & entry = table.entries[index];
        if (entry.ch == ch)
            return &entry;
        if (!entry.next)
            return nullptr;
        index = entry.next;
    }
}

FntHashEntry * FntHashFind (FntHash * table, u32 ch) {
    return (FntHashEntry *)FntHashFind(*table, ch);
}

const FntHashEntry * FntHashNext (const FntHash & table, const FntHashEntry * entry, u32 * ch) {
    unsigned index = entry ? (unsigned)(entry - table.entries.Data()) + 1 : 0;
    for (; index < table.entries.Count(); ++index) {
        if (table.entries[index].ch) {
            *ch = table.entries[index].ch;
            return &table.entries[index];
        }
    }
    *ch = 0;
    return nullptr;
}

void FntHashSetSlots (FntHash * table, u32 n) {
    // The slots are laid out when the first glyph is added.
    ASSERT_TEXT(!table->entries.Count(), "!table->entries.Count()");
    ASSERT_TEXT(n && n <= 0x10000, "n && n <= 0x10000");
    u32 slots = MathIsPow2(n) ? n : 2u << MathHighBitPos(n);
    table->mask = slots - 1;
}

bool FntRangeIndex (FntHash * table, const u8 * data, u32 bytes, u32 firstChar, u32 termChar) {
    table->entries.Clear();
    u32 index = 0;
    u32 code  = firstChar;
    while (index < bytes) {
        FntGlyph glyph = {};
        u32      size;
        if (code >= termChar || code > 0xFFFF || !(size = FntGlyphBytes(&glyph, data, bytes, index, 0))) {
            table->entries.Clear();
            return false;
        }
        // Code 0 never has a glyph; its record is passed over.
        if (code)
            FntHashAdd(table, code, glyph);
        index += size;
        ++code;
    }
    return true;
}

bool FntProfileBuild (const FntGlyph & glyph, const u8 * data, u32 bytes, Coord2u cellDims, u32 threshold,
                      bool kern, FntProfile * profile) {
    MemZero(profile, sizeof(*profile));
    CFntRle rle;
    if (!GlyphStart(&rle, glyph, data, bytes))
        return false;
    if (!kern) {
        for (unsigned q = 0; q < 4; ++q)
            profile->width[q] = rle.Width();
        return true;
    }

    u32 top    = rle.Top();
    u32 height = rle.Height();
    // A cell shorter than the glyph (a font built with other extents) still
    // gives every row a quarter.
    u64 cellHeight = cellDims.y > (u64)top + height ? cellDims.y : (u64)top + height;
    u32 left[4]    = { ~0u, ~0u, ~0u, ~0u };
    u32 right[4]   = { 0, 0, 0, 0 };
    for (u32 row = 0; row < height; ++row) {
        u64      quarter = 4 * ((u64)top + row) / cellHeight;
        unsigned q       = quarter < 3 ? (unsigned)quarter : 3;
        for (u32 column = 0; column < rle.Width(); ++column) {
            u8 level;
            if (!rle.Next(&level))
                return false;
            if (level < threshold)
                continue;
            if (column < left[q])
                left[q] = column;
            if (column > right[q])
                right[q] = column;
        }
    }
    for (unsigned q = 0; q < 4; ++q) {
        if (left[q] == ~0u)
            continue;
        profile->left[q]  = left[q];
        profile->width[q] = right[q] - left[q] + 1;
    }
    profile->valid = 1;
    return true;
}

//============================================================================
// Coverage histograms
//============================================================================
bool FntHistBuild (u32 histogram[256], const u8 * data, const u8 * end) {
    ASSERT_TEXT(data <= end, "compressed <= compressedTerm");
    MemZero(histogram, 256 * sizeof(u32));
    while (data < end) {
        CFntRle rle;
        if (!rle.Start(data, end))
            return false;
        u8  level;
        u32 count;
        while (rle.NextSpan(&level, &count))
            histogram[level] += count;
        if (rle.Failed())
            return false;
        data = rle.End();
    }
    return true;
}

u32 FntHistPeak (const u32 histogram[256], u32 first, u32 last) {
    ASSERT(first <= last);
    ASSERT_TEXT(last < 256, "last < 256");
    u32 peak = first;
    for (u32 level = first + 1; level <= last; ++level) {
        if (histogram[level] > histogram[peak])
            peak = level;
    }
    return peak & 0xFF;
}

u32 FntHistPercentile (const u32 histogram[256], u32 first, u32 last, u32 percent) {
    ASSERT(first <= last);
    ASSERT_TEXT(last < 256, "last < 256");
    u32 total = 0;
    for (u32 level = first; level <= last; ++level)
        total += histogram[level];
    if (!total)
        return first;
    // Past this total the product would leave 32 bits; the coarser target
    // loses under one percent of a level's share.
    u32 target = total >= 42949672u ? percent * (total / 100) : percent * total / 100;
    for (u32 level = first; level <= last; ++level) {
        if (target < histogram[level])
            return level;
        target -= histogram[level];
    }
    return last;
}

//============================================================================
// Pen skyline
//============================================================================
void FntPenSet (FntPen * pen, u32 x) {
    pen->pen = x;
    for (unsigned q = 0; q < 4; ++q)
        pen->right[q] = x;
}

void FntPenClear (FntPen * pen) {
    FntPenSet(pen, 0);
}

u32 FntPenNewLine (FntPen * pen, u32 advance) {
    u32 most = pen->pen;
    for (unsigned q = 0; q < 4; ++q)
        most = pen->right[q] > most ? pen->right[q] : most;
    FntPenSet(pen, most + advance);
    return most;
}

u32 FntPenPlace (FntPen * pen, const FntProfile & profile, u32 spacing, bool force) {
    if (!profile.valid && !force) {
        pen->pen = (pen->pen > pen->right[0] ? pen->pen : pen->right[0]) + spacing;
        return pen->pen;
    }
    // The glyph moves right until no quarter of its ink overlaps what the
    // glyphs before it reached in that quarter.
    u32 reach = 0;
    for (unsigned q = 0; q < 4; ++q) {
        if (!profile.width[q])
            continue;
        u32 clear = pen->right[q] >= profile.left[q] ? pen->right[q] - profile.left[q] : pen->right[q];
        pen->pen  = clear > pen->pen ? clear : pen->pen;
        u32 edge  = profile.left[q] + profile.width[q];
        reach     = edge > reach ? edge : reach;
    }
    pen->pen += spacing;
    // Never more than a third of the glyph's width tucked under what came before.
    reach /= 3;
    for (unsigned q = 0; q < 4; ++q) {
        if (pen->right[q] >= reach && pen->right[q] - reach > pen->pen)
            pen->pen = pen->right[q] - reach;
    }
    return pen->pen;
}

u32 FntPenAdvance (FntPen * pen, const FntProfile & profile, u32 x) {
    pen->pen += x;
    if (!profile.valid) {
        u32 edge  = pen->pen + profile.width[0];
        u32 moved = x + pen->right[0];
        u32 right = edge > moved ? edge : moved;
        for (unsigned q = 0; q < 4; ++q)
            pen->right[q] = right;
        return right;
    }
    u32 most = 0;
    for (unsigned q = 0; q < 4; ++q) {
        u32 edge      = (profile.width[q] ? profile.left[q] + profile.width[q] : 0) + pen->pen;
        u32 moved     = x + pen->right[q];
        pen->right[q] = edge > moved ? edge : moved;
        most          = pen->right[q] > most ? pen->right[q] : most;
    }
    return most;
}

//============================================================================
// Glyph blit
//============================================================================
bool FntGlyphBlit (const FntGlyph & glyph, const u8 * data, u32 bytes, u8 * dest, u32 pitch, const Rect2u & rect) {
    CFntRle rle;
    if (!GlyphStart(&rle, glyph, data, bytes))
        return false;
    u32 top       = rle.Top();
    u32 width     = rle.Width();
    u64 glyphEnd  = (u64)top + rle.Height();
    u32 rowFirst  = top > rect.y0 ? top : rect.y0;
    u32 rowEnd    = glyphEnd < rect.y1 ? (u32)glyphEnd : rect.y1;
    u32 columnEnd = width < rect.x1 ? width : rect.x1;
    if (rowFirst >= rowEnd || rect.x0 >= columnEnd)
        return true;

    if (!rle.Skip((rowFirst - top) * width))
        return false;
    for (u32 row = rowFirst; row < rowEnd; ++row) {
        u8 * line = dest + (size_t)row * pitch;
        if (!rle.Skip(rect.x0))
            return false;
        for (u32 column = rect.x0; column < columnEnd; ++column) {
            u8 level;
            if (!rle.Next(&level))
                return false;
            // Glyphs of one text overlap at their edges: keep the stronger ink.
            if (level > line[column])
                line[column] = level;
        }
        if (row + 1 < rowEnd && !rle.Skip(width - columnEnd))
            return false;
    }
    return true;
}
