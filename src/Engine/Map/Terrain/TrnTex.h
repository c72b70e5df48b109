// TrnTex: the terrain's texturing state: light, shadow colour, shiny settings and tile texture files.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Random.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Terrain/TrnTile.h"

struct TrnTerrain;

// Defaults of a new terrain's light.
#define TRN_TEX_DEFAULT_AMBIENT 0.55f
#define TRN_TEX_DEFAULT_DIFFUSE 0.7f
#define TRN_TEX_DEFAULT_ANGLE   0.6981317f     // 40 degrees

// LEAST STAND-IN: the texturing keeps the settings the terrain data give
// it, its tile set and the tile blending's scratch; the light maps and the
// materials come with it.
struct TrnTexState {
    float          ambient;
    float          diffuse;
    float          lightAngle;      // radians
    Vec3           lightDir;        // (cos angle, 0, sin angle)
    u32            shadowColor;     // RGB 5:6:5 in both halves
    bool           altMaterials;
    float          normalScale;
    float          shinyHeight;
    float          shinyScale;
    float          shinyStrength;
    TArray<wchar_t> shinyPath;      // NUL-terminated, empty when none
    TArray<u16>    tileColors;      // RGB 5:6:5 per tile index
    TrnTileSet     tileSet;
    RandomGen      random;          // the blending's variations, seeded per chunk
    Coord2u        cornerChunk;     // whose corner codes are held; (-1, -1) for none
    u8             cornerCodes[32 * 32];
    void **        m_loResBuffer;   // the distant chunk's texture being composed
    unsigned       quality;         // the texture-quality preference the textures follow
};

void TrnTexCreate (TrnTexState * state);
void TrnTexDestroy (TrnTexState * state);
void TrnTexSetAmbient (TrnTexState * state, TrnTerrain * terrain, float ambient);
void TrnTexSetDiffuse (TrnTexState * state, TrnTerrain * terrain, float diffuse);
void TrnTexSetLightAngle (TrnTexState * state, TrnTerrain * terrain, float angle);
void TrnTexSetShadowColor (TrnTexState * state, TrnTerrain * terrain, u16 color);
void TrnTexSetAltMaterials (TrnTexState * state, TrnTerrain * terrain, bool alt);
// Stores the texture quality (TrnTexQualityLeast.cpp).
void TrnTexSetQuality (TrnTexState * state, unsigned quality);
// path may be null.
void TrnTexSetShiny (TrnTexState * state, const wchar_t * path, float strength, float scale, float normalScale,
                     float height);
// count paths, each NUL-terminated, one after another, into the tile set.
void TrnTexSetTileFiles (TrnTexState * state, unsigned count, const wchar_t * paths);

// The intensity section of a terrain: one byte per height (dims.x * dims.y
// f32 in chunk-block order), lit from lightDir (whose y is 0), appended to
// out in chunk-block order. The heights may lie in out when its allocation
// already holds the appended bytes.
void TrnTexIntensityBuild (const Coord2u & dims, const float * heights, const Vec3 & lightDir, TArray<u8> * out);
// One vertex of height h between the heights up (previous row), left,
// right and down (next row), 96 units apart.
u8   TrnTexIntensityVertex (float h, float up, float left, float right, float down, const Vec3 & lightDir);
