// MapBloat: re-expansion of downloaded map files and terrain textures into the form the game loads.
#include "Engine/Map/Map.h"

bool MapBloatFile (u32 fileId, unsigned bytes, const void * data, TArray<u8> * output, unsigned mapType,
                   void * progress) {
    // LEAST STAND-IN: the map file stages do not exist yet; success with
    // nothing written keeps the map as it was received.
    if (output)
        output->Clear();
    return true;
}

bool MapBloatTerrainTexture (unsigned bytes, const void * data, TArray<u8> * newData) {
    // LEAST STAND-IN: the terrain texture writer does not exist yet; success
    // with nothing produced keeps the texture as it was received.
    newData->Clear();
    return true;
}
