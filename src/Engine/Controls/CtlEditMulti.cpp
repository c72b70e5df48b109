// CtlEditMulti: the edit control's multi-line variant: the text wrapped into lines inside the frame with a vertical
// scroll bar beside them, and the keys, the wheel, the bar and the pointer working on lines. Everything else is the
// single-line control's.
#include "Engine/Controls/CtlEditMultiInt.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <math.h>
#include <new>
#include <string.h>

#define GAMEPAD_FLAGS      (FRAME_GAMEPAD_ACTIONS | FRAME_GAMEPAD_FOCUS | FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_SNAP)
#define STYLE_HIDDEN_BAR   0x40000u
#define BAR_CHILD          0
#define BAR_ANCHOR         (FRAME_ANCHOR_FILL | FRAME_ANCHOR_RIGHT)
#define WHEEL_STEP         120.0f
#define LAYER_BACKGROUND   0u
#define LAYER_HIGHLIGHT    4u
#define LAYER_CARET        7u
#define LAYER_SELECTION    8u
#define LAYER_INDICATOR    9u
#define ELEMENT_BACKGROUND 0u
#define ELEMENT_CARET      1u
#define ELEMENT_INDICATOR  12u
#define ELEMENT_SELECTION  13u
#define MODIFIER_ALT       0x1u
#define MODIFIER_CTRL      0x2u
#define MODIFIER_SHIFT     0x4u
#define IME_CMD_COMPLETE   6u
#define KEY_LETTER(c)      (KEY_A + ((c) - 'A'))

// How the view follows the caret at the next layout after a key moved it: to the line just past the displayed
// ones when the caret went there, else to the caret's own line.
enum EFollow {
    FOLLOW_NONE,
    FOLLOW_KEY,     // one line down, else the caret's line; the caret's x is remembered
    FOLLOW_DOWN,    // one line down, else the caret's line
    FOLLOW_UP,      // one line up, else the caret's line
};

namespace {

struct CharRange {
    u32 min;
    u32 max;
};

struct CtlEditMlInstance : CtlEditInstance {
    CharRange         m_displayedChars = { 0, 0 };
    i32               scrollLine       = -1;    // chosen by the scroll bar, taken at the next layout
    float             rememberedX      = 0;     // kept for Up and Down
    u32               rememberFlag     = 0;     // the caret's x becomes the remembered x at the next layout
    u32               follow           = FOLLOW_NONE;
    // End on a line that broke inside a word puts the caret at the next
    // line's start, which shows at this line's end while the caret stays
    // there (the caret's position + 1; 0 none).
    u32               lineEndCaret     = 0;
    FrameRectF        textRect         = { 0, 0, 0, 0 };
    CWheelAccumulator wheel;
    CtlEditLines      lines;
    TArray<wchar_t>   masked { 128 };           // the asterisks of a password
};

// The text as it shows: the text, the hint, or one "*" per character.
struct Shown {
    const wchar_t * text;
    u32             length;
    bool            hint;
};

struct View {
    Shown shown;
    u32   count;            // lines, at least 1
    u32   first;            // the displayed lines
    u32   last;
    u32   lastPageFirst;
    bool  fits;             // all lines are displayed
    float height;
    float shiftY;           // from the lines' y to the client area's
};

} // namespace

static CtlEditMlInstance * Ml (CtlEditInstance * inst) {
    ASSERT(inst->multiLine);
    return static_cast<CtlEditMlInstance *>(inst);
}

CtlEditInstance * CtlEditMlCreate () {
    CtlEditMlInstance * inst = new (MEM_ALLOC(sizeof(CtlEditMlInstance))) CtlEditMlInstance();
    inst->multiLine          = true;
    inst->wheel.Init(WHEEL_STEP, CWheelAccumulator::FLAG_RESET_ON_REVERSAL);
    return inst;
}

void CtlEditMlDestroy (CtlEditInstance * base) {
    CtlEditMlInstance * inst = Ml(base);
    inst->~CtlEditMlInstance();
    MemFree(inst);
}

