// GrFont: fonts: glyph ranges loaded on demand, text measuring, text models on shared glyph pages, the font clock.
#include "Engine/Gr/GrFont.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Fnt/FntGlyph.h"
#include "Engine/Gr/Fnt/FntRaster.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTexSheet.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <new>
#include <stddef.h>
#include <string.h>

//============================================================================
// Ranges and fonts
//============================================================================
enum {
    FONT_RANGE_LOADED     = 0,
    FONT_RANGE_FAILED     = 1,
    FONT_RANGE_REGISTERED = 2,
    FONT_RANGE_MEMORY     = 3,
    FONT_RANGE_DROPPED    = 4,
};

enum {
    FONT_FLAG_EXTRA_SPACING = 0x10,
    FONT_FLAG_SPACE_ADVANCE = 0x20,
    FONT_DEFAULT_FLAGS      = FONT_FLAG_EXTRA_SPACING | FONT_FLAG_SPACE_ADVANCE,
};

enum { FONT_LEVEL_BLACK = 0, FONT_LEVEL_LOW = 1, FONT_LEVEL_HIGH = 2, FONT_LEVEL_TOP = 3 };

enum : u32 {
    FONT_CELL_NONE   = 0xFFFFFFFF,  // not decoded yet
    FONT_CELL_FAILED = 0xFFFFFFFE,  // does not decode: drawn as nothing
    FONT_CELL_DIRECT = 0xFFFFFFFD,  // not kept: the range's store is full, the glyph is decoded where it is drawn
    // Decoded glyphs of one range are kept up to this many bytes: a range
    // file's glyphs may decode to far more than the file holds.
    FONT_CELL_STORE_MAX = 4u << 20,
};

// A decoded glyph: width x rows coverage bytes at offset in its range's
// cells (the rows from the top of the cell), as a blit of the whole glyph
// into a clear cell leaves them.
struct FontCell {
    u32 offset;
    u32 width;
    u32 rows;
};

namespace {

struct CIGrFontRange {
    u32       kind;
    wchar_t * fileName;     // file ranges only
    u16       firstChar;
    u32       lastUse;
    u16       termChar;
    u8 *      glyphBytes;
    u32       byteCount;
    FntHash   index;
    // Glyphs decoded as text first needed them: for each entry of the index,
    // its cell (FONT_CELL_NONE until decoded), whose bytes lie in cells; all
    // gone with the glyph bytes.
    TArray<u32>      cellAt;
    TArray<FontCell> cellInfo;
    TArray<u8>       cells;
};

struct FontDesc {
    u32 flags;
    u8  levels[4];      // black, low, high, top
    u32 extraSpacing;
    u32 spaceAdvance;
    u32 midLevel;
};

class CIGrFont : public CRefObj {
public:
    CIGrFont ();
    ~CIGrFont () override;

    u32                     m_dirty;
    u32                     m_serial;
    // Counts every change to what the ranges give (a range added, loaded,
    // failed or dropped): text bodies built before a change are not reused.
    u32                     m_generation;
    // Two ranges cover one code: which of them serves it then depends on the
    // order of earlier look-ups, so built text is not reused.
    bool                    m_overlap;
    CIGrFontRange *         m_current;
    CIGrFontRange *         m_previous;
    Coord2u                 m_extents;
    FontDesc                m_desc;
    TArray<CIGrFontRange *> m_ranges;
};

} // namespace

// Every live font, for the cache flush.
static TArray<CIGrFont *> s_fonts;

// The glyph pages every text model is placed on, shared by all fonts: made
// with the first font, destroyed with the last.
namespace {
struct FontPageCache {
    u32                        refs = 0;
    TArray<CIGrTextureSheet *> pages{ 64 };
};
} // namespace
static FontPageCache * s_pageCache;

static void PageCacheAddRef () {
    if (!s_pageCache)
        s_pageCache = new FontPageCache;
    ++s_pageCache->refs;
}

static void PageCacheRelease () {
    if (--s_pageCache->refs)
        return;
    for (CIGrTextureSheet * page : s_pageCache->pages)
        IGrTextureSheetDestroy(page);
    delete s_pageCache;
    s_pageCache = nullptr;
}
static u32  s_fontSerial;
static u32  s_fontClock;
static u32  s_fontBuilds;
static u32 (* s_fontClockProc)();

CIGrFont::CIGrFont ()
    : m_dirty(1), m_serial(s_fontSerial++), m_generation(0), m_overlap(false), m_current(nullptr),
      m_previous(nullptr), m_extents{ 0, 0 },
      m_desc{ FONT_DEFAULT_FLAGS, { 0x00, 0xFF, 0xFF, 0xFF }, 0, 0, 0 }, m_ranges(4) {
    s_fonts.Add(this);
    PageCacheAddRef();
}

static void RangeFreeGlyphs (CIGrFontRange * range) {
    MemFree(range->glyphBytes);
    range->glyphBytes = nullptr;
    range->byteCount  = 0;
    range->index.entries.Clear();
    range->cellAt.Clear();
    range->cellInfo.Clear();
    range->cells.Clear();
}

