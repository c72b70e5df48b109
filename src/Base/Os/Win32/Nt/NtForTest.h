// NtForTest: the Nt module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Os/Win32/Nt/NtFile.h"
#include "Base/Os/Win32/Nt/NtSocket.h"

//============================================================================
// NtFile.h
//============================================================================
//============================================================================
// TEST SEAM ONLY -- never set by the product. Called before every system
// read or write is issued (under the file's lock, on any thread); a non-zero
// result is taken as the system error of that call instead of making it.
// Returns the hook replaced.
//============================================================================
typedef unsigned (*NtFileIssueHook)(bool write, u64 offset, u32 bytes);
NtFileIssueHook NtFileSetIssueHookForTest (NtFileIssueHook hook);

//============================================================================
// NtSocket.h -- never used by the product.
//============================================================================
// Replaces the layer's millisecond clock (deadlines, queue and connection
// ages); null restores ExeTimeGetMs. Returns the clock replaced.
typedef u32 (*NtSockClockProc)();
NtSockClockProc NtSockSetClockForTest (NtSockClockProc clock);

// The socket's send operations in order: type (OP_SOCK_WRITE in flight,
// OP_SOCK_QUEUED_WRITE waiting) and bytes held. Returns how many there are;
// at most maxOps are written.
struct NtSockOpInfo {
    unsigned opType;
    unsigned bytes;
    unsigned capacity;
};
unsigned NtSockGetSendOpsForTest (NtSocket * sock, NtSockOpInfo * ops, unsigned maxOps);

// Called with every system socket the layer is about to close, after its
// close was made abortive. Returns the hook replaced.
typedef void (*NtSockCloseHook)(SOCKET sock);
NtSockCloseHook NtSockSetCloseHookForTest (NtSockCloseHook hook);
