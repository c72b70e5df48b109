// MapBloat: re-expansion of downloaded map files and terrain textures into the form the game loads.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Map/Terrain/TrnTile.h"

bool MapBloatFile (u32 fileId, unsigned bytes, const void * data, TArray<u8> * output, unsigned mapType,
                   void * progress) {
    ASSERT(mapType < MAP_TYPES);
    MsProgress own;
    MsProgressInit(&own, nullptr, nullptr);
    TArray<u8> scratch(256);
    // A download can store an empty file; it holds no map to expand.
    if (!bytes || !data)
        return false;
    MsProgress * tracker = progress ? static_cast<MsProgress *>(progress) : &own;
    return MapFileWrite(fileId, mapType, bytes, data, output ? output : &scratch, tracker);
}

bool MapBloatTerrainTexture (unsigned bytes, const void * data, TArray<u8> * newData) {
    // A texture the writer cannot convert leaves newData empty; the caller
    // then keeps the bytes as received, which the terrain reads as well.
    return TrnTexFileBloat(bytes, data, newData);
}
