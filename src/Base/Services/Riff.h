// Riff: chunk files read and written in memory.
// A five-byte header naming the file's type, then chunks of {id, length, data}.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

// An open chunk file; closed with HandleClose.
typedef HandleRec * HRiff;

// The first four bytes of every chunk file, "ffxq", as a little-endian word.
#define RIFF_SIGNATURE 0x71786666u

// Type byte: each stored format that uses the container fixes its own.
enum {
    RIFF_TYPE_INVALID = 0,
    RIFF_TYPES        = 9,      // types are 1 to 8
};

#define RIFF_HEADER_BYTES 5

// Flags of RiffOpenData and of the open chunk file.
enum {
    RIFF_OPEN_IN_PLACE = 1,     // the file's bytes stay in the caller's memory, which must outlive the handle
    RIFF_CREATE_WRITE  = 2,     // chunks may be written
    RIFF_CREATE_APPEND = 4,     // only new chunks may be written
};

enum {
    CHUNK_FLAG_WRITE_LOCK = 1,
};

// The header of every chunk, followed by `length` bytes of data.
struct ChunkHdr {
    u32 id;
    u32 length;
};
static_assert(sizeof(ChunkHdr) == 8, "a chunk header is two little-endian words");

// The type (1 to 8) when the data holds at least the header, begins with the
// signature and names a type below RIFF_TYPES; else 0.
unsigned RiffIsValid (const void * data, unsigned bytes);

// Reads the file's chunks into a table. Chunks of length 0 are logged and
// dropped; a later chunk with an id met before replaces the earlier one's
// data at the earlier one's place; whatever follows the last whole chunk is
// ignored. Chunk files arrive by download: data that is no chunk file is
// logged and gives null.
HRiff RiffOpenData (unsigned flags, unsigned bytes, const void * data);

// An empty chunk file of a type from 1 to 8, open for writing.
HRiff RiffCreate (unsigned type);

// The chunk's data under a read lock, or null (length 0) for an absent chunk
// or one without data, which take no lock.
const void * RiffChunkLockRead (HRiff riff, u32 id, unsigned * bytes);
void         RiffChunkUnlockRead (HRiff riff, u32 id);

// The chunk's write buffer, emptied, for the caller to fill; a new id makes
// a new chunk at the end of the order. Unlocking makes the buffer the
// chunk's data; a chunk left empty stays in the table but is not saved.
TArray<u8> * RiffChunkLockWrite (HRiff riff, u32 id);
void         RiffChunkUnlockWrite (HRiff riff, u32 id);

// Appends the whole file to the array.
void RiffSave (HRiff riff, TArray<u8> * output);
