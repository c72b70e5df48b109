// BitArray: sets of bit numbers kept in a growable array of 32-bit words.
#pragma once

#include "Base/Rtl/Array.h"

// Bit n lives in word n / 32 at bit n % 32 (bit 0 least significant). Bits
// beyond the words in use read as 0. The operations that clear bits drop
// trailing zero words, so the count is the number of words up to the highest
// one with a bit set. The operations take any TArray<u32>, so records that
// keep a plain word array can use them too.

// Grows to bit / 32 + 1 words (new words zero) and sets the bit.
void BitArraySetBit (TArray<u32> * words, unsigned bit);

// Clears the bit if its word exists, then drops trailing zero words.
void BitArrayClearBit (TArray<u32> * words, unsigned bit);

// False beyond the words in use.
bool BitArrayTest (const TArray<u32> * words, unsigned bit);

// Stores the low `count` (1..32) bits of value at bits first..first + count - 1,
// growing with zero words; value may have no bits above count.
void BitArraySetBits (TArray<u32> * words, unsigned first, unsigned count, unsigned value);

// The set becomes exactly the bits of `bytes` bytes (bit 0 = bit 0 of the first byte).
void BitArraySetBytes (TArray<u32> * words, const void * source, unsigned bytes);

// words |= other, growing to the other's words.
void BitArrayOr (TArray<u32> * words, const TArray<u32> * other);

// Number of the lowest set bit at or after word wordIndex, where word
// wordIndex counts only the bits in mask; -1 when there is none.
int BitArrayFindSet (const TArray<u32> * words, unsigned wordIndex, u32 mask);

// The same for clear bits, among the words in use only: -1 when every
// eligible bit of those words is set (the bits beyond them are clear; the
// first is bit 32 * Count()).
int BitArrayFindClear (const TArray<u32> * words, unsigned wordIndex, u32 mask);

// Drops zero words from word count - 1 down; the count becomes the words
// left (at most `count`).
void BitArrayTrim (TArray<u32> * words, unsigned count);

class TBitArray : public TArray<u32> {
public:
    explicit TBitArray (unsigned chunk = 64) : TArray<u32>(chunk) {}

    void SetBit (unsigned bit) { BitArraySetBit(this, bit); }
    void ClearBit (unsigned bit) { BitArrayClearBit(this, bit); }
    bool Test (unsigned bit) const { return BitArrayTest(this, bit); }
    void SetBits (unsigned first, unsigned count, unsigned value) { BitArraySetBits(this, first, count, value); }
    void SetBytes (const void * source, unsigned bytes) { BitArraySetBytes(this, source, bytes); }
    void Or (const TArray<u32> & other) { BitArrayOr(this, &other); }
    int  FindSet (unsigned wordIndex, u32 mask = 0xFFFFFFFF) const { return BitArrayFindSet(this, wordIndex, mask); }
    int  FindClear (unsigned wordIndex, u32 mask = 0xFFFFFFFF) const { return BitArrayFindClear(this, wordIndex, mask); }

    // Unlike TArray::Trim this drops trailing zero words as well.
    void Trim (unsigned count) { BitArrayTrim(this, count); }
};
