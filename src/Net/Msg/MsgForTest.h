// MsgForTest: the Msg module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Net/Msg/Msg.h"

//============================================================================
// Msg.h
//============================================================================
// TEST SEAM ONLY -- the product reads ExeTimeGetMs. Replaces the clock (null
// restores it) and returns the one replaced.
typedef u32 (*MsgPerfClockProc)();
MsgPerfClockProc MsgPerfSetClockForTest (MsgPerfClockProc clock);
// TEST SEAM ONLY. Forgets every sample.
void MsgPerfResetForTest ();

//============================================================================
// Msg.h
//============================================================================
// TEST SEAM ONLY -- the product reads ExeGetSystemRandom. Replaces the
// system generator (null restores it) and returns the one replaced.
typedef bool (*RandomPoolSourceProc)(void * buffer, unsigned bytes);
RandomPoolSourceProc RandomPoolSetSourceForTest (RandomPoolSourceProc source);
