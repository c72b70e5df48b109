// FrameFont: the numbered interface fonts: the registered table, the selection of font set and levels, the cache of
// resolved graphics fonts, and the interface scale factor that follows the font size.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"

#include <math.h>

//============================================================================
// The table: font set -> size level -> font index -> description
//============================================================================
namespace {

struct FontDesc {
    u32 flags;
    u32 extentX;
    u32 height;         // the second extent: the line height in pixels, 0 in a slot never registered
    u32 fileCount;
    u32 firstName;
    u32 firstRange;
    i32 offset;
};

struct FontLevel {
    TArray<FontDesc> fonts { 16 };
};

struct FontSet {
    TArray<FontLevel *> levels { 16 };
};

struct FontCacheEntry {
    HGrFont font;
    u32     flags;
    u32     height;     // pixels
    float   offset;
};

} // namespace

static TArray<FontSet *>      s_sets(16);
static TArray<wchar_t>        s_names(256);
static TArray<FrameFontRange> s_ranges(16);
static TArray<FontCacheEntry> s_cache(16);

static i32 s_fontSet;
static i32 s_uiLevel;
static i32 s_textLevel;
static i32 s_displayLevel;

// The levels come from the preferences. The scale factor of a negative level k is 1 + 0.1 k, so the sum of the
// display level (never negative) and the interface level stays above -10; the bound above keeps the size
// level's sum far from overflowing.
#define FONT_UI_LEVEL_MIN   (-9)
#define FONT_LEVEL_MAX      64
#define FONT_TEXT_LEVEL_MIN (-FONT_LEVEL_MAX)

#define FONT_BUILTIN_HEIGHT 14

//============================================================================
// Registration
//============================================================================
void FrameFontInitialize (u32 fontSet, u32 sizeLevel, u32 fontIndex, u32 flags, Coord2u extents, u32 fileCount,
                          const wchar_t * const * filenames, const FrameFontRange * charRanges, i32 offset) {
    ASSERT_TEXT(extents.y, "extents.y");
    ASSERT_TEXT(!fileCount || filenames, "!fileCount || filenames");
    ASSERT_TEXT(!fileCount || charRanges, "!fileCount || charRanges");

    unsigned oldSets = s_sets.Count();
    if (fontSet >= oldSets) {
        s_sets.SetCount(fontSet + 1);
        for (unsigned s = oldSets; s <= fontSet; ++s)
            s_sets[s] = new FontSet;
    }
    FontSet * set       = s_sets[fontSet];
    unsigned  oldLevels = set->levels.Count();
    if (sizeLevel >= oldLevels) {
        set->levels.SetCount(sizeLevel + 1);
        for (unsigned n = oldLevels; n <= sizeLevel; ++n)
            set->levels[n] = new FontLevel;
    }
    FontLevel * level = set->levels[sizeLevel];
    level->fonts.GrowZeroed(fontIndex + 1);
    FontDesc * data = &level->fonts[fontIndex];
    // A slot is registered once; a built-in one (no files) is known by its height.
    ASSERT_TEXT(data->fileCount == 0 && data->height == 0, "data->fileCount == 0");

    data->flags      = flags;
    data->extentX    = extents.x;
    data->height     = extents.y;
    data->fileCount  = fileCount;
    data->firstName  = s_names.Count();
    data->firstRange = s_ranges.Count();
    data->offset     = offset;
    for (u32 f = 0; f < fileCount; ++f) {
        const wchar_t * name = filenames[f] ? filenames[f] : L"";
        do
            s_names.Add(*name);
        while (*name++);
        s_ranges.Add(charRanges[f]);
    }
}

//============================================================================
// Lookup
//============================================================================
// The descriptions of a size level of a font set, or null; scale: the growth past the highest level, in double
// precision so that 20 pixels grown by 30 % are 26, not 25.
static const FontLevel * FontLookupLevel (i32 fontSet, i32 sizeLevel, double * scale) {
    *scale = 1.0f;
    if (!s_sets.Count())
        return nullptr;
    if (fontSet < 0 || (u32)fontSet >= s_sets.Count() || !s_sets[(u32)fontSet]->levels.Count())
        fontSet = 0;
    const FontSet * set = s_sets[(u32)fontSet];
    if (!set->levels.Count())
        return nullptr;
    i32 last = (i32)set->levels.Count() - 1;
    if (sizeLevel < 0)
        sizeLevel = 0;
    if (sizeLevel > last) {
        *scale    = 1.0 + 0.15 * (double)(sizeLevel - last);
        sizeLevel = last;
    }
    return set->levels[(u32)sizeLevel];
}

static i32 FontSizeLevel () {
    return s_textLevel + s_uiLevel + s_displayLevel;
}

// Builds the cache entry of a description.
static void FontBuildEntry (FontCacheEntry * entry, const FontDesc & desc) {
    u32 height;
    if (desc.fileCount) {
        entry->font        = GrFontCreateWithExtents(Coord2u { desc.extentX, desc.height });
        const wchar_t * name = s_names.Data() + desc.firstName;
        for (u32 f = 0; f < desc.fileCount; ++f) {
            const FrameFontRange & range = s_ranges[desc.firstRange + f];
            if (*name)
                GrFontAddRange(entry->font, range.first, range.last + 1, name);
            while (*name++) {
            }
        }
        Coord2u extents;
        GrFontGetExtents(entry->font, &extents);
        height = extents.y;
    }
    else {
        entry->font = GrFontCreate();
        height      = desc.height;
    }
    entry->flags  = desc.flags;
    entry->height = height;
    entry->offset = (float)desc.offset;
}

