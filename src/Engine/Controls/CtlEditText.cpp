// CtlEditText: the edit control's text rules: the per-style character filter, inserting and deleting with the
// capacity, word boundaries, the clipboard, typed characters and the editing and moving keys.
#include "Engine/Controls/CtlInt.h"

#include "Base/Os/Win32/Ime/OsIme.h"
#include "Base/Os/Win32/OsClipboard.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/CharTable.h"
#include "Engine/Gr/GrDev.h"

#include <string.h>

#define MODIFIER_ALT   0x1u
#define MODIFIER_CTRL  0x2u
#define MODIFIER_SHIFT 0x4u
#define KEY_LETTER(c)  (KEY_A + ((c) - 'A'))

// The styles whose filter looks at a character's neighbours or changes its case: the whole text is filtered
// again after every change.
#define STYLES_NEIGHBOURS   0x10c000u
#define STYLES_RESTRICTING  0xf02000u

static bool IsWhite (wchar_t c) {
    return c == L' ' || (c >= 9 && c <= 13);
}

static bool IsAsciiUpper (wchar_t c) {
    return c >= L'A' && c <= L'Z';
}

static bool IsAsciiLower (wchar_t c) {
    return c >= L'a' && c <= L'z';
}

wchar_t CtlEditFilterChar (u32 style, wchar_t c, wchar_t prev, wchar_t next) {
    if ((c < 32 || c == 127) && !(c == 10 && (style & CTL_EDIT_STYLE_MULTILINE)))
        c = L' ';

    u32 caseBits = style & (CTL_EDIT_STYLE_LOWER | CTL_EDIT_STYLE_UPPER);
    if (caseBits == CTL_EDIT_STYLE_LOWER) {
        if (IsAsciiUpper(c))
            c = (wchar_t)(c - L'A' + L'a');
    }
    else if (caseBits == CTL_EDIT_STYLE_UPPER) {
        if (IsAsciiLower(c))
            c = (wchar_t)(c - L'a' + L'A');
    }
    else if (caseBits) {
        bool wordStart = !prev || IsWhite(prev);
        if (wordStart && IsAsciiLower(c))
            c = (wchar_t)(c - L'a' + L'A');
        else if (!wordStart && IsAsciiUpper(c))
            c = (wchar_t)(c - L'A' + L'a');
    }

    if (!(style & STYLES_RESTRICTING))
        return c;
    if (c == 10 && (style & CTL_EDIT_STYLE_NO_NEWLINE))
        return 0;
    if (IsWhite(c)) {
        if (style & CTL_EDIT_STYLE_NO_WHITESPACE)
            return 0;
        if (style & CTL_EDIT_STYLE_MULTIWORD) {
            if (!prev || IsWhite(prev) || IsWhite(next))
                return 0;
            return L' ';
        }
    }
    if (!(style & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC)))
        return c;
    if ((style & CTL_EDIT_STYLE_ALPHA) && StrIsLetter(c))
        return c;
    if ((style & CTL_EDIT_STYLE_NUMERIC) && c >= L'0' && c <= L'9')
        return c;
    return 0;
}

//============================================================================
// Text changes
//============================================================================
static u32 SelStart (const CtlEditInstance * inst) {
    return inst->cursorIndex < inst->selectionIndex ? inst->cursorIndex : inst->selectionIndex;
}

static u32 SelEnd (const CtlEditInstance * inst) {
    return inst->cursorIndex > inst->selectionIndex ? inst->cursorIndex : inst->selectionIndex;
}

u32 CtlEditCapacity (const CtlEditInstance * inst) {
    u32 selLength = SelEnd(inst) - SelStart(inst);
    ASSERT_TEXT(selLength < inst->m_text.Count(), "selLength < m_text.Count()");
    ASSERT_TEXT(inst->m_text.Count() <= inst->m_maxCharCount, "m_text.Count() <= m_maxCharCount");
    return selLength + inst->m_maxCharCount - inst->m_text.Count();
}

