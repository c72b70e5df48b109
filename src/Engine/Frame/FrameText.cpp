// FrameText: interface text: text styles, the frames' styles, line breaking, alignment and pens, text models per
// line, measuring, and coded strings decoded for a frame's slot.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"

#include <stddef.h>

//============================================================================
// Styles
//============================================================================
static TArray<FrameTextStyle> s_styleData(16);
static const FrameTextStyle   s_defaultStyle = { 0, 0, 0xFFFFFFFF, nullptr };

static bool TextHasAlpha (u32 color) {
    return (color >> 24) != 0;
}

void FrameTextStyleRegister (u32 style, u32 font, u32 flags, u32 color, const wchar_t * tag) {
    ASSERT_TEXT(TextHasAlpha(color), "color.a != 0");
    unsigned old = s_styleData.Count();
    if (style >= old) {
        s_styleData.SetCount(style + 1);
        for (unsigned s = old; s <= style; ++s)
            s_styleData[s] = s_defaultStyle;
    }
    FrameTextStyle & data = s_styleData[style];
    if (data.tag)
        MemFree(data.tag);
    data.font  = font;
    data.flags = flags;
    data.color = color;
    data.tag   = tag ? StrDup(tag) : nullptr;
}

i32 FrameTextStyleFind (const wchar_t * tag) {
    ASSERT_TEXT(tag, "textMlFontTag");
    for (unsigned s = 0; s < s_styleData.Count(); ++s) {
        if (s_styleData[s].tag && !StrCmpI(s_styleData[s].tag, tag))
            return (i32)s;
    }
    return -1;
}

const FrameTextStyle * FrameTextStyleGet (u32 style) {
    if (!s_styleData.Count())
        return &s_defaultStyle;
    if (style >= s_styleData.Count())
        style = s_styleData.Count() - 1;
    while (style && !TextHasAlpha(s_styleData[style].color))
        --style;
    ASSERT_TEXT(TextHasAlpha(s_styleData[style].color), "s_styleData[style].color.a != 0");
    return &s_styleData[style];
}

void FrameSetTextStyle (FrameId frameId, u32 style) {
    ASSERT(frameId);
    Frame * frame            = FrameLookup(frameId);
    frame->textStyle.m_style = style;
    FrameMsgDispatch(frame, FRAME_MSG_TEXT_STYLE, nullptr, nullptr);
}

float FrameTextStyleGetFontHeight (i32 style) {
    ASSERT_TEXT(style != FRAME_TEXT_STYLE_DEFAULT, "style != FRAME_TEXT_STYLE_DEFAULT");
    float height;
    FrameFontGet(FrameTextStyleGet((u32)style)->font, nullptr, &height, nullptr, nullptr);
    return height;
}

float FrameGetFontHeight (FrameId frameId) {
    ASSERT(frameId);
    return FrameTextStyleGetFontHeight((i32)FrameLookup(frameId)->textStyle.m_style);
}

//============================================================================
// Line breaking
//============================================================================
static const u16 s_noLineStart[] = {
    0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
    0x00B0, 0x00B7, 0x2013, 0x2014, 0x2019, 0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033,
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FB, 0x30FC, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0,
};
static const u16 s_noLineEnd[] = {
    0x0028, 0x005B, 0x005C, 0x007B, 0x00A5, 0x2018, 0x2019, 0x201C, 0x2035, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x301D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6,
};

static bool TextInTable (const u16 * table, size_t count, u32 code) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i] == code)
            return true;
    }
    return false;
}

// A line may break before or after a wide character.
static bool TextIsWide (u32 code) {
    return (code >= 0x3000 && code <= 0x9FAF) || (code >= 0xAC00 && code <= 0xD7A3) ||
           (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFFDC);
}

// Whether a line that starts at index 0 of text may break before index p.
static bool TextBreakAllowed (const wchar_t * text, u32 p) {
    u32 code = (u16)text[p];
    if (p == 0)
        return code <= 32;
    u32 before = (u16)text[p - 1];
    if (code > 32 && !TextIsWide(code) && !TextIsWide(before))
        return false;
    if (TextInTable(s_noLineStart, sizeof(s_noLineStart) / sizeof(s_noLineStart[0]), code))
        return false;
    if (TextInTable(s_noLineEnd, sizeof(s_noLineEnd) / sizeof(s_noLineEnd[0]), before))
        return false;
    return true;
}

namespace {

struct TextFont {
    HGrFont font;
    float   height;
    u32     flags;
};

struct TextLineFit {
    u32   start;
    u32   drawn;
    u32   consumed;
    float width;
};

} // namespace

