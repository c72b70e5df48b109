// FrameInputTest: the key bindings the frame system keeps.
#include "Engine/Frame/Frame.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameKeyMap, StoresItsOwnCopyOfTheWordsGiven) {
    u32 map[FRAME_KEY_MAP_WORDS];
    for (unsigned i = 0; i < FRAME_KEY_MAP_WORDS; ++i)
        map[i] = 1000 + i;
    FrameSetKeyRemap(FRAME_KEY_MAP_WORDS, map);
    map[5] = 0;

    unsigned    count = 0;
    const u32 * kept  = FrameGetKeyRemap(&count);
    ASSERT_EQ((unsigned)FRAME_KEY_MAP_WORDS, count);
    EXPECT_EQ(1005u, kept[5]);
    EXPECT_EQ(1116u, kept[116]);

    EXPECT_ASSERTION(FrameSetKeyRemap(FRAME_KEY_MAP_WORDS + 1, map), "count <= FRAME_KEY_MAP_WORDS");
}

}  // namespace
