// ConstHero: the heroes' client data: unlock prices and texts.
#include "Game/Const/ConstInt.h"

#include "Base/Rtl/Assert.h"

// The records are game data of the string files' data set (generated source).
static const auto & s_heroClientData = g_constHeroClientData;

const ConstHeroClientData * ConstHeroGetClientData (unsigned index) {
    ASSERT(index < arrsize(s_heroClientData));
    return &s_heroClientData[index];
}
