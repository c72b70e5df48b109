// IdCache: an open-addressing set of non-zero 32-bit ids.
#include "Base/Services/IdCache.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

static unsigned SlotsFor (u64 ids) {
    u64 slots = 1;
    while (slots < 2 * ids)
        slots <<= 1;
    ASSERT(slots <= 0x80000000u);
    return (unsigned)slots;
}

static void SetSlots (IdCache * cache, unsigned slots) {
    cache->slots.SetCountExact(slots);
    MemZero(cache->slots.Data(), (size_t)slots * sizeof(u32));
    cache->mask  = slots - 1;
    cache->count = 0;
}

// True when the id was new. The table always has an empty slot, so the
// probe ends.
static bool Insert (IdCache * cache, u32 id) {
    u32 * slots = cache->slots.Data();
    for (u32 slot = id & cache->mask;; slot = (slot + 1) & cache->mask) {
        if (slots[slot] == id)
            return false;
        if (!slots[slot]) {
            slots[slot] = id;
            ++cache->count;
            return true;
        }
    }
}

void IdCacheInit (IdCache * cache, unsigned capacity) {
    ASSERT(cache);
    if (cache->count)
        return;
    SetSlots(cache, SlotsFor(capacity));
}

void IdCacheAddArray (IdCache * cache, unsigned count, const u32 * ids) {
    ASSERT(cache);
    ASSERT(ids || !count);
    // Id 0 would fill a slot that reads as empty: ids come from downloaded
    // manifests, so it is passed over rather than trusted.
    if (((u64)cache->count + count) * 3 < (u64)cache->slots.Count() * 2) {
        for (unsigned i = 0; i < count; ++i) {
            if (ids[i])
                Insert(cache, ids[i]);
        }
        return;
    }

    TArray<u32> all;
    all.SetCountExact(cache->count);
    unsigned held = 0;
    for (u32 id : cache->slots) {
        if (id)
            all[held++] = id;
    }
    all.Append(ids, count);
    SetSlots(cache, SlotsFor(all.Count()));
    for (u32 id : all) {
        if (id)
            Insert(cache, id);
    }
}

bool IdCacheContains (const IdCache * cache, u32 id) {
    ASSERT(cache);
    if (!cache->count || !id)
        return false;
    const u32 * slots = cache->slots.Data();
    u32         start = id & cache->mask;
    u32         slot  = start;
    do {
        if (slots[slot] == id)
            return true;
        if (!slots[slot])
            return false;
        slot = (slot + 1) & cache->mask;
    } while (slot != start);
    return false;
}

void IdCacheClear (IdCache * cache) {
    ASSERT(cache);
    if (cache->slots.Count())
        MemZero(cache->slots.Data(), cache->slots.Bytes());
    cache->count = 0;
}
