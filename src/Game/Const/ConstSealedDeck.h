// ConstSealedDeck: the sealed-deck rules of skill pools: which maps play by them.
#pragma once

#include "Base/Rtl/Types.h"

// The maps whose skill bars are drawn from a sealed deck.
#define CONST_SEALED_DECK_MAP_FIRST 721u
#define CONST_SEALED_DECK_MAP_LAST  725u

// 1 for a sealed-deck map, else 0 (any map id, none included).
unsigned ConstSealedDeckIsMap (u32 mapId);
