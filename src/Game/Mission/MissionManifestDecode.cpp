// MissionManifestDecode: the wire form of a map's manifest: a count, the first id, then the step to each next id.
#include "Game/Mission/MissionCliInt.h"

#include "Base/Rtl/Assert.h"

#include <string.h>

// The first byte of a step: below MANIFEST_STEP_WORD it is the step less one;
// MANIFEST_STEP_WORD takes a u16 above MANIFEST_STEP_WORD_BASE; anything above
// takes a whole u32.
#define MANIFEST_STEP_WORD      254
#define MANIFEST_STEP_WORD_BASE 255

// Little-endian fields at any alignment.
static inline u16 ReadWord (const u8 * at) {
    return (u16)(at[0] | (at[1] << 8));
}

static inline u32 ReadDword (const u8 * at) {
    return (u32)at[0] | ((u32)at[1] << 8) | ((u32)at[2] << 16) | ((u32)at[3] << 24);
}

// True when any of the eight bytes is MANIFEST_STEP_WORD or above: setting
// each low bit makes exactly those bytes 0xFF, whose complement is a zero byte.
static inline bool HasLongStep (u64 eight) {
    const u64 ones  = 0x0101010101010101ull;
    const u64 highs = 0x8080808080808080ull;
    const u64 inv   = ~(eight | ones);
    return ((inv - ones) & ~inv & highs) != 0;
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
        // Most steps are short: eight of them at a time while no long one
        // begins among them.
        while (term - at >= 8) {
            u64 eight;
            memcpy(&eight, at, sizeof(eight));
            if (HasLongStep(eight))
                break;
            for (unsigned i = 0; i < 8; ++i) {
                id += (u32)((eight >> (8 * i)) & 0xFF) + 1;
                out[i] = id;
            }
            out += 8;
            at += 8;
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
