// ModelCombinePending: the combiner's chained index and store blocks until the combiner itself arrives.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

void MdlCombineIndexInit (MdlCombineIndex * index, u32 buckets) {
    index->heads.SetCountExact(buckets);
    for (i32 & head : index->heads)
        head = -1;
    index->next.SetCountExact(0);
    index->keys.SetCountExact(0);
}

u32 MdlCombineIndexAdd (MdlCombineIndex * index, u32 key) {
    if (!index->heads.Count())
        MdlCombineIndexInit(index, 64);
    const u32 at = index->keys.Count();
    index->keys.Add(key);
    index->next.Add(-1);
    i32 * link = &index->heads[key & (index->heads.Count() - 1)];
    while (*link >= 0)
        link = &index->next[(u32)*link];
    *link = (i32)at;
    return at;
}

static i32 FromEntry (const MdlCombineIndex * index, i32 at, u32 key) {
    while (at >= 0 && index->keys[(u32)at] != key)
        at = index->next[(u32)at];
    return at;
}

i32 MdlCombineIndexFirst (const MdlCombineIndex * index, u32 key) {
    if (!index->heads.Count())
        return -1;
    return FromEntry(index, index->heads[key & (index->heads.Count() - 1)], key);
}

i32 MdlCombineIndexNext (const MdlCombineIndex * index, i32 at) {
    return FromEntry(index, index->next[(u32)at], index->keys[(u32)at]);
}

void * MdlCombineAlloc (ComboTable * table, u64 bytes) {
    void * block = MEM_ALLOCZ((size_t)(bytes ? bytes : 1));
    table->store->blocks.Add(block);
    return block;
}
