// TrnTexLeast: the texturing settings a terrain keeps from its data: light, shadow colour, shiny values and tile set.
// LEAST STAND-IN: the texturing (tile set, light maps, materials) replaces this file; it keeps what it is given.
#include "Engine/Map/Terrain/TrnTex.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrImage.h"

#include <math.h>

void TrnTexCreate (TrnTexState * state) {
    ASSERT(state);
    state->m_displayMode    = 0;
    state->m_overlayTexture = nullptr;
    state->blackTexture     = nullptr;
    state->validHiProgram   = TRN_TEX_VALID_UNTRIED;
    state->validHiPass      = TRN_TEX_VALID_UNTRIED;
    state->validLoProgram   = TRN_TEX_VALID_UNTRIED;
    state->shinyTexture     = nullptr;
    state->debugDisplay     = false;
    state->ambient       = TRN_TEX_DEFAULT_AMBIENT;
    state->diffuse       = TRN_TEX_DEFAULT_DIFFUSE;
    state->shadowColor   = 0;
    state->altMaterials  = false;
    state->normalScale   = 1.0f;
    state->shinyHeight   = 0;
    state->shinyScale    = 0;
    state->shinyStrength = 0;
    state->tileColors.SetCountExact(0);
    TrnTileSetInit(&state->tileSet);
    RandomSeed(&state->random, 0);
    state->cornerChunk   = Coord2u{ (u32)-1, (u32)-1 };
    state->m_loResBuffer = nullptr;
    TrnTexSetLightAngle(state, nullptr, TRN_TEX_DEFAULT_ANGLE);
    TrnTexLightCreate(state);
}

void TrnTexDestroy (TrnTexState * state) {
    ASSERT(state);
    TrnTileSetClear(&state->tileSet);
    state->tileColors.Free();
    if (state->m_loResBuffer)
        GrImageFree(state->m_loResBuffer);
    state->m_loResBuffer = nullptr;
    TrnTexLightDestroy(state);
    state->shinyTexture = HandleCloseSafe(state->shinyTexture);
}

void TrnTexSetAmbient (TrnTexState * state, TrnTerrain * terrain, float ambient) {
    ASSERT(state);
    state->ambient = ambient;
}

void TrnTexSetDiffuse (TrnTexState * state, TrnTerrain * terrain, float diffuse) {
    ASSERT(state);
    state->diffuse = diffuse;
}

void TrnTexSetLightAngle (TrnTexState * state, TrnTerrain * terrain, float angle) {
    ASSERT(state);
    state->lightAngle = angle;
    state->lightDir   = Vec3{ cosf(angle), 0.0f, sinf(angle) };
}

void TrnTexSetShadowColor (TrnTexState * state, TrnTerrain * terrain, u16 color) {
    ASSERT(state);
    state->shadowColor = (u32)color | (u32)color << 16;
}

void TrnTexSetAltMaterials (TrnTexState * state, TrnTerrain * terrain, bool alt) {
    ASSERT(state);
    state->altMaterials = alt;
}

void TrnTexSetTileFiles (TrnTexState * state, unsigned count, const wchar_t * paths) {
    ASSERT(state && (paths || !count));
    TArray<const wchar_t *> names;
    const wchar_t *         p = paths;
    for (unsigned i = 0; i < count; ++i) {
        names.Add(p);
        while (*p)
            ++p;
        ++p;
    }
    TrnTileSetLoad(state, count, names.Data());
}
