// BigNum: unsigned integers of any size on 32-bit digits, for the key exchange.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Types.h"

//============================================================================
// BigNum: digits least significant first, growth chunk 64. The top digit is
// never 0, so zero has no digits; every operation trims its result.
//
// A number may borrow its storage (a stack buffer of a temporary): borrowed
// storage is never freed, and a number that outgrows it moves to the heap.
//============================================================================
class BigNum {
public:
    typedef u32 Val;

    BigNum () : m_data(nullptr), m_alloc(0), m_count(0), m_chunk(64), m_borrowed(false) {}
    ~BigNum () { Release(); }
    BigNum (const BigNum &)             = delete;
    BigNum & operator= (const BigNum &) = delete;

    unsigned    Count () const { return m_count; }
    Val *       Data () { return m_data; }
    const Val * Data () const { return m_data; }

    Val & operator[] (unsigned index) {
        ASSERT(index < m_count);
        return m_data[index];
    }
    const Val & operator[] (unsigned index) const {
        ASSERT(index < m_count);
        return m_data[index];
    }

    // Count := n; new digits are uninitialised.
    void SetCount (unsigned count);
    // Count := n (never more than the count), then leading zero digits dropped.
    void Trim (unsigned count);
    // Fails unless the top digit is non-zero (or there is none).
    void AssertTrimmed () const;

    // Empties the number and lends it `digits` digits of the caller's storage.
    void Borrow (Val * storage, unsigned digits);
    // Frees owned storage and empties the number; the chunk stays.
    void Release ();

private:
    Val *    m_data;
    unsigned m_alloc;
    unsigned m_count;
    unsigned m_chunk;
    bool     m_borrowed;
};

void BigNumInit (BigNum * num);
void BigNumInitValue (BigNum * num, u32 value);
// Bytes are little-endian, least significant digit first; a last partial
// digit is zero-extended.
void BigNumInitBytes (BigNum * num, unsigned bytes, const void * data);
void BigNumFree (BigNum * num);

// The digits as little-endian bytes: 4 per digit.
const void * BigNumGetBytes (const BigNum & num, unsigned * bytes);

void BigNumCopy (BigNum * dst, const BigNum & src);
// 1 when a > b, -1 when a < b, 0 when equal.
int  BigNumCompare (const BigNum & a, const BigNum & b);

// Outputs may be the same numbers as the inputs.
void BigNumMul (BigNum * out, const BigNum & a, const BigNum & b);
void BigNumSquare (BigNum * out, const BigNum & a);
void BigNumShiftLeft (BigNum * out, const BigNum & a, unsigned b);      // b < 32
void BigNumShiftRight (BigNum * out, const BigNum & a, unsigned b);     // b < 32
// The number whose bits first .. first + count - 1 are ones.
void BigNumSetBitRange (BigNum * num, unsigned first, unsigned count);

// remainder := a mod b, quotient (may be null) := a / b. b must not be zero.
void BigNumDivMod (const BigNum & a, const BigNum & b, BigNum * remainder, BigNum * quotient);
// out := a mod b for a divisor whose top digit has bit 31 set.
void BigNumMod (BigNum * out, const BigNum & a, const BigNum & b);
// result := base ^ exponent mod modulus; an exponent of zero gives 1.
void BigNumPowMod (BigNum * result, const BigNum & base, const BigNum & exponent, const BigNum & modulus);

// Digits drawn from a seed number, which advances so that the next call
// continues the sequence.
void BigNumRandom (BigNum * num, unsigned bits, BigNum * seed);
