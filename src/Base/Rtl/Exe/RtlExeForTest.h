// RtlExeForTest: the RtlExe module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Exe/ExeFile.h"

//============================================================================
// ExeFile.h
//============================================================================
//============================================================================
// TEST SEAM ONLY -- never set by the product. Called under the file lock
// when a request is issued and when it completes.
//============================================================================
enum EExeFileTrace {
    EXE_FILE_TRACE_READ,
    EXE_FILE_TRACE_WRITE,
    EXE_FILE_TRACE_FLUSH,
    EXE_FILE_TRACE_SET_LENGTH,
    EXE_FILE_TRACE_MARKER,
};
struct ExeFileTraceEvent {
    unsigned        kind;       // EExeFileTrace
    bool            done;       // false when issued, true when completed
    u64             offset;     // reads and writes; the new length of a length change
    u32             bytes;
    const wchar_t * path;
};
typedef void (*ExeFileTraceProc)(const ExeFileTraceEvent & event);
ExeFileTraceProc ExeFileSetTraceForTest (ExeFileTraceProc proc);

// Expansions of stored streams above this many bytes are refused as if
// memory had run out; 0, the start, sets no limit.
void ExeFileSetExpansionLimitForTest (u64 bytes);