CIGrFont::~CIGrFont () {
    for (unsigned i = 0; i < s_fonts.Count(); ++i) {
        if (s_fonts[i] == this) {
            s_fonts.DeleteOrdered(i);
            break;
        }
    }
    for (CIGrFontRange * range : m_ranges) {
        RangeFreeGlyphs(range);
        MemFree(range->fileName);
        range->~CIGrFontRange();
        MemFree(range);
    }
    // Ramps are keyed by colours this font's texts asked for: let them go with it.
    FntColorAge(true);
    PageCacheRelease();
}

static CIGrFont * FontFromHandle (HGrFont font) {
    return static_cast<CIGrFont *>(HandleGetObject(font, GR_FONT_KEY));
}

static CIGrFontRange * RangeNew (CIGrFont * font, u32 kind, u32 firstChar, u32 termChar) {
    CIGrFontRange * range = new (MEM_ALLOC(sizeof(CIGrFontRange))) CIGrFontRange;
    range->kind           = kind;
    range->fileName       = nullptr;
    range->firstChar      = (u16)firstChar;
    range->lastUse        = s_fontClock;
    range->termChar       = (u16)termChar;
    range->glyphBytes     = nullptr;
    range->byteCount      = 0;
    FntHashSetSlots(&range->index, termChar - firstChar + 1);
    for (const CIGrFontRange * other : font->m_ranges) {
        if (firstChar < other->termChar && other->firstChar < termChar)
            font->m_overlap = true;
    }
    font->m_ranges.Add(range);
    ++font->m_generation;
    // The array may have moved: the remembered ranges are looked up afresh.
    font->m_current  = nullptr;
    font->m_previous = nullptr;
    return range;
}

//============================================================================
// Metrics: letters are measured at the mid level with their kerning
// profile, everything else keeps the box it is stored with
//============================================================================
static bool FontIsLetter (u32 ch) {
    return (ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122) || (ch >= 192 && ch <= 383);
}

static void RangeMeasureGlyphs (const CIGrFont * font, CIGrFontRange * range) {
    u32 ch;
    for (const FntHashEntry * e = FntHashNext(range->index, nullptr, &ch); e; e = FntHashNext(range->index, e, &ch)) {
        FntHashEntry * entry = (FntHashEntry *)e;
        FntProfileBuild(entry->glyph, range->glyphBytes, range->byteCount, font->m_extents, font->m_desc.midLevel,
                        FontIsLetter(ch), &entry->glyph.profile);
    }
}

static void FontUpdateMetrics (CIGrFont * font) {
    ASSERT(font->m_dirty);
    font->m_dirty  = 0;
    FontDesc & d   = font->m_desc;
    d.midLevel     = (d.levels[FONT_LEVEL_BLACK] + d.levels[FONT_LEVEL_LOW]) / 2;
    if (d.levels[FONT_LEVEL_BLACK] > d.levels[FONT_LEVEL_LOW])
        d.levels[FONT_LEVEL_LOW] = d.levels[FONT_LEVEL_BLACK];
    if (d.levels[FONT_LEVEL_HIGH] > d.levels[FONT_LEVEL_TOP])
        d.levels[FONT_LEVEL_TOP] = d.levels[FONT_LEVEL_HIGH];
    for (CIGrFontRange * range : font->m_ranges) {
        if (range->kind == FONT_RANGE_LOADED || range->kind == FONT_RANGE_MEMORY)
            RangeMeasureGlyphs(font, range);
    }
    u32 height = font->m_extents.y;
    if (d.flags & FONT_FLAG_EXTRA_SPACING)
        d.extraSpacing = (height + 23) / 24;
    if (d.flags & FONT_FLAG_SPACE_ADVANCE)
        d.spaceAdvance = (height + 3) / 4;
}

//============================================================================
// Range loading. Range files come from disk: one that does not walk cleanly
// to its end inside its codes is refused whole and fails like a missing one.
//============================================================================
static bool RangeIndex (CIGrFont * font, CIGrFontRange * range) {
    if (!FntRangeIndex(&range->index, range->glyphBytes, range->byteCount, range->firstChar, range->termChar))
        return false;
    range->cellAt.SetCount(range->index.entries.Count());
    for (u32 & at : range->cellAt)
        at = FONT_CELL_NONE;
    range->cellInfo.Clear();
    range->cells.Clear();
    // Glyphs are measured as they arrive, so that the text that loaded them measures right.
    RangeMeasureGlyphs(font, range);
    font->m_dirty = 1;
    return true;
}

static void RangeLoad (CIGrFont * font, CIGrFontRange * range) {
    if (range->kind == FONT_RANGE_REGISTERED || range->kind == FONT_RANGE_DROPPED) {
        HFile        file  = FileOpen(range->fileName, FILE_OPEN_READ, nullptr);
        const void * data  = nullptr;
        unsigned     bytes = 0;
        if (file)
            data = FileRead(file, &bytes);
        bool loaded = false;
        if (data) {
            range->glyphBytes = (u8 *)MEM_ALLOC(bytes ? bytes : 1);
            range->byteCount  = bytes;
            MemCopy(range->glyphBytes, data, bytes);
            loaded = RangeIndex(font, range);
            if (!loaded)
                RangeFreeGlyphs(range);
            FileReadRelease(file, data);
        }
        if (file)
            HandleClose(file);
        ++font->m_generation;
        if (loaded) {
            range->kind = FONT_RANGE_LOADED;
        }
        else {
            LogPrint(2, "Failed to load font range 0x%x - 0x%x", range->firstChar, range->termChar);
            range->kind = FONT_RANGE_FAILED;
        }
    }
    range->lastUse = s_fontClock;
}

