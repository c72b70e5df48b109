// MissionSeam: what the mission client reads below it that the fuzz build has no platform for: its clocks, which stand still, the current map's path check, and the narrow code page, plain ASCII here.
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Time.h"
#include "Engine/Map/Map.h"

u32 TimeGetMs () {
    return 0;
}

u64 TimeGetReal64 () {
    return TIME_EPOCH_2001;
}

bool MapPathIsValid () {
    return true;
}

size_t OsStrToNarrow (char * dest, const wchar_t * source, size_t destChars) {
    ASSERT(dest && source && destChars && destChars != (size_t)-1);
    size_t chars = 0;
    for (; chars + 1 < destChars && source[chars]; ++chars)
        dest[chars] = source[chars] < 0x80 ? (char)source[chars] : '?';
    dest[chars] = 0;
    return chars;
}