//============================================================================
// Layout and the displayed lines
//============================================================================
static Shown GetShown (u32 style, CtlEditMlInstance * inst) {
    if (const wchar_t * hint = CtlEditShownHint(inst))
        return { hint, StrLen(hint), true };
    u32 length = CtlEditLength(inst);
    if (!(style & CTL_EDIT_STYLE_PASSWORD))
        return { inst->m_text.Data(), length, false };
    if (inst->masked.Count() != length + 1) {
        inst->masked.SetCount(length + 1);
        for (u32 i = 0; i < length; ++i)
            inst->masked[i] = L'*';
        inst->masked[length] = 0;
    }
    return { inst->masked.Data(), length, false };
}

// Left of the text the input-method indicator's room; right of it the scroll bar and a quarter line of air.
static FrameRectF TextRect (FrameId id, const CtlEditMlInstance * inst, float width, float height) {
    float font = FrameGetFontHeight(id);
    float x0   = inst->imeIndicator ? 1.2f * font : 0.0f;
    if (x0 > width)
        x0 = width;
    float   x1  = width;
    FrameId bar = FrameGetChild(id, BAR_CHILD);
    if (bar && FrameIsShown(bar)) {
        Vec2 size = { 0, 0 };
        FrameMeasure(bar, Vec2 { 0, height }, &size);
        x1 = (width - size.x > x0 ? width - size.x : x0) - 0.25f * font;
        if (x1 < x0)
            x1 = x0;
    }
    return { x0, 0, x1, height };
}

// A character position behind a change of the text moves with the text.
static void FollowChange (u32 * index, const CtlEditLinesChange & change) {
    if (change.at >= *index)
        return;
    if (change.at + change.removed <= *index)
        *index = *index - change.removed + change.inserted;
    else
        *index = change.at;
}

// The scroll bar's line when one is pending, else the line holding the first displayed character; never past
// the last page's first line, and as many lines after it as fit.
static void ChooseLines (CtlEditMlInstance * inst, View * view) {
    const CtlEditLines * lines  = &inst->lines;
    float                height = view->height;
    u32                  last   = view->count - 1;
    view->fits = CtlEditLineTop(lines, 0) - CtlEditLineBottom(lines, last) <= height;
    if (view->fits) {
        view->first = view->lastPageFirst = 0;
        view->last  = last;
        inst->m_displayedChars = { 0, view->shown.length };
    }
    else {
        u32 k = last;
        while (k > 0 && CtlEditLineTop(lines, k - 1) - CtlEditLineBottom(lines, last) <= height)
            --k;
        view->lastPageFirst = k;
        u32 first = inst->scrollLine >= 0 ? ((u32)inst->scrollLine < last ? (u32)inst->scrollLine : last)
                                          : CtlEditLinesFind(lines, inst->m_displayedChars.min);
        if (first > k)
            first = k;
        u32 shown = first;
        while (shown < last && CtlEditLineTop(lines, first) - CtlEditLineBottom(lines, shown + 1) <= height)
            ++shown;
        view->first = first;
        view->last  = shown;
        inst->m_displayedChars = { CtlEditLineStart(lines, first), CtlEditLineEnd(lines, shown) };
    }
    inst->scrollLine = -1;
    view->shiftY     = height + (float)view->first * lines->lineStep;
}

// A line that broke inside a word ends where the next one starts: no
// character it broke at lies between them.
static bool BrokeInWord (const CtlEditLines * lines, u32 line) {
    return line + 1 < CtlEditLinesCount(lines) && lines->lines[line].consumed == lines->lines[line].drawn;
}

// The line the caret shows on: the one holding its position, or the line
// before when End left it at the end of that line.
static u32 CaretLineOf (const CtlEditMlInstance * inst, u32 caret) {
    const CtlEditLines * lines = &inst->lines;
    u32                  line  = CtlEditLinesFind(lines, caret);
    if (inst->lineEndCaret == caret + 1 && line && CtlEditLineStart(lines, line) == caret &&
        BrokeInWord(lines, line - 1))
        return line - 1;
    return line;
}

