// Guid: the 16-byte GUID record and its text form.
#pragma once

#include "Base/Rtl/Types.h"

// Stored and sent as it lies in memory: the first three fields little-endian.
struct Guid {
    u32 data1;
    u16 data2;
    u16 data3;
    u8  data4[8];
};
static_assert(sizeof(Guid) == 16, "a GUID record is 16 bytes");

// Characters of the text form with its terminator.
#define GUID_STRING_CHARS 37

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case, no braces; returns the characters written.
int  GuidToString (const Guid & guid, size_t chars, wchar_t * buffer);
// 32 hex digits with "-" anywhere among them and an optional "0x" first;
// what follows the last digit is ignored. On failure the GUID is all zero.
bool GuidFromString (const wchar_t * text, Guid * guid);
