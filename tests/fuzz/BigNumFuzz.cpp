// BigNumFuzz: big numbers from untrusted bytes, checked against arithmetic identities.
#include "FuzzUtil.h"

#include "Base/Services/BigNum.h"

#include <vector>

typedef std::vector<u32> Digits;

static Digits ToDigits (const BigNum & num) {
    return Digits(num.Data(), num.Data() + num.Count());
}

static void Trim (Digits * digits) {
    while (!digits->empty() && !digits->back())
        digits->pop_back();
}

// The reference sum: the product has no addition of its own.
static Digits Add (const Digits & a, const Digits & b) {
    Digits sum;
    u64    carry = 0;
    for (size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        carry += (i < a.size() ? a[i] : 0) + (u64)(i < b.size() ? b[i] : 0);
        sum.push_back((u32)carry);
        carry >>= 32;
    }
    Trim(&sum);
    return sum;
}

static void Init (BigNum * num, const uint8_t * data, unsigned bytes) {
    // An exact-size copy, so a read past the given bytes is caught.
    FuzzBlock block(data, bytes);
    BigNumInitBytes(num, bytes, block.data);
    num->AssertTrimmed();

    // The bytes back are the input's, trailing zeros dropped, padded to a digit.
    unsigned     outBytes;
    const u8 *   out = (const u8 *)BigNumGetBytes(*num, &outBytes);
    unsigned     used = bytes;
    while (used && !data[used - 1])
        --used;
    FUZZ_CHECK(outBytes == (used + 3) / 4 * 4);
    FUZZ_CHECK(!used || !memcmp(out, data, used));
    for (unsigned i = used; i < outBytes; ++i)
        FUZZ_CHECK(!out[i]);
}

// base ^ exponent mod modulus by plain square-and-multiply over Mul and DivMod.
// A zero exponent gives 1 whatever the modulus, as the product promises.
static void PowModReference (BigNum * result, const BigNum & base, const BigNum & exponent, const BigNum & modulus) {
    BigNum acc, product;
    BigNumInitValue(&acc, 1);
    for (unsigned d = exponent.Count(); d--;) {
        for (int bit = 31; bit >= 0; --bit) {
            BigNumSquare(&product, acc);
            BigNumDivMod(product, modulus, &acc, nullptr);
            if (exponent[d] >> bit & 1) {
                BigNumMul(&product, acc, base);
                BigNumDivMod(product, modulus, &acc, nullptr);
            }
        }
    }
    BigNumCopy(result, acc);
}

// Layout: shift, length of a, length of b, length of the exponent, then a, b,
// the exponent and the modulus (the rest).
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 4 || size > 1024)
        return 0;
    unsigned shift = data[0] % 32;
    unsigned rest  = (unsigned)size - 4;
    const uint8_t * cursor = data + 4;
    unsigned lenA = data[1] < rest ? data[1] : rest;
    rest -= lenA;
    unsigned lenB = data[2] < rest ? data[2] : rest;
    rest -= lenB;
    unsigned lenE = (data[3] % 9) < rest ? data[3] % 9 : rest;
    rest -= lenE;

    BigNum a, b, e, m;
    Init(&a, cursor, lenA);
    cursor += lenA;
    Init(&b, cursor, lenB);
    cursor += lenB;
    Init(&e, cursor, lenE);
    cursor += lenE;
    Init(&m, cursor, rest < 128 ? rest : 128);

    // Order is antisymmetric and a copy compares equal.
    BigNum copy;
    BigNumCopy(&copy, a);
    FUZZ_CHECK(BigNumCompare(a, copy) == 0);
    FUZZ_CHECK(BigNumCompare(a, b) == -BigNumCompare(b, a));

    // Products commute; a square is a product with itself, also in place.
    BigNum ab, ba, sq, aa;
    BigNumMul(&ab, a, b);
    BigNumMul(&ba, b, a);
    FUZZ_CHECK(ToDigits(ab) == ToDigits(ba));
    BigNumSquare(&sq, a);
    BigNumMul(&aa, a, a);
    FUZZ_CHECK(ToDigits(sq) == ToDigits(aa));
    BigNumSquare(&copy, copy);
    FUZZ_CHECK(ToDigits(copy) == ToDigits(sq));

    // A left shift undoes by the right shift, also in place.
    BigNum shifted;
    BigNumShiftLeft(&shifted, a, shift);
    BigNumShiftRight(&shifted, shifted, shift);
    FUZZ_CHECK(ToDigits(shifted) == ToDigits(a));

    if (b.Count()) {
        // a = q * b + r with r < b; a * b divides by b exactly.
        BigNum q, r, qb;
        BigNumDivMod(a, b, &r, &q);
        FUZZ_CHECK(BigNumCompare(r, b) < 0);
        BigNumMul(&qb, q, b);
        FUZZ_CHECK(Add(ToDigits(qb), ToDigits(r)) == ToDigits(a));
        BigNumDivMod(ab, b, &r, &q);
        FUZZ_CHECK(!r.Count());
        FUZZ_CHECK(ToDigits(q) == ToDigits(a));
        // The plain remainder agrees for a divisor with its top bit set.
        BigNum top, mod, rem;
        BigNumShiftLeft(&top, b, __builtin_clz(b[b.Count() - 1]));
        FUZZ_CHECK(top[top.Count() - 1] & 0x80000000);
        BigNumMod(&mod, ab, top);
        BigNumDivMod(ab, top, &rem, nullptr);
        FUZZ_CHECK(ToDigits(mod) == ToDigits(rem));
    }

    if (m.Count()) {
        BigNum fast, slow;
        BigNumPowMod(&fast, a, e, m);
        PowModReference(&slow, a, e, m);
        FUZZ_CHECK(ToDigits(fast) == ToDigits(slow));
        // The result may be the base itself.
        BigNumCopy(&copy, a);
        BigNumPowMod(&copy, copy, e, m);
        FUZZ_CHECK(ToDigits(copy) == ToDigits(slow));
    }
    return 0;
}
