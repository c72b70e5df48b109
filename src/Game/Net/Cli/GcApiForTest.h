// GcApiForTest: the GcApi module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthInt.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcPortalWeb.h"

//============================================================================
// GcApi.h
//============================================================================
// TEST SEAM ONLY: the flush interval each frame hands the flush queue.
unsigned GcGetFlushIntervalForTest ();

//============================================================================
// GcAccount.h
//============================================================================
// Test seam: whether the session is logged in (null: the session's own answer).
void GcAccountSetLoggedInQueryForTest (bool (*query)());
// Test seam: forget everything, as a fresh process has it.
void GcAccountResetForTest ();

//============================================================================
// GcAuthInt.h
//============================================================================
// TEST SEAM ONLY: the next NetGameClientGetClientGuid makes the GUID again
// from the archive's record, as a new run would.
void GcAuthCmdResetGuidForTest ();
// TEST SEAM ONLY: forgets the language, the check value and the last hello.
void GcAuthCmdResetForTest ();
// TEST SEAM ONLY: the senders hand their words to the procedure instead of
// the current session (the server salt of a proof is then 0), so requests
// can be driven without a server. Null puts the session back.
typedef void (*GcAuthSendProc)(const uintptr_t words[], unsigned count);
void GcAuthSetSendForTest (GcAuthSendProc proc);

//============================================================================
// GcConn.h
//============================================================================
// Test seam: starts a look-up in place of the name service; the test ends
// it with GcConnLookupDone. Null puts the executive's look-up back.
typedef void (*GcConnLookupProc)(const wchar_t * name, unsigned defaultPort, unsigned choice);
void GcConnSetLookupForTest (GcConnLookupProc proc);

// TEST SEAM ONLY -- the product reads TimeGetRealTimeLocal. The clock of
// the cached address's record, in seconds; null puts the real one back.
typedef u32 (*GcConnClockProc)();
void GcConnSetClockForTest (GcConnClockProc proc);

//============================================================================
// GcGameCmd.h
//============================================================================
// TEST SEAM ONLY: the next game connection counts as the run's first again
// (the reports go out once more).
void GcGameCmdResetRunForTest ();

//============================================================================
// GcPortalWeb.h
//============================================================================
// Test seams: the API's kept password, and its remembered alias.
const wchar_t * GcPortalNotifyKeptPasswordForTest ();
void            GcPortalNotifySetAliasForTest (const wchar_t * alias);
