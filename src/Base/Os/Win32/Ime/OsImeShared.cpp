// OsImeShared: the flags, language rule, posting and payload builders both input-method paths use.
#include "Base/Os/Win32/Ime/OsImeInt.h"
#include "Base/Os/Win32/OsInput.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>
#include <windows.h>

#define IME_STRING_MAX 255

OsImeFlags g_osImeFlags;

unsigned OsImeLanguageOf (unsigned langId) {
    unsigned primary = langId & 0x3FF;
    if (primary == LANG_KOREAN)
        return IME_LANG_KOREAN;
    if (primary == LANG_JAPANESE)
        return IME_LANG_JAPANESE;
    if (primary != LANG_CHINESE)
        return IME_LANG_NONE;
    if ((langId >> 10) == SUBLANG_CHINESE_TRADITIONAL)
        return IME_LANG_CHT;
    // Simplified Chinese is the whole 0x0800..0x0BFF block.
    if (langId >= 0x0800 && langId <= 0x0BFF)
        return IME_LANG_CHS;
    return IME_LANG_NONE;
}

void OsImePost (OsWindowHandle window, u32 message, u32 wParam, u32 lParam, void * payload) {
    ASSERT(message >= OS_INPUT_MSG_IME_READING && message <= OS_INPUT_MSG_IME_LAST);
    OsInputMsg msg;
    msg.window  = window;
    msg.message = message;
    msg.wParam  = wParam;
    msg.lParam  = lParam;
    msg.payload = payload;
    OsInputPostMessage(msg);
}

void OsImePostRecord (OsWindowHandle window, const OsInputRecord & record) {
    OsInputRecord * copy = (OsInputRecord *)MEM_ALLOC(sizeof(OsInputRecord));
    *copy                = record;
    copy->payload        = nullptr;
    OsImePost(window, OS_INPUT_MSG_IME_FIRST, 0, 0, copy);
}

OsImeComposition * OsImeMakeComposition (const OsImeComposition & head, const wchar_t * text, unsigned textChars,
                                         const OsImeClause * clauses) {
    ASSERT(text || !textChars);
    ASSERT(clauses || !head.clauseCount);
    u32    textBytes   = (textChars + 1) * sizeof(wchar_t);
    u32    clauseBytes = head.clauseCount * sizeof(OsImeClause);
    u8 *   block       = (u8 *)MEM_ALLOC(sizeof(OsImeComposition) + textBytes + clauseBytes);
    OsImeComposition * comp = (OsImeComposition *)block;
    *comp                   = head;
    comp->textBytes         = textBytes;
    comp->clauseBytes       = clauseBytes;
    wchar_t * dest          = (wchar_t *)(block + sizeof(OsImeComposition));
    if (textChars)
        memcpy(dest, text, textChars * sizeof(wchar_t));
    dest[textChars] = 0;
    if (clauseBytes)
        memcpy(block + sizeof(OsImeComposition) + textBytes, clauses, clauseBytes);
    return comp;
}

// Characters of value 32 or below are spacing the list draws itself.
static unsigned CandidateChars (const wchar_t * string, wchar_t * dest) {
    unsigned n = 0;
    for (const wchar_t * s = string; s && *s && n < IME_STRING_MAX; ++s)
        if (*s > 32) {
            if (dest)
                dest[n] = *s;
            ++n;
        }
    return n;
}

OsImeCandidates * OsImeMakeCandidates (const OsImeCandidates & head, const wchar_t * const * strings,
                                       unsigned count) {
    ASSERT(strings || !count);
    size_t stringBytes = 0;
    for (unsigned i = 0; i < count; ++i)
        stringBytes += (CandidateChars(strings[i], nullptr) + 1) * sizeof(wchar_t);
    u8 * block              = (u8 *)MEM_ALLOCZ(sizeof(OsImeCandidates) + stringBytes);
    OsImeCandidates * cands = (OsImeCandidates *)block;
    *cands                  = head;
    cands->strings          = count;
    cands->stringBytes      = (u32)stringBytes;
    wchar_t * dest          = (wchar_t *)(block + sizeof(OsImeCandidates));
    for (unsigned i = 0; i < count; ++i) {
        unsigned n = CandidateChars(strings[i], dest);
        dest[n]    = 0;
        dest      += n + 1;
    }
    return cands;
}

OsImeReading * OsImeMakeReading (bool horizontal, const wchar_t * text, unsigned chars, int cursor) {
    ASSERT(text || !chars);
    if (chars > IME_STRING_MAX)
        chars = IME_STRING_MAX;
    u8 *           block   = (u8 *)MEM_ALLOC(sizeof(OsImeReading) + chars * sizeof(u32));
    OsImeReading * reading = (OsImeReading *)block;
    reading->horizontal    = horizontal ? 1 : 0;
    reading->chars         = chars;
    reading->cursor        = cursor;
    reading->bytes         = chars * sizeof(u32);
    u32 * slots            = (u32 *)(block + sizeof(OsImeReading));
    for (unsigned i = 0; i < chars; ++i)
        slots[i] = (u16)text[i];
    return reading;
}
