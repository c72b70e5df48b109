// FrameInputTest: the key remap table the frame system keeps.
#include "Engine/Frame/Frame.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameKeyMap, StoresItsOwnCopyOfTheWordsGiven) {
    u32 map[FRAME_KEY_MAP_WORDS];
    for (unsigned i = 0; i < FRAME_KEY_MAP_WORDS; ++i)
        map[i] = FRAME_KEY_MAP_WORDS - 1 - i;
    FrameSetKeyRemap(FRAME_KEY_MAP_WORDS, map);
    map[5] = 0;

    u32 kept[FRAME_KEY_MAP_WORDS];
    FrameGetKeyRemap(FRAME_KEY_MAP_WORDS, kept);
    EXPECT_EQ(111u, kept[5]);
    EXPECT_EQ(0u, kept[116]);

    EXPECT_ASSERTION(FrameSetKeyRemap(FRAME_KEY_MAP_WORDS + 1, map), "count == arrsize(s_remapTable)");
    EXPECT_ASSERTION(FrameGetKeyRemap(FRAME_KEY_MAP_WORDS - 1, kept), "count == arrsize(s_remapTable)");

    for (unsigned i = 0; i < FRAME_KEY_MAP_WORDS; ++i)
        map[i] = i;
    FrameSetKeyRemap(FRAME_KEY_MAP_WORDS, map);
}

}  // namespace
