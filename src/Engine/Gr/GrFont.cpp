// GrFont: fonts: glyph ranges loaded on demand, text measuring, text models on shared glyph pages, the font clock.
#include "Engine/Gr/GrFont.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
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
    : m_dirty(1), m_serial(s_fontSerial++), m_current(nullptr), m_previous(nullptr), m_extents{ 0, 0 },
      m_desc{ FONT_DEFAULT_FLAGS, { 0x00, 0xFF, 0xFF, 0xFF }, 0, 0, 0 }, m_ranges(4) {
    s_fonts.Add(this);
    PageCacheAddRef();
}

static void RangeFreeGlyphs (CIGrFontRange * range) {
    MemFree(range->glyphBytes);
    range->glyphBytes = nullptr;
    range->byteCount  = 0;
    range->index.entries.Clear();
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
    font->m_ranges.Add(range);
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

// Renders the placed glyphs that reach into one band's clip into its buffer
// (pitch: the band's own width), with the underline and strike rows; returns
// the rows that hold text. Each band walks the whole layout, so no pen state
// has to be carried from one band to the next.
static u32 FontRenderBand (const CIGrFont * font, const TArray<FontPlaced> & placed, const FntClip & clip,
                           Coord2u dims, u8 * buffer, u32 flags, TArray<u8> * scratch) {
    u32 rows = (u32)clip.y1 < font->m_extents.y ? (u32)clip.y1 : font->m_extents.y;
    int underlineLeft = 0, underlineRight = 0;
    bool underline    = false;
    for (const FontPlaced & p : placed) {
        CFntRle rle;
        if (!rle.Start(p.range->glyphBytes + p.entry->glyph.offset, p.range->glyphBytes + p.range->byteCount))
            continue;
        int left = (int)p.x, right = (int)(p.x + rle.Width());
        if (p.marked && !underline) {
            underline      = true;
            underlineLeft  = left;
            underlineRight = right;
        }
        if (right <= clip.x0 || left >= clip.x1)
            continue;
        // The glyph is decoded whole into a cell of its own, then combined
        // with the band by maximum where the two overlap.
        u32 cellRows = rle.Top() + rle.Height();
        scratch->SetCount(rle.Width() * cellRows);
        MemZero(scratch->Data(), scratch->Bytes());
        Rect2u whole = { 0, 0, rle.Width(), cellRows };
        FntGlyphBlit(p.entry->glyph, p.range->glyphBytes, p.range->byteCount, scratch->Data(), rle.Width(), whole);
        for (int y = clip.y0 > 0 ? clip.y0 : 0; y < clip.y1 && y < (int)cellRows; ++y) {
            int row = y - clip.y0;
            if (row >= (int)dims.y)
                break;
            for (int x = left > clip.x0 ? left : clip.x0; x < right && x < clip.x1; ++x) {
                int column = x - clip.x0;
                if (column >= (int)dims.x)
                    break;
                u8   level = (*scratch)[(u32)(y * (int)rle.Width() + x - left)];
                u8 & texel = buffer[row * dims.x + column];
                texel      = level > texel ? level : texel;
            }
        }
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
        else if (underline)
            fillRow((int)rows - 1, underlineLeft, underlineRight);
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

static HGrModel FontBuild (CIGrFont * font, const wchar_t * text, u32 charCount, float height, Vec2 origin,
                           const FntRectF & clip, u32 color, u32 flags) {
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

    TArray<u8> scratch;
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
        u32  rows   = FontRenderBand(font, placed, bandClip, dims, buffer, flags, &scratch);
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
    TArray<u32>            enabled;
    TArray<u32>            colors;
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
        CIGrMaterial * material = GrMaterialCreateFromTextures(1, &textures[p], &op, &texFlag, nullptr, nullptr,
                                                               FONT_MATERIAL_FLAGS, 0);
        CGrGeoset * geoset = IGrGeosetCreate(end - first, FONT_TEXT_FVF, vertices.Data() + first, 6 * quads,
                                             indices.Data() + 6 * quadFirst, 0);
        IGrTextureRelease(textures[p]);
        materialObjs.Add(material);
        geosets.Add(geoset);
        materials.Add(HandleCreate(material, "HGrMaterial", GR_MATERIAL_KEY, nullptr, nullptr));
        geometry.Add(HandleCreate(geoset, "HGrGeoset", GR_GEOSET_KEY, nullptr, nullptr));
        enabled.Add(1);
        colors.Add(0xFFFFFFFF);
    }

    CGrModel * model = IGrModelCreate(pageCount, geometry.Data(), materials.Data(), enabled.Data(), colors.Data());
    IGrModelSetSortGroup(model, FONT_MODEL_SORT_GROUP);
    IGrModelSetWorldIdentity(model, 0);
    for (u32 p = 0; p < pageCount; ++p) {
        HandleClose(geometry[p]);
        HandleClose(materials[p]);
        IGrGeosetRelease(geosets[p]);
        IGrMaterialRelease(materialObjs[p]);
    }
    HGrModel handle = HandleCreate(model, "HGrModel", GR_MODEL_KEY, nullptr, nullptr);
    IGrModelRelease(model);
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
    return FontBuild(fontPtr, text, charCount, height, origin, clip, color, flags);
}

u32 GrFontPageCountForTest () {
    return s_pageCache ? s_pageCache->pages.Count() : 0;
}

CIGrTextureSheet * GrFontPageForTest (u32 index) {
    return s_pageCache && index < s_pageCache->pages.Count() ? s_pageCache->pages[index] : nullptr;
}
