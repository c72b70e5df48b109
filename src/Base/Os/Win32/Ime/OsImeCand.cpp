// OsImeCand: the candidate list, the reading string and the input-language indicator read from the input-method manager.
#include "Base/Os/Win32/Ime/OsImeImm.h"

#include "Base/Os/Win32/OsReg.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <stddef.h>
#include <string.h>

// A candidate list is a few kilobytes; a larger size is refused rather than allocated.
#define IME_CANDIDATE_LIST_MAX  (256 * 1024)
// The client never shows more strings per page.
#define IME_PAGE_MAX            10
// Simplified Chinese pages of the recognised IMEs hold this many characters.
#define IME_CHS_PAGE_CHARS      9

//============================================================================
// Candidate list
//============================================================================
// The list's own figures are outside data: every offset and count is checked
// against the size the manager returned, and a string ends at the block's end.
static CANDIDATELIST * ReadList (HIMC himc, DWORD * size) {
    DWORD bytes = g_osImeImm.getCandidateListW(himc, 0, nullptr, 0);
    if (bytes < offsetof(CANDIDATELIST, dwOffset))
        return nullptr;
    if (bytes > IME_CANDIDATE_LIST_MAX) {
        LogPrint(LOG_ERROR, "IME: candidate list of %u bytes refused", (unsigned)bytes);
        return nullptr;
    }
    CANDIDATELIST * list = (CANDIDATELIST *)MEM_ALLOCZ(bytes + sizeof(wchar_t));
    DWORD got = g_osImeImm.getCandidateListW(himc, 0, list, bytes);
    if (got < offsetof(CANDIDATELIST, dwOffset) || got > bytes ||
        list->dwCount > (got - offsetof(CANDIDATELIST, dwOffset)) / sizeof(DWORD)) {
        LogPrint(LOG_ERROR, "IME: malformed candidate list refused");
        MemFree(list);
        return nullptr;
    }
    *size = got;
    return list;
}

// A candidate's characters (cut at the end of the block and at IME_STRING_MAX).
static unsigned CandidateLength (const CANDIDATELIST * list, DWORD size, unsigned index, const wchar_t ** string) {
    DWORD offset = list->dwOffset[index];
    *string      = nullptr;
    if (offset < offsetof(CANDIDATELIST, dwOffset) || offset >= size)
        return 0;
    const wchar_t * s   = (const wchar_t *)((const u8 *)list + offset);
    unsigned        max = (unsigned)((size - offset) / sizeof(wchar_t));
    unsigned        n   = 0;
    while (n < max && n < IME_STRING_MAX && s[n])
        ++n;
    *string = s;
    return n;
}

OsImeCandidates * OsImeCandidatesRead (HIMC himc) {
    if (!g_osImeImm.getCandidateListW)
        return nullptr;
    DWORD size = 0;
    CANDIDATELIST * list = ReadList(himc, &size);
    if (!list)
        return nullptr;

    const OsImeLayout & layout = g_osImeLayout;
    u32 count     = list->dwCount;
    u32 selection = list->dwSelection;
    u32 pageStart = 0;
    u32 pageSize  = 0;
    bool chsPages = layout.lang == IME_LANG_CHS && (layout.id || layout.kind == 4);
    if (!chsPages) {
        pageSize  = list->dwPageSize < IME_PAGE_MAX ? list->dwPageSize : IME_PAGE_MAX;
        pageStart = list->dwPageStart;
        if (layout.lang == IME_LANG_JAPANESE && selection != pageStart && pageSize)
            pageStart = selection / pageSize * pageSize;
    }
    else {
        // Pages of at most nine characters from the first candidate; the first
        // candidate of a page always belongs to it, however long.
        u32      index = 0;
        unsigned chars = 0;
        u32      sel   = selection < count ? selection : 0;
        for (; index < count; ++index) {
            const wchar_t * string;
            unsigned        len = CandidateLength(list, size, index, &string);
            if (index > pageStart && chars + len > IME_CHS_PAGE_CHARS) {
                if (index > sel)
                    break;
                pageStart = index;
                chars     = 0;
            }
            chars += len;
        }
        pageSize = index - pageStart;
    }
    if (pageStart > count)
        pageStart = count;

    // The page's strings, each cut at IME_STRING_MAX.
    u32 strings = count - pageStart < pageSize ? count - pageStart : pageSize;
    if (strings > IME_PAGE_MAX)
        strings = IME_PAGE_MAX;
    wchar_t         copies[IME_PAGE_MAX][IME_STRING_MAX + 1];
    const wchar_t * pointers[IME_PAGE_MAX];
    for (u32 i = 0; i < strings; ++i) {
        const wchar_t * string;
        unsigned        len = CandidateLength(list, size, pageStart + i, &string);
        if (len)
            memcpy(copies[i], string, len * sizeof(wchar_t));
        copies[i][len] = 0;
        pointers[i]    = copies[i];
    }

    OsImeCandidates head = {};
    head.vertical   = layout.vertical ? 1 : 0;
    head.total      = count;
    head.layoutFlag = layout.layoutFlag;
    head.selected   = selection < count ? (i32)selection : -1;
    if (layout.lang == IME_LANG_KOREAN || ((layout.lang == IME_LANG_CHS || layout.lang == IME_LANG_CHT) && !layout.id))
        head.selected = -1;
    head.pageStart  = pageStart;
    head.pageSize   = pageSize;
    MemFree(list);
    return OsImeMakeCandidates(head, pointers, strings);
}

