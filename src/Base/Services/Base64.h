// Base64: the standard alphabet coding of bytes as text (padding with '=').
#pragma once

#include "Base/Rtl/Types.h"

// Buffer sizes that always suffice: characters including the terminator,
// and bytes.
inline unsigned Base64EncodeSize (unsigned srcChars) {
    return (unsigned)((u64)srcChars * 4 / 3 + 4);
}
inline unsigned Base64DecodeSize (unsigned srcChars) {
    return (unsigned)((u64)srcChars * 3 / 4 + 3);
}

// Returns the characters written including the terminator.
unsigned Base64Encode (unsigned srcChars, const u8 * srcData, unsigned dstChars, char * dstData);

// Returns the bytes written. Groups of four characters give three bytes;
// '-' reads as '/'. A '=' or any other character outside the alphabet ends
// the decoding, keeping the whole bytes of its group's characters before it;
// characters after the last whole group are ignored.
unsigned Base64Decode (unsigned srcChars, const char * srcData, unsigned dstChars, u8 * dstData);
