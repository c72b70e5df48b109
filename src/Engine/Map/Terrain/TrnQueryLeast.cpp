// TrnQueryLeast: the least texture display mode of the map's debug views.
// LEAST STAND-IN: the texturing's own display modes replace this file.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"

unsigned TrnTexGetDisplayMode (TrnTerrain * terrain, HGrTexture * overlay) {
    ASSERT_TEXT(terrain, "terrainPtr");
    if (overlay)
        *overlay = nullptr;
    return 0;
}
