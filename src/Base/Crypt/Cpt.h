// Cpt: SHA-1 and SHA-256 over buffer lists, RC4 behind key handles, and the key pre-mix.
#pragma once

#include "Base/Rtl/Types.h"

template <class T> class TArray;
struct HandleRec;

// Algorithm numbers; any other is a fatal error.
enum {
    CPT_ALG_SHA1   = 0,
    CPT_ALG_SHA256 = 1,
    CPT_ALG_RC4    = 2,
};

enum {
    CPT_SHA1_DIGEST_BYTES   = 20,
    CPT_SHA256_DIGEST_BYTES = 32,
    CPT_PREMIX_KEY_BYTES    = 20,
};

// Handle of a cipher key (type "HCryptKey"); HandleClose frees it.
typedef HandleRec * HCryptKey;

//============================================================================
// Hashing. The SHA-1 digest is held as its five 32-bit chaining words in
// native (little-endian) order, so each 4-byte group of the standard
// big-endian digest appears byte-reversed. The SHA-256 digest is the
// standard 32-byte string.
//============================================================================
// digest := hash of buffers[0] .. buffers[count - 1] concatenated.
void CptHash (unsigned algorithm, void * digest, unsigned count, const unsigned sizes[], const void * const buffers[]);
// The same for one buffer.
void CptProcessV (unsigned algorithm, void * digest, unsigned bytes, const void * data);

//============================================================================
// Cipher keys
//============================================================================
// An RC4 key scheduled from `bytes` (at least 1) bytes of key material.
HCryptKey CptKeyCreate (unsigned algorithm, unsigned bytes, const void * data);
// out := `bytes` bytes of the key's stream XOR in; the stream continues with
// the next call. in may be the out array's own data.
void CptProcess (HCryptKey key, TArray<u8> * out, unsigned bytes, const void * in);
// out := the 20-byte key that the key material pre-mixes to (short material
// repeats, long material folds, then a fixed mix). The second argument is
// not used.
void CptProcessDirect (unsigned algorithm, unsigned unused, unsigned bytes, const void * data, TArray<u8> * out);

//============================================================================
// The hash primitives behind CptHash, for callers that hash in pieces.
//============================================================================
struct CptSha1Context {
    u32 countLow;       // input bits, low and high words
    u32 countHigh;
    u8  block[64];
};

void CptSha1Init (CptSha1Context * shsInfo, u32 digest[5]);
void CptSha1Update (CptSha1Context * shsInfo, u32 digest[5], const void * buffer, unsigned bytes);
void CptSha1Final (CptSha1Context * shsInfo, u32 digest[5]);

struct CptSha256Context {
    u64      bitCount;
    unsigned partial;   // bytes waiting in the block
    u32      state[8];
    u8       block[64];
};

void CptSha256Init (CptSha256Context * shsInfo);
void CptSha256Update (CptSha256Context * shsInfo, const void * buffer, unsigned bytes);
void CptSha256Final (CptSha256Context * shsInfo, u8 digest[32]);

//============================================================================
// RC4 on a state the caller keeps, for callers that copy or embed it (the
// message cipher); key handles run on the same primitives.
//============================================================================
struct CptRc4State {
    u32 i;
    u32 j;
    u8  S[256];
};

// Schedules the key: bytes > 0 bytes of material, repeated over the 256 steps.
void CptRc4Init (CptRc4State * state, unsigned bytes, const void * key);
// out := in XOR the next n bytes of the stream; out may be in.
void CptRc4Crypt (CptRc4State * state, unsigned n, const void * in, void * out);