// Fits the line starting at text into width minus indent; remaining characters are left.
static TextLineFit TextFitLine (const TextFont & font, const wchar_t * text, u32 remaining, float width,
                                float indent, u32 layoutFlags) {
    TextLineFit line = {};
    u32         c    = 0;
    GrFontMeasureText(font.font, text, remaining, width - indent, font.height, font.flags, &c, &line.width);
    if (layoutFlags & FRAME_TEXT_ONE_LINE) {
        line.drawn = line.consumed = c;
        return line;
    }
    u32 s = 0;
    while (s < c && text[s] != L'\n')
        ++s;
    bool atEnd = s == remaining || !text[s];
    if (s == c && (atEnd || c == remaining)) {
        line.drawn = line.consumed = c;
        return line;
    }
    if (s < c) {
        // A newline ends the line whatever the rules say.
        line.drawn    = s;
        line.consumed = s + 1;
    }
    else {
        u32  p     = s;
        bool found = false;
        for (;;) {
            if (TextBreakAllowed(text, p)) {
                found = true;
                break;
            }
            if (!p)
                break;
            --p;
        }
        if (found) {
            line.consumed = p + ((u16)text[p] <= 32 ? 1 : 0);
            line.drawn    = p;
        }
        else if (indent > 0) {
            // The run goes on at the start of the next line instead.
            line.drawn = line.consumed = 0;
        }
        else {
            line.drawn = line.consumed = s;
        }
    }
    while (line.drawn && (u16)text[line.drawn - 1] <= 32)
        --line.drawn;
    // A line that takes nothing would leave every later line empty as well.
    if (!line.consumed && !(indent > 0) && remaining && text[0])
        line.drawn = line.consumed = 1;
    if (line.drawn < c) {
        u32 counted = 0;
        if (line.drawn)
            GrFontMeasureText(font.font, text, line.drawn, 1e30f, font.height, font.flags, &counted,
                              &line.width);
        else
            line.width = 0;
    }
    return line;
}

//============================================================================
// Layout
//============================================================================
// The bits 0x1, 0x8, 0x40 and 0x10 exclude each other; the first of them in this order stays.
static u32 TextReduceFlags (u32 flags) {
    static const u32 s_exclusive[] = { 0x1, 0x8, 0x40, 0x10 };
    for (u32 bit : s_exclusive) {
        if (flags & bit)
            return (flags & ~(0x1u | 0x8u | 0x40u | 0x10u)) | bit;
    }
    return flags;
}

static float TextSnap (float value, float pixel) {
    return MathRoundF(value / pixel) * pixel;
}

#define TEXT_MAX_LINES 1000