static bool RangeCovers (const CIGrFontRange * range, u32 code) {
    return range && code >= range->firstChar && code < range->termChar;
}

// While a text model is built: the ranges its look-ups used, whose last use a
// reuse of the model renews as building it again would.
static TArray<CIGrFontRange *> * s_touchedRanges;

// The glyph of a code and the range holding its bytes; null for the space and 0.
static const FntHashEntry * FontFindGlyph (CIGrFont * font, u32 code, CIGrFontRange ** rangeOut) {
    if (code == 32 || code == 0)
        return nullptr;
    CIGrFontRange * range = nullptr;
    if (RangeCovers(font->m_current, code)) {
        range = font->m_current;
    }
    else if (RangeCovers(font->m_previous, code)) {
        range             = font->m_previous;
        font->m_previous  = font->m_current;
        font->m_current   = range;
    }
    else {
        for (CIGrFontRange * r : font->m_ranges) {
            if (RangeCovers(r, code)) {
                range = r;
                break;
            }
        }
        if (!range)
            return nullptr;
        font->m_previous = font->m_current;
        font->m_current  = range;
    }
    RangeLoad(font, range);
    if (s_touchedRanges) {
        bool seen = false;
        for (const CIGrFontRange * r : *s_touchedRanges)
            seen = seen || r == range;
        if (!seen)
            s_touchedRanges->Add(range);
    }
    if (rangeOut)
        *rangeOut = range;
    return FntHashFind(range->index, code);
}

//============================================================================
// Measuring, in pixels
//============================================================================
namespace {
// A glyph as the layout placed it: its left column in the text's strip.
struct FontPlaced {
    const FntHashEntry * entry;
    CIGrFontRange *      range;
    u32                  x;
    bool                 marked;
};
} // namespace

static Coord2u FontMeasure (CIGrFont * font, const wchar_t * text, u32 charCount, u32 limit, u32 flags, u32 * chars,
                            TArray<FontPlaced> * placed = nullptr) {
    if (font->m_dirty)
        FontUpdateMetrics(font);
    u32 spacing = font->m_desc.extraSpacing + ((flags & GR_FONT_TEXT_EXTRA_SPACE) ? 1 : 0);
    FntPen pen;
    FntPenClear(&pen);
    u32        state   = 1;
    u32        counted = 0;
    u32        width   = 0;
    bool       escaped = false;
    FntProfile space   = {};
    for (; counted < charCount && text[counted]; ++counted) {
        u32 code = text[counted];
        if ((flags & GR_FONT_TEXT_ESCAPE) && code == '_' && !escaped) {
            escaped = true;
            continue;
        }
        bool marked = escaped;
        escaped     = false;
        CIGrFontRange *      range = nullptr;
        const FntHashEntry * entry = FontFindGlyph(font, code, &range);
        FntPen               next  = pen;
        u32                  end;
        u32                  x     = 0;
        if (entry) {
            const FntProfile & profile = entry->glyph.profile;
            u32                e       = profile.valid;
            x = FntPenPlace(&next, profile, e && !state ? spacing : 0, state != 0);
            end   = FntPenAdvance(&next, profile, e ? spacing : ((flags & GR_FONT_TEXT_EXTRA_SPACE) ? 1 : 0));
            state = e;
        }
        else {
            FntPenPlace(&next, space, 0, false);
            end   = FntPenAdvance(&next, space, font->m_desc.spaceAdvance);
            state = 1;
        }
        if (end > limit)
            break;
        if (entry && placed)
            placed->Add({ entry, range, x, marked });
        pen   = next;
        width = end;
    }
    if (chars)
        *chars = counted;
    return { width, font->m_extents.y };
}

//============================================================================
// Public operations
//============================================================================
static HGrFont FontHandle (CIGrFont * font) {
    return HandleCreate(font, "HGrFont", GR_FONT_KEY, nullptr, nullptr);
}

HGrFont GrFontCreate () {
    ASSERT(PropIsInteractive());
    u32        first;
    const u8 * data;
    u32        bytes;
    Coord2u    cell;
    FntBuiltinRange(&first, &data, &bytes, &cell);
    CIGrFont * font = new CIGrFont;
    font->m_extents = cell;
    // The built-in range is the program's own: it must walk cleanly.
    u32             glyphs = 0;
    for (u32 index = 0; index < bytes; ++glyphs) {
        FntGlyph glyph;
        u32      size = FntGlyphBytes(&glyph, data, bytes, index, 0);
        ASSERT(size);
        index += size;
        ASSERT(index <= bytes);
    }
    CIGrFontRange * range = RangeNew(font, FONT_RANGE_MEMORY, first, first + glyphs);
    range->glyphBytes     = (u8 *)MEM_ALLOC(bytes);
    range->byteCount      = bytes;
    MemCopy(range->glyphBytes, data, bytes);
    bool indexed = RangeIndex(font, range);
    ASSERT(indexed);
    return FontHandle(font);
}

