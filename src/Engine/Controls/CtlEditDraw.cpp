// CtlEditDraw: how the edit control looks and where its characters lie: the displayed text, the horizontal
// scroll that keeps the caret in view, caret, selection, highlights and input-method clauses, hit testing and
// the measure.
#include "Engine/Controls/CtlInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

#include <math.h>

// Layers and text flags of the single line.
#define LAYER_BACKGROUND    0u
#define LAYER_HIGHLIGHT     4u
#define LAYER_CARET         7u
#define LAYER_SELECTION     8u
#define LAYER_INDICATOR     9u
#define TEXT_FLAGS_DRAW     (FRAME_TEXT_ONE_LINE | FRAME_TEXT_CENTER_Y)
#define TEXT_FLAGS_MEASURE  FRAME_TEXT_ONE_LINE
#define SCROLL_STEP         80.0f
#define ELEMENT_BACKGROUND  0u
#define ELEMENT_CARET       1u
#define ELEMENT_INDICATOR   12u
#define ELEMENT_SELECTION   13u

// The text as it shows: the text, the hint, or one "*" per character.
struct Displayed {
    TArray<wchar_t> masked;
    const wchar_t * text   = nullptr;
    u32             length = 0;
    bool            hint   = false;
};

static void GetDisplayed (const FrameMsgHdr * hdr, const CtlEditInstance * inst, Displayed * out) {
    if (const wchar_t * hint = CtlEditShownHint(inst)) {
        out->text   = hint;
        out->length = StrLen(hint);
        out->hint   = true;
        return;
    }
    out->length = CtlEditLength(inst);
    out->text   = inst->m_text.Data();
    if (hdr->style & CTL_EDIT_STYLE_PASSWORD) {
        for (u32 i = 0; i < out->length; ++i)
            out->masked.Add(L'*');
        out->masked.Add(0);
        out->text = out->masked.Data();
    }
}

// Where the character boundary lies from the text's start.
static float OffsetOf (FrameId frameId, const Displayed & shown, u32 index, float height) {
    if (!index)
        return 0;
    if (index > shown.length)
        index = shown.length;
    FrameRectF bounds = { 0, 0, 1.0e9f, height };
    return FrameMeasureText(frameId, shown.text, index, bounds, TEXT_FLAGS_MEASURE, FRAME_TEXT_STYLE_DEFAULT, 0,
                            nullptr).x;
}

static float RoundUpStep (float value) {
    return ceilf(value / SCROLL_STEP) * SCROLL_STEP;
}

static float RoundDownStep (float value) {
    return floorf(value / SCROLL_STEP) * SCROLL_STEP;
}

// Brings one position into view; the first one leaves its shortfall on the left rounded down.
static void ScrollToShow (float * scroll, float x, float width, float inset, bool roundLeftUp) {
    if (x + *scroll > width)
        *scroll -= RoundUpStep(x + *scroll - width);
    else if (x + *scroll < inset)
        *scroll += roundLeftUp ? RoundUpStep(inset - (x + *scroll)) : RoundDownStep(inset - (x + *scroll));
}

static void Element (FrameId frameId, const FrameBuildContent * build, u32 element, u32 value, FrameRectF rect,
                     u32 layer) {
    if (!(build->layers & (1u << layer)) || rect.x1 <= rect.x0)
        return;
    FrameNotifyRect(frameId, element, value, rect, layer, nullptr);
}

// Where the caret and the other end of the selection show: the hint shows selected while focused, a composition
// its blinking selection or the span of its target clauses; both inside the shown text. True while it blinks.
bool CtlEditVisualSelection (const CtlEditInstance * inst, bool hint, u32 length, bool focused, u32 * caret,
                             u32 * anchor) {
    *caret     = inst->cursorIndex;
    *anchor    = inst->selectionIndex;
    bool blink = false;
    if (hint) {
        *caret  = focused ? length : 0;
        *anchor = 0;
    }
    else if (inst->composing && inst->blinkSelection) {
        *caret  = inst->selectionIndex;
        *anchor = inst->cursorIndex;
        blink   = true;
    }
    else if (inst->composing) {
        bool any = false;
        for (const CtlEditClause & clause : inst->clauses) {
            if (clause.attribute != 1 && clause.attribute != 3)
                continue;
            if (!any)
                *anchor = clause.start;
            *caret = clause.end;
            any    = true;
        }
    }
    if (*caret > length)
        *caret = length;
    if (*anchor > length)
        *anchor = length;
    return blink;
}