void CtlEditDeleteRange (CtlEditInstance * inst, u32 start, u32 end) {
    u32 length = CtlEditLength(inst);
    ASSERT_TEXT(start <= end, "clip.min <= clip.max");
    ASSERT_TEXT(end <= length, "clip.max <= length");
    if (start == end)
        return;
    inst->m_text.DeleteRange(start, end - start);
    u32 removed = end - start;
    for (u32 * index : { &inst->cursorIndex, &inst->selectionIndex }) {
        if (*index >= end)
            *index -= removed;
        else if (*index > start)
            *index = start;
    }
}

bool CtlEditDeleteSelection (CtlEditInstance * inst) {
    u32 start = SelStart(inst), end = SelEnd(inst);
    if (start == end)
        return false;
    CtlEditDeleteRange(inst, start, end);
    inst->cursorIndex = inst->selectionIndex = start;
    return true;
}

void CtlEditInsert (CtlEditInstance * inst, u32 index, const wchar_t * text, u32 count) {
    u32 sourceLen = CtlEditLength(inst);
    ASSERT_TEXT(index <= sourceLen, "index <= sourceLen");
    ASSERT_TEXT((sourceLen + count) < inst->m_maxCharCount, "(sourceLen + insertLen) < maxCharCount");
    if (!count)
        return;
    u32 oldCount = inst->m_text.Count();
    inst->m_text.GrowBy(count);
    memmove(inst->m_text.Data() + index + count, inst->m_text.Data() + index, (oldCount - index) * sizeof(wchar_t));
    MemCopy(inst->m_text.Data() + index, text, count * sizeof(wchar_t));
}

static void ImeGiveText (const CtlEditInstance * inst) {
    OsImeSetText(inst->m_text.Data(), CtlEditLength(inst));
}

void CtlEditImeSelection (const CtlEditInstance * inst, u32 style) {
    if (!(style & CTL_EDIT_STYLE_ENABLE_IME) || !FrameHasFocus(inst->frameId))
        return;
    OsImeSetEditSelection(inst->cursorIndex, SelStart(inst), SelEnd(inst));
}

void CtlEditImeCommand (u32 command, u32 value) {
    GrDeviceImeCommand(nullptr, command, value, 0);
}

void CtlEditMaxLengthRule (CtlEditInstance * inst, u32 style, bool fullFilter, bool imeUpdate) {
    bool changed = false;
    if (!inst->composing && (fullFilter || (style & STYLES_NEIGHBOURS))) {
        wchar_t * text  = inst->m_text.Data();
        u32       count = CtlEditLength(inst);
        u32       out   = 0;
        for (u32 in = 0; in < count; ++in) {
            wchar_t prev = out ? text[out - 1] : 0;
            wchar_t c    = CtlEditFilterChar(style, text[in], prev, text[in + 1]);
            if (!c) {
                // Indices past the removed character move down with the text.
                if (inst->cursorIndex > out)
                    --inst->cursorIndex;
                if (inst->selectionIndex > out)
                    --inst->selectionIndex;
                changed = true;
                continue;
            }
            changed |= c != text[in];
            text[out++] = c;
        }
        if (out != count) {
            text[out] = 0;
            inst->m_text.Trim(out + 1);
        }
    }
    u32 count = inst->m_text.Count();
    if (inst->composing) {
        u32 selLength = SelEnd(inst) - SelStart(inst);
        count         = count > selLength ? count - selLength : 0;
    }
    if (count > inst->m_maxCharCount) {
        u32 keep = inst->m_maxCharCount - 1;
        if (keep < CtlEditLength(inst)) {
            inst->m_text[keep] = 0;
            inst->m_text.Trim(keep + 1);
            changed = true;
        }
        if (inst->cursorIndex > keep)
            inst->cursorIndex = keep;
        if (inst->selectionIndex > keep)
            inst->selectionIndex = keep;
    }
    if ((changed || imeUpdate) && (style & CTL_EDIT_STYLE_ENABLE_IME) && FrameHasFocus(inst->frameId)) {
        ImeGiveText(inst);
        CtlEditImeSelection(inst, style);
    }
}

