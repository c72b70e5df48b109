// GcAuthFilter: the chat-filter list as the authentication server sends it, decoded and checked.
// Pure: no state and no files, so the parser can be run on its own over any bytes.
#include "Game/Net/Cli/GcAuthFilter.h"

#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Log.h"

#include <string.h>

bool GcAuthFilterDecode (const void * list, unsigned bytes, TArray<u8> * plain, u32 * crc) {
    plain->Clear();
    *crc = 0;
    if (!list || bytes < GC_FILTER_HEADER_BYTES || bytes > GC_FILTER_LIST_MAX) {
        LogPrint(LOG_ERROR, "Gc: chat filter list of %u bytes refused", bytes);
        return false;
    }
    const u8 * data = (const u8 *)list;
    u32 plainBytes, listCrc;
    memcpy(&plainBytes, data, sizeof(plainBytes));
    memcpy(&listCrc, data + 4, sizeof(listCrc));
    if (plainBytes > GC_FILTER_PLAIN_MAX) {
        LogPrint(LOG_ERROR, "Gc: chat filter list of %u plain bytes refused", plainBytes);
        return false;
    }

    // One spare byte so that an empty list still has an output to point at.
    plain->SetCount(plainBytes + 1);
    if (!CmpDecompress(plain->Data(), plainBytes, data + GC_FILTER_HEADER_BYTES, bytes - GC_FILTER_HEADER_BYTES,
                       nullptr, 0)) {
        LogPrint(LOG_ERROR, "Gc: chat filter list does not decompress");
        plain->Clear();
        return false;
    }
    plain->SetCount(plainBytes);
    u32 actual = CrcUpdate(0, plain->Data(), plainBytes);
    if (actual != listCrc) {
        LogPrint(LOG_ERROR, "Gc: chat filter list CRC %08x, expected %08x", actual, listCrc);
        plain->Clear();
        return false;
    }
    *crc = actual;
    return true;
}
