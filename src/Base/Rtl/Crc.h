// Crc: the CRC-32 of zip and zlib (reflected, polynomial 0xEDB88320), continued across buffers.
#pragma once

#include "Base/Rtl/Types.h"

// CRC-32 continued over the bytes: start from 0; continuing from the value of
// a first block over a second gives the CRC-32 of both together.
u32 CrcUpdate (u32 crc, const void * data, size_t bytes);