static void ApplyFollow (CtlEditMlInstance * inst, View * view) {
    u32 follow   = inst->follow;
    inst->follow = FOLLOW_NONE;
    if (follow == FOLLOW_NONE || view->shown.hint)
        return;
    // A key that moved the caret sideways moves the x that Up and Down keep, in view or not.
    if (follow == FOLLOW_KEY)
        inst->rememberFlag = 1;
    u32 caretLine = CaretLineOf(inst, inst->cursorIndex);
    if (caretLine >= view->first && caretLine <= view->last)
        return;
    u32 first = caretLine;
    if (follow == FOLLOW_UP && caretLine + 1 == view->first)
        first = view->first - 1;
    else if (follow != FOLLOW_UP && caretLine == view->last + 1)
        first = view->first + 1;
    inst->m_displayedChars.min = CtlEditLineStart(&inst->lines, first);
    ChooseLines(inst, view);
}

// Lays the shown text out for a client size and chooses the displayed lines.
static void PrepareView (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, float width, float height, View * view) {
    FrameId id     = hdr->frameId;
    inst->textRect = TextRect(id, inst, width, height);
    view->shown    = GetShown(hdr->style, inst);
    view->height   = height;
    CtlEditLinesChange change;
    if (CtlEditLinesUpdate(&inst->lines, id, view->shown.text, view->shown.length,
                           inst->textRect.x1 - inst->textRect.x0, &change))
        FollowChange(&inst->m_displayedChars.min, change);
    view->count = CtlEditLinesCount(&inst->lines);
    ASSERT(view->count);
    ChooseLines(inst, view);
    ApplyFollow(inst, view);
}

static void PrepareViewAsPlaced (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, View * view) {
    PrepareView(hdr, inst, inst->clientWidth, inst->clientHeight, view);
}

// The first line of the page before the displayed one, and of the page after it; the displayed line itself at
// either end of the text.
static u32 PageUpLine (const CtlEditMlInstance * inst, const View & view) {
    const CtlEditLines * lines = &inst->lines;
    if (!view.first)
        return 0;
    u32   k      = view.first - 1;
    float bottom = CtlEditLineBottom(lines, view.first);
    while (k > 0 && CtlEditLineBottom(lines, k - 1) - bottom <= view.height)
        --k;
    return k;
}

static u32 PageDownLine (const View & view) {
    return view.last + 1 < view.count ? view.last + 1 : view.first;
}

//============================================================================
// Positions on a line
//============================================================================
// The x of a position from its line's left edge.
static float XOf (FrameId id, const CtlEditMlInstance * inst, const Shown & shown, u32 line, u32 index) {
    u32 start = CtlEditLineStart(&inst->lines, line);
    u32 end   = CtlEditLineEnd(&inst->lines, line);
    if (index > end)
        index = end;
    if (index <= start)
        return 0;
    return FrameMeasureText(id, shown.text + start, index - start, FrameRectF { 0, 0, 1.0e9f, 1.0e9f },
                            FRAME_TEXT_ONE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr)
        .x;
}

static float CaretXOf (FrameId id, const CtlEditMlInstance * inst, const Shown & shown, u32 index) {
    return XOf(id, inst, shown, CaretLineOf(inst, index), index);
}

// The position on a line nearest an x from its left edge: the characters that fit left of it are counted, and
// the nearer of the boundaries around that count wins.
static u32 NearestOnLine (FrameId id, const CtlEditMlInstance * inst, const Shown & shown, u32 line, float x) {
    u32 start = CtlEditLineStart(&inst->lines, line);
    u32 last  = CtlEditLineLast(&inst->lines, line);
    if (x <= 0 || last <= start)
        return start;
    u32             fit    = 0;
    FrameTextParams params = { FRAME_TEXT_PARAM_CHARS, nullptr, &fit, nullptr, nullptr };
    FrameMeasureText(id, shown.text + start, last - start, FrameRectF { 0, 0, x, 1.0e9f }, FRAME_TEXT_ONE_LINE,
                     FRAME_TEXT_STYLE_DEFAULT, 0, &params);
    u32   around   = start + fit < last ? start + fit : last;
    u32   best     = around > start ? around - 1 : around;
    float bestDist = fabsf(XOf(id, inst, shown, line, best) - x);
    for (u32 index = best + 1; index <= around + 1 && index <= last; ++index) {
        float dist = fabsf(XOf(id, inst, shown, line, index) - x);
        if (dist < bestDist) {
            best     = index;
            bestDist = dist;
        }
    }
    return best;
}

