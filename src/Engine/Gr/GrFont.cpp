// GrFont: fonts: glyph ranges loaded on demand, text measuring and the frame step of the font clock.
#include "Engine/Gr/GrFont.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/FntGlyph.h"
#include "Engine/Gr/FntRaster.h"
#include "Engine/Gr/GrInt.h"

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
static u32  s_fontSerial;
static u32  s_fontClock;
static u32  s_fontBuilds;
static u32 (* s_fontClockProc)();

CIGrFont::CIGrFont ()
    : m_dirty(1), m_serial(s_fontSerial++), m_current(nullptr), m_previous(nullptr), m_extents{ 0, 0 },
      m_desc{ FONT_DEFAULT_FLAGS, { 0x00, 0xFF, 0xFF, 0xFF }, 0, 0, 0 }, m_ranges(4) {
    s_fonts.Add(this);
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
static Coord2u FontMeasure (CIGrFont * font, const wchar_t * text, u32 charCount, u32 limit, u32 flags, u32 * chars) {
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
        escaped = false;
        const FntHashEntry * entry = FontFindGlyph(font, code, nullptr);
        FntPen               next  = pen;
        u32                  end;
        if (entry) {
            const FntProfile & profile = entry->glyph.profile;
            u32                e       = profile.valid;
            FntPenPlace(&next, profile, e && !state ? spacing : 0, state != 0);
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
void GrFontEndFrame () {
    s_fontBuilds = 0;
    s_fontClock  = s_fontClockProc ? s_fontClockProc() : TimeGetMs();
}
