// TrnTex: the terrain's texturing state: light, shadow colour, shiny settings and tile texture files.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Random.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Map/Terrain/TrnTile.h"

struct TrnTerrain;

// Defaults of a new terrain's light.
#define TRN_TEX_DEFAULT_AMBIENT 0.55f
#define TRN_TEX_DEFAULT_DIFFUSE 0.7f
#define TRN_TEX_DEFAULT_ANGLE   0.6981317f     // 40 degrees

// The light map's scratch: a chunk's 272 x 272-bit shadow mask (its 256 x
// 256 level-0 texels with an 8-texel border from the neighbours), and its
// light texels at the chunk's texture level.
#define TRN_TEX_SHADOW_MASK_BYTES  9248u
#define TRN_TEX_SHADOW_LINE_BYTES  34u
#define TRN_TEX_LIGHT_BUFFER_BYTES 65536u
#define TRN_TEX_LIGHT_LEVELS       4u

// Validation words of the program and pass material variants: not yet
// tried on the device, accepted; 0 once refused (never tried again).
#define TRN_TEX_VALID_UNTRIED  0x1u
#define TRN_TEX_VALID_ACCEPTED 0x2u

// Texture stage flags of the terrain's materials, by texture quality.
#define TRN_TEX_STAGE_FLAGS_LOW  0x180u
#define TRN_TEX_STAGE_FLAGS_HIGH 0x2180u

// Display modes: how chunks are drawn (the materials' table).
#define TRN_TEX_DISPLAY_MODES 5u

// The texturing of one terrain: its light, the tile set, the scratch of the
// texture task (one chunk at a time) and the switches of the materials.
struct TrnTexState {
    u32            m_displayMode;   // 0..4: how chunks are drawn
    bool           altMaterials;    // the second set of built-in material data
    HGrTexture     m_overlayTexture;
    HGrTexture     blackTexture;    // ARGB 0x00000000; interactive contexts only
    unsigned       quality;         // the texture-quality preference the textures follow
    float          ambient;
    float          diffuse;
    u32            shadowColor;     // RGB 5:6:5 in both halves
    float          lightAngle;      // radians
    Vec3           lightDir;        // (cos angle, 0, sin angle)
    TArray<u16>    tileColors;      // RGB 5:6:5 per tile index
    TrnTileSet     tileSet;
    RandomGen      random;          // the blending's variations, seeded per chunk
    Coord2u        cornerChunk;     // whose corner codes are held; (-1, -1) for none
    u8             cornerCodes[32 * 32];
    // The light map being made, one chunk at a time (TrnTexLight.cpp).
    u8             shadowMask[TRN_TEX_SHADOW_MASK_BYTES];
    u8 *           lightBuffer;     // TRN_TEX_LIGHT_BUFFER_BYTES; null outside an interactive context
    void **        m_lightMap;      // DXT5 levels from the encoding to the chunk's final step
    void **        m_loResBuffer;   // the distant chunk's texture being composed
    u32            validHiProgram;  // TRN_TEX_VALID_* of the high-resolution program material
    u32            validHiPass;     // ... of the high-resolution pass material
    u32            validLoProgram;  // ... of the low-resolution program material
    float          normalScale;
    float          shinyHeight;
    HGrTexture     shinyTexture;    // a normal map; the flat normal once one is needed and none loads
    float          shinyScale;
    float          shinyStrength;
    bool           debugDisplay;    // TrnToggleDebug
};

// The defaults; outside an interactive context only the tile set, the
// colours and the generator are made: no texture, no light buffer.
void TrnTexCreate (TrnTexState * state);
void TrnTexDestroy (TrnTexState * state);
// The light setters relight the terrain's built chunks (a light and a
// texture task each); terrain may be null while the terrain is being made.
void TrnTexSetAmbient (TrnTexState * state, TrnTerrain * terrain, float ambient);
void TrnTexSetDiffuse (TrnTexState * state, TrnTerrain * terrain, float diffuse);
void TrnTexSetLightAngle (TrnTexState * state, TrnTerrain * terrain, float angle);
void TrnTexSetShadowColor (TrnTexState * state, TrnTerrain * terrain, u16 color);
// The colour dimmed to at most 0.15 of full brightness, then RGB 5:6:5.
void TrnTexSetShadowColorRgb (TrnTexState * state, TrnTerrain * terrain, u8 blue, u8 green, u8 red);
// A change runs the pending tasks, retextures the built chunks and runs
// them again; the same value does nothing.
void TrnTexSetAltMaterials (TrnTexState * state, TrnTerrain * terrain, bool alt);
// Stores the texture quality and the materials' stage flags; the caller
// (TrnApplyPrefs) requeues the chunks.
void TrnTexSetQuality (TrnTexState * state, unsigned quality);
// Frees the pending light map and low-resolution image of a texture task
// whose chunk is dismantled before the task's end.
void TrnTexReleaseImages (TrnTexState * state);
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
// The intensity bytes of a vertex rectangle (end exclusive, clipped to the
// grid), every neighbour taken from the heights where the grid has it.
void TrnTexIntensityChunk (TrnTexState * state, TrnTerrain * terrain, const Rect2u & rect);

//============================================================================
// Light maps (TrnTexLight.cpp): the texture task's phase 1 (shadow mask)
// and phase 2 (light rows, then the encoding) of one chunk at a time.
//============================================================================
// Budget units each step charges.
#define TRN_TEX_SHADOW_COST     300
#define TRN_TEX_STEP_COST_CAP   1000
#define TRN_TEX_STEP_ENCODE     0x10000u    // the light phase's step word of the encoding
unsigned TrnTexLightRowSteps (unsigned level);
unsigned TrnTexLightRowCost (unsigned level);      // capped at TRN_TEX_STEP_COST_CAP
unsigned TrnTexLightEncodeCost (unsigned level);

// The light buffer (interactive contexts only) and an empty pending map;
// the destruction frees both.
void TrnTexLightCreate (TrnTexState * state);
void TrnTexLightDestroy (TrnTexState * state);
// Frees a pending light map of a chunk dismantled mid-task.
void TrnTexLightRelease (TrnTexState * state);
// The chunk's shadow mask from the terrain's shadow store; a record that
// does not decode leaves the chunk unshadowed (logged). False then.
bool TrnTexLightShadowMask (TrnTexState * state, TrnTerrain * terrain, const Coord2u & chunk);
// Row step `step` (below TRN_TEX_STEP_ENCODE) of the chunk's light texels at
// texture level `level`, from the vertex intensities, the full-shadow cells
// and the mask. Returns the next step word: the next row step, or
// TRN_TEX_STEP_ENCODE after the last.
u32  TrnTexStepLightRows (TrnTexState * state, TrnTerrain * terrain, const Coord2u & chunk, unsigned level, u32 step);
// Encodes the light buffer at `level` into m_lightMap (which must be empty):
// DXT5 of side 256 >> level with every level down to 1 x 1, alpha the
// darkness, colour the shadow colour.
void TrnTexStepLightEncode (TrnTexState * state, unsigned level);
