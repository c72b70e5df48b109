// CtlEditMultiLines: the multi-line edit's wrapped lines, laid out by the frame text layout and kept up to date as
// the text changes by laying out again only the lines around the change: a keystroke in a long text costs a few
// lines, not the text.
#include "Engine/Controls/CtlEditMultiInt.h"

#include "Base/Rtl/Assert.h"

#include <string.h>

// The layout's own cap on the lines of one call.
#define LINES_PER_CALL      1000u
// Lines laid out at first around a change; doubled while the old lines are not met again.
#define LINES_AROUND_CHANGE 4u
// Texts are compared block by block, so that the library's comparison does the bulk.
#define COMPARE_BLOCK       256u
// A line's layout reads a little past its end (the character it may break at), so a change can pull words back
// onto the line before; two lines back is safely out of its reach.
#define LINES_BEFORE_CHANGE 2u

static u32 CommonPrefix (const wchar_t * a, const wchar_t * b, u32 limit) {
    u32 i = 0;
    while (i + COMPARE_BLOCK <= limit && !memcmp(a + i, b + i, COMPARE_BLOCK * sizeof(wchar_t)))
        i += COMPARE_BLOCK;
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

// Both texts end at their given ends.
static u32 CommonSuffix (const wchar_t * aEnd, const wchar_t * bEnd, u32 limit) {
    u32 i = 0;
    while (i + COMPARE_BLOCK <= limit &&
           !memcmp(aEnd - i - COMPARE_BLOCK, bEnd - i - COMPARE_BLOCK, COMPARE_BLOCK * sizeof(wchar_t)))
        i += COMPARE_BLOCK;
    while (i < limit && aEnd[-1 - (i32)i] == bEnd[-1 - (i32)i])
        ++i;
    return i;
}

// A layout rect whose height holds exactly that many lines (the layout's own rule: (height + 2) / (h + 2)).
static float HeightForLines (const CtlEditLines * lines, u32 count) {
    if (count >= LINES_PER_CALL)
        return 8.0e6f;
    return (float)count * (lines->lineHeight + 2.0f) - 2.0f;
}

// Lays out at most `count` lines from `from`, appending them; returns where the next line starts.
static u32 LayOut (CtlEditLines * lines, FrameId frameId, const wchar_t * text, u32 length, u32 from, u32 count,
                   TArray<CtlEditLine> * out) {
    if (from >= length)
        return length;
    u32             chars  = 0;
    FrameTextParams params = { FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_LINE_DATA, nullptr, &chars, &lines->scratch,
                               nullptr };
    lines->scratch.Clear();
    FrameTextBuild(frameId, text + from, length - from,
                   FrameRectF { 0, -HeightForLines(lines, count), lines->width, 0 }, 0, FRAME_TEXT_STYLE_DEFAULT, 0,
                   0, &params, nullptr);
    for (const FrameTextLine & line : lines->scratch)
        out->Add({ (u32)(line.text - text), line.drawn, line.consumed, line.x1 - line.x0 });
    ASSERT(chars <= length - from);
    return from + chars;
}

// The line boxes: the layout of one space gives the first box; the lines below step by the height and 2 pixels.
static void MeasureBoxes (CtlEditLines * lines, FrameId frameId) {
    TArray<FrameTextLine> probe;
    FrameTextParams       params = { FRAME_TEXT_PARAM_LINE_DATA, nullptr, nullptr, &probe, nullptr };
    FrameTextBuild(frameId, L" ", 1, FrameRectF { 0, -8.0e6f, 1.0e9f, 0 }, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0,
                   &params, nullptr);
    ASSERT(probe.Count());
    lines->firstBottom = probe[0].y0;
    lines->lineHeight  = probe[0].y1 - probe[0].y0;
    lines->lineStep    = lines->lineHeight + 2 * lines->pixel;
}

static void LayOutAll (CtlEditLines * lines, FrameId frameId, const wchar_t * text, u32 length) {
    lines->lines.Clear();
    for (u32 pos = 0; pos < length;) {
        u32 next = LayOut(lines, frameId, text, length, pos, LINES_PER_CALL, &lines->lines);
        if (next <= pos)
            break;
        pos = next;
    }
}

// Lays out again from two lines before the change until a new line starts where an old one did behind the change:
// from there on the text is the old one moved, and so are its lines.
static void LayOutChange (CtlEditLines * lines, FrameId frameId, const wchar_t * text, u32 length,
                          const CtlEditLinesChange & change) {
    TArray<CtlEditLine> & table    = lines->lines;
    u32                   oldCount = table.Count();
    if (!oldCount) {
        LayOutAll(lines, frameId, text, length);
        return;
    }
    u32 changed   = CtlEditLinesFind(lines, change.at);
    u32 restart   = changed > LINES_BEFORE_CHANGE ? changed - LINES_BEFORE_CHANGE : 0;
    u32 newEnd    = change.at + change.inserted;
    u32 from      = table[restart].start;

    TArray<CtlEditLine> fresh(64);
    u32                 batch   = LINES_AROUND_CHANGE;
    u32                 oldNext = restart;      // the first old line not yet passed
    u32                 keepNew = 0, keepOld = oldCount;
    bool                met     = false;
    for (u32 pos = from; pos < length && !met;) {
        u32 first = fresh.Count();
        u32 next  = LayOut(lines, frameId, text, length, pos, batch, &fresh);
        for (u32 i = first; i < fresh.Count() && !met; ++i) {
            u32 start = fresh[i].start;
            if (start < newEnd)
                continue;
            u32 oldStart = start - change.inserted + change.removed;
            while (oldNext < oldCount && table[oldNext].start < oldStart)
                ++oldNext;
            if (oldNext < oldCount && table[oldNext].start == oldStart) {
                met     = true;
                keepNew = i;
                keepOld = oldNext;
            }
        }
        if (next <= pos)
            break;
        pos   = next;
        batch = batch * 2 < LINES_PER_CALL ? batch * 2 : LINES_PER_CALL;
    }
    if (!met)
        keepNew = fresh.Count();

    // Lines [restart, keepOld) give way to the first keepNew fresh ones; the old ones after move with the text.
    for (u32 i = keepOld; i < oldCount; ++i)
        table[i].start = table[i].start + change.inserted - change.removed;
    u32 oldMiddle = keepOld - restart;
    u32 tail      = oldCount - keepOld;
    if (keepNew > oldMiddle) {
        table.GrowBy(keepNew - oldMiddle);
        table.Move(restart + keepNew, keepOld, tail);
    }
    else if (keepNew < oldMiddle) {
        table.Move(restart + keepNew, keepOld, tail);
        table.Trim(restart + keepNew + tail);
    }
    if (keepNew)
        memcpy(table.Data() + restart, fresh.Data(), keepNew * sizeof(CtlEditLine));
}

void CtlEditLinesInvalidate (CtlEditLines * lines) {
    lines->valid = false;
}

u32 CtlEditLinesFind (const CtlEditLines * lines, u32 index) {
    u32 low = 0, high = lines->lines.Count();
    // The last line starting at or before the index.
    while (high - low > 1) {
        u32 mid = low + (high - low) / 2;
        if (lines->lines[mid].start <= index)
            low = mid;
        else
            high = mid;
    }
    return low;
}

bool CtlEditLinesUpdate (CtlEditLines * lines, FrameId frameId, const wchar_t * text, u32 length, float width,
                         CtlEditLinesChange * change) {
    ASSERT(text || !length);
    if (!(width > 0))
        width = 0;
    float fontHeight = FrameGetFontHeight(frameId);
    float pixel      = FrameGetPixelSize();
    bool  relayout   = !lines->valid || width != lines->width || fontHeight != lines->fontHeight ||
                    pixel != lines->pixel;

    u32 oldLength = lines->text.Count();
    u32 shorter   = oldLength < length ? oldLength : length;
    u32 prefix    = CommonPrefix(lines->text.Data(), text, shorter);
    u32 suffix    = 0;
    if (prefix < shorter || oldLength != length)
        suffix = CommonSuffix(lines->text.Data() + oldLength, text + length, shorter - prefix);
    *change = { prefix, oldLength - prefix - suffix, length - prefix - suffix };
    bool textChanged = change->removed || change->inserted;
    if (!relayout && !textChanged)
        return false;

    // The kept copy takes the change the same way.
    if (change->inserted > change->removed) {
        u32 grow = change->inserted - change->removed;
        lines->text.GrowBy(grow);
        lines->text.Move(prefix + change->inserted, prefix + change->removed, suffix);
    }
    else if (change->inserted < change->removed) {
        lines->text.Move(prefix + change->inserted, prefix + change->removed, suffix);
        lines->text.Trim(length);
    }
    if (change->inserted)
        memcpy(lines->text.Data() + prefix, text + prefix, change->inserted * sizeof(wchar_t));

    // The empty line after a final line feed is not the layout's: it goes before the change and comes back after.
    if (lines->lines.Count() && !lines->lines.Top()->consumed)
        lines->lines.Pop();
    if (relayout) {
        lines->width      = width;
        lines->fontHeight = fontHeight;
        lines->pixel      = pixel;
        MeasureBoxes(lines, frameId);
        LayOutAll(lines, frameId, text, length);
        lines->valid = true;
    }
    else {
        LayOutChange(lines, frameId, text, length, *change);
    }
    if (!length || text[length - 1] == L'\n')
        lines->lines.Add({ length, 0, 0, 0 });
    return true;
}