u32 CtlEditMlHitTest (const FrameMsgHdr * hdr, CtlEditInstance * base, float x, float y) {
    CtlEditMlInstance * inst = Ml(base);
    View                view;
    PrepareViewAsPlaced(hdr, inst, &view);
    inst->rememberFlag = 1;
    inst->lineEndCaret = 0;
    if (view.shown.hint)
        return 0;
    // The line under the pointer: the first displayed one whose bottom is not above it.
    u32 line = view.last;
    for (u32 i = view.first; i <= view.last; ++i) {
        if (CtlEditLineBottom(&inst->lines, i) + view.shiftY <= y) {
            line = i;
            break;
        }
    }
    return NearestOnLine(hdr->frameId, inst, view.shown, line, x - inst->textRect.x0);
}

//============================================================================
// Content
//============================================================================
static void Element (FrameId id, const FrameBuildContent * build, u32 element, u32 value, FrameRectF rect,
                     u32 layer) {
    if (!(build->layers & (1u << layer)) || rect.x1 <= rect.x0)
        return;
    FrameNotifyRect(id, element, value, rect, layer, nullptr);
}

// One element over a span of characters, a rectangle on each displayed line the span crosses: inset from both
// sides, grown above and below, and kept inside the client width when asked. False when the frame went.
static bool SpanElement (FrameId id, const CtlEditMlInstance * inst, const View & view,
                         const FrameBuildContent * build, u32 start, u32 end, u32 element, u32 value, u32 layer,
                         float inset, float grow, bool clip) {
    if (!(build->layers & (1u << layer)) || start >= end)
        return true;
    const CtlEditLines * lines = &inst->lines;
    float                x0    = inst->textRect.x0;
    for (u32 line = CtlEditLinesFind(lines, start); line <= view.last; ++line) {
        u32 lineStart = CtlEditLineStart(lines, line);
        if (lineStart >= end)
            break;
        if (line < view.first)
            continue;
        u32 a = start > lineStart ? start : lineStart;
        u32 b = end < CtlEditLineEnd(lines, line) ? end : CtlEditLineEnd(lines, line);
        if (a >= b)
            continue;
        FrameRectF rect = { x0 + XOf(id, inst, view.shown, line, a) + inset,
                            CtlEditLineBottom(lines, line) + view.shiftY - grow,
                            x0 + XOf(id, inst, view.shown, line, b) - inset,
                            CtlEditLineTop(lines, line) + view.shiftY + grow };
        if (clip) {
            rect.x0 = rect.x0 < 0 ? 0 : rect.x0;
            rect.x1 = rect.x1 > build->width ? build->width : rect.x1;
        }
        Element(id, build, element, value, rect, layer);
        if (!FrameIsValid(id))
            return false;
    }
    return true;
}

// The bar shows the page and range for the lines: a page of all the lines when they fit, else a page of one line
// over the first lines of every page. Only what changed is sent, since each change redraws the thumb.
static void UpdateBar (FrameId bar, const View & view) {
    u32            size  = view.fits ? view.count : 1;
    CtlScrollRange range = { 0, view.fits ? (i32)view.count - 1 : (i32)view.lastPageFirst };
    u32            oldSize  = 0;
    CtlScrollRange oldRange = { 0, 0 };
    FrameSend(bar, CTL_SCROLL_MSG_GET_SIZE, nullptr, &oldSize);
    FrameSend(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &oldRange);
    if (oldSize != size)
        FrameSend(bar, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)size, nullptr);
    if (oldRange.min != range.min || oldRange.max != range.max)
        FrameSend(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
    if (view.fits)
        return;
    i32 oldPos = 0;
    FrameSend(bar, CTL_SCROLL_MSG_GET_POS, nullptr, &oldPos);
    if (oldPos != (i32)view.first)
        FrameSend(bar, CTL_SCROLL_MSG_SET_POS, (void *)(intptr_t)view.first, nullptr);
}

