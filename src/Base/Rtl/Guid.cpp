// Guid: the 16-byte GUID record and its text form.
#include "Base/Rtl/Guid.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

int GuidToString (const Guid & guid, size_t chars, wchar_t * buffer) {
    return StrPrintf(buffer, chars, L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                     guid.data1, guid.data2, guid.data3,
                     guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
                     guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
}

bool GuidFromString (const wchar_t * text, Guid * guid) {
    // The digits read as one big-endian number: the first eight are data1.
    u8 bytes[16];
    if (!text || !StrParseHex(&text, sizeof(bytes), bytes, L"-")) {
        MemZero(guid, sizeof(*guid));
        return false;
    }
    guid->data1 = ((u32)bytes[0] << 24) | ((u32)bytes[1] << 16) | ((u32)bytes[2] << 8) | bytes[3];
    guid->data2 = (u16)((bytes[4] << 8) | bytes[5]);
    guid->data3 = (u16)((bytes[6] << 8) | bytes[7]);
    MemCopy(guid->data4, bytes + 8, sizeof(guid->data4));
    return true;
}
