// IdCache: an open-addressing set of non-zero 32-bit ids, for path finding and mission manifests.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Slots hold ids, 0 marking an empty slot, so 0 is never an id of the set.
// The slot count is a power of two, and the set is kept at most two-thirds
// full so that every probe ends.
struct IdCache {
    unsigned    count = 0;  // ids held
    u32         mask  = 0;  // slots - 1
    TArray<u32> slots;
};

// Only while the set is empty: slots := the smallest power of two not below
// twice the capacity, all empty.
void IdCacheInit (IdCache * cache, unsigned capacity);

// Adds the ids; ids held already and id 0 are passed over.
void IdCacheAddArray (IdCache * cache, unsigned count, const u32 * ids);

bool IdCacheContains (const IdCache * cache, u32 id);

// Empties the set; the slot count stays.
void IdCacheClear (IdCache * cache);
