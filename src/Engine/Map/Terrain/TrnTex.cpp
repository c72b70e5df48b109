// TrnTex: the terrain's texturing state: its creation and destruction, the setters that relight or retexture the built chunks, display modes and the debug display.
#include "Engine/Map/Terrain/TrnTex.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnTexMat.h"

#include <math.h>

// A shadow colour brighter than this share of full white is dimmed to it.
#define SHADOW_BRIGHTEST (0.15f * 255.0f)

static void AssertClient (const TrnTerrain * terrain) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
}

// Light and texture tasks for every built chunk: the light changed.
static void Relight (TrnTerrain * terrain) {
    if (terrain)
        TrnUpdateRequeueRect(terrain, terrain->update.builtRect, TRN_QUEUE_LIGHT);
}

// Texture tasks (and rebuilds of high-detail chunks) for every built chunk.
static void Retexture (TrnTerrain * terrain) {
    TrnUpdateRequeueRect(terrain, terrain->update.builtRect, TRN_QUEUE_HEIGHTS);
}

// A switch of the materials: the work already queued runs first, the built
// chunks are retextured under the new setting, and that runs at once too.
template <typename Store>
static void SwitchMaterials (TrnTerrain * terrain, Store store) {
    TrnUpdateProcessPending(terrain);
    store();
    Retexture(terrain);
    TrnUpdateProcessPending(terrain);
}

//============================================================================
// Creation and destruction
//============================================================================
void TrnTexCreate (TrnTexState * state) {
    ASSERT(state);
    state->m_displayMode    = 0;
    state->altMaterials     = false;
    state->m_overlayTexture = nullptr;
    state->blackTexture     = nullptr;
    state->quality          = TrnPrefGet(TRN_PREF_TEX_QUALITY);
    state->ambient          = TRN_TEX_DEFAULT_AMBIENT;
    state->diffuse          = TRN_TEX_DEFAULT_DIFFUSE;
    state->shadowColor      = 0;
    TrnTexSetLightAngle(state, nullptr, TRN_TEX_DEFAULT_ANGLE);
    state->tileColors.SetCountExact(0);
    TrnTileSetInit(&state->tileSet);
    RandomSeed(&state->random, 0);
    state->cornerChunk   = Coord2u{ (u32)-1, (u32)-1 };
    state->m_loResBuffer = nullptr;
    state->validHiProgram = TRN_TEX_VALID_UNTRIED;
    state->validHiPass    = TRN_TEX_VALID_UNTRIED;
    state->validLoProgram = TRN_TEX_VALID_UNTRIED;
    state->normalScale    = 1.0f;
    state->shinyHeight    = 0;
    state->shinyTexture   = nullptr;
    state->shinyScale     = 0;
    state->shinyStrength  = 0;
    state->debugDisplay   = false;
    // The light buffer only where chunks are drawn (null elsewhere).
    TrnTexLightCreate(state);
    if (!PropIsInteractive())
        return;
    const u32 black     = 0x00000000u;
    state->blackTexture = GrBuildSolidColorTexture(&black);
    TrnTexSetStageFlags(state->quality);
}

void TrnTexDestroy (TrnTexState * state) {
    ASSERT(state);
    // Only an interactive context made textures; the handles are null elsewhere.
    state->m_overlayTexture = HandleCloseSafe(state->m_overlayTexture);
    state->blackTexture     = HandleCloseSafe(state->blackTexture);
    state->shinyTexture     = HandleCloseSafe(state->shinyTexture);
    TrnTexReleaseImages(state);
    TrnTexLightDestroy(state);
    TrnTileSetClear(&state->tileSet);
    state->tileColors.Free();
}

void TrnTexReleaseImages (TrnTexState * state) {
    ASSERT(state);
    if (state->m_loResBuffer)
        GrImageFree(state->m_loResBuffer);
    state->m_loResBuffer = nullptr;
    TrnTexLightRelease(state);
}

