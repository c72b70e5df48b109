// NtFile: overlapped file I/O on the completion port: the executive's file slots and file layer.
#pragma once

#include "Base/Os/Win32/Nt/Nt.h"

// Fills the file slots of the operation table and registers the file layer
// with the worker pool; called by NtApiInit before main.
void    NtFileApiInit (ExeApi * api);

// A transfer that runs the system short of resources is split into pieces of
// at most this many bytes, issued in order.
#define NT_FILE_PIECE_BYTES 0x400000u

//============================================================================
// Slots without a wrapper
//============================================================================
// One system open with the caller's access, disposition, share mode and
// flags (overlapped is added, and random access with no buffering).
NtFile * NtFileOpenEx (const wchar_t * path, ExeFileNotifyProc notifyProc, unsigned * error, u32 access,
                       u32 disposition, u32 shareMode, u32 systemFlags, void * ownerValue, u64 * size,
                       u64 * lastWriteTime);
// Bytes per sector of an unbuffered file; fatal for a buffered one.
unsigned NtFileGetSectorSize (NtFile * file);
void    NtFileSetTime (NtFile * file, u64 lastWriteTime);
