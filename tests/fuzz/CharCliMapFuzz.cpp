// CharCliMapFuzz: the explored map's announcements (139), run-length stream (138) and reveals (140) in any order and with any values, across the end of a game.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMap.h"
#include "Game/Mission/MissionCli.h"

// The map stays whole words of the dimensions it claims, within its caps.
static void CheckMap () {
    const u32 *         dims = CharCliGetMapBitsD();
    const TArray<u32> * bits = CharCliGetMapBitsC();
    FUZZ_CHECK(dims[0] <= CHAR_MAP_DIM_MAX && dims[1] <= CHAR_MAP_DIM_MAX);
    FUZZ_CHECK(!(dims[0] % 32));
    FUZZ_CHECK(bits->Count() == dims[0] / 32 * dims[1]);
}

// The input: records {operation, selector, then words}: CHAR_MAP_FUZZ_*
// operations; a selector whose top bit is clear picks small values the map
// takes (x a multiple of 32 up to 31 words, y up to 63 rows, at most 1,023
// bytes, cells near the map), a set one takes the words as they are.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        MissionCliRegister();
        CharCliRegister();
        return true;
    }();
    (void)s_registered;
    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);

    FuzzBlock       block(data, (unsigned)size);
    const uint8_t * at  = block.data;
    const uint8_t * end = block.data + block.bytes;
    while (end - at >= 2) {
        const unsigned op  = at[0] % CHAR_MAP_FUZZ_OPS;
        const bool     raw = (at[1] & 0x80) != 0;
        const unsigned sel = at[1] & 0x7F;
        at += 2;
        u32 w[3] = {};
        for (unsigned i = 0; i < 3 && end - at >= 4 && op != CHAR_MAP_FUZZ_DATA; ++i, at += 4)
            w[i] = FuzzReadWord(at);
        switch (op) {
            case CHAR_MAP_FUZZ_START:
                if (raw)
                    CharCliOnMapInitStart(w[0], w[1], w[2]);
                else
                    CharCliOnMapInitStart((sel & 0x1F) * 32, w[0] & 0x3F, w[1] & 0x3FF);
                break;
            case CHAR_MAP_FUZZ_DATA: {
                // The words of the message, copied to a block of their own size.
                unsigned  available = (unsigned)(end - at) / 4;
                unsigned  count     = sel < available ? sel : available;
                FuzzBlock words(at, count * 4);
                at += count * 4;
                // A raw record without words claims more than the message can carry.
                if (raw && !count)
                    CharCliOnMapInitData(CHAR_MAP_INIT_WORDS_MAX + 1 + sel, (const u32 *)words.data);
                else
                    CharCliOnMapInitData(count, (const u32 *)words.data);
                break;
            }
            case CHAR_MAP_FUZZ_REVEAL:
                if (raw)
                    CharCliOnMapReveal(w[0], w[1]);
                else
                    CharCliOnMapReveal(w[0] & 0x3FF, w[1] & 0x3F);
                break;
            case CHAR_MAP_FUZZ_RESET:
                CharCliContextReset();
                break;
        }
        CheckMap();
    }

    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
