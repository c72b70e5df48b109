// Space: the process-wide pool of work buffers, keeping those up to 64 KiB; word copies.
#pragma once

#include "Base/Rtl/Types.h"

// Buffers of at most this many bytes go back to the pool instead of the heap.
#define SPACE_MAX_SPARE_BYTES 65536u

// A buffer of at least `bytes` bytes (above 0), zero-filled on request. The
// largest spare buffer is lent first, grown when it is too small; requests
// above SPACE_MAX_SPARE_BYTES always get a buffer of their own.
void * SpaceAlloc (unsigned bytes, bool zero);

// Gives a buffer back; one that the pool did not lend is a fault.
void SpaceFree (void * space);

// Returns every spare buffer to the heap, for shutdown and tests. Buffers
// lent out stay valid.
void SpaceFreeSpares ();

// Spare buffers waiting in the pool.
unsigned SpaceGetSpareCount ();

// Copies count 32-bit words; the ranges may overlap.
void MemCopyWords (void * dest, const void * source, unsigned count);
