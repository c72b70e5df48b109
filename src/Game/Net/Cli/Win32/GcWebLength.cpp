// GcWebLength: a web reply's Content-Length read from its header text, apart from the system's HTTP stack.
#include "Game/Net/Cli/Win32/Win32GcWeb.h"

unsigned GcWebReadLength (const wchar_t * text, unsigned chars, u32 * length) {
    u64      value  = 0;
    unsigned digits = 0;
    for (; digits < chars && text[digits]; ++digits) {
        if (text[digits] < L'0' || text[digits] > L'9')
            return GC_WEB_LENGTH_INVALID;
        // Past the cap the value no longer matters: stop it growing.
        if (value <= GC_WEB_REPLY_MAX)
            value = value * 10 + (unsigned)(text[digits] - L'0');
    }
    if (!digits)
        return GC_WEB_LENGTH_INVALID;
    if (value > GC_WEB_REPLY_MAX)
        return GC_WEB_LENGTH_TOO_LARGE;
    *length = (u32)value;
    return GC_WEB_LENGTH_OK;
}
