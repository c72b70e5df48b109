// ConstSealedDeckTest: which maps play by the sealed-deck rules.
#include "Game/Const/ConstSealedDeck.h"

#include <gtest/gtest.h>

namespace {

TEST(ConstSealedDeck, OnlyMaps721To725AreSealedDeckMaps) {
    for (u32 map = 0; map < 900; ++map)
        EXPECT_EQ(map >= 721 && map <= 725 ? 1u : 0u, ConstSealedDeckIsMap(map)) << map;
    EXPECT_EQ(0u, ConstSealedDeckIsMap(0xFFFFFFFFu));
}

} // namespace