static void BuildContent (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, const FrameBuildContent * build) {
    FrameId id      = hdr->frameId;
    float   width   = build->width;
    float   height  = build->height;
    bool    focused = FrameHasFocus(id);

    if (build->layers & (1u << LAYER_BACKGROUND)) {
        FrameRectF outer = { build->outerX0 + 1, build->outerY0 + 1, build->outerX1 - 1, build->outerY1 - 1 };
        Element(id, build, ELEMENT_BACKGROUND, 0, outer, LAYER_BACKGROUND);
        if (!FrameIsValid(id))
            return;
    }

    View view;
    PrepareView(hdr, inst, width, height, &view);
    FrameId bar = FrameGetChild(id, BAR_CHILD);
    ASSERT_TEXT(bar, "scrollFrameId");
    UpdateBar(bar, view);
    if (!FrameIsValid(id))
        return;
    const CtlEditLines * lines = &inst->lines;
    const Shown &        shown = view.shown;
    u32                  min   = inst->m_displayedChars.min;
    u32                  max   = inst->m_displayedChars.max;
    ASSERT_TEXT(view.first <= view.last && view.last < view.count, "displayedLinesTerm");
    ASSERT_TEXT(min <= max, "m_displayedChars.min <= m_displayedChars.max");
    ASSERT_TEXT(max < shown.length + 1, "m_displayedChars.max < displayText.Count()");

    u32  caret, anchor;
    bool blink     = CtlEditVisualSelection(inst, shown.hint, shown.length, focused, &caret, &anchor);
    bool showCaret = !inst->readOnly && caret == anchor && !blink;

    FrameRectF rect = inst->textRect;
    if (max > min && (build->layers & (1u << FRAME_TEXT_LAYER))) {
        // The rect reaches low enough for the layout to take every displayed line.
        float need   = (float)(view.last - view.first + 1) * (lines->lineHeight + 2.0f);
        float bottom = height - need < 0 ? height - need : 0;
        FrameSendText(id, CTL_EDIT_MSG_DRAW_TEXT, shown.text + min, max - min,
                      FrameRectF { rect.x0, bottom, rect.x1, height }, 0, 0, 0, 0, 0);
        if (!FrameIsValid(id))
            return;
    }

    if (caret != anchor) {
        u32 start = caret < anchor ? caret : anchor;
        u32 end   = caret < anchor ? anchor : caret;
        if (!SpanElement(id, inst, view, build, start, end, ELEMENT_SELECTION, 0,
                         blink ? LAYER_CARET : LAYER_SELECTION, 0, 0, true))
            return;
    }

    u32  caretLine  = CaretLineOf(inst, caret);
    bool caretShown = caretLine >= view.first && caretLine <= view.last;
    if (caretShown) {
        float x      = rect.x0 + XOf(id, inst, shown, caretLine, caret);
        float bottom = CtlEditLineBottom(lines, caretLine) + view.shiftY;
        inst->caretX = x;
        inst->caretY = bottom;
        if (showCaret) {
            float x0, x1;
            CtlEditCaretSpan(x, width, &x0, &x1);
            Element(id, build, ELEMENT_CARET, 0,
                    FrameRectF { x0, bottom, x1, CtlEditLineTop(lines, caretLine) + view.shiftY }, LAYER_CARET);
            if (!FrameIsValid(id))
                return;
        }
    }

    if (inst->imeIndicator) {
        float font = FrameGetFontHeight(id);
        float side = 16.0f * FrameGetPixelSize();
        if (side < font)
            side = font;
        float y0 = (height - side) * 0.5f;
        Element(id, build, ELEMENT_INDICATOR, 0, FrameRectF { 0, y0, side, y0 + side }, LAYER_INDICATOR);
        if (!FrameIsValid(id))
            return;
        CtlEditPlaceImeWindows(inst, hdr->style);
        if (!FrameIsValid(id))
            return;
    }

    // Highlights, run by run, and the composition's clauses.
    if (!shown.hint) {
        u32 count = inst->highlights.Count() < shown.length ? inst->highlights.Count() : shown.length;
        for (u32 start = 0; start < count;) {
            u32 value = inst->highlights[start];
            u32 end   = start + 1;
            while (end < count && inst->highlights[end] == value)
                ++end;
            if (value && !SpanElement(id, inst, view, build, start, end, value + 2, value, LAYER_HIGHLIGHT, 0, 1,
                                      false))
                return;
            start = end;
        }
        for (u32 i = 0; i < inst->clauses.Count(); ++i) {
            CtlEditClause clause = inst->clauses[i];
            if (!SpanElement(id, inst, view, build, clause.start, clause.end, clause.attribute + 5,
                             clause.attribute, LAYER_HIGHLIGHT, 1, 1, false))
                return;
        }
    }

    if (inst->rememberFlag) {
        inst->rememberedX  = CaretXOf(id, inst, shown, inst->cursorIndex);
        inst->rememberFlag = 0;
    }
}

