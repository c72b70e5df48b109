// OsStr: conversions between wide text and the system's ANSI code page.
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>
#include <windows.h>

static int ClampChars (size_t chars) {
    return chars > 0x7FFFFFFF ? 0x7FFFFFFF : (int)chars;
}

size_t OsStrToNarrow (char * dest, const wchar_t * source, size_t destChars) {
    ASSERT(destChars != (size_t)-1);
    if (!destChars)
        return 0;
    int needed = WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        dest[0] = 0;
        return 0;
    }
    if ((size_t)needed <= destChars) {
        WideCharToMultiByte(CP_ACP, 0, source, -1, dest, needed, nullptr, nullptr);
        return (size_t)needed - 1;
    }
    // Too long: convert in full, keep what fits and terminate in the last byte.
    char * whole = (char *)MemAlloc((size_t)needed, 0, __FILE__, __LINE__);
    WideCharToMultiByte(CP_ACP, 0, source, -1, whole, needed, nullptr, nullptr);
    memcpy(dest, whole, destChars - 1);
    dest[destChars - 1] = 0;
    MemFree(whole);
    return destChars - 1;
}

size_t OsStrToWide (wchar_t * dest, const char * source, size_t destChars) {
    ASSERT(destChars != (size_t)-1);
    if (!destChars)
        return 0;
    int needed = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    if (needed <= 0) {
        dest[0] = 0;
        return 0;
    }
    if ((size_t)needed <= destChars) {
        MultiByteToWideChar(CP_ACP, 0, source, -1, dest, ClampChars(destChars));
        return (size_t)needed - 1;
    }
    wchar_t * whole = (wchar_t *)MemAlloc((size_t)needed * sizeof(wchar_t), 0, __FILE__, __LINE__);
    MultiByteToWideChar(CP_ACP, 0, source, -1, whole, needed);
    memcpy(dest, whole, (destChars - 1) * sizeof(wchar_t));
    dest[destChars - 1] = 0;
    MemFree(whole);
    return destChars - 1;
}