//============================================================================
// Words
//============================================================================
u32 CtlEditNextWordStart (const CtlEditInstance * inst, u32 index) {
    const wchar_t * text   = inst->m_text.Data();
    u32             length = CtlEditLength(inst);
    if (index > length)
        index = length;
    while (index < length && !IsWhite(text[index]))
        ++index;
    while (index < length && IsWhite(text[index]))
        ++index;
    return index;
}

u32 CtlEditWordStartBefore (const CtlEditInstance * inst, u32 index) {
    const wchar_t * text   = inst->m_text.Data();
    u32             length = CtlEditLength(inst);
    if (index > length)
        index = length;
    while (index > 0 && (index == length || IsWhite(text[index])))
        --index;
    if (!index)
        return 0;
    while (index > 0 && !IsWhite(text[index - 1]))
        --index;
    return index;
}

//============================================================================
// Clipboard
//============================================================================
void CtlEditCopy (const CtlEditInstance * inst, u32 style) {
    if (style & CTL_EDIT_STYLE_PASSWORD)
        return;
    if (const wchar_t * hint = CtlEditShownHint(inst)) {
        OsClipboardSetText(hint);
        return;
    }
    u32 start = SelStart(inst), end = SelEnd(inst);
    if (start == end)
        return;
    TArray<wchar_t> copy;
    copy.Append(inst->m_text.Data() + start, end - start);
    copy.Add(0);
    OsClipboardSetText(copy.Data());
}

bool CtlEditPaste (CtlEditInstance * inst, u32 style) {
    if (inst->readOnly || (style & CTL_EDIT_STYLE_NO_PASTE))
        return false;
    u32 capacity = CtlEditCapacity(inst);
    if (!capacity)
        return false;
    TArray<wchar_t> pasted;
    OsClipboardGetText(capacity + 1, &pasted);
    // The clipboard is another program's: its count is trusted no further than its terminator and the room.
    u32 count = pasted.Count() ? StrLen(pasted.Data()) : 0;
    if (count > capacity)
        count = capacity;
    if (!count)
        return false;
    if (inst->composing && FrameHasFocus(inst->frameId))
        CtlEditImeCommand(6, 0);
    CtlEditDeleteSelection(inst);
    CtlEditInsert(inst, inst->cursorIndex, pasted.Data(), count);
    inst->cursorIndex += count;
    inst->selectionIndex = inst->cursorIndex;
    CtlEditMaxLengthRule(inst, style, true, false);
    return true;
}

//============================================================================
// Characters and keys
//============================================================================
static bool Notify (FrameId frameId, u32 notifyId) {
    FrameNotify(frameId, notifyId, nullptr, nullptr);
    return FrameIsValid(frameId);
}

void CtlEditOnChar (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameKeyMsg * key) {
    FrameId id = hdr->frameId;
    if (inst->readOnly)
        return;
    if (hdr->style & CTL_EDIT_STYLE_PASSWORD) {
        if (FrameId warning = FrameGetChild(id, CTL_EDIT_CHILD_CAPS_LOCK))
            FrameFade(warning, 1, 0, 0.15f, FRAME_FADE_FLAG_DESTROY);
    }
    if (!CtlEditCapacity(inst))
        return;
    u32     start = SelStart(inst), end = SelEnd(inst);
    wchar_t prev  = start ? inst->m_text[start - 1] : 0;
    wchar_t c     = CtlEditFilterChar(hdr->style, (wchar_t)(u16)key->key, prev, inst->m_text[end]);
    if (!c)
        return;
    if (inst->composing && FrameHasFocus(id))
        CtlEditImeCommand(6, 0);
    CtlEditDeleteSelection(inst);
    CtlEditInsert(inst, inst->cursorIndex, &c, 1);
    inst->selectionIndex = ++inst->cursorIndex;
    CtlEditMaxLengthRule(inst, hdr->style, false, true);
    FrameClearContent(id);
    Notify(id, CTL_EDIT_NOTIFY_CHANGED);
}

