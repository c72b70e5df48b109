// OsFile: disk files held open by the file layer: opening with its access rules, reading and replacing the whole content.
#pragma once

#include "Base/Rtl/Types.h"

// An open disk file; the file layer owns it and closes it with OsFileClose.
struct OsFile;

// Opens a disk file for the file layer's open flags (FILE_OPEN_*):
// FILE_OPEN_WRITE asks for exclusive read-write access and creates the file
// when it is absent; FILE_OPEN_SHARE_READ asks for shared read-only access;
// otherwise exclusive read-write access is tried first and shared read-only
// access is the fall-back (*fallbackError then receives the file layer's code
// of the first attempt's failure, else 0). Null on failure, with the file
// layer's error code (FILE_ERROR_*) in *error.
OsFile * OsFileOpen (const wchar_t * path, unsigned flags, unsigned * error, unsigned * fallbackError);
void     OsFileClose (OsFile * file);

// The file layer's error code (FILE_ERROR_*) for a system error of an open.
unsigned OsFileErrorFromSystem (u32 error);

// Length and last-write time (Windows file time) as they were at the open.
u64 OsFileGetLength (const OsFile * file);
u64 OsFileGetWriteTime (const OsFile * file);

// Reads `bytes` bytes from offset 0 into dest; false when the file ends
// earlier or the read fails.
bool OsFileReadContent (OsFile * file, void * dest, u64 bytes);

// The file's content becomes exactly these bytes.
bool OsFileReplace (OsFile * file, const void * data, u64 bytes);
