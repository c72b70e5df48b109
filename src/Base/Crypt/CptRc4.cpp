// CptRc4: the RC4 stream cipher as a key object.
#include "Base/Crypt/Cpt.h"
#include "Base/Crypt/CptKey.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

void CptRc4Init (CptRc4State * state, unsigned bytes, const void * key) {
    ASSERT(bytes);
    ASSERT(key);
    const u8 * material = (const u8 *)key;
    for (unsigned k = 0; k < 256; ++k)
        state->S[k] = (u8)k;
    unsigned j = 0, n = 0;
    for (unsigned k = 0; k < 256; ++k) {
        j           = (j + state->S[k] + material[n]) & 255;
        u8 swap     = state->S[k];
        state->S[k] = state->S[j];
        state->S[j] = swap;
        if (++n == bytes)
            n = 0;
    }
    state->i = 0;
    state->j = 0;
}

void CptRc4Crypt (CptRc4State * state, unsigned n, const void * in, void * out) {
    const u8 * src = (const u8 *)in;
    u8 *       dst = (u8 *)out;
    u8 *       S   = state->S;
    unsigned   i   = state->i;
    unsigned   j   = state->j;
    for (unsigned k = 0; k < n; ++k) {
        i      = (i + 1) & 255;
        u8 si  = S[i];
        j      = (j + si) & 255;
        u8 sj  = S[j];
        S[i]   = sj;
        S[j]   = si;
        dst[k] = src[k] ^ S[(si + sj) & 255];
    }
    state->i = i;
    state->j = j;
}

class CRc4Key : public CCryptKey {
public:
    CRc4Key (unsigned bytes, const u8 * key) { CptRc4Init(&m_state, bytes, key); }
    // The schedule is the key: leave nothing of it in freed memory.
    ~CRc4Key () override { MemZeroSecure(&m_state, sizeof(m_state)); }
    void Process (TArray<u8> * out, unsigned bytes, const void * in) override;

private:
    CptRc4State m_state;
};

void CRc4Key::Process (TArray<u8> * out, unsigned bytes, const void * in) {
    // Deciphering in place is common: find the input again if growing the
    // array moves its storage.
    const u8 * src    = (const u8 *)in;
    bool       inside = out->Data() && src >= out->Data() && src < out->Data() + out->Alloc();
    size_t     offset = inside ? (size_t)(src - out->Data()) : 0;
    out->SetCount(bytes);
    if (inside)
        src = out->Data() + offset;
    CptRc4Crypt(&m_state, bytes, src, out->Data());
}

CCryptKey * CptRc4Create (unsigned bytes, const u8 * key) {
    ASSERT(bytes);
    ASSERT(key);
    return new CRc4Key(bytes, key);
}
