// MsgRandom: the random pool behind key-exchange seeds and proof salts.
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgForTest.h"

#include "Base/Crypt/Cpt.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

#define POOL_BYTES 20

// Kept for the life of the process and never reset, so every draw depends
// on every earlier one.
static u8                   s_pool[POOL_BYTES];
static RandomPoolSourceProc s_source = ExeGetSystemRandom;

namespace {
// Function-local so that a draw from another static initialiser finds it made.
struct CPoolLock {
    CPoolLock () { OsCritSectInit(&cs); }
    ~CPoolLock () { OsCritSectDelete(&cs); }
    OsCritSect cs;
};
static OsCritSect * PoolLock () {
    static CPoolLock s_lock;
    return &s_lock.cs;
}
} // namespace

static u32 GetWord (unsigned index) {
    u32 word;
    memcpy(&word, s_pool + index * 4, 4);
    return word;
}

static void SetWord (unsigned index, u32 word) {
    memcpy(s_pool + index * 4, &word, 4);
}

static u32 Rotl1 (u32 value) {
    return (value << 1) | (value >> 31);
}

void RandomPoolGetBytes (unsigned n, void * buf) {
    ASSERT(n);
    ASSERT(buf);
    u8 * bytes = (u8 *)buf;
    unsigned steps = n > POOL_BYTES ? n : POOL_BYTES;

    COsCritSectLock lock(PoolLock());

    // Clocks and counters alone are guessable by anyone who knows roughly
    // when the client connected; the system generator is not.
    u8 system[POOL_BYTES];
    if (s_source(system, sizeof(system))) {
        for (unsigned k = 0; k < POOL_BYTES; ++k)
            s_pool[k] ^= system[k];
    }
    else {
        LogPrint(LOG_ERROR, "RandomPoolGetBytes: the system's random generator refused");
    }
    MemZeroSecure(system, sizeof(system));

    for (unsigned k = 0; k < steps; ++k)
        s_pool[k % POOL_BYTES] ^= bytes[k % n];

    SetWord(0, GetWord(0) ^ ExeTimeGetMs());
    SetWord(1, GetWord(1) ^ Rotl1(GetWord(0)));
    SetWord(2, GetWord(2) ^ (u32)ExeTimeGetFileTime());
    SetWord(3, GetWord(3) ^ Rotl1(GetWord(0)));
    SetWord(0, GetWord(0) ^ (u32)ExeGetIoPerfCounter(IOPERF_ACCEPTED));
    SetWord(1, GetWord(1) ^ Rotl1(GetWord(0)));
    SetWord(2, GetWord(2) ^ (u32)ExeGetIoPerfCounter(IOPERF_CONNECTS_STARTED));
    SetWord(3, GetWord(3) ^ Rotl1(GetWord(0)));

    u8 digest[CPT_SHA1_DIGEST_BYTES];
    CptProcessV(CPT_ALG_SHA1, digest, POOL_BYTES, s_pool);
    for (unsigned k = 0; k < steps; ++k)
        bytes[k % n] ^= digest[k % POOL_BYTES];
    for (unsigned k = 0; k < POOL_BYTES; ++k)
        s_pool[k] ^= digest[k];
    MemZeroSecure(digest, sizeof(digest));
}

void RandomPoolGet4 (void * buf) {
    RandomPoolGetBytes(4, buf);
}

RandomPoolSourceProc RandomPoolSetSourceForTest (RandomPoolSourceProc source) {
    COsCritSectLock lock(PoolLock());
    RandomPoolSourceProc previous = s_source;
    s_source = source ? source : ExeGetSystemRandom;
    return previous;
}