// The caret is two pixels wide around x, moved back inside [0, width] at the ends.
void CtlEditCaretSpan (float x, float width, float * x0, float * x1) {
    float pixel = FrameGetPixelSize();
    *x0         = x - pixel;
    *x1         = x + pixel;
    if (*x0 < 0) {
        *x1 -= *x0;
        *x0 = 0;
    }
    if (*x1 > width) {
        *x0 -= *x1 - width;
        *x1 = width;
    }
}

void CtlEditBuildContent (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameBuildContent * build) {
    FrameId   id     = hdr->frameId;
    float     width  = build->width;
    float     height = build->height;
    float     font   = FrameGetFontHeight(id);
    Displayed shown;
    GetDisplayed(hdr, inst, &shown);
    bool focused = FrameHasFocus(id);

    if (build->layers & (1u << LAYER_BACKGROUND)) {
        FrameRectF outer = { build->outerX0 + 1, build->outerY0 + 1, build->outerX1 - 1, build->outerY1 - 1 };
        Element(id, build, ELEMENT_BACKGROUND, 0, outer, LAYER_BACKGROUND);
        if (!FrameIsValid(id))
            return;
    }

    u32  caret, anchor;
    bool blink = CtlEditVisualSelection(inst, shown.hint, shown.length, focused, &caret, &anchor);
    u32  scrollPrimary, scrollSecondary;
    scrollPrimary   = shown.hint ? 0 : caret;
    scrollSecondary = shown.hint ? 0 : anchor;
    bool showCaret  = !inst->readOnly && caret == anchor && !blink;

    // Horizontal scroll.
    float inset     = inst->imeIndicator ? 1.2f * font : 0.0f;
    float textWidth = OffsetOf(id, shown, shown.length, height);
    float caretX    = OffsetOf(id, shown, caret, height);
    float anchorX   = anchor == caret ? caretX : OffsetOf(id, shown, anchor, height);
    if (textWidth <= width - inset) {
        inst->scroll = inset;
    }
    else {
        float primaryX   = scrollPrimary == caret ? caretX : OffsetOf(id, shown, scrollPrimary, height);
        float secondaryX = scrollSecondary == anchor ? anchorX : OffsetOf(id, shown, scrollSecondary, height);
        ScrollToShow(&inst->scroll, secondaryX, width, inset, false);
        ScrollToShow(&inst->scroll, primaryX, width, inset, true);
        float least = width - textWidth;
        if (inst->scroll < least)
            inst->scroll = least;
        if (inst->scroll > inset)
            inst->scroll = inset;
    }
    float scroll = inst->scroll;

    if (shown.length && (build->layers & (1u << FRAME_TEXT_LAYER))) {
        FrameSendText(id, CTL_EDIT_MSG_DRAW_TEXT, shown.text, shown.length, FrameRectF { scroll, 0, width, height },
                      TEXT_FLAGS_DRAW, 0, 0, 0, 0);
        if (!FrameIsValid(id))
            return;
    }

    if (caret != anchor) {
        float x0 = scroll + (caretX < anchorX ? caretX : anchorX);
        float x1 = scroll + (caretX < anchorX ? anchorX : caretX);
        if (x0 < 0)
            x0 = 0;
        if (x1 > width)
            x1 = width;
        Element(id, build, ELEMENT_SELECTION, 0, FrameRectF { x0, 0, x1, height },
                blink ? LAYER_CARET : LAYER_SELECTION);
        if (!FrameIsValid(id))
            return;
    }

    if (showCaret) {
        float x0, x1;
        CtlEditCaretSpan(scroll + caretX, width, &x0, &x1);
        Element(id, build, ELEMENT_CARET, 0, FrameRectF { x0, 0, x1, height }, LAYER_CARET);
        if (!FrameIsValid(id))
            return;
    }

    if (inst->imeIndicator) {
        float side = 16.0f * FrameGetPixelSize();
        if (side < font)
            side = font;
        float y0 = (height - side) * 0.5f;
        Element(id, build, ELEMENT_INDICATOR, 0, FrameRectF { 0, y0, side, y0 + side }, LAYER_INDICATOR);
        if (!FrameIsValid(id))
            return;
        inst->caretX = scroll + caretX;
        inst->caretY = 0;
        CtlEditPlaceImeWindows(inst, hdr->style);
    }

    // Highlights, run by run, and the composition's clauses.
    if (!shown.hint) {
        u32 count = inst->highlights.Count() < shown.length ? inst->highlights.Count() : shown.length;
        for (u32 start = 0; start < count;) {
            u32 value = inst->highlights[start];
            u32 end   = start + 1;
            while (end < count && inst->highlights[end] == value)
                ++end;
            if (value) {
                FrameRectF rect = { scroll + OffsetOf(id, shown, start, height), -1,
                                    scroll + OffsetOf(id, shown, end, height), height + 1 };
                Element(id, build, value + 2, value, rect, LAYER_HIGHLIGHT);
                if (!FrameIsValid(id))
                    return;
            }
            start = end;
        }
        for (const CtlEditClause & clause : inst->clauses) {
            FrameRectF rect = { scroll + OffsetOf(id, shown, clause.start, height) + 1, -1,
                                scroll + OffsetOf(id, shown, clause.end, height) - 1, height + 1 };
            Element(id, build, clause.attribute + 5, clause.attribute, rect, LAYER_HIGHLIGHT);
            if (!FrameIsValid(id))
                return;
        }
    }
}

