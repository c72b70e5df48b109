// ConstSealedDeck: the sealed-deck rules of skill pools: which maps play by them.
#include "Game/Const/ConstSealedDeck.h"

unsigned ConstSealedDeckIsMap (u32 mapId) {
    return mapId >= CONST_SEALED_DECK_MAP_FIRST && mapId <= CONST_SEALED_DECK_MAP_LAST;
}
