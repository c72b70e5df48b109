// BitArray: bit operations over growable arrays of 32-bit words.
#include "Base/Rtl/BitArray.h"

// Grows to at least `count` words; the new words are zero.
static void GrowZeroed (TArray<u32> * words, unsigned count) {
    unsigned oldCount = words->Count();
    if (count <= oldCount)
        return;
    words->SetCount(count);
    MemZero(words->Data() + oldCount, (size_t)(count - oldCount) * sizeof(u32));
}

static int LowestBit (u32 word) {
    return __builtin_ctz(word);
}

void BitArrayTrim (TArray<u32> * words, unsigned count) {
    ASSERT_TEXT(count <= words->Count(), "count <= this->m_count");
    const u32 * data = words->Data();
    while (count && !data[count - 1])
        --count;
    words->Trim(count);
}

void BitArraySetBit (TArray<u32> * words, unsigned bit) {
    GrowZeroed(words, bit / 32 + 1);
    words->Data()[bit / 32] |= 1u << (bit % 32);
}

void BitArrayClearBit (TArray<u32> * words, unsigned bit) {
    if (bit / 32 >= words->Count())
        return;
    words->Data()[bit / 32] &= ~(1u << (bit % 32));
    BitArrayTrim(words, words->Count());
}

bool BitArrayTest (const TArray<u32> * words, unsigned bit) {
    if (bit / 32 >= words->Count())
        return false;
    return (words->Data()[bit / 32] >> (bit % 32)) & 1;
}

void BitArraySetBits (TArray<u32> * words, unsigned first, unsigned count, unsigned value) {
    // The count first: shifting by more than the width is undefined.
    ASSERT(count <= 8 * sizeof(unsigned));
    ASSERT((count == 8 * sizeof(value)) || !(value >> count));
    if (!count)
        return;
    unsigned firstWord = first / 32;
    unsigned lastWord  = (unsigned)(((u64)first + count - 1) / 32);
    GrowZeroed(words, lastWord + 1);

    // One 64-bit window over the (at most two) words the field touches.
    unsigned shift = first % 32;
    u64      mask  = (((u64)1 << count) - 1) << shift;
    u64      bits  = (u64)value << shift;
    u32 *    data  = words->Data();
    data[firstWord] = (u32)((data[firstWord] & ~mask) | bits);
    if (lastWord != firstWord)
        data[lastWord] = (u32)((data[lastWord] & ~(mask >> 32)) | (bits >> 32));

    // Only a write to the last word can leave trailing zero words.
    if (lastWord == words->Count() - 1)
        BitArrayTrim(words, words->Count());
}

void BitArraySetBytes (TArray<u32> * words, const void * source, unsigned bytes) {
    unsigned count = (unsigned)(((u64)bytes * 8 + 31) / 32);
    GrowZeroed(words, count);
    ASSERT_TEXT(words->Bytes() >= bytes, "Bytes() >= bytes");
    u8 * data = (u8 *)words->Data();
    if (bytes)
        MemCopy(data, source, bytes);
    // The tail of a partly written last word would otherwise keep old bits
    // that are not among the given bytes. No bytes into an empty array leave
    // it without storage, and nothing to clear.
    size_t tail = (size_t)count * sizeof(u32) - bytes;
    if (tail)
        MemZero(data + bytes, tail);
    BitArrayTrim(words, count);
}

void BitArrayOr (TArray<u32> * words, const TArray<u32> * other) {
    unsigned otherCount = other->Count();
    GrowZeroed(words, otherCount);
    // Read the other's storage only after growing: it may be this array.
    u32 *       data   = words->Data();
    const u32 * source = other->Data();
    for (unsigned i = otherCount; i--; )
        data[i] |= source[i];
    BitArrayTrim(words, words->Count());
}

int BitArrayFindSet (const TArray<u32> * words, unsigned wordIndex, u32 mask) {
    const u32 * data  = words->Data();
    unsigned    count = words->Count();
    for (unsigned i = wordIndex; i < count; ++i, mask = 0xFFFFFFFF) {
        if (u32 word = data[i] & mask)
            return (int)(i * 32 + LowestBit(word));
    }
    return -1;
}

int BitArrayFindClear (const TArray<u32> * words, unsigned wordIndex, u32 mask) {
    const u32 * data  = words->Data();
    unsigned    count = words->Count();
    for (unsigned i = wordIndex; i < count; ++i, mask = 0xFFFFFFFF) {
        if (u32 word = ~data[i] & mask)
            return (int)(i * 32 + LowestBit(word));
    }
    return -1;
}