u32 CtlEditHitTest (const FrameMsgHdr * hdr, CtlEditInstance * inst, float x) {
    Displayed shown;
    GetDisplayed(hdr, inst, &shown);
    if (shown.hint)
        return 0;
    float width  = inst->clientWidth;
    float height = inst->clientHeight;
    if (x <= inst->scroll)
        return 0;
    if (x > width)
        return shown.length;
    // Offsets grow with the index but for a glyph's ink reaching past its advance: a search finds the place, and
    // the nearest boundary is taken from the few around it.
    float target = x - inst->scroll;
    u32   low = 0, high = shown.length;
    while (low < high) {
        u32 mid = low + (high - low) / 2;
        if (OffsetOf(hdr->frameId, shown, mid, height) < target)
            low = mid + 1;
        else
            high = mid;
    }
    u32   first    = low > 2 ? low - 2 : 0;
    u32   last     = low + 2 < shown.length ? low + 2 : shown.length;
    u32   best     = first;
    float bestDist = fabsf(OffsetOf(hdr->frameId, shown, first, height) - target);
    for (u32 index = first + 1; index <= last; ++index) {
        float dist = fabsf(OffsetOf(hdr->frameId, shown, index, height) - target);
        if (dist < bestDist) {
            best     = index;
            bestDist = dist;
        }
    }
    ASSERT_TEXT(best < shown.length + 1, "charCount < displayText.Count()");
    return best;
}

void CtlEditMeasure (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameMeasureData * measure) {
    Displayed shown;
    GetDisplayed(hdr, inst, &shown);
    if (!shown.length) {
        float font       = FrameGetFontHeight(hdr->frameId);
        measure->size[0] = font;
        measure->size[1] = font;
        return;
    }
    FrameRectF bounds = { 0, 0, measure->availWidth, measure->availHeight };
    Vec2 size = FrameMeasureText(hdr->frameId, shown.text, shown.length, bounds, TEXT_FLAGS_MEASURE,
                                 FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    measure->size[0] = size.x;
    measure->size[1] = size.y;
}