HGrFont GrFontCreateWithExtents (Coord2u extents) {
    ASSERT(PropIsInteractive());
    CIGrFont * font = new CIGrFont;
    font->m_extents = extents;
    return FontHandle(font);
}

void GrFontAddRange (HGrFont font, u32 firstChar, u32 termChar, const wchar_t * fileName) {
    CIGrFont * fontPtr = FontFromHandle(font);
    ASSERT(fontPtr);
    ASSERT_TEXT(firstChar < termChar && termChar <= 0x10000, "firstChar < termChar && termChar <= 0x10000");
    CIGrFontRange * range = RangeNew(fontPtr, FONT_RANGE_REGISTERED, firstChar, termChar);
    range->fileName       = StrDup(fileName);
}

void GrFontGetExtents (HGrFont font, Coord2u * extents) {
    CIGrFont * fontPtr = FontFromHandle(font);
    *extents           = { 0, 0 };
    ASSERT(fontPtr);
    *extents = fontPtr->m_extents;
}

void GrFontMeasureText (HGrFont font, const wchar_t * text, u32 charCount, float maxWidth, float height, u32 flags,
                        u32 * chars, float * width) {
    CIGrFont * fontPtr = FontFromHandle(font);
    ASSERT(fontPtr);
    ASSERT(text);
    ASSERT(height > 0);
    ASSERT(chars || width);
    float fontHeight = (float)fontPtr->m_extents.y;
    float limit      = (fontHeight * maxWidth + height / 2) / height;
    u32   pixels     = limit >= 4294967296.0f ? 0xFFFFFFFF : limit > 0 ? (u32)limit : 0;
    Coord2u size     = FontMeasure(fontPtr, text, charCount, pixels, flags, chars);
    if (width)
        *width = fontHeight > 0 ? (float)size.x * height / fontHeight : 0;
}

void GrFontFlushCaches () {
    for (CIGrFont * font : s_fonts) {
        for (CIGrFontRange * range : font->m_ranges) {
            if (range->kind == FONT_RANGE_LOADED && s_fontClock - range->lastUse > GR_FONT_RANGE_IDLE_MS) {
                RangeFreeGlyphs(range);
                range->kind = FONT_RANGE_DROPPED;
                ++font->m_generation;
            }
        }
    }
}

void GrFontSetClockForTest (u32 (* clock)()) {
    s_fontClockProc = clock;
}

// At every end of a device frame and when a device goes.
void GrFontFrameUpdate () {
    GrPerfCount(GR_COUNTER_FONT_WORK, s_pageCache ? s_pageCache->pages.Count() : 0);
    s_fontBuilds = 0;
    s_fontClock  = s_fontClockProc ? s_fontClockProc() : TimeGetMs();
}

//============================================================================
// Text models: the text's coverage strip is cut into bands, each band
// rendered and converted onto a band image, each image placed on a glyph
// page, and one quad per band drawn from it
//============================================================================
enum {
    FONT_PAGE_SIDE        = 256,
    FONT_TEXEL_BYTES      = 2,          // ARGB 4444 pages
    FONT_MATERIAL_OP      = 7,
    FONT_MATERIAL_TEXFLAG = 0x19A,
    FONT_MATERIAL_FLAGS   = 0x20003E0,
    FONT_MODEL_SORT_GROUP = 6,
    FONT_TEXT_FVF         = 0x101,      // position and one texture coordinate set: 20 bytes
};

// The coverage of the whole text, its glyphs merged by maximum where they
// overlap, one byte per texel over the text's rows: each glyph is decoded
// once, however many bands it reaches into.
namespace {
struct FontStrip {
    TArray<u8>  levels;
    TArray<u32> cells;          // of the placed glyphs, in order
    u32         width;          // at least the text's, and every glyph's right edge
    u32         rows;           // the font height: no band reaches below it
    bool        underline;      // the first marked glyph, underlined unless the whole text is
    int         underlineLeft;
    int         underlineRight;
};
} // namespace

// The glyph's cell index, decoded the first time it is asked for; FONT_CELL_FAILED when it does not decode.
static u32 FontGlyphCell (CIGrFontRange * range, const FntHashEntry * entry) {
    u32 slot = (u32)(entry - range->index.entries.Data());
    ASSERT(slot < range->cellAt.Count());
    u32 at = range->cellAt[slot];
    if (at != FONT_CELL_NONE)
        return at;
    CFntRle rle;
    if (!rle.Start(range->glyphBytes + entry->glyph.offset, range->glyphBytes + range->byteCount))
        return range->cellAt[slot] = FONT_CELL_FAILED;
    FontCell cell = { range->cells.Count(), rle.Width(), rle.Top() + rle.Height() };
    if ((u64)cell.offset + (u64)cell.width * cell.rows > FONT_CELL_STORE_MAX)
        return FONT_CELL_DIRECT;
    range->cells.SetCount(cell.offset + cell.width * cell.rows);
    u8 * bytes = range->cells.Data() + cell.offset;
    MemZero(bytes, cell.width * cell.rows);
    // A glyph that stops decoding part way keeps what it had drawn, as when it is drawn directly.
    FntGlyphBlit(entry->glyph, range->glyphBytes, range->byteCount, bytes, cell.width,
                 Rect2u{ 0, 0, cell.width, cell.rows });
    range->cellInfo.Add(cell);
    return range->cellAt[slot] = range->cellInfo.Count() - 1;
}

