// CptRc4: the RC4 stream cipher as a key object.
#include "Base/Crypt/CptKey.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

class CRc4Key : public CCryptKey {
public:
    CRc4Key (unsigned bytes, const u8 * key);
    ~CRc4Key () override;
    void Process (TArray<u8> * out, unsigned bytes, const void * in) override;

private:
    u32 m_i;
    u32 m_j;
    u8  m_s[256];
};

CRc4Key::CRc4Key (unsigned bytes, const u8 * key) {
    for (unsigned k = 0; k < 256; ++k)
        m_s[k] = (u8)k;
    unsigned j = 0, n = 0;
    for (unsigned k = 0; k < 256; ++k) {
        j       = (j + m_s[k] + key[n]) & 255;
        u8 swap = m_s[k];
        m_s[k]  = m_s[j];
        m_s[j]  = swap;
        if (++n == bytes)
            n = 0;
    }
    m_i = 0;
    m_j = 0;
}

CRc4Key::~CRc4Key () {
    // The schedule is the key: leave nothing of it in freed memory.
    MemZeroSecure(m_s, sizeof(m_s));
}

void CRc4Key::Process (TArray<u8> * out, unsigned bytes, const void * in) {
    // Deciphering in place is common: find the input again if growing the
    // array moves its storage.
    const u8 * src    = (const u8 *)in;
    bool       inside = out->Data() && src >= out->Data() && src < out->Data() + out->Alloc();
    size_t     offset = inside ? (size_t)(src - out->Data()) : 0;
    out->SetCount(bytes);
    if (inside)
        src = out->Data() + offset;

    u8 *     dst = out->Data();
    unsigned i = m_i, j = m_j;
    for (unsigned k = 0; k < bytes; ++k) {
        i      = (i + 1) & 255;
        u8 si  = m_s[i];
        j      = (j + si) & 255;
        u8 sj  = m_s[j];
        m_s[i] = sj;
        m_s[j] = si;
        dst[k] = src[k] ^ m_s[(si + sj) & 255];
    }
    m_i = i;
    m_j = j;
}

CCryptKey * CptRc4Create (unsigned bytes, const u8 * key) {
    ASSERT(bytes);
    ASSERT(key);
    return new CRc4Key(bytes, key);
}
