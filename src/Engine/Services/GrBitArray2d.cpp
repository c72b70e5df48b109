// GrBitArray2d: a growable two-dimensional table of 2-bit entries, kept as a chain of levels of 16 columns each.
#include "Engine/Services/GrBitArray2d.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

BitArray2d::~BitArray2d () {
    BitArray2dFree(this);
}

TArray<u32> * BitArray2dGetLevel (BitArray2d * chain, unsigned n) {
    BitArray2d * array = chain;
    for (; n && array; --n)
        array = array->next;
    ASSERT(array);
    return &array->words;
}

TArray<u32> * BitArray2dNextLevel (BitArray2d * chain, BitArray2d ** cursor) {
    BitArray2d * level = *cursor ? (*cursor)->next : chain;
    *cursor            = level;
    return level ? &level->words : nullptr;
}

void BitArray2dEnsureLevels (BitArray2d * chain, unsigned n) {
    unsigned     count = chain->words.Count();
    BitArray2d * last  = chain;
    for (; n; --n) {
        if (!last->next) {
            BitArray2d * level = new BitArray2d;
            level->words.GrowZeroed(count);
            last->next = level;
        }
        last = last->next;
    }
}

void BitArray2dGrow (BitArray2d * chain, unsigned row) {
    ASSERT(row < 0xFFFFFFFFu);
    for (BitArray2d * level = chain; level; level = level->next)
        level->words.GrowZeroed(row + 1);
}

void BitArray2dFree (BitArray2d * chain) {
    BitArray2d * level = chain->next;
    chain->next        = nullptr;
    while (level) {
        BitArray2d * next = level->next;
        level->next       = nullptr;
        delete level;
        level = next;
    }
    chain->words.Free();
}

unsigned BitArray2dGet (const BitArray2d * chain, unsigned row, unsigned column) {
    const BitArray2d * level = chain;
    for (unsigned n = column / BIT_ARRAY_2D_COLUMNS_PER_LEVEL; n && level; --n)
        level = level->next;
    if (!level || row >= level->words.Count())
        return 0;
    unsigned shift = 2 * (column % BIT_ARRAY_2D_COLUMNS_PER_LEVEL);
    return (level->words[row] >> shift) & 3;
}

void BitArray2dSet (BitArray2d * chain, unsigned row, unsigned column, unsigned value) {
    ASSERT(value < 4);
    unsigned n = column / BIT_ARRAY_2D_COLUMNS_PER_LEVEL;
    BitArray2dEnsureLevels(chain, n);
    BitArray2dGrow(chain, row);
    u32 &    word  = (*BitArray2dGetLevel(chain, n))[row];
    unsigned shift = 2 * (column % BIT_ARRAY_2D_COLUMNS_PER_LEVEL);
    word           = (word & ~(3u << shift)) | (u32)value << shift;
}