static void FontRenderStrip (const CIGrFont * font, const TArray<FontPlaced> & placed, Coord2u size,
                             FontStrip * strip) {
    strip->width     = size.x;
    strip->rows      = font->m_extents.y;
    strip->underline = false;
    TArray<u32> & cells = strip->cells;
    cells.SetCount(placed.Count());
    // A glyph's width from its cell, or from its header when it is not kept.
    auto widthOf = [&](u32 i) -> u32 {
        if (cells[i] != FONT_CELL_DIRECT)
            return placed[i].range->cellInfo[cells[i]].width;
        CFntRle rle;
        const FontPlaced & p = placed[i];
        rle.Start(p.range->glyphBytes + p.entry->glyph.offset, p.range->glyphBytes + p.range->byteCount);
        return rle.Width();
    };
    for (u32 i = 0; i < placed.Count(); ++i) {
        cells[i] = FontGlyphCell(placed[i].range, placed[i].entry);
        if (cells[i] == FONT_CELL_FAILED)
            continue;
        u32 width = widthOf(i);
        if (placed[i].x + width > strip->width)
            strip->width = placed[i].x + width;
    }
    strip->levels.SetCount(strip->width * strip->rows);
    MemZero(strip->levels.Data(), strip->levels.Bytes());
    for (u32 i = 0; i < placed.Count(); ++i) {
        const FontPlaced & p = placed[i];
        if (cells[i] == FONT_CELL_FAILED)
            continue;
        u32 width = widthOf(i);
        if (p.marked && !strip->underline) {
            strip->underline      = true;
            strip->underlineLeft  = (int)p.x;
            strip->underlineRight = (int)(p.x + width);
        }
        if (cells[i] == FONT_CELL_DIRECT) {
            FntGlyphBlit(p.entry->glyph, p.range->glyphBytes, p.range->byteCount, strip->levels.Data() + p.x,
                         strip->width, Rect2u{ 0, 0, width, strip->rows });
            continue;
        }
        const FontCell & cell = p.range->cellInfo[cells[i]];
        const u8 *       from = p.range->cells.Data() + cell.offset;
        u32        rows = cell.rows < strip->rows ? cell.rows : strip->rows;
        for (u32 y = 0; y < rows; ++y) {
            const u8 * in  = from + (size_t)y * cell.width;
            u8 *       out = strip->levels.Data() + (size_t)y * strip->width + p.x;
            // Glyphs of one text overlap at their edges: keep the stronger ink.
            for (u32 x = 0; x < cell.width; ++x)
                out[x] = in[x] > out[x] ? in[x] : out[x];
        }
    }
}

// One band's clip of the strip into its buffer (pitch: the band's own
// width), with the underline and strike rows; returns the rows that hold
// text.
static u32 FontRenderBand (const CIGrFont * font, const FontStrip & strip, const FntClip & clip, Coord2u dims,
                           u8 * buffer, u32 flags) {
    u32 rows   = (u32)clip.y1 < font->m_extents.y ? (u32)clip.y1 : font->m_extents.y;
    int xFirst = clip.x0 > 0 ? clip.x0 : 0;
    int xEnd   = clip.x1 < (int)strip.width ? clip.x1 : (int)strip.width;
    if (xEnd > clip.x0 + (int)dims.x)
        xEnd = clip.x0 + (int)dims.x;
    for (int y = clip.y0 > 0 ? clip.y0 : 0; xFirst < xEnd && y < clip.y1 && y < (int)strip.rows; ++y) {
        int row = y - clip.y0;
        if (row >= (int)dims.y)
            break;
        MemCopy(buffer + row * dims.x + (xFirst - clip.x0), strip.levels.Data() + (size_t)y * strip.width + xFirst,
                (size_t)(xEnd - xFirst));
    }

    auto fillRow = [&](int y, int from, int to) {
        int row = y - clip.y0;
        if (row < 0 || row >= (int)dims.y)
            return;
        for (int x = from > clip.x0 ? from : clip.x0; x < to && x < clip.x1; ++x) {
            if (x - clip.x0 < (int)dims.x)
                buffer[row * dims.x + (x - clip.x0)] = 255;
        }
    };
    if (rows) {
        if (flags & GR_FONT_TEXT_UNDERLINE)
            fillRow((int)rows - 1, clip.x0, clip.x1);
        else if (strip.underline)
            fillRow((int)rows - 1, strip.underlineLeft, strip.underlineRight);
        if (flags & GR_FONT_TEXT_STRIKE)
            fillRow(clip.y0 + ((int)rows - clip.y0) / 2, clip.x0, clip.x1);
    }
    return rows;
}