void FrameTextLayout (const FrameTextStylePart * part, const wchar_t * text, u32 length, const FrameRectF & rectIn,
                      u32 layoutFlags, i32 style, u32 renderFlags, u32 color, FrameTextParams * params,
                      TArray<HGrModel> * models) {
    ASSERT_TEXT(text, "text");
    ASSERT_TEXT(params || models, "params || models");
    if (params) {
        ASSERT_TEXT(!(params->flags & FRAME_TEXT_PARAM_BOUNDS) || params->bounds, "params->bounds");
        ASSERT_TEXT(!(params->flags & FRAME_TEXT_PARAM_CHARS) || params->chars, "params->chars");
        ASSERT_TEXT(!(params->flags & FRAME_TEXT_PARAM_LINE_DATA) || params->lineData, "params->lineData");
        ASSERT_TEXT(!(params->flags & FRAME_TEXT_PARAM_PEN) || params->pen, "params->pen");
    }
    Vec2 * pen = params && (params->flags & FRAME_TEXT_PARAM_PEN) ? params->pen : nullptr;

    u32 styleNumber = style == FRAME_TEXT_STYLE_DEFAULT ? (part ? part->m_style : 0) : (u32)style;
    const FrameTextStyle * textStyle = FrameTextStyleGet(styleNumber);
    TextFont font;
    u32      fontFlags;
    float    baseline;
    FrameFontGet(textStyle->font, &font.font, &font.height, &fontFlags, &baseline);
    font.flags = TextReduceFlags(renderFlags | textStyle->flags | fontFlags);
    if (!TextHasAlpha(color))
        color = textStyle->color;
    ASSERT_TEXT(TextHasAlpha(color), "color.a");
    ASSERT_TEXT(font.height != 0, "fontHeight");
    float h     = font.height;
    float pixel = FrameGetPixelSize();

    FrameRectF rect = rectIn;
    if (pen)
        rect.y1 = rect.y1 + pen->y > rect.y0 ? rect.y1 + pen->y : rect.y0;
    float width = 0, height = 0;
    if (rect.x0 <= rect.x1 && rect.y0 <= rect.y1) {
        width  = rect.x1 - rect.x0;
        height = rect.y1 - rect.y0;
    }

    // The 2 here is 2 frame units, whatever the pixel size.
    u32 maxLines;
    if (layoutFlags & FRAME_TEXT_ONE_LINE)
        maxLines = 1;
    else if (height > 4194303.0f)
        maxLines = TEXT_MAX_LINES;
    else {
        i32 nearest = MathRound((height + 2) / (h + 2));
        maxLines    = nearest < 1 ? 1 : nearest > TEXT_MAX_LINES ? TEXT_MAX_LINES : (u32)nearest;
    }

    if (length == (u32)-1)
        length = StrLen(text);
    TextLineFit lines[TEXT_MAX_LINES];
    u32         lineCount = 0;
    u32         pos       = 0;
    while (lineCount < maxLines && pos < length && text[pos]) {
        float       indent = !lineCount && pen ? pen->x : 0.0f;
        TextLineFit line   = TextFitLine(font, text + pos, length - pos, width, indent, layoutFlags);
        line.start         = pos;
        lines[lineCount++] = line;
        pos               += line.consumed;
    }

    FrameRectF bounds = { rect.x1, rect.y1, rect.x0, rect.y0 };
    if (params && (params->flags & FRAME_TEXT_PARAM_CHARS))
        *params->chars = pos;
    TArray<FrameTextLine> * lineData =
        params && (params->flags & FRAME_TEXT_PARAM_LINE_DATA) ? params->lineData : nullptr;
    if (lineData)
        lineData->Resize(lineData->Count() + lineCount, lineData->Count());

    float n = (float)lineCount;
    float y;
    if (layoutFlags & FRAME_TEXT_BOTTOM)
        y = rect.y0 + (h + 2) * (n - 1);
    else if (layoutFlags & FRAME_TEXT_CENTER_Y)
        y = (rect.y0 + rect.y1) / 2 + (n * (h + 2) - 2) / 2 - h;
    else
        y = rect.y1 - h;
    y += baseline;
    if (y > rect.y1)
        y = rect.y1;

    bool centred = !(layoutFlags & FRAME_TEXT_RIGHT) && (layoutFlags & FRAME_TEXT_CENTER_X);
    for (u32 i = 0; i < lineCount; ++i) {
        const TextLineFit & line = lines[i];
        float               lw   = line.width;
        float               x;
        if (layoutFlags & FRAME_TEXT_RIGHT)
            x = rect.x1 - lw;
        else if (centred)
            x = (rect.x0 + rect.x1) / 2 - lw / 2;
        else
            x = rect.x0;
        if (pen) {
            if (!i) {
                bounds.x0 = x;
                x        += centred ? pen->x / 2 : pen->x;
            }
            else
                pen->y -= h + 2 * pixel;
            pen->x = x + lw - rect.x0;
        }
        float bx = TextSnap(x, pixel);
        float by = TextSnap(y, pixel);
        FrameRectF box = { bx, by, bx + lw, by + h };
        bounds.x0 = box.x0 < bounds.x0 ? box.x0 : bounds.x0;
        bounds.y0 = box.y0 < bounds.y0 ? box.y0 : bounds.y0;
        bounds.x1 = box.x1 > bounds.x1 ? box.x1 : bounds.x1;
        bounds.y1 = box.y1 > bounds.y1 ? box.y1 : bounds.y1;
        if (lineData)
            lineData->Add({ text + line.start, line.drawn, line.consumed, box.x0, box.y0, box.x1, box.y1 });
        if (models && h != 0) {
            const float clip[4] = { box.x0, box.y1, box.x1, box.y0 };
            HGrModel    model   = GrFontBuildModel(font.font, text + line.start, line.drawn, h, Vec2 { bx, by },
                                                   clip, color, font.flags);
            if (model)
                models->Add(model);
        }
        y -= h + 2 * pixel;
    }
    if (params && (params->flags & FRAME_TEXT_PARAM_BOUNDS))
        *params->bounds = bounds;
    HandleClose(font.font);
}

static const FrameTextStylePart * TextPartOf (FrameId frameId) {
    return frameId ? &FrameLookup(frameId)->textStyle : nullptr;
}

void FrameTextBuild (FrameId frameId, const wchar_t * text, u32 length, const FrameRectF & rect, u32 layoutFlags,
                     i32 style, u32 renderFlags, u32 color, FrameTextParams * params, TArray<HGrModel> * models) {
    FrameTextLayout(TextPartOf(frameId), text, length, rect, layoutFlags, style, renderFlags, color, params, models);
}

