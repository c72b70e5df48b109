// ExeForTest: the Exe module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Os/Win32/Exe/Exe.h"

//============================================================================
// Exe.h
//============================================================================
// TEST SEAM ONLY -- never called by the product. Replaces the clock offset
// (kept odd, so that it still counts as chosen; 0 makes the next reading
// choose afresh) and returns the one replaced.
u32     ExeTimeSetOffsetForTest (u32 offset);
// TEST SEAM ONLY. Moves the clock so that it reads `now` (or now + 1, the
// offset being odd) at the call; returns the offset replaced, for
// ExeTimeSetOffsetForTest to restore.
u32     ExeTimeSetNowForTest (u32 now);

//============================================================================
// Exe.h
//============================================================================
// TEST SEAM ONLY -- the product registers no connection types. Adds an entry
// of the connection-type table (key 0 matches any key), or empties it.
void    ExeConnHashAddForTest (unsigned connType, u32 key, u32 value, ExeSockNotifyProc notifyProc, unsigned flags);
void    ExeConnHashClearForTest ();
// TEST SEAM ONLY. How often the exit routine has been registered.
unsigned ExeIoExitRegistrationsForTest ();
