// ArcDisk: the disk procedures the archive engine is handed, and its progress callback.
#pragma once

#include "Base/Rtl/Types.h"

// How an issued request went.
enum EArcIo {
    ARC_IO_FAILED  = 0,     // refused or failed; nothing will be reported later
    ARC_IO_DONE    = 1,     // completed before the procedure returned
    ARC_IO_PENDING = 2,     // completes later: the owner calls ExeArchiveOnIoComplete
};

// Completion codes of ExeArchiveOnIoComplete (the executive's notify codes).
enum {
    ARC_COMPLETE_FLUSH  = 0,
    ARC_COMPLETE_READ   = 1,
    ARC_COMPLETE_MARKER = 2,
    ARC_COMPLETE_WRITE  = 3,
};

// The engine does no I/O of its own. Every procedure gets `user` first.
// Bytes handed to `write` belong to the caller only until the procedure
// returns, except a stream's data (ExeArchiveWriteStream), which its owner
// keeps alive until the write completes: a pending writer copies everything
// else (the engine rewrites its directory, MFT and header copies in place).
// A read-only archive never calls the writing procedures; they may be null.
struct ArcDisk {
    void * user;

    // Reads a stream's piece into the buffer of the stream being read; its
    // completion goes to the stream's owner, never to the engine.
    EArcIo (*readActive)(void * user, u64 offset, void * buffer, u32 bytes);
    // Reads and waits; false when the bytes could not all be read.
    bool   (*readWait)(void * user, u64 offset, void * buffer, u32 bytes);

    // Issues a write; a pending write that fails later is reported as
    // ARC_COMPLETE_WRITE with a nonzero error.
    EArcIo (*write)(void * user, u64 offset, const void * data, u32 bytes);
    // Writes and waits.
    bool   (*writeWait)(void * user, u64 offset, const void * data, u32 bytes);
    // Everything written before is on the medium once this completes
    // (ARC_COMPLETE_FLUSH, nonzero error when the flush failed).
    EArcIo (*flush)(void * user);
    // Completes (ARC_COMPLETE_MARKER) after every request issued before it.
    EArcIo (*marker)(void * user);
};

// Progress of a repair: (steps done, steps in all).
typedef void (*ArcProgressProc)(u64 numerator, u64 denominator);
