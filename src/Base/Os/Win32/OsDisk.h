// OsDisk: a disk file for random-access block storage: reads and writes at 64-bit offsets, flushes to the medium, length changes.
#pragma once

#include "Base/Rtl/Types.h"

struct OsDisk;

// Opens a file through the system cache (no sector rules for transfers).
// Writable: exclusive read-write access, created when absent. Otherwise
// shared read-only access to an existing file. Null on failure, with a
// FILE_ERROR_* code in *error when error is given.
OsDisk * OsDiskOpen (const wchar_t * path, bool writable, unsigned * error);
void     OsDiskClose (OsDisk * disk);

// The file's current length; 0 when it cannot be read.
u64  OsDiskGetLength (OsDisk * disk);
// Reads exactly `bytes` bytes at the offset; false on failure or a short read.
bool OsDiskRead (OsDisk * disk, u64 offset, void * dest, u32 bytes);
// Writes exactly `bytes` bytes at the offset (the file grows as needed).
bool OsDiskWrite (OsDisk * disk, u64 offset, const void * data, u32 bytes);
// Returns once every write before it is on the medium.
bool OsDiskFlush (OsDisk * disk);
// Cuts or extends the file to the length.
bool OsDiskSetLength (OsDisk * disk, u64 length);