// The cache entry of a font index, built when needed.
static const FontCacheEntry * FontResolve (u32 fontIndex) {
    s_cache.GrowZeroed(fontIndex + 1);
    if (s_cache[fontIndex].font)
        return &s_cache[fontIndex];

    double            scale;
    const FontLevel * level = FontLookupLevel(s_fontSet, FontSizeLevel(), &scale);
    u32               j     = 0;
    if (!level || !level->fonts.Count()) {
        FontCacheEntry * entry = &s_cache[0];
        if (!entry->font) {
            entry->font   = GrFontCreate();
            entry->flags  = 0;
            entry->height = (u32)(FONT_BUILTIN_HEIGHT * scale);
            entry->offset = 0.0f;
        }
    }
    else {
        j = fontIndex < level->fonts.Count() ? fontIndex : level->fonts.Count() - 1;
        while (j && !level->fonts[j].height)
            --j;
        ASSERT_TEXT(level->fonts[j].height != 0, "(*fontDataArray)[fontDataIndex].height != 0");
        FontCacheEntry * entry = &s_cache[j];
        if (!entry->font) {
            FontBuildEntry(entry, level->fonts[j]);
            // The scale is applied once, when an entry is built.
            entry->height = (u32)((double)entry->height * scale);
            entry->offset = (float)(entry->offset * scale);
        }
    }
    if (j != fontIndex) {
        const FontCacheEntry & source = s_cache[j];
        FontCacheEntry &       dest   = s_cache[fontIndex];
        dest        = source;
        dest.font   = HandleDuplicate(source.font);
    }
    return &s_cache[fontIndex];
}

void FrameFontGet (u32 fontIndex, HGrFont * font, float * height, u32 * flags, float * offset) {
    const FontCacheEntry * entry = FontResolve(fontIndex);
    float                  pixel = FrameGetPixelSize();
    if (font)
        *font = HandleDuplicate(entry->font);
    if (height)
        *height = (float)entry->height * pixel;
    if (flags)
        *flags = entry->flags;
    if (offset)
        *offset = MathRoundF(entry->offset / pixel) * pixel;
}

//============================================================================
// Scale factor
//============================================================================
float FrameFontGetScale () {
    i32 k = s_displayLevel + s_uiLevel;
    // The setters keep the levels in range: this is the program's own invariant.
    ASSERT_TEXT(k > -10, "scale > -10");
    if (k < 0)
        return 1.0f + 0.1f * (float)k;
    double            scale, baseScale;
    const FontLevel * level = FontLookupLevel(s_fontSet, k, &scale);
    const FontLevel * base  = FontLookupLevel(0, 0, &baseScale);
    if (level == base || !base || !base->fonts.Count() || !base->fonts[0].height)
        return (float)scale;
    if (!level || !level->fonts.Count())
        return (float)scale;
    return (float)(u32)((double)level->fonts[0].height * scale) / (float)base->fonts[0].height;
}

//============================================================================
// Selection
//============================================================================
void FrameFontFlush () {
    for (FontCacheEntry & entry : s_cache)
        HandleCloseSafe(entry.font);
    s_cache.SetCount(0);
}

static i32 FontClampLevel (const char * what, i32 level, i32 low) {
    if (level >= low && level <= FONT_LEVEL_MAX)
        return level;
    i32 clamped = level < low ? low : FONT_LEVEL_MAX;
    LogPrint(LOG_ERROR, "Frame fonts: %s level %d is out of range; %d is used", what, level, clamped);
    return clamped;
}

void FrameFontSetFontSet (i32 fontSet) {
    s_fontSet = fontSet;
    FrameFontFlush();
}

void FrameFontSetUiLevel (i32 level) {
    s_uiLevel = FontClampLevel("interface size", level, FONT_UI_LEVEL_MIN);
    FrameFontFlush();
}

void FrameFontSetTextLevel (i32 level) {
    level = FontClampLevel("text size", level, FONT_TEXT_LEVEL_MIN);
    if (level == s_textLevel)
        return;
    s_textLevel = level;
    FrameFontFlush();
}

void FrameFontChooseDisplayLevel (float displayScale) {
    i32 chosen = 0;
    if (s_sets.Count() && s_sets[0]->levels.Count()) {
        const FontSet *   set  = s_sets[0];
        const FontLevel * base = set->levels[0];
        if (base->fonts.Count() && base->fonts[0].height) {
            float baseHeight = (float)base->fonts[0].height;
            float best       = fabsf(1.0f - displayScale);
            for (u32 n = 1; n < set->levels.Count(); ++n) {
                const FontLevel * level = set->levels[n];
                if (!level->fonts.Count() || !level->fonts[0].height)
                    continue;
                float ratio    = (float)level->fonts[0].height / baseHeight;
                float distance = fabsf(ratio - displayScale);
                if (distance < best) {
                    best   = distance;
                    chosen = (i32)n;
                }
                if (ratio > displayScale)
                    break;
            }
        }
    }
    if (chosen == s_displayLevel)
        return;
    s_displayLevel = chosen;
    FrameFontFlush();
}

void FrameFontResetForTest () {
    FrameFontFlush();
    for (FontSet * set : s_sets) {
        for (FontLevel * level : set->levels)
            delete level;
        delete set;
    }
    s_sets.SetCount(0);
    s_names.SetCount(0);
    s_ranges.SetCount(0);
    s_fontSet      = 0;
    s_uiLevel      = 0;
    s_textLevel    = 0;
    s_displayLevel = 0;
}