// Places a band image on the first glyph page with room, opening a new page when none has.
static CIGrTexture * FontPlaceImage (Coord2u dataDims, void ** bits, Coord2u dims, Rect2u * rect) {
    for (CIGrTextureSheet * page : s_pageCache->pages) {
        if (CIGrTexture * texture = IGrTextureSheetAddImage(page, dataDims, bits, GR_FORMAT_ARGB4444, dims, 1, rect))
            return texture;
    }
    CIGrTextureSheet * page = IGrTextureSheetCreate({ FONT_PAGE_SIDE, FONT_PAGE_SIDE }, GR_FORMAT_ARGB4444,
                                                    GR_TEXTURE_NO_MIP_LEVELS);
    s_pageCache->pages.Add(page);
    CIGrTexture * texture = IGrTextureSheetAddImage(page, dataDims, bits, GR_FORMAT_ARGB4444, dims, 1, rect);
    ASSERT(texture);
    return texture;
}

//============================================================================
// Text bodies: the geosets and materials (over the page rectangles) of a
// built text, shared by every live model of the same text. Asked again for
// text whose string, font, size, place, clip, colour and flags are those of
// a live body, the font makes a model of its own over the body's geosets and
// materials: nothing is measured, rasterised or placed on a page again, so a
// page that queued draws still read is not written either. A body goes with
// the last material over its rectangles, which is when they go back to
// their pages; it holds no rectangle itself.
//============================================================================
namespace {

struct FontBodyKey {
    u32   fontSerial;
    u32   fontGeneration;
    u32   chars;
    u32   color;
    u32   flags;
    float height;
    float origin[2];
    float clip[4];
};

struct FontBody;

// Stands between a band's page texture and the sheet: when the texture goes
// the body goes first, then the sheet takes its rectangle back as before.
struct FontBodyTexture {
    GrTextureReleaseProc proc;
    void *               userData;
    FontBody *           body;
};

struct FontBody {
    FontBodyKey               key;
    TArray<wchar_t>           text;
    TArray<HGrGeometry>       geometry;   // the body's own handles
    TArray<CIGrMaterial *>    materials;  // alive while the body is: each holds one of the textures
    TArray<FontBodyTexture *> textures;
    TArray<CIGrFontRange *>   ranges;     // of the font, alive while a font of the key's serial is
    THashLink                 link;
};

} // namespace

static THash<FontBody> & FontBodies () {
    static THash<FontBody> s_bodies(offsetof(FontBody, link));
    if (!s_bodies.SlotCount())
        s_bodies.HashSetSlotCount(64);
    return s_bodies;
}

// The text up to charCount characters or a 0 code: what measuring and building read.
static u32 FontTextLength (const wchar_t * text, u32 charCount) {
    u32 length = 0;
    while (length < charCount && text[length])
        ++length;
    return length;
}

static FontBodyKey FontBodyKeyMake (const CIGrFont * font, u32 chars, float height, Vec2 origin, const FntRectF & clip,
                                    u32 color, u32 flags) {
    FontBodyKey key;
    MemZero(&key, sizeof(key));
    key.fontSerial     = font->m_serial;
    key.fontGeneration = font->m_generation;
    key.chars          = chars;
    key.color          = color;
    key.flags          = flags;
    key.height         = height;
    key.origin[0]      = origin.x;
    key.origin[1]      = origin.y;
    key.clip[0]        = clip.left;
    key.clip[1]        = clip.top;
    key.clip[2]        = clip.right;
    key.clip[3]        = clip.bottom;
    return key;
}

static u32 FontBodyHash (const FontBodyKey & key, const wchar_t * text) {
    return (u32)HashDataContinue(HashData(&key, sizeof(key)), text, (size_t)key.chars * sizeof(wchar_t));
}

// Floats are compared by their bits: a key that differs only in the sign of
// a zero misses, which costs a build and nothing else.
static FontBody * FontBodyFind (const FontBodyKey & key, const wchar_t * text, u32 hash) {
    return (FontBody *)FontBodies().FindIf(hash, [&](void * node) {
        const FontBody * body = (const FontBody *)node;
        return !memcmp(&body->key, &key, sizeof(key))
            && !memcmp(body->text.Data(), text, (size_t)key.chars * sizeof(wchar_t));
    });
}

static void FontBodyDestroy (FontBody * body) {
    FontBodies().HashRemove(body);
    for (FontBodyTexture * texture : body->textures)
        texture->body = nullptr;
    for (HGrGeometry geometry : body->geometry)
        HandleClose(geometry);
    body->~FontBody();
    MemFree(body);
}

static void FontBodyTextureReleased (CIGrTexture * texture, void * userData) {
    FontBodyTexture * record = (FontBodyTexture *)userData;
    if (record->body)
        FontBodyDestroy(record->body);
    if (record->proc)
        record->proc(texture, record->userData);
    MemFree(record);
}

