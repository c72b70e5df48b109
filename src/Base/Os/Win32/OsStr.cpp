// OsStr: conversions between wide text and the system's ANSI code page.
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>
#include <windows.h>

// Where a narrow text may be cut without leaving half of a double-byte
// character behind: the largest character boundary at or below `limit`.
static size_t NarrowCutPoint (const char * text, size_t limit) {
    size_t pos = 0;
    while (pos < limit) {
        size_t step = IsDBCSLeadByteEx(CP_ACP, (BYTE)text[pos]) ? 2 : 1;
        if (pos + step > limit)
            break;
        pos += step;
    }
    return pos;
}

size_t OsStrToNarrow (char * dest, const wchar_t * source, size_t destChars) {
    ASSERT(destChars != (size_t)-1);
    ASSERT(dest);
    ASSERT(source);
    ASSERT(destChars);
    int needed = WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        dest[0] = 0;
        return 0;
    }
    if ((size_t)needed <= destChars) {
        WideCharToMultiByte(CP_ACP, 0, source, -1, dest, needed, nullptr, nullptr);
        return (size_t)needed - 1;
    }
    // Too long: the system converts all or nothing, so convert in full and
    // keep what fits.
    char * whole = (char *)MemAlloc((size_t)needed, 0, __FILE__, __LINE__);
    WideCharToMultiByte(CP_ACP, 0, source, -1, whole, needed, nullptr, nullptr);
    size_t kept = NarrowCutPoint(whole, destChars - 1);
    memcpy(dest, whole, kept);
    dest[kept] = 0;
    MemFree(whole);
    return kept;
}

size_t OsStrToWide (wchar_t * dest, const char * source, size_t destChars) {
    ASSERT(destChars != (size_t)-1);
    ASSERT(dest);
    ASSERT(source);
    ASSERT(destChars);
    int needed = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    if (needed <= 0) {
        dest[0] = 0;
        return 0;
    }
    if ((size_t)needed <= destChars) {
        MultiByteToWideChar(CP_ACP, 0, source, -1, dest, needed);
        return (size_t)needed - 1;
    }
    wchar_t * whole = (wchar_t *)MemAlloc((size_t)needed * sizeof(wchar_t), 0, __FILE__, __LINE__);
    MultiByteToWideChar(CP_ACP, 0, source, -1, whole, needed);
    size_t kept = destChars - 1;
    // A surrogate pair cut in half would leave a unit that is no character.
    if (kept && whole[kept - 1] >= 0xD800 && whole[kept - 1] <= 0xDBFF)
        --kept;
    memcpy(dest, whole, kept * sizeof(wchar_t));
    dest[kept] = 0;
    MemFree(whole);
    return kept;
}