//============================================================================
// Keys
//============================================================================
// Up, Down, Home, End, Page Up and Page Down.
static void LineKey (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, u32 key, bool shift) {
    FrameId id = hdr->frameId;
    View    view;
    PrepareViewAsPlaced(hdr, inst, &view);
    const CtlEditLines * lines = &inst->lines;
    u32                  caret = inst->cursorIndex;
    u32                  follow = FOLLOW_NONE;
    // They work from the displayed line holding the caret, or the last displayed one.
    u32 caretLine = CaretLineOf(inst, caret);
    u32 current   = caretLine >= view.first && caretLine <= view.last ? caretLine : view.last;
    inst->lineEndCaret = 0;
    if ((key == KEY_UP || key == KEY_DOWN) && inst->rememberFlag) {
        inst->rememberedX  = CaretXOf(id, inst, view.shown, caret);
        inst->rememberFlag = 0;
    }
    switch (key) {
        case KEY_END:
            // Past the line's last character: before the character it broke
            // at, or where the next line starts when it broke inside a word.
            if (BrokeInWord(lines, current)) {
                caret              = CtlEditLineEnd(lines, current);
                inst->lineEndCaret = caret + 1;
            } else
                caret = CtlEditLineLast(lines, current);
            inst->rememberedX  = inst->textRect.x1 - inst->textRect.x0;
            inst->rememberFlag = 0;
            break;
        case KEY_HOME:
            caret              = CtlEditLineStart(lines, current);
            inst->rememberedX  = 0;
            inst->rememberFlag = 0;
            break;
        case KEY_PAGEDOWN:
            caret = inst->m_displayedChars.min = CtlEditLineStart(lines, PageDownLine(view));
            break;
        case KEY_PAGEUP:
            if (!caret)
                return;
            caret = inst->m_displayedChars.min = CtlEditLineStart(lines, PageUpLine(inst, view));
            break;
        case KEY_DOWN:
            caret  = NearestOnLine(id, inst, view.shown, current + 1 < view.count ? current + 1 : current,
                                   inst->rememberedX);
            follow = FOLLOW_DOWN;
            break;
        case KEY_UP:
            if (!caret && !current)
                return;
            caret  = NearestOnLine(id, inst, view.shown, current ? current - 1 : current, inst->rememberedX);
            follow = FOLLOW_UP;
            break;
    }
    // The hint's lines hold no text.
    if (view.shown.hint) {
        caret              = 0;
        inst->lineEndCaret = 0;
    }
    inst->cursorIndex = caret;
    if (!shift)
        inst->selectionIndex = caret;
    inst->follow = follow;
    FrameClearContent(id);
    CtlEditImeSelection(inst, hdr->style);
}

