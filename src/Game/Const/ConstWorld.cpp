// ConstWorld: the worlds the world map shows: their tiles, origins and sizes.
#include "Game/Const/ConstInt.h"

#include "Base/Rtl/Assert.h"

static const ConstWorldData s_worldData[WORLDS] = {
    { 1, 16, 32, 4, 8, 512, 2, 4, 0, 0, 8192, 9216 },
    { 1, 4, 8, 1, 2, 512, 1, 2, 286, 190, 1536, 1440 },
    { 2, 16, 12, 4, 3, 512, 2, 2, 0, 0, 6144, 4608 },
    { 0, 4, 8, 2, 4, 512, 1, 2, 416, 256, 1632, 1280 },
    { 3, 16, 12, 4, 3, 512, 2, 2, 0, 0, 6144, 4608 },
    { 3, 4, 8, 2, 4, 512, 1, 2, 384, 0, 1664, 960 },
    { 4, 8, 16, 2, 4, 512, 2, 4, 0, 0, 4096, 3072 },
    { 1, 16, 32, 4, 8, 512, 2, 4, 0, 0, 8192, 9216 },
    { 0, 4, 8, 2, 4, 512, 1, 2, 416, 256, 1632, 1280 },
};

const ConstWorldData * ConstWorldGet (unsigned index) {
    ASSERT(index < arrsize(s_worldData));
    return &s_worldData[index];
}