//============================================================================
// Light setters
//============================================================================
void TrnTexSetAmbient (TrnTexState * state, TrnTerrain * terrain, float ambient) {
    ASSERT(state);
    state->ambient = ambient;
    Relight(terrain);
}

void TrnTexSetDiffuse (TrnTexState * state, TrnTerrain * terrain, float diffuse) {
    ASSERT(state);
    state->diffuse = diffuse;
    Relight(terrain);
}

void TrnTexSetLightAngle (TrnTexState * state, TrnTerrain * terrain, float angle) {
    ASSERT(state);
    state->lightAngle = angle;
    state->lightDir   = Vec3{ cosf(angle), 0.0f, sinf(angle) };
    Relight(terrain);
}

void TrnTexSetShadowColor (TrnTexState * state, TrnTerrain * terrain, u16 color) {
    ASSERT(state);
    state->shadowColor = (u32)color | (u32)color << 16;
    Relight(terrain);
}

void TrnTexSetShadowColorRgb (TrnTexState * state, TrnTerrain * terrain, u8 blue, u8 green, u8 red) {
    ASSERT(state);
    unsigned b = blue, g = green, r = red;
    const unsigned brightest = r > g ? (r > b ? r : b) : (g > b ? g : b);
    // Shadow darkens: a light colour is dimmed, keeping its hue.
    if ((float)brightest > SHADOW_BRIGHTEST) {
        const float scale = SHADOW_BRIGHTEST / (float)brightest;
        b = MathRoundPos((float)b * scale);
        g = MathRoundPos((float)g * scale);
        r = MathRoundPos((float)r * scale);
    }
    const u16 color = (u16)(((r * 31 + 128) / 255) << 11 | ((g * 63 + 128) / 255) << 5 | (b * 31 + 128) / 255);
    TrnTexSetShadowColor(state, terrain, color);
}

//============================================================================
// Material switches
//============================================================================
void TrnTexSetAltMaterials (TrnTexState * state, TrnTerrain * terrain, bool alt) {
    ASSERT(state);
    if (state->altMaterials == alt)
        return;
    if (!terrain)
        state->altMaterials = alt;
    else
        SwitchMaterials(terrain, [&] { state->altMaterials = alt; });
}

void TrnTexSetQuality (TrnTexState * state, unsigned quality) {
    ASSERT(state);
    state->quality = quality;
    TrnTexSetStageFlags(quality);
}

void TrnTexSetDisplayMode (TrnTerrain * terrain, unsigned mode) {
    AssertClient(terrain);
    ASSERT_TEXT(mode < TRN_TEX_DISPLAY_MODES, "mode < TRN_TEX_DISPLAY_MODES");
    TrnTexState * state = &terrain->texturing;
    if (state->m_displayMode != mode)
        SwitchMaterials(terrain, [&] { state->m_displayMode = mode; });
}

void TrnTexSetOverlay (TrnTerrain * terrain, HGrTexture texture) {
    AssertClient(terrain);
    TrnTexState * state = &terrain->texturing;
    // The new handle first: the texture may be the one held already.
    HGrTexture kept         = texture ? HandleDuplicate(texture) : nullptr;
    HandleCloseSafe(state->m_overlayTexture);
    state->m_overlayTexture = kept;
    Retexture(terrain);
}

unsigned TrnTexGetDisplayMode (TrnTerrain * terrain, HGrTexture * overlay) {
    AssertClient(terrain);
    const TrnTexState & state = terrain->texturing;
    if (overlay)
        *overlay = state.m_displayMode == 1 ? state.m_overlayTexture : nullptr;
    return state.m_displayMode;
}

//============================================================================
// Debug display
//============================================================================
void TrnToggleDebug (TrnTerrain * terrain) {
    AssertClient(terrain);
    terrain->texturing.debugDisplay = !terrain->texturing.debugDisplay;
}

bool TrnTexGetDebugDisplay (TrnTerrain * terrain) {
    AssertClient(terrain);
    return terrain->texturing.debugDisplay;
}

//============================================================================
// Tile files
//============================================================================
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
