// TrnTexMatLeast: the chunk material the texture task installs until the terrain's own materials exist.
// LEAST STAND-IN: the terrain's materials (display modes, shine, device
// variants, built-in data) replace this file; until then every chunk gets
// the debug material (one layer, operation 7, flags 0xC0) over solid grey.
#include "Engine/Map/Terrain/TrnTexMat.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Map/Terrain/TrnTex.h"

#define DEBUG_MATERIAL_OP    7
#define DEBUG_MATERIAL_FLAGS 0xC0
#define DEBUG_GREY           0xFF808080u

static u32 s_stageFlags = TRN_TEX_STAGE_FLAGS_LOW;

u32 TrnTexStageFlags () {
    return s_stageFlags;
}

void TrnTexSetStageFlags (unsigned quality) {
    s_stageFlags = quality < 3 ? TRN_TEX_STAGE_FLAGS_LOW : TRN_TEX_STAGE_FLAGS_HIGH;
}

static HGrMaterial DebugMaterial () {
    const u32   grey    = DEBUG_GREY;
    HGrTexture  texture = GrBuildSolidColorTexture(&grey);
    const i32   op      = DEBUG_MATERIAL_OP;
    HGrMaterial mat     = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, DEBUG_MATERIAL_FLAGS, 0);
    HandleCloseSafe(texture);
    return mat;
}

HGrMaterial TrnTexMaterialChunkHi (TrnTexState * state, TrnTerrain * terrain, TrnChunk * chunk, HGrTexture lightMap) {
    ASSERT(state && chunk);
    return DebugMaterial();
}

HGrMaterial TrnTexMaterialChunkLo (TrnTexState * state, TrnTerrain * terrain, TrnChunk * chunk,
                                   HGrTexture chunkTexture, HGrTexture lightMap) {
    ASSERT(state && chunk);
    return DebugMaterial();
}

// Keeps the values; the shiny texture and its constants come with the materials.
void TrnTexSetShiny (TrnTexState * state, const wchar_t * path, float strength, float scale, float normalScale,
                     float height) {
    ASSERT(state);
    state->shinyStrength = strength;
    state->shinyScale    = scale;
    state->normalScale   = normalScale;
    state->shinyHeight   = height;
    state->shinyPath.SetCountExact(0);
    if (path) {
        unsigned len = 0;
        while (path[len])
            ++len;
        state->shinyPath.Append(path, len + 1);
    }
}

void TrnTexSetLight (TrnTerrain * terrain, const u8 diffuseColor[3], float diffuse, const u8 ambientColor[3],
                     float ambient, const Vec3 & lightDir) {
    ASSERT(terrain);
}