// A model over the body's geosets and materials, as building the text makes it.
static HGrModel FontModelMake (u32 count, const HGrGeometry geometry[], const HGrMaterial materials[]) {
    // Scratch kept between calls: models are made on the interactive thread only.
    static TArray<u32> s_enabled;
    static TArray<u32> s_colors;
    TArray<u32> &      enabled = s_enabled;
    TArray<u32> &      colors  = s_colors;
    enabled.SetCount(count);
    colors.SetCount(count);
    for (u32 p = 0; p < count; ++p) {
        enabled[p] = 1;
        colors[p]  = 0xFFFFFFFF;
    }
    CGrModel * model = IGrModelCreate(count, geometry, materials, enabled.Data(), colors.Data());
    IGrModelSetSortGroup(model, FONT_MODEL_SORT_GROUP);
    IGrModelSetWorldIdentity(model, 0);
    HGrModel handle = HandleCreate(model, "HGrModel", GR_MODEL_KEY, nullptr, nullptr);
    IGrModelRelease(model);
    return handle;
}

static HGrModel FontBodyModel (CIGrFont * font, FontBody * body) {
    // The ranges count as used, as measuring the text again would have them.
    for (CIGrFontRange * range : body->ranges)
        RangeLoad(font, range);
    u32                   count = body->materials.Count();
    static TArray<HGrMaterial> s_materials;
    TArray<HGrMaterial> & materials = s_materials;
    materials.SetCount(count);
    for (u32 p = 0; p < count; ++p)
        materials[p] = HandleCreate(body->materials[p], "HGrMaterial", GR_MATERIAL_KEY, nullptr, nullptr);
    HGrModel handle = FontModelMake(count, body->geometry.Data(), materials.Data());
    for (u32 p = 0; p < count; ++p)
        HandleClose(materials[p]);
    return handle;
}

// With a body, the body takes its own handles on the geosets and learns the materials and page textures.
static HGrModel FontBuild (CIGrFont * font, const wchar_t * text, u32 charCount, float height, Vec2 origin,
                           const FntRectF & clip, u32 color, u32 flags, FontBody * body) {
    TArray<FontPlaced> placed;
    Coord2u            strip = FontMeasure(font, text, charCount, 0xFFFFFFFF, flags & 0xFF, nullptr, &placed);
    CFntBandSet        bands;
    bands.FntBandInit(height, origin, clip, strip);
    u32 bandCount = bands.BandCount();
    if (!bandCount)
        return nullptr;
    u32     pageCount, fullLevels, lastLevels;
    Coord2u fullSize, lastSize;
    bands.FntBandPages(&pageCount, &fullSize, &lastSize, &fullLevels, &lastLevels);

    TArray<void **> images;
    images.SetCount(pageCount);
    for (u32 p = 0; p < pageCount; ++p) {
        Coord2u size = p + 1 == pageCount ? lastSize : fullSize;
        images[p]    = ImgMemAllocFormat(GR_FORMAT_ARGB4444, size, 1, nullptr);
        MemZero(images[p][0], (size_t)size.x * size.y * FONT_TEXEL_BYTES);
    }

    FntColorSetConverter(ImgFmtConvert);
    const u8        alphaLevels[2] = { font->m_desc.levels[FONT_LEVEL_BLACK], font->m_desc.levels[FONT_LEVEL_LOW] };
    const u8        colorLevels[2] = { font->m_desc.levels[FONT_LEVEL_HIGH], font->m_desc.levels[FONT_LEVEL_TOP] };
    const FntRamp * ramp = FntColorGet(GR_FORMAT_ARGB4444, color, alphaLevels, colorLevels);

    // Kept between builds: text models are built on the interactive thread only.
    static FontStrip s_strip;
    FontRenderStrip(font, placed, strip, &s_strip);
    int        usedTop  = 0x7FFFFFFF;
    u32        usedRows = 0;
    for (u32 band = 0; band < bandCount; ++band) {
        Coord2u dims;
        FntClip bandClip;
        u32     page;
        Coord2u pos;
        bands.FntBandClip(band, &dims, &bandClip, nullptr);
        bands.FntBandPlace(band, &page, &pos);
        bands.FntBandClear(dims);
        u8 * buffer = bands.FntBandLevels()[0];
        u32  rows   = FontRenderBand(font, s_strip, bandClip, dims, buffer, flags);
        usedTop     = bandClip.y0 < usedTop ? bandClip.y0 : usedTop;
        usedRows    = rows > usedRows ? rows : usedRows;
        Coord2u     size     = page + 1 == pageCount ? lastSize : fullSize;
        void *      dest[1]  = { images[page][0] };
        const u8 *  cover[1] = { buffer };
        FontConvert(dest, pos, size.x, cover, dims, 1, flags, ramp, FONT_TEXEL_BYTES);
    }

    TArray<CIGrTexture *> textures;
    TArray<Rect2u>        rects;
    textures.SetCount(pageCount);
    rects.SetCount(pageCount);
    for (u32 p = 0; p < pageCount; ++p) {
        Coord2u size   = p + 1 == pageCount ? lastSize : fullSize;
        Coord2u kept = size;
        if (bandCount < 2) {
            // A lone line keeps only the rows that hold text, in whole steps of 4.
            u32 used = usedRows > (u32)usedTop ? usedRows - (u32)usedTop : 0;
            u32 h    = used / 4 * 4 + 4;
            kept.y   = h < size.y ? h : size.y;
        }
        textures[p] = FontPlaceImage(kept, images[p], size, &rects[p]);
        MemFree(images[p]);
    }

    TArray<FntVertex> vertices;
    TArray<u16>       indices;
    TArray<u32>       pageTable;
    FntGeoBuild(height, { origin.x, origin.y, 0 }, clip, strip, bands, bandCount, &vertices, &indices, &pageTable);

    TArray<HGrGeometry>    geometry;
    TArray<HGrMaterial>    materials;
    TArray<CGrGeoset *>    geosets;
    TArray<CIGrMaterial *> materialObjs;
    for (u32 p = 0; p < pageCount; ++p) {
        Coord2u size  = p + 1 == pageCount ? lastSize : fullSize;
        u32     first = pageTable[p], end = pageTable[p + 1];
        // Page coordinates, pulled half a page texel in from the rectangle's sides.
        for (u32 v = first; v < end; ++v) {
            FntVertex & vertex = vertices[v];
            vertex.u           = ((float)size.x * vertex.u + (float)rects[p].x0) / (float)FONT_PAGE_SIDE;
            vertex.v           = ((float)size.y * vertex.v + (float)rects[p].y0) / (float)FONT_PAGE_SIDE;
            vertex.u          += (v - first) % 2 == 0 ? 1.0f / 512 : -1.0f / 512;
            vertex.v          += 1.0f / 512;
        }
        u32 quadFirst = first / 4;
        u32 quads     = (end - first) / 4;
        const i32 op      = FONT_MATERIAL_OP;
        const u32 texFlag = FONT_MATERIAL_TEXFLAG;
        if (body) {
            FontBodyTexture * record = (FontBodyTexture *)MEM_ALLOC(sizeof(FontBodyTexture));
            record->proc             = textures[p]->m_releaseProc;
            record->userData         = textures[p]->m_userData;
            record->body             = body;
            IGrTextureSetReleaseCallback(textures[p], FontBodyTextureReleased, record);
            body->textures.Add(record);
        }
        CIGrMaterial * material = GrMaterialCreateFromTextures(1, &textures[p], &op, &texFlag, nullptr, nullptr,
                                                               FONT_MATERIAL_FLAGS, 0);
        CGrGeoset * geoset = IGrGeosetCreate(end - first, FONT_TEXT_FVF, vertices.Data() + first, 6 * quads,
                                             indices.Data() + 6 * quadFirst, 0);
        IGrTextureRelease(textures[p]);
        materialObjs.Add(material);
        geosets.Add(geoset);
        materials.Add(HandleCreate(material, "HGrMaterial", GR_MATERIAL_KEY, nullptr, nullptr));
        geometry.Add(HandleCreate(geoset, "HGrGeoset", GR_GEOSET_KEY, nullptr, nullptr));
    }

    HGrModel handle = FontModelMake(pageCount, geometry.Data(), materials.Data());
    for (u32 p = 0; p < pageCount; ++p) {
        if (body) {
            body->geometry.Add(geometry[p]);
            body->materials.Add(materialObjs[p]);
        }
        else {
            HandleClose(geometry[p]);
        }
        HandleClose(materials[p]);
        IGrGeosetRelease(geosets[p]);
        IGrMaterialRelease(materialObjs[p]);
    }
    return handle;
}

