// OpenALForTest: the OpenAL device's test seams: a buffer's source name, the stream pool and a stream's played bytes.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// TEST SEAM ONLY
//============================================================================
// The OpenAL source behind a device buffer (0xA001 before it has one).
unsigned AlSourceNameForTest (void * buffer);
// The pooled queue buffers, and how many of them no stream holds.
void     AlPoolCountsForTest (unsigned * total, unsigned * free);
// The bytes of a stream's queue buffers already played and taken back.
u32      AlPlayedBytesForTest (void * buffer);
