// GcAuthFilter: the chat-filter list as the authentication server sends it, decoded and checked.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// {u32 plain size, u32 CRC of the plain bytes, the compressed bytes}.
#define GC_FILTER_HEADER_BYTES 8
#define GC_FILTER_PLAIN_MAX    0x8000
// The most a valid list can take: more is refused before it is decoded.
#define GC_FILTER_LIST_MAX     (GC_FILTER_HEADER_BYTES + GC_FILTER_PLAIN_MAX)

// Decodes a whole list. True with the plain bytes and their CRC when the
// header is whole, the plain size is at most GC_FILTER_PLAIN_MAX, the rest
// decompresses to exactly that size and the CRC matches; false otherwise
// (logged), with *plain emptied.
bool GcAuthFilterDecode (const void * list, unsigned bytes, TArray<u8> * plain, u32 * crc);
