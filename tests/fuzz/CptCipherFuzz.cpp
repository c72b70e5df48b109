// CptCipherFuzz: RC4 key handles and the key pre-mix over untrusted keys and data, enciphered whole and deciphered in pieces.
#include "FuzzUtil.h"

#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"

#include <algorithm>
#include <vector>

// Layout: u16 little-endian key length (cut to what the input holds), a
// control byte (bits 0-2: number of split points), a byte of two bits per
// piece choosing how that piece is deciphered (see Decipher), that many u16
// little-endian split points (each modulo the data's length + 1, in any
// order), the key, then the data (the rest).
//
// An empty key is a caller's fault by the module's contract (a fatal
// assertion), so a caller holding outside key material refuses it where it
// enters; such an input is passed over here.

enum {
    WAY_SEPARATE,   // from its own block into an empty array
    WAY_IN_PLACE,   // the array holds the piece and is its own input
    WAY_TAIL,       // the array holds a prefix and then the piece; out starts at the array's start
    WAY_SHRINK,     // from its own block into an array that held more bytes
};

// The RC4 key stream from the published definition.
static std::vector<u8> RefKeyStream (const u8 * key, unsigned keyBytes, unsigned bytes) {
    u8 s[256];
    for (unsigned k = 0; k < 256; ++k)
        s[k] = (u8)k;
    for (unsigned k = 0, j = 0; k < 256; ++k) {
        j = (j + s[k] + key[k % keyBytes]) & 255;
        std::swap(s[k], s[j]);
    }
    std::vector<u8> stream(bytes);
    for (unsigned k = 0, i = 0, j = 0; k < bytes; ++k) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        stream[k] = s[(s[i] + s[j]) & 255];
    }
    return stream;
}

// A key scheduled from its own copy of the material, which is freed at once:
// the key must keep nothing that points into it.
static HCryptKey CreateKey (const uint8_t * key, unsigned keyBytes) {
    FuzzBlock material(key, keyBytes);
    return CptKeyCreate(CPT_ALG_RC4, material.bytes, material.data);
}

static void Decipher (HCryptKey key, unsigned way, unsigned index, const u8 * piece, unsigned bytes, std::vector<u8> * plain) {
    TArray<u8> out;
    switch (way) {
        case WAY_SEPARATE: {
            FuzzBlock in(piece, bytes);
            CptProcess(key, &out, bytes, in.data);
        }
        break;

        case WAY_IN_PLACE:
            out.SetCountExact(bytes);
            if (bytes)
                memcpy(out.Data(), piece, bytes);
            CptProcess(key, &out, bytes, out.Data());
        break;

        case WAY_TAIL: {
            unsigned prefix = 1 + index * 7 % 13;
            out.SetCountExact(prefix + bytes);
            memset(out.Data(), 0xEE, prefix);
            if (bytes)
                memcpy(out.Data() + prefix, piece, bytes);
            CptProcess(key, &out, bytes, out.Data() + prefix);
        }
        break;

        default: {
            out.SetCountExact(bytes + 1 + index);
            memset(out.Data(), 0xEE, out.Count());
            FuzzBlock in(piece, bytes);
            CptProcess(key, &out, bytes, in.data);
        }
        break;
    }
    FUZZ_CHECK(out.Count() == bytes);
    plain->insert(plain->end(), out.Data(), out.Data() + bytes);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * input, size_t size) {
    if (size < 4 || size > 1 << 16)
        return 0;
    unsigned splitCount = input[2] & 7;
    unsigned ways       = input[3];
    size_t   header     = 4 + 2 * (size_t)splitCount;
    if (size < header)
        return 0;
    unsigned rest     = (unsigned)(size - header);
    unsigned keyBytes = std::min<unsigned>(input[0] | input[1] << 8, rest);
    if (!keyBytes)
        return 0;
    const uint8_t * key   = input + header;
    const uint8_t * data  = key + keyBytes;
    unsigned        bytes = rest - keyBytes;

    std::vector<unsigned> cuts = { 0, bytes };
    for (unsigned i = 0; i < splitCount; ++i)
        cuts.push_back((input[4 + 2 * i] | input[5 + 2 * i] << 8) % (bytes + 1));
    std::sort(cuts.begin(), cuts.end());

    unsigned openBefore = 0;
    HandleGetCounts(&openBefore, nullptr);

    // Enciphered in one call: the data XOR the key stream.
    std::vector<u8> stream = RefKeyStream(key, keyBytes, bytes);
    HCryptKey       writer = CreateKey(key, keyBytes);
    FuzzBlock       plainBlock(data, bytes);
    TArray<u8>      cipher;
    CptProcess(writer, &cipher, bytes, plainBlock.data);
    FUZZ_CHECK(cipher.Count() == bytes);
    for (unsigned k = 0; k < bytes; ++k)
        FUZZ_CHECK(cipher[k] == (data[k] ^ stream[k]));
    HandleClose(writer);

    // Deciphered by a second key in the pieces, each its own way: the stream
    // continues across calls, so the pieces join to the data.
    HCryptKey       reader = CreateKey(key, keyBytes);
    std::vector<u8> plain;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        Decipher(reader, (ways >> (2 * (i % 4))) & 3, (unsigned)i, cipher.Data() + cuts[i], cuts[i + 1] - cuts[i], &plain);
    HandleClose(reader);
    FUZZ_CHECK(plain.size() == bytes && (!bytes || !memcmp(plain.data(), data, bytes)));

    // The pre-mix of any length of material is that of its 20-byte block
    // (short material repeated, long material folded), into an array that
    // held something else.
    u8 block[CPT_PREMIX_KEY_BYTES];
    for (unsigned k = 0; k < CPT_PREMIX_KEY_BYTES; ++k)
        block[k] = key[k % keyBytes];
    for (unsigned k = CPT_PREMIX_KEY_BYTES; k < keyBytes; ++k)
        block[k % CPT_PREMIX_KEY_BYTES] ^= key[k];
    TArray<u8> mixed, expect;
    mixed.SetCount(keyBytes % 50);
    {
        FuzzBlock material(key, keyBytes);
        CptProcessDirect(CPT_ALG_RC4, input[2], material.bytes, material.data, &mixed);
    }
    CptProcessDirect(CPT_ALG_RC4, 0, sizeof(block), block, &expect);
    FUZZ_CHECK(mixed.Count() == CPT_PREMIX_KEY_BYTES && expect.Count() == CPT_PREMIX_KEY_BYTES);
    FUZZ_CHECK(!memcmp(mixed.Data(), expect.Data(), CPT_PREMIX_KEY_BYTES));

    unsigned openAfter = 0;
    HandleGetCounts(&openAfter, nullptr);
    FUZZ_CHECK(openAfter == openBefore);
    return 0;
}
