// TrnTexLeast: the texturing settings a terrain keeps from its data: light, shadow colour, shiny values and tile files.
// LEAST STAND-IN: the texturing (tile set, light maps, materials) replaces this file; it keeps what it is given.
#include "Engine/Map/Terrain/TrnTex.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

void TrnTexCreate (TrnTexState * state) {
    ASSERT(state);
    state->ambient       = TRN_TEX_DEFAULT_AMBIENT;
    state->diffuse       = TRN_TEX_DEFAULT_DIFFUSE;
    state->shadowColor   = 0;
    state->altMaterials  = false;
    state->normalScale   = 1.0f;
    state->shinyHeight   = 0;
    state->shinyScale    = 0;
    state->shinyStrength = 0;
    state->tileFileCount = 0;
    state->shinyPath.SetCountExact(0);
    state->tileFiles.SetCountExact(0);
    TrnTexSetLightAngle(state, nullptr, TRN_TEX_DEFAULT_ANGLE);
    TrnTexLightCreate(state);
}

void TrnTexDestroy (TrnTexState * state) {
    ASSERT(state);
    state->shinyPath.Free();
    state->tileFiles.Free();
    TrnTexLightDestroy(state);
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

void TrnTexSetTileFiles (TrnTexState * state, unsigned count, const wchar_t * paths) {
    ASSERT(state && (paths || !count));
    state->tileFiles.SetCountExact(0);
    state->tileFileCount = count;
    const wchar_t * p = paths;
    for (unsigned i = 0; i < count; ++i) {
        unsigned len = 0;
        while (p[len])
            ++len;
        state->tileFiles.Append(p, len + 1);
        p += len + 1;
    }
}