// The single line's keys that move the caret or change the text; the view follows them.
static bool MovesCaret (u32 key, bool ctrl) {
    switch (key) {
        case KEY_BACKSPACE:
        case KEY_DELETE:
        case KEY_END:
        case KEY_HOME:
        case KEY_LEFT:
        case KEY_RIGHT:
            return true;
        case KEY_LETTER('A'):
        case KEY_LETTER('V'):
        case KEY_LETTER('X'):
            return ctrl;
    }
    return false;
}

// False for the keys the single line handles alone.
static bool OnKey (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, const FrameKeyMsg * key) {
    FrameId id = hdr->frameId;
    if (key->key == KEY_CAPSLOCK && !(key->modifiers & MODIFIER_ALT))
        return false;
    if (key->modifiers & MODIFIER_ALT)
        return true;
    bool ctrl  = (key->modifiers & MODIFIER_CTRL) != 0;
    bool shift = (key->modifiers & MODIFIER_SHIFT) != 0;
    switch (key->key) {
        case KEY_ENTER:
        case KEY_PAD_ENTER: {
            FrameKeyMsg lineFeed = { L'\n', key->repeat, key->modifiers };
            CtlEditOnChar(hdr, inst, &lineFeed);
            if (!FrameIsValid(id))
                return true;
            inst->follow = FOLLOW_KEY;
            FrameNotify(id, CTL_EDIT_NOTIFY_ENTER, nullptr, nullptr);
            return true;
        }
        case KEY_END:
        case KEY_HOME:
            if (ctrl)
                break;
            LineKey(hdr, inst, key->key, shift);
            return true;
        case KEY_PAGEDOWN:
        case KEY_PAGEUP:
        case KEY_DOWN:
        case KEY_UP:
            LineKey(hdr, inst, key->key, shift);
            return true;
    }
    inst->lineEndCaret = 0;
    CtlEditOnKey(hdr, inst, key);
    if (FrameIsValid(id) && MovesCaret(key->key, ctrl))
        inst->follow = FOLLOW_KEY;
    return true;
}

//============================================================================
// Wheel and scroll bar
//============================================================================
// Scrolls by a line or a page; a line or page past either end of the text leaves the view.
static void ScrollBy (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, u32 request) {
    View view;
    PrepareViewAsPlaced(hdr, inst, &view);
    u32 first = view.first;
    switch (request) {
        case CTL_SCROLL_NOTIFY_LINE_NEXT:
            first = view.last + 1 < view.count ? view.first + 1 : view.first;
            break;
        case CTL_SCROLL_NOTIFY_LINE_PREV:
            first = view.first ? view.first - 1 : 0;
            break;
        case CTL_SCROLL_NOTIFY_PAGE_NEXT:
            first = PageDownLine(view);
            break;
        case CTL_SCROLL_NOTIFY_PAGE_PREV:
            first = PageUpLine(inst, view);
            break;
    }
    if (first == view.first)
        return;
    inst->m_displayedChars.min = CtlEditLineStart(&inst->lines, first);
    FrameClearContent(hdr->frameId);
}

static void OnWheel (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, const FrameMouseMsg * mouse) {
    if (!mouse)
        return;
    float delta;
    memcpy(&delta, &mouse->button, sizeof(delta));
    float taken = inst->wheel.Add(delta);
    if (taken < 0)
        ScrollBy(hdr, inst, CTL_SCROLL_NOTIFY_LINE_NEXT);
    else if (taken > 0)
        ScrollBy(hdr, inst, CTL_SCROLL_NOTIFY_LINE_PREV);
}

// False when the notification is not the scroll bar's.
static bool OnBarNotify (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, const FrameNotifyRecord * record) {
    if (!record || record->childCode != BAR_CHILD || record->childId != FrameGetChild(hdr->frameId, BAR_CHILD))
        return false;
    switch (record->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_NEXT:
        case CTL_SCROLL_NOTIFY_LINE_PREV:
        case CTL_SCROLL_NOTIFY_PAGE_NEXT:
        case CTL_SCROLL_NOTIFY_PAGE_PREV:
            ScrollBy(hdr, inst, record->notifyId);
            return true;
        case CTL_SCROLL_NOTIFY_POS: {
            i32 line = (i32)(intptr_t)record->data;
            ASSERT_TEXT(0 <= line, "0<=(int)msg.notifyData");
            inst->scrollLine = line;
            FrameClearContent(hdr->frameId);
            return true;
        }
    }
    return false;
}

