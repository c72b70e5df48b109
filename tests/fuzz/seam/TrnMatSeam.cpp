// TrnMatSeam: what the terrain asks of its chunk materials, answered on the fuzz build.
// The fuzz build has no device: no texture task reaches its last phase, so
// no material is ever made, and the shiny settings are only kept.
#include "Base/Rtl/Assert.h"
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Terrain/TrnTexMat.h"

void TrnTexSetStageFlags (unsigned) {
}

HGrMaterial TrnTexMaterialChunkHi (TrnTexState *, TrnTerrain *, TrnChunk *, HGrTexture) {
    FATAL("the fuzz build makes no chunk material");
}

HGrMaterial TrnTexMaterialChunkLo (TrnTexState *, TrnTerrain *, TrnChunk *, HGrTexture, HGrTexture) {
    FATAL("the fuzz build makes no chunk material");
}

void TrnTexSetShiny (TrnTexState * state, const wchar_t *, float strength, float scale, float normalScale,
                     float height) {
    ASSERT(state);
    state->shinyStrength = strength;
    state->shinyScale    = scale;
    state->normalScale   = normalScale;
    state->shinyHeight   = height;
}