Vec2 FrameMeasureText (FrameId frameId, const wchar_t * text, u32 length, const FrameRectF & rect, u32 layoutFlags,
                       i32 style, u32 renderFlags, FrameTextParams * params) {
    FrameTextParams local = {};
    FrameRectF      bounds;
    if (params)
        local = *params;
    if (!(local.flags & FRAME_TEXT_PARAM_BOUNDS) || !local.bounds)
        local.bounds = &bounds;
    local.flags |= FRAME_TEXT_PARAM_BOUNDS;
    // Measuring draws nothing: the colour only has to pass the check.
    FrameTextLayout(TextPartOf(frameId), text, length, rect, layoutFlags, style, renderFlags, 0xFF000000, &local,
                    nullptr);
    const FrameRectF & out = *local.bounds;
    if (out.x1 < out.x0 || out.y1 < out.y0)
        return Vec2 { 0, 0 };
    return Vec2 { out.x1 - out.x0, out.y1 - out.y0 };
}

void FrameSetLayerText (FrameId frameId, const wchar_t * text, u32 length, const FrameRectF & rect, u32 layoutFlags,
                        u32 renderFlags, u32 color, FrameTextParams * params, TArray<HGrModel> * models, u32 layer) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(layer < 10, "layer < FRAME_CONTENT_LAYERS");
    ASSERT_TEXT(text, "text");
    TArray<HGrModel> built(8);
    TArray<HGrModel> * target = models ? models : &built;
    unsigned           first  = target->Count();
    FrameTextLayout(TextPartOf(frameId), text, length, rect, layoutFlags, FRAME_TEXT_STYLE_DEFAULT, renderFlags,
                    color, params, target);
    // The layer adopts models built for it; the caller's own array keeps its models and the layer holds
    // duplicates.
    if (target->Count() > first)
        FrameContentSetLayerModels(FrameLookup(frameId), target->Count() - first, target->Data() + first, layer,
                                   !models);
}

void FrameSetLayerTextEx (FrameId frameId, const FrameTextRecord & record) {
    FrameSetLayerText(frameId, record.text, record.length, FrameRectF { record.x0, record.y0, record.x1, record.y1 },
                      record.words[0], record.words[1], record.words[2], record.params, record.models,
                      FRAME_TEXT_LAYER);
}

//============================================================================
// Decoding coded strings for a frame's slot
//============================================================================
namespace {

struct TextDecodeRec {
    FrameId   frameId;
    u32       slot;
    THashLink link;
};

struct TextDecodeTable {
    THashBase table;
    TextDecodeTable () : table(offsetof(TextDecodeRec, link)) { table.HashSetSlotCount(8); }
};

} // namespace

// Built on first use, as the frames are made only after static initialisation.
static THashBase & TextDecodes () {
    static TextDecodeTable s_decodes;
    return s_decodes.table;
}

static u32 TextDecodeHash (FrameId frameId, u32 slot) {
    u32 key[2] = { frameId, slot };
    return HashData(key, sizeof(key));
}

static void TextDecodeFree (TextDecodeRec * rec) {
    TextDecodes().HashRemove(rec);
    delete rec;
}

static void TextDecodeDone (void * param, const wchar_t * text) {
    TextDecodeRec *  rec     = (TextDecodeRec *)param;
    FrameTextDecoded decoded = { rec->slot, text };
    FrameId          frameId = rec->frameId;
    TextDecodeFree(rec);
    // The frame's teardown cancels its decodes: it is alive.
    FrameMsgDispatch(FrameLookup(frameId), FRAME_MSG_TEXT_DECODED, &decoded, nullptr);
}

void FrameDecodeText (FrameId frameId, const wchar_t * codedString, u32 slot) {
    ASSERT_TEXT(codedString, "string");
    ASSERT(frameId);
    u32 hash = TextDecodeHash(frameId, slot);
    while (TextDecodeRec * old = (TextDecodeRec *)TextDecodes().FindIf(hash, [frameId, slot] (void * node) {
               const TextDecodeRec * rec = (const TextDecodeRec *)node;
               return rec->frameId == frameId && rec->slot == slot;
           })) {
        TextDecodeCancel(TextDecodeDone, old);
        TextDecodeFree(old);
    }
    TextDecodeRec * rec = new TextDecodeRec();
    rec->frameId        = frameId;
    rec->slot           = slot;
    TextDecodes().HashAdd(rec, hash);
    // The result may come before TextDecode returns.
    TextDecode(codedString, TextDecodeDone, rec);
}

void FrameTextStyleTeardown (Frame * frame) {
    FrameId         frameId = frame->msg.m_id;
    THashBase &     table   = TextDecodes();
    TextDecodeRec * rec     = (TextDecodeRec *)table.Head();
    while (rec) {
        TextDecodeRec * next = (TextDecodeRec *)table.Next(rec);
        if (rec->frameId == frameId) {
            TextDecodeCancel(TextDecodeDone, rec);
            TextDecodeFree(rec);
        }
        rec = next;
    }
}

void FrameTextResetForTest () {
    for (FrameTextStyle & style : s_styleData) {
        if (style.tag)
            MemFree(style.tag);
    }
    s_styleData.SetCount(0);
}