// The caret to a new place; the anchor stays with Shift.
static void MoveTo (CtlEditInstance * inst, u32 index, bool extend) {
    inst->cursorIndex = index;
    if (!extend)
        inst->selectionIndex = index;
}

void CtlEditOnKey (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameKeyMsg * key) {
    FrameId id     = hdr->frameId;
    u32     style  = hdr->style;
    bool    ctrl   = (key->modifiers & MODIFIER_CTRL) != 0;
    bool    shift  = (key->modifiers & MODIFIER_SHIFT) != 0;
    u32     length = CtlEditLength(inst);
    bool    moved  = false;
    bool    edited = false;
    if (key->modifiers & MODIFIER_ALT)
        return;
    switch (key->key) {
        case KEY_ESCAPE:
            Notify(id, CTL_EDIT_NOTIFY_ESCAPE);
            return;
        case KEY_ENTER:
        case KEY_PAD_ENTER:
            Notify(id, CTL_EDIT_NOTIFY_ENTER);
            return;
        case KEY_TAB:
            Notify(id, CTL_EDIT_NOTIFY_TAB);
            return;
        case KEY_BACKSPACE:
        case KEY_DELETE:
            if (inst->readOnly)
                return;
            if (inst->composing && FrameHasFocus(id))
                CtlEditImeCommand(6, 0);
            if (!CtlEditDeleteSelection(inst)) {
                u32 at = inst->cursorIndex;
                if (key->key == KEY_BACKSPACE && at > 0)
                    CtlEditDeleteRange(inst, at - 1, at);
                else if (key->key == KEY_DELETE && at < length)
                    CtlEditDeleteRange(inst, at, at + 1);
                inst->selectionIndex = inst->cursorIndex;
            }
            CtlEditMaxLengthRule(inst, style, false, true);
            edited = true;
            break;
        case KEY_END:
            MoveTo(inst, length, shift);
            moved = true;
            break;
        case KEY_HOME:
            MoveTo(inst, 0, shift);
            moved = true;
            break;
        case KEY_LEFT:
            if (ctrl)
                MoveTo(inst, CtlEditWordStartBefore(inst, inst->cursorIndex ? inst->cursorIndex - 1 : 0), shift);
            else if (CtlEditHasSelection(inst) && !shift)
                MoveTo(inst, SelStart(inst), false);
            else
                MoveTo(inst, inst->cursorIndex ? inst->cursorIndex - 1 : 0, shift);
            moved = true;
            break;
        case KEY_RIGHT:
            if (ctrl)
                MoveTo(inst, CtlEditNextWordStart(inst, inst->cursorIndex + 1), shift);
            else if (CtlEditHasSelection(inst) && !shift)
                MoveTo(inst, SelEnd(inst), false);
            else
                MoveTo(inst, inst->cursorIndex < length ? inst->cursorIndex + 1 : length, shift);
            moved = true;
            break;
        case KEY_LETTER('A'):
            if (!ctrl)
                return;
            inst->cursorIndex    = length;
            inst->selectionIndex = 0;
            moved                = true;
            break;
        case KEY_LETTER('C'):
            if (ctrl)
                CtlEditCopy(inst, style);
            return;
        case KEY_LETTER('V'):
            if (!ctrl || !CtlEditPaste(inst, style))
                return;
            edited = true;
            break;
        case KEY_LETTER('X'):
            if (!ctrl || inst->readOnly || (style & CTL_EDIT_STYLE_PASSWORD))
                return;
            CtlEditCopy(inst, style);
            if (inst->composing && FrameHasFocus(id))
                CtlEditImeCommand(6, 0);
            CtlEditDeleteSelection(inst);
            CtlEditMaxLengthRule(inst, style, false, true);
            edited = true;
            break;
        default:
            return;
    }
    FrameClearContent(id);
    if (moved)
        CtlEditImeSelection(inst, style);
    if (edited)
        Notify(id, CTL_EDIT_NOTIFY_CHANGED);
}
