// BigNum: schoolbook arithmetic on 32-bit digits, division and modular exponentiation.
#include "Base/Services/BigNum.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"

typedef BigNum::Val Val;

// One key exchange must not cost an allocation per step, so temporaries take
// their digits from the stack; only numbers far larger than any modulus we
// use fall back to the heap.
static const unsigned MAX_STACK_DIGITS = 1024;

#define BIGNUM_TEMP(name, digits)                                                \
    BigNum name;                                                                 \
    do {                                                                         \
        unsigned name##Digits = (digits);                                        \
        if (name##Digits && name##Digits <= MAX_STACK_DIGITS)                    \
            name.Borrow((Val *)__builtin_alloca(name##Digits * sizeof(Val)), name##Digits); \
    } while (0)

//============================================================================
// Storage
//============================================================================
void BigNum::SetCount (unsigned count) {
    if (count > m_alloc) {
        unsigned alloc = ArrayCalcAlloc(count, m_alloc, &m_chunk);
        Val *    fresh;
        if (m_borrowed) {
            fresh = (Val *)MemAlloc((size_t)alloc * sizeof(Val), 0, __FILE__, __LINE__);
            if (m_count)
                MemCopy(fresh, m_data, (size_t)m_count * sizeof(Val));
            m_borrowed = false;
        }
        else {
            fresh = (Val *)ArrayRealloc(m_data, (size_t)alloc * sizeof(Val));
            if (fresh != m_data) {
                if (m_count)
                    MemCopy(fresh, m_data, (size_t)m_count * sizeof(Val));
                MemFree(m_data);
            }
        }
        m_data  = fresh;
        m_alloc = alloc;
    }
    m_count = count;
}

void BigNum::Trim (unsigned count) {
    ASSERT(count <= Count());
    while (count && !m_data[count - 1])
        --count;
    m_count = count;
}

void BigNum::AssertTrimmed () const {
    unsigned thisCount = Count();
    ASSERT(!thisCount || (*this)[thisCount - 1]);
}

void BigNum::Borrow (Val * storage, unsigned digits) {
    Release();
    m_data     = storage;
    m_alloc    = digits;
    m_borrowed = true;
}

void BigNum::Release () {
    if (!m_borrowed)
        MemFree(m_data);
    m_data     = nullptr;
    m_alloc    = 0;
    m_count    = 0;
    m_borrowed = false;
}

//============================================================================
// Digit helpers
//============================================================================
static int CompareDigits (const Val * a, const Val * b, unsigned count) {
    for (unsigned i = count; i--; ) {
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}

// a[0 .. count) -= b[0 .. count); returns the borrow out of the top.
static Val SubDigits (Val * a, const Val * b, unsigned count) {
    u64 borrow = 0;
    for (unsigned i = 0; i < count; ++i) {
        u64 d  = (u64)a[i] - b[i] - borrow;
        a[i]   = (Val)d;
        borrow = (d >> 32) & 1;
    }
    return (Val)borrow;
}

static unsigned HighBitShift (const BigNum & b) {
    return 31 - MathHighBitPos(b[b.Count() - 1]);
}

// The divisor of a division: not zero.
static void AssertDivisor (const BigNum & b) {
    ASSERT(b.Count() && b[b.Count() - 1]);
}

//============================================================================
// Core division: r[0 .. rCount) := r mod b, for a divisor b of n digits whose
// top digit has bit 31 set; q (optional) receives rCount - n + 1 quotient
// digits. r must have room for one digit more than rCount, and rCount >= n.
//============================================================================
static void DivCore (Val * r, unsigned rCount, const Val * b, unsigned n, Val * q) {
    // The top digit plus one may be 2^32: the estimate divides in 64 bits.
    u64 divisor = (u64)b[n - 1] + 1;
    r[rCount]   = 0;
    for (unsigned j = rCount - n + 1; j--; ) {
        Val * window = r + j;   // n + 1 digits, less than b * 2^32
        u64   top    = ((u64)window[n] << 32) | window[n - 1];
        // Never above the true digit, and at most a few below it.
        Val   digit  = (Val)(top / divisor);

        if (digit) {
            u64 carry = 0, borrow = 0;
            for (unsigned i = 0; i < n; ++i) {
                u64 p     = (u64)digit * b[i] + carry;
                carry     = p >> 32;
                u64 d     = (u64)window[i] - (Val)p - borrow;
                window[i] = (Val)d;
                borrow    = (d >> 32) & 1;
            }
            window[n] = (Val)((u64)window[n] - carry - borrow);
        }
        while (window[n] || CompareDigits(window, b, n) >= 0) {
            window[n] -= SubDigits(window, b, n);
            ++digit;
        }
        if (q)
            q[j] = digit;
    }
}

//============================================================================
// Construction
//============================================================================
void BigNumInit (BigNum * num) {
    num->Release();
}

void BigNumInitValue (BigNum * num, u32 value) {
    num->Release();
    if (value) {
        num->SetCount(1);
        (*num)[0] = value;
    }
}

void BigNumInitBytes (BigNum * num, unsigned bytes, const void * data) {
    ASSERT(data || !bytes);
    num->Release();
    unsigned count = (unsigned)(((u64)bytes + 3) / 4);
    if (!count)
        return;
    num->SetCount(count);
    num->Data()[count - 1] = 0;
    MemCopy(num->Data(), data, bytes);
    num->Trim(count);
}

void BigNumFree (BigNum * num) {
    num->Release();
}

const void * BigNumGetBytes (const BigNum & num, unsigned * bytes) {
    *bytes = num.Count() * sizeof(Val);
    return num.Data();
}

void BigNumCopy (BigNum * dst, const BigNum & src) {
    if (dst == &src)
        return;
    unsigned count = src.Count();
    dst->SetCount(count);
    if (count)
        MemCopy(dst->Data(), src.Data(), count * sizeof(Val));
}

int BigNumCompare (const BigNum & a, const BigNum & b) {
    a.AssertTrimmed();
    b.AssertTrimmed();
    if (a.Count() != b.Count())
        return a.Count() > b.Count() ? 1 : -1;
    return CompareDigits(a.Data(), b.Data(), a.Count());
}

//============================================================================
// Products and shifts
//============================================================================
static void MulInto (BigNum * out, const BigNum & a, const BigNum & b) {
    unsigned na = a.Count(), nb = b.Count();
    out->SetCount(na + nb);
    Val *       p  = out->Data();
    const Val * pa = a.Data();
    const Val * pb = b.Data();
    MemZero(p, (size_t)nb * sizeof(Val));
    for (unsigned i = 0; i < na; ++i) {
        u64 carry = 0;
        u64 ai    = pa[i];
        for (unsigned j = 0; j < nb; ++j) {
            u64 t    = ai * pb[j] + p[i + j] + carry;
            p[i + j] = (Val)t;
            carry    = t >> 32;
        }
        p[i + nb] = (Val)carry;
    }
    out->Trim(na + nb);
}

void BigNumMul (BigNum * out, const BigNum & a, const BigNum & b) {
    if (!a.Count() || !b.Count()) {
        out->SetCount(0);
        return;
    }
    if (out != &a && out != &b) {
        MulInto(out, a, b);
        return;
    }
    BIGNUM_TEMP(product, a.Count() + b.Count());
    MulInto(&product, a, b);
    BigNumCopy(out, product);
}

static void SquareInto (BigNum * out, const BigNum & a) {
    unsigned    n  = a.Count();
    out->SetCount(2 * n);
    Val *       p  = out->Data();
    const Val * pa = a.Data();
    MemZero(p, (size_t)2 * n * sizeof(Val));

    // Each cross product once ...
    for (unsigned i = 0; i < n; ++i) {
        u64 carry = 0;
        u64 ai    = pa[i];
        for (unsigned j = i + 1; j < n; ++j) {
            u64 t    = ai * pa[j] + p[i + j] + carry;
            p[i + j] = (Val)t;
            carry    = t >> 32;
        }
        p[i + n] = (Val)carry;
    }
    // ... doubled ...
    Val high = 0;
    for (unsigned k = 0; k < 2 * n; ++k) {
        Val v = p[k];
        p[k]  = (v << 1) | high;
        high  = v >> 31;
    }
    // ... plus the squares of the digits.
    u64 carry = 0;
    for (unsigned i = 0; i < n; ++i) {
        u64 t        = (u64)pa[i] * pa[i] + p[2 * i] + carry;
        p[2 * i]     = (Val)t;
        t            = (t >> 32) + p[2 * i + 1];
        p[2 * i + 1] = (Val)t;
        carry        = t >> 32;
    }
    out->Trim(2 * n);
}

void BigNumSquare (BigNum * out, const BigNum & a) {
    if (!a.Count()) {
        out->SetCount(0);
        return;
    }
    if (out != &a) {
        SquareInto(out, a);
        return;
    }
    BIGNUM_TEMP(square, 2 * a.Count());
    SquareInto(&square, a);
    BigNumCopy(out, square);
}

void BigNumShiftLeft (BigNum * out, const BigNum & a, unsigned b) {
    ASSERT(b < 8 * sizeof(Val));
    if (!b) {
        BigNumCopy(out, a);
        return;
    }
    unsigned count = a.Count();
    if (!count) {
        out->SetCount(0);
        return;
    }
    // When out is a, growing may move the digits: take the pointer after it.
    out->SetCount(count + 1);
    Val *       p  = out->Data();
    const Val * pa = a.Data();
    // Top down, so that out may be a.
    p[count] = pa[count - 1] >> (32 - b);
    for (unsigned i = count - 1; i; --i)
        p[i] = (pa[i] << b) | (pa[i - 1] >> (32 - b));
    p[0] = pa[0] << b;
    out->Trim(count + 1);
}

void BigNumShiftRight (BigNum * out, const BigNum & a, unsigned b) {
    ASSERT(b < 8 * sizeof(Val));
    if (!b) {
        BigNumCopy(out, a);
        return;
    }
    unsigned count = a.Count();
    out->SetCount(count);
    Val *       p  = out->Data();
    const Val * pa = a.Data();
    // Bottom up, so that out may be a.
    for (unsigned i = 0; i < count; ++i)
        p[i] = (pa[i] >> b) | (i + 1 < count ? pa[i + 1] << (32 - b) : 0);
    out->Trim(count);
}

void BigNumSetBitRange (BigNum * num, unsigned first, unsigned count) {
    if (!count) {
        num->SetCount(0);
        return;
    }
    u64      last   = (u64)first + count - 1;
    unsigned digits = (unsigned)(last / 32 + 1);
    num->SetCount(digits);
    Val * p = num->Data();
    for (unsigned i = 0; i < digits; ++i) {
        u64 low  = (u64)i * 32;
        u64 high = low + 31;
        if (high < first || low > last) {
            p[i] = 0;
            continue;
        }
        unsigned from = first > low ? (unsigned)(first - low) : 0;
        unsigned to   = last < high ? (unsigned)(last - low) : 31;
        p[i]          = (Val)((((u64)1 << (to + 1)) - 1) & ~(((u64)1 << from) - 1));
    }
    num->Trim(digits);
}

//============================================================================
// Division
//============================================================================
void BigNumMod (BigNum * out, const BigNum & a, const BigNum & b) {
    ASSERT(b.Count() && (b[b.Count() - 1] & 0x80000000));
    unsigned n = b.Count();
    unsigned m = a.Count();
    if (m < n) {
        BigNumCopy(out, a);
        return;
    }
    if (out == &b) {
        BIGNUM_TEMP(divisor, n);
        BigNumCopy(&divisor, b);
        BigNumMod(out, a, divisor);
        return;
    }
    // Reduce in out's own digits; one spare digit on top for the core.
    BigNumCopy(out, a);
    out->SetCount(m + 1);
    DivCore(out->Data(), m, b.Data(), n, nullptr);
    out->Trim(m);
}

void BigNumDivMod (const BigNum & a, const BigNum & b, BigNum * remainder, BigNum * quotient) {
    AssertDivisor(b);
    ASSERT_TEXT(quotient != remainder, "instance != remainder");
    ASSERT(remainder);

    unsigned n = b.Count();
    unsigned m = a.Count();
    unsigned s = HighBitShift(b);

    // Normalised copies: the outputs may be a or b themselves.
    BIGNUM_TEMP(bn, n + 1);
    BIGNUM_TEMP(an, m + 2);
    BigNumShiftLeft(&bn, b, s);
    BigNumShiftLeft(&an, a, s);

    if (an.Count() < n || BigNumCompare(an, bn) < 0) {
        BigNumCopy(remainder, a);
        if (quotient)
            quotient->SetCount(0);
        return;
    }

    unsigned count = an.Count();
    BIGNUM_TEMP(q, count - n + 1);
    q.SetCount(count - n + 1);
    an.SetCount(count + 1);
    DivCore(an.Data(), count, bn.Data(), n, q.Data());
    an.Trim(count);
    q.Trim(count - n + 1);

    BigNumShiftRight(remainder, an, s);
    if (quotient)
        BigNumCopy(quotient, q);
}

//============================================================================
// Modular exponentiation
//============================================================================
void BigNumPowMod (BigNum * result, const BigNum & base, const BigNum & exponent, const BigNum & modulus) {
    AssertDivisor(modulus);
    unsigned n = modulus.Count();
    unsigned k = base.Count();

    // The result may be any of the arguments: work on copies of those.
    BIGNUM_TEMP(baseCopy, result == &base ? k : 0);
    BIGNUM_TEMP(expCopy, result == &exponent ? exponent.Count() : 0);
    BIGNUM_TEMP(modCopy, result == &modulus ? n : 0);
    const BigNum * b = &base;
    const BigNum * e = &exponent;
    const BigNum * m = &modulus;
    if (result == &base) {
        BigNumCopy(&baseCopy, base);
        b = &baseCopy;
    }
    if (result == &exponent) {
        BigNumCopy(&expCopy, exponent);
        e = &expCopy;
    }
    if (result == &modulus) {
        BigNumCopy(&modCopy, modulus);
        m = &modCopy;
    }

    unsigned wide = (k > n ? k : n);
    BIGNUM_TEMP(t2, n + 1);
    BIGNUM_TEMP(t3, n + 1);
    BIGNUM_TEMP(mn, n + 1);
    BIGNUM_TEMP(acc, n + wide + 2);
    BIGNUM_TEMP(product, n + wide + 2);

    // t1 is the base itself; t2 and t3 are reduced.
    BigNumSquare(&product, *b);
    BigNumDivMod(product, *m, &t2, nullptr);
    BigNumMul(&product, t2, *b);
    BigNumDivMod(product, *m, &t3, nullptr);
    const BigNum * table[4] = { nullptr, b, &t2, &t3 };

    // The accumulator holds value * 2^s and reduces against m * 2^s, whose
    // top bit is set, so the core division never renormalises.
    unsigned s = HighBitShift(*m);
    BigNumShiftLeft(&mn, *m, s);
    BigNumSetBitRange(&acc, s, 1);

    bool started = false;
    for (unsigned d = e->Count(); d--; ) {
        Val digit = (*e)[d];
        for (int shift = 30; shift >= 0; shift -= 2) {
            unsigned pair = (digit >> shift) & 3;
            if (!started && !pair)
                continue;
            // Squaring the first accumulator (one) would change nothing.
            if (started) {
                for (unsigned r = 0; r < 2; ++r) {
                    BigNumSquare(&product, acc);
                    BigNumShiftRight(&product, product, s);
                    BigNumMod(&acc, product, mn);
                }
            }
            started = true;
            if (pair) {
                BigNumMul(&product, acc, *table[pair]);
                BigNumMod(&acc, product, mn);
            }
        }
    }
    BigNumShiftRight(result, acc, s);
}

//============================================================================
// Seeded digits
//============================================================================
static Val RandomStep (Val x) {
    return (x * 48271u + x / 44488u) & 0x7FFFFFFF;
}

void BigNumRandom (BigNum * num, unsigned bits, BigNum * seed) {
    ASSERT_TEXT(seed != num, "seed != this");
    unsigned count = (unsigned)(((u64)bits + 31) / 32);
    if (!count) {
        num->SetCount(0);
        return;
    }
    if (!seed->Count()) {
        seed->SetCount(1);
        (*seed)[0] = 0;
    }

    unsigned length = seed->Count();
    unsigned i      = 0;
    num->SetCount(count);
    Val * out  = num->Data();
    Val * from = seed->Data();
    for (unsigned k = 0; k < count; ++k) {
        Val x = from[i];
        if (i == k)
            x ^= 123459876;
        x       = RandomStep(x);
        Val low = x & 0xFFFF;
        x       = RandomStep(x);
        out[k]  = low | (x & 0xFFFF) << 16;
        from[i] = x;
        i       = (i + 1) % length;
    }
    if (bits % 32)
        out[count - 1] &= ((Val)1 << (bits % 32)) - 1;
    num->Trim(count);

    // The next call continues where this one stopped.
    if (i) {
        BIGNUM_TEMP(copy, length);
        BigNumCopy(&copy, *seed);
        for (unsigned j = 0; j < length; ++j)
            from[j] = copy[(j + i) % length];
    }
    seed->Trim(length);
}