//============================================================================
// Messages
//============================================================================
static void AfterCreate (const FrameMsgHdr * hdr) {
    FrameId         id    = hdr->frameId;
    CtlEditImeProcs procs = { CtlImeCandProc, CtlImeReadingProc, CtlScrollProc };
    FrameSend(id, CTL_EDIT_MSG_GET_IME_PROCS, nullptr, &procs);
    if (!FrameIsValid(id))
        return;
    u32 barStyle = (hdr->style & STYLE_HIDDEN_BAR) ? FRAME_STYLE_HIDDEN : 0;
    FrameCreate(id, barStyle, BAR_CHILD, procs.scrollBar ? procs.scrollBar : CtlScrollProc, nullptr, nullptr);
    if (!FrameIsValid(id))
        return;
    FrameLayoutAddAnchor(id, BAR_CHILD, BAR_ANCHOR, -1);
    FrameSetMouseFlags(id, FRAME_MOUSE_WHEEL, 0);
    FrameSetGamepadFlags(id, GAMEPAD_FLAGS, 0);
}

// The text replaces the old one with the caret at its start, and the view starts again at the top.
static void SetText (const FrameMsgHdr * hdr, CtlEditMlInstance * inst, const wchar_t * text) {
    ASSERT_TEXT(text, "text");
    if (inst->composing && FrameHasFocus(hdr->frameId))
        CtlEditImeCommand(IME_CMD_COMPLETE, 0);
    inst->rememberedX    = 0;
    inst->rememberFlag   = 0;
    inst->follow         = FOLLOW_NONE;
    inst->lineEndCaret   = 0;
    inst->m_displayedChars = { 0, 0 };
    inst->scrollLine     = -1;
    inst->m_text.Clear();
    inst->m_text.Append(text, StrLen(text) + 1);
    inst->cursorIndex = inst->selectionIndex = 0;
    CtlEditMaxLengthRule(inst, hdr->style, true, false);
    FrameClearContent(hdr->frameId);
}

bool CtlEditMlProc (const FrameMsgHdr * hdr, CtlEditInstance * base, void * data, void * result, i32 * answer) {
    CtlEditMlInstance * inst = Ml(base);
    FrameId             id   = hdr->frameId;
    *answer                  = 0;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATED:
            AfterCreate(hdr);
            break;

        case FRAME_MSG_BUILD_CONTENT:
            BuildContent(hdr, inst, (const FrameBuildContent *)data);
            break;

        case FRAME_MSG_CHAR:
            inst->lineEndCaret = 0;
            CtlEditOnChar(hdr, inst, (const FrameKeyMsg *)data);
            if (FrameIsValid(id))
                inst->follow = FOLLOW_KEY;
            break;

        case FRAME_MSG_KEY_DOWN:
            if (!OnKey(hdr, inst, (const FrameKeyMsg *)data))
                return false;
            break;

        case FRAME_MSG_WHEEL:
            OnWheel(hdr, inst, (const FrameMouseMsg *)data);
            break;

        case FRAME_MSG_NOTIFY:
            if (!OnBarNotify(hdr, inst, (const FrameNotifyRecord *)data))
                return false;
            break;

        case FRAME_MSG_TEXT_STYLE:
        case FRAME_MSG_FONT_SET:
            // The single line goes on to redraw and decode.
            CtlEditLinesInvalidate(&inst->lines);
            return false;

        case CTL_EDIT_MSG_SET_TEXT:
            SetText(hdr, inst, (const wchar_t *)data);
            return true;

        default:
            return false;
    }
    if (FrameIsValid(id))
        *answer = FrameCallNext(hdr, data, result);
    return true;
}
