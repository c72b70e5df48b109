// FrameInput: the input state the frame system keeps for the game: the key bindings.
// LEAST STAND-IN: the bindings only; the key routing uses them.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

static u32      s_keyMap[FRAME_KEY_MAP_WORDS];
static unsigned s_keyMapCount;

void FrameSetKeyRemap (unsigned count, const u32 * map) {
    ASSERT(count <= FRAME_KEY_MAP_WORDS);
    ASSERT(map || !count);
    MemCopy(s_keyMap, map, count * sizeof(u32));
    s_keyMapCount = count;
}

const u32 * FrameGetKeyRemap (unsigned * count) {
    ASSERT(count);
    *count = s_keyMapCount;
    return s_keyMap;
}
