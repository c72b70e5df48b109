// FcForTest: the file client's test entry points: stand-ins for its calls out, its clock and its timers, and what its server layer knows.
#pragma once

#include "Base/Rtl/Types.h"

// Only tests include this header; the product never sets or calls any of it.

//============================================================================
// Server layer (FcSrv)
//============================================================================
// TEST SEAM ONLY -- never called by the product. The server layer's calls of
// the request logic go to these procedures instead (null restores them).
struct FcSrvSinkForTest {
    void (*serverInfo) (u32 build, u32 tableFileId, u32 spare);
    bool (*fileReceived) (u32 fileId, u32 checksum, u32 outputBytes, u32 compressedBytes, void * data);
    void (*cancelAck) (u32 fileId);
};
void     FcSrvSetSinkForTest (const FcSrvSinkForTest * sink);
// TEST SEAM ONLY. The millisecond clock of answer times, windows, attempts
// and time-outs (null: the executive's clock).
typedef u32 (*FcSrvClockProc) ();
void     FcSrvSetClockForTest (FcSrvClockProc clock);
// TEST SEAM ONLY. Sees each connection attempt's address first and may
// change it (a port the test maps); true holds the attempt, pending, until
// FcSrvReleaseHeldForTest starts it.
struct ExeAddr;
typedef bool (*FcSrvConnectHook) (ExeAddr * remote);
void     FcSrvSetConnectHookForTest (FcSrvConnectHook hook);
bool     FcSrvReleaseHeldForTest (const ExeAddr * addr);
// TEST SEAM ONLY. With manual ticks the layer's timer does nothing and the
// test runs each tick itself.
void     FcSrvSetManualTickForTest (bool manual);
void     FcSrvTickForTest ();
// TEST SEAM ONLY. What the layer knows of the server with that IP address.
struct FcSrvServerForTest {
    unsigned port;
    unsigned dc;
    u32      flags;         // 1 ready, 4 the other port at the next attempt
    u32      answerMs;
    bool     current;
    bool     connected;
    bool     connecting;
    u32      window;        // the last window size sent
    bool     longBuffer;    // a long message has been collected
};
bool     FcSrvGetServerForTest (const ExeAddr * addr, FcSrvServerForTest * out);

//============================================================================
// Archive writer (FcArchive)
//============================================================================
// TEST SEAM ONLY -- never set by the product. The archive writer's calls
// into the request logic go to these procedures instead, and with manual
// stepping the background timer never runs a step: the test steps the
// lists itself.
struct FcArchiveSink {
    void (*requestAgain)(u32 fileId, u32 baseId);
    void (*onDependTable)(u32 baseId, const void * data, unsigned bytes);
    void (*onArchiveStep)(bool finished);
};
void FcArchiveSetSinkForTest (const FcArchiveSink * sink);
void FcArchiveSetManualForTest (bool manual);
