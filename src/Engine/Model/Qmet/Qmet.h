// Qmet: the material effects file (magic "QMET"), read whole into memory for the model effects tables.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// The file's fixed head; the loader itself reads only the first three words.
enum : u32 {
    QMET_HEAD_MAGIC   = 0,
    QMET_HEAD_VERSION = 4,
    QMET_HEAD_INSIDE  = 8,     // an offset that must lie inside the file
    QMET_FILE_VERSION = 1,
};

// Reads the whole file (an archive-id path or a disk path) and appends its
// bytes to dataBuffer; *data then points at the buffer's start. False, with
// the buffer as it was, when an argument is missing, the file cannot be
// read, holds 12 bytes or fewer, is not a QMET file of version 1, or its
// word at 8 does not lie inside it.
bool ModelEffectsRead (const wchar_t * fileName, TArray<u8> * dataBuffer, const u8 ** data);