//============================================================================
// Reading string
//============================================================================
// The keyboard mapping of the Traditional Chinese IMEs says whether their
// reading is one row.
static bool ChtMappingHorizontal (u32 id) {
    u32 version = id >> 16;
    const wchar_t * key;
    u32 last;
    if (version < 0x0501) {
        key  = L"software\\microsoft\\windows\\currentversion\\TINTLGNT";
        last = 0x23;
    }
    else if (version <= 0x0502) {
        key  = L"software\\microsoft\\windows\\currentversion\\MSTCIPH";
        last = 0x24;
    }
    else
        return false;
    HKEY handle  = OsRegOpenKey(HKEY_CURRENT_USER, key, KEY_READ);
    u32  mapping = 0;
    bool found   = OsRegGetDword(handle, L"keyboard mapping", &mapping);
    OsRegCloseKey(handle);
    u32 low = mapping & 0xFF;
    return found && low >= 0x22 && low <= last;
}

static bool ReadingHorizontal (u32 id) {
    if (!id)
        return true;
    u32 hkl = g_osImeLayout.hkl;
    if (hkl == 0xE0040804u || hkl == 0xE0090404u || hkl == 0xE00E0804u)
        return true;
    return (id & 0xFFFF) == 0x0404 && ChtMappingHorizontal(id);
}

// The private block's reading, read only within the locked block.
static void ReadPrivate (HIMC himc, wchar_t * dest, unsigned * chars, int * cursor) {
    *chars  = 0;
    *cursor = -1;
    // The offsets are 32-bit layouts: a 64-bit process never locks the block for them.
    if (sizeof(void *) != 4)
        return;
    const OsImeImmProcs & imm = g_osImeImm;
    if (!imm.lockIMC || !imm.unlockIMC || !imm.lockIMCC || !imm.unlockIMCC || !imm.getIMCCSize)
        return;
    OsImeInputContext * context = imm.lockIMC(himc);
    if (!context)
        return;
    HIMCC priv = context->hPrivate;
    if (priv) {
        DWORD size  = imm.getIMCCSize(priv);
        void * data = imm.lockIMCC(priv);
        if (data)
            OsImeReadPrivateReading(g_osImeLayout.id, (const u8 *)data, size, dest, chars, cursor);
        imm.unlockIMCC(priv);
    }
    imm.unlockIMC(himc);
}

OsImeReading * OsImeReadingRead (HIMC himc) {
    wchar_t  text[IME_STRING_MAX + 1];
    unsigned chars      = 0;
    int      cursor     = -1;
    bool     horizontal = true;
    OsImeGetReadingStringProc entry = g_osImeLayout.getReadingString;
    if (entry) {
        UINT maxLen   = 0;
        int  error    = -1;
        BOOL vertical = FALSE;
        UINT len      = entry(himc, IME_STRING_MAX, text, &error, &vertical, &maxLen);
        chars         = len > IME_STRING_MAX ? IME_STRING_MAX : len;
        cursor        = error >= 0 && (unsigned)error <= chars ? error : -1;
        horizontal    = !vertical;
    }
    else {
        ReadPrivate(himc, text, &chars, &cursor);
        horizontal = ReadingHorizontal(g_osImeLayout.id);
    }
    return OsImeMakeReading(horizontal, text, chars, cursor);
}

//============================================================================
// Input-language indicator
//============================================================================
// The kinds of Simplified Chinese IMEs as the indicator names them.
static u32 ChsKindIndicator (u32 kind) {
    if (kind >= 1 && kind <= 5)
        return kind;
    switch (kind) {
        case 14: return 6;
        case 16: return 4;
        case 33: return 7;
        case 34: return 8;
    }
    return 0;
}

static u32 ChtDeviceIndicator (u32 device) {
    if (device >= 1 && device <= 9)
        return device;
    if (device == 31)
        return 10;
    if (device == 32)
        return 11;
    return 0;
}

void OsImeIndicator (HIMC himc, OsInputRecord * osMsg) {
    const OsImeLayout & layout = g_osImeLayout;
    bool  open = g_osImeImm.getOpenStatus && g_osImeImm.getOpenStatus(himc);
    DWORD conversion = 0, sentence = 0;
    if (open && g_osImeImm.getConversionStatus)
        g_osImeImm.getConversionStatus(himc, &conversion, &sentence);
    // Korean and Chinese IMEs that are open in alphanumeric mode type Latin letters.
    bool native = layout.lang == IME_LANG_JAPANESE || layout.lang == IME_LANG_NONE || (conversion & IME_CMODE_NATIVE);
    i32  value  = 0;
    if (open && native) {
        u32 upper = 0;
        if (layout.lang == IME_LANG_CHT)
            upper = ChtDeviceIndicator(OsImeDeviceNumber(layout.hkl));
        else if (layout.lang == IME_LANG_CHS)
            upper = ChsKindIndicator(layout.kind);
        value = (i32)(1 | upper << 16);
    }
    memset(osMsg, 0, sizeof(*osMsg));
    osMsg->type  = OS_INPUT_IME_LANGUAGE;
    osMsg->value = value;
    osMsg->flag  = (i32)layout.lang;
}