HGrModel GrFontBuildModel (HGrFont font, const wchar_t * text, u32 charCount, float height, Vec2 origin,
                           const float clipRect[4], u32 color, u32 flags) {
    CIGrFont * fontPtr = FontFromHandle(font);
    ASSERT(fontPtr);
    ASSERT(text);
    ASSERT(height > 0);
    ASSERT(PropIsInteractive());
    ++s_fontBuilds;
    FntRectF clip = { clipRect[0], clipRect[1], clipRect[2], clipRect[3] };
    if (fontPtr->m_overlap)
        return FontBuild(fontPtr, text, charCount, height, origin, clip, color, flags, nullptr);

    u32         chars = FontTextLength(text, charCount);
    FontBodyKey key   = FontBodyKeyMake(fontPtr, chars, height, origin, clip, color, flags);
    u32         hash  = FontBodyHash(key, text);
    if (FontBody * body = FontBodyFind(key, text, hash))
        return FontBodyModel(fontPtr, body);

    FontBody * body = new (MEM_ALLOC(sizeof(FontBody))) FontBody;
    TArray<CIGrFontRange *> * outer = s_touchedRanges;
    s_touchedRanges                  = &body->ranges;
    HGrModel model = FontBuild(fontPtr, text, charCount, height, origin, clip, color, flags, body);
    s_touchedRanges = outer;
    if (!model) {
        body->~FontBody();
        MemFree(body);
        return nullptr;
    }
    // Building may have loaded ranges: the body stands for the font as it is now.
    body->key                = key;
    body->key.fontGeneration = fontPtr->m_generation;
    body->text.SetCount(chars);
    MemCopy(body->text.Data(), text, (size_t)chars * sizeof(wchar_t));
    FontBodies().HashAdd(body, FontBodyHash(body->key, text));
    return model;
}

u32 GrFontPageCountForTest () {
    return s_pageCache ? s_pageCache->pages.Count() : 0;
}

CIGrTextureSheet * GrFontPageForTest (u32 index) {
    return s_pageCache && index < s_pageCache->pages.Count() ? s_pageCache->pages[index] : nullptr;
}
