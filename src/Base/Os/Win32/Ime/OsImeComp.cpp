// OsImeComp: the composition state mirrored from the input-method manager, and its records.
#include "Base/Os/Win32/Ime/OsImeImm.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <new>
#include <string.h>

#define IME_CLAUSES_MAX     256
// The clause boundaries are read as at most this many bytes, the attributes as at most 256.
#define IME_CLAUSE_BYTES    1024
#define IME_ATTR_BYTES      256

// One per process: the focused edit control's text with the composition in it.
struct ImeState {
    u32              start;         // composition start and end (characters of the text)
    u32              end;
    u32              cursor;
    bool             composing;
    bool             korean;        // block cursor: the composition language is Korean
    u32              clauseCount;
    TArray<wchar_t>  text;          // always terminated; the terminator is counted
    OsImeClause      clauses[IME_CLAUSES_MAX];

    ImeState () : start(0), end(0), cursor(0), composing(false), korean(false), clauseCount(0), text(256) {
        text.Add(0);
    }
};

static ImeState * s_state;

void OsImeStateCreate () {
    if (!s_state)
        s_state = new (MEM_ALLOCZ(sizeof(ImeState))) ImeState;
}

void OsImeStateDestroy () {
    if (!s_state)
        return;
    s_state->~ImeState();
    MemFree(s_state);
    s_state = nullptr;
}

static unsigned TextChars () {
    return s_state->text.Count() - 1;
}

void OsImeStateSetText (const wchar_t * text, unsigned chars) {
    if (!s_state)
        return;
    ASSERT(text || !chars);
    s_state->text.SetCount(0);
    s_state->text.Append(text, chars);
    s_state->text.Add(0);
}

void OsImeStateSetSelection (unsigned cursor, unsigned start, unsigned end) {
    if (!s_state)
        return;
    s_state->cursor = cursor;
    s_state->start  = start;
    s_state->end    = end;
}

// The text between start and end becomes `chars` characters of `with`. The
// edit control may have sent a selection that its text no longer holds:
// both ends are kept inside the text first.
static void Replace (const wchar_t * with, unsigned chars) {
    ImeState & s   = *s_state;
    unsigned   len = TextChars();
    if (s.start > len)
        s.start = len;
    if (s.end > len)
        s.end = len;
    if (s.end < s.start)
        s.end = s.start;
    unsigned removed = s.end - s.start;
    unsigned tail    = len - s.end;
    unsigned count   = len - removed + chars;
    if (count + 1 > s.text.Count())
        s.text.SetCount(count + 1);
    wchar_t * data = s.text.Data();
    memmove(data + s.start + chars, data + s.end, tail * sizeof(wchar_t));
    if (chars)
        memcpy(data + s.start, with, chars * sizeof(wchar_t));
    s.text.SetCount(count + 1);
    s.text.Data()[count] = 0;
}

// A string of the composition, at most IME_STRING_MAX characters; 0 when there is none.
static unsigned ReadString (HIMC himc, DWORD index, wchar_t * dest) {
    LONG bytes = g_osImeImm.getCompositionStringW(himc, index, dest, IME_STRING_MAX * sizeof(wchar_t));
    if (bytes <= 0)
        return 0;
    unsigned chars = (unsigned)bytes / sizeof(wchar_t);
    return chars > IME_STRING_MAX ? IME_STRING_MAX : chars;
}

// Japanese clauses: the boundaries walked with the attribute of each
// clause's first character. The input method's figures are outside data: a
// boundary that does not move forward or leaves the composition ends the walk.
static void ReadClauses (HIMC himc, unsigned compChars) {
    ImeState & s = *s_state;
    s.clauseCount = 0;
    u32  bounds[IME_CLAUSE_BYTES / sizeof(u32)];
    u8   attrs[IME_ATTR_BYTES];
    LONG boundBytes = g_osImeImm.getCompositionStringW(himc, GCS_COMPCLAUSE, bounds, sizeof(bounds));
    LONG attrBytes  = g_osImeImm.getCompositionStringW(himc, GCS_COMPATTR, attrs, sizeof(attrs));
    unsigned boundCount = boundBytes > 0 ? (unsigned)boundBytes / sizeof(u32) : 0;
    unsigned attrCount  = attrBytes > 0 ? (unsigned)attrBytes : 0;
    if (boundCount > arrsize(bounds))
        boundCount = arrsize(bounds);
    if (attrCount > arrsize(attrs))
        attrCount = arrsize(attrs);

    for (unsigned i = 0; i < boundCount && s.clauseCount < IME_CLAUSES_MAX; ++i) {
        u32 from = bounds[i];
        if (from >= compChars)
            break;
        OsImeClause & clause = s.clauses[s.clauseCount];
        if (i + 1 == boundCount) {
            // The boundaries ran out before the end of the composition.
            clause = { s.start + from, s.start + compChars, 0 };
            ++s.clauseCount;
            break;
        }
        u32 to = bounds[i + 1];
        if (to <= from || to > compChars)
            break;
        u32 attr = from < attrCount ? attrs[from] : 6;
        clause   = { s.start + from, s.start + to, attr <= 5 ? attr : 6 };
        ++s.clauseCount;
    }
}

void OsImeCompositionUpdate (HWND window, HIMC himc, u32 flags) {
    if (!s_state || !g_osImeImm.getCompositionStringW)
        return;
    ImeState & s = *s_state;
    wchar_t    string[IME_STRING_MAX + 1];

    if (flags & GCS_RESULTSTR) {
        unsigned chars = ReadString(himc, GCS_RESULTSTR, string);
        Replace(string, chars);
        s.end       = s.start + chars;
        s.start     = s.end;
        s.composing = false;
    }

    if (!(flags & GCS_COMPSTR))
        return;
    unsigned chars = ReadString(himc, GCS_COMPSTR, string);
    if (g_osImeLayout.lang == IME_LANG_CHT && !g_osImeLayout.id) {
        // These IMEs put the reading into the composition string; it is shown as the reading.
        OsImePost(window, OS_INPUT_MSG_IME_READING, 0, 0, OsImeMakeReading(true, string, chars, -1));
        return;
    }
    LONG caret = g_osImeImm.getCompositionStringW(himc, GCS_CURSORPOS, nullptr, 0);
    if (caret < 0)
        caret = 0;
    if ((unsigned)caret > chars)
        caret = (LONG)chars;
    Replace(string, chars);
    s.cursor    = s.start + (u32)caret;
    s.korean    = g_osImeLayout.lang == IME_LANG_KOREAN;
    s.end       = s.start + chars;
    s.composing = true;
    s.clauseCount = 0;
    if (g_osImeLayout.lang == IME_LANG_JAPANESE)
        ReadClauses(himc, chars);
}

void OsImeCompositionEnd () {
    if (!s_state)
        return;
    s_state->start       = s_state->end;
    s_state->cursor      = 0;
    s_state->composing   = false;
    s_state->korean      = false;
    s_state->clauseCount = 0;
}

OsImeComposition * OsImeCompositionSnapshot () {
    if (!s_state)
        return nullptr;
    const ImeState & s = *s_state;
    OsImeComposition head = {};
    head.start       = s.start;
    head.end         = s.end;
    head.cursor      = s.cursor;
    head.composing   = s.composing ? 1 : 0;
    head.korean      = s.korean ? 1 : 0;
    head.clauseCount = s.clauseCount;
    return OsImeMakeComposition(head, s.text.Data(), TextChars(), s.clauses);
}
