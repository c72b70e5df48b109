// MissionManifestDecode: the wire form of a map's manifest: a count, the first id, then the step to each next id.
#include "Game/Mission/MissionCliInt.h"

#include "Base/Rtl/Assert.h"

#include <emmintrin.h>
#include <string.h>

// The first byte of a step: below MANIFEST_STEP_WORD it is the step less one;
// MANIFEST_STEP_WORD takes a u16 above MANIFEST_STEP_WORD_BASE; anything above
// takes a whole u32.
#define MANIFEST_STEP_WORD      254
#define MANIFEST_STEP_WORD_BASE 255
// Bytes of sixteen short steps and the longest step after them.
#define MANIFEST_RUN_BYTES      (16 + 1 + 4)

// Little-endian fields at any alignment.
static inline u16 ReadWord (const u8 * at) {
    return (u16)(at[0] | (at[1] << 8));
}

static inline u32 ReadDword (const u8 * at) {
    return (u32)at[0] | ((u32)at[1] << 8) | ((u32)at[2] << 16) | ((u32)at[3] << 24);
}

// Running sums of the eight u16 lanes.
static inline __m128i PrefixSum16 (__m128i lanes) {
    lanes = _mm_add_epi16(lanes, _mm_slli_si128(lanes, 2));
    lanes = _mm_add_epi16(lanes, _mm_slli_si128(lanes, 4));
    return _mm_add_epi16(lanes, _mm_slli_si128(lanes, 8));
}

// Sixteen ids written at out on from the id in every lane of *base, as if
// all sixteen bytes at `at` were short steps; the count of those that are
// before the first long step's lead (16 when none is), whose last id *base
// then holds in every lane. Setting each byte's low bit makes exactly the
// long steps' leads 0xFF.
static inline unsigned DecodeShortRun (const u8 * at, u32 * out, __m128i * base) {
    const __m128i zero   = _mm_setzero_si128();
    const __m128i ones   = _mm_set1_epi8(1);
    const __m128i raw    = _mm_loadu_si128((const __m128i *)at);
    const unsigned longs = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(raw, ones), _mm_set1_epi8(-1)));
    const __m128i steps  = _mm_add_epi8(raw, ones);
    const __m128i low    = PrefixSum16(_mm_unpacklo_epi8(steps, zero));
    const __m128i high   = PrefixSum16(_mm_unpackhi_epi8(steps, zero));
    const __m128i out1   = _mm_add_epi32(*base, _mm_unpackhi_epi16(low, zero));
    const __m128i mid    = _mm_shuffle_epi32(out1, 0xFF);
    const __m128i out3   = _mm_add_epi32(mid, _mm_unpackhi_epi16(high, zero));
    _mm_storeu_si128((__m128i *)out, _mm_add_epi32(*base, _mm_unpacklo_epi16(low, zero)));
    _mm_storeu_si128((__m128i *)out + 1, out1);
    _mm_storeu_si128((__m128i *)out + 2, _mm_add_epi32(mid, _mm_unpacklo_epi16(high, zero)));
    _mm_storeu_si128((__m128i *)out + 3, out3);
    if (!longs) {
        *base = _mm_shuffle_epi32(out3, 0xFF);
        return 16;
    }
    // The last counted id from the steps themselves: reading it back from
    // the stores just made stalls whenever they cross a cache line.
    const unsigned count  = (unsigned)__builtin_ctz(longs);
    const __m128i  lanes  = _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                           _mm_set1_epi8((char)count));
    const __m128i  halves = _mm_sad_epu8(_mm_and_si128(steps, lanes), zero);
    const u32      sum    = (u32)_mm_cvtsi128_si32(halves) + (u32)_mm_cvtsi128_si32(_mm_unpackhi_epi64(halves, halves));
    *base                 = _mm_set1_epi32((int)((u32)_mm_cvtsi128_si32(*base) + sum));
    return count;
}

bool MissionManifestDecode (const void * data, unsigned bytes, TArray<u32> * ids) {
    ASSERT(ids && (data || !bytes));
    if (!bytes)
        return true;
    const u8 * at   = (const u8 *)data;
    const u8 * term = at + bytes;
    if (bytes < sizeof(u16))
        return false;
    const unsigned count = ReadWord(at);
    at += sizeof(u16);
    if (!count)
        return true;
    if ((size_t)(term - at) < sizeof(u32))
        return false;
    u32 id = ReadDword(at);
    at += sizeof(u32);

    // The count is the sender's word: room is made for what the bytes can
    // hold, a step being at least one byte.
    const unsigned start = ids->Count();
    u32 * const    first = ids->GrowBy(1 + (unsigned)(term - at));
    u32 *       out   = first;
    *out++            = id;
    bool whole        = true;
    for (;;) {
        // Most steps are short: sixteen bytes at a time up to the first long
        // one, which is read in place. Each step is a byte at least, so the
        // ids' room holds the sixteen written while the bytes hold a run and
        // its long step.
        if (term - at >= MANIFEST_RUN_BYTES) {
            __m128i base = _mm_set1_epi32((int)id);
            while (term - at >= MANIFEST_RUN_BYTES) {
                const unsigned run = DecodeShortRun(at, out, &base);
                out += run;
                at += run;
                if (run == 16)
                    continue;
                // The long step that ended the run, whole within the bytes.
                const bool word = *at == MANIFEST_STEP_WORD;
                const u32  step = word ? MANIFEST_STEP_WORD_BASE + ReadWord(at + 1) : ReadDword(at + 1);
                const u32  next = (u32)_mm_cvtsi128_si32(base) + step;
                at += word ? 1 + sizeof(u16) : 1 + sizeof(u32);
                *out++ = next;
                base   = _mm_set1_epi32((int)next);
            }
            id = (u32)_mm_cvtsi128_si32(base);
        }
        if (at == term)
            break;
        const u32 lead = *at++;
        if (lead < MANIFEST_STEP_WORD) {
            id += lead + 1;
        }
        else if (lead == MANIFEST_STEP_WORD) {
            if ((size_t)(term - at) < sizeof(u16)) {
                whole = false;
                break;
            }
            id += MANIFEST_STEP_WORD_BASE + ReadWord(at);
            at += sizeof(u16);
        }
        else {
            if ((size_t)(term - at) < sizeof(u32)) {
                whole = false;
                break;
            }
            id += ReadDword(at);
            at += sizeof(u32);
        }
        *out++ = id;
    }
    ids->SetCount(start + (unsigned)(out - first));
    return whole;
}
