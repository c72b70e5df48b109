// GrBitArray2d: a growable two-dimensional table of 2-bit entries, kept as a chain of levels of 16 columns each.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Entry (row r, column c) is bits 2 (c mod 16) and 2 (c mod 16) + 1 of word r
// of level c / 16. The first level lives in the owner; the others are
// allocated on demand, zero-filled, and all levels keep the same word count.
struct BitArray2d {
    BitArray2d () : words(64), next(nullptr) {}
    ~BitArray2d ();
    BitArray2d (const BitArray2d &)             = delete;
    BitArray2d & operator= (const BitArray2d &) = delete;

    TArray<u32>  words;
    BitArray2d * next;
};

#define BIT_ARRAY_2D_COLUMNS_PER_LEVEL 16

// The words of level n; asserts "array" when the chain is shorter.
TArray<u32> * BitArray2dGetLevel (BitArray2d * chain, unsigned n);
// Iterates the levels: a null cursor starts at the first level. Returns the
// level's words, or null after the last.
TArray<u32> * BitArray2dNextLevel (BitArray2d * chain, BitArray2d ** cursor);
// At least n levels after the first; new ones have as many words as the first, all zero.
void BitArray2dEnsureLevels (BitArray2d * chain, unsigned n);
// Every level gets at least row + 1 words; new words are zero.
void BitArray2dGrow (BitArray2d * chain, unsigned row);
// Frees the further levels and empties the first.
void BitArray2dFree (BitArray2d * chain);

// An entry outside the table reads 0.
unsigned BitArray2dGet (const BitArray2d * chain, unsigned row, unsigned column);
// Grows the table to hold the entry; value below 4.
void BitArray2dSet (BitArray2d * chain, unsigned row, unsigned column, unsigned value);
