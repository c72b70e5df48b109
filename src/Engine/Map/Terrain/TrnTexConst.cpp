// TrnTexConst: the terrain's shader constants: the shine's settings and the frame's light.
#include "Engine/Map/Terrain/TrnTexMat.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Map/Terrain/TrnTex.h"

// The smooth step of the shine's fade with height: t = (z·k + STEP_OFFSET)
// · STEP_SCALE clamped to [0, 1], fade = 1 - (3 - 2t)·t².
#define SHINY_STEP_OFFSET -0.472f
#define SHINY_STEP_SCALE  17.857141f

static void SetConstant (const char * name, float x, float y, float z, float w) {
    const float value[4] = { x, y, z, w };
    GrDeviceSetConstant(nullptr, GrMatConstRegister(name), value);
}

void TrnTexSetShiny (TrnTexState * state, const wchar_t * path, float strength, float scale, float normalScale,
                     float height) {
    ASSERT(state);
    state->shinyStrength = strength;
    state->shinyScale    = scale;
    state->normalScale   = normalScale;
    state->shinyHeight   = height;
    // Textures belong to the interactive context; a terrain made elsewhere
    // keeps the values only.
    if (PropIsInteractive()) {
        state->shinyTexture = HandleCloseSafe(state->shinyTexture);
        if (path && path[0])
            state->shinyTexture = GrTextureCreateFromFile(path, 0);
    }
    if (!GrDeviceIsCreated())
        return;
    const float inverseScale = scale != 0.0f ? 1.0f / scale : 0.0f;
    // A shiny height of 0 would make the slope infinite: it is taken as flat,
    // so the shine keeps its full strength at every height.
    const float slope = height != 0.0f ? -1.0f / (2.0f * height) : 0.0f;
    SetConstant("trnShinyScale", inverseScale, inverseScale, inverseScale, inverseScale);
    SetConstant("trnShinyStrength", strength, strength, strength, strength);
    SetConstant("trnShinyHeight", slope, 0.0f, 0.0f, 0.0f);
    SetConstant("trnNScale", normalScale, 0.0f, 0.0f, 0.0f);
    SetConstant("trnConst0", 1.0f, 0.0f, 0.0f, 0.0f);
    SetConstant("trnShinyStep", SHINY_STEP_OFFSET, SHINY_STEP_SCALE, -2.0f, 3.0f);
}

// Registered on the first frame and kept: the light is set every frame.
static bool s_lightRegistered;
static u32  s_lightAmbient;
static u32  s_lightDiffusePlusAmbient;

void TrnTexSetLight (TrnTerrain * terrain, const u8 diffuseColor[3], float diffuse, const u8 ambientColor[3],
                     float ambient, const Vec3 & lightDir) {
    ASSERT(terrain && diffuseColor && ambientColor);
    if (!s_lightRegistered) {
        s_lightAmbient            = GrMatConstRegister("lightAmbient");
        s_lightDiffusePlusAmbient = GrMatConstRegister("lightDiffusePlusAmbient");
        s_lightRegistered         = true;
    }
    if (!GrDeviceIsCreated())
        return;
    // Colours are blue, green, red; the constants red, green, blue, alpha.
    float amb[4], sum[4];
    for (unsigned c = 0; c < 3; ++c) {
        const unsigned byte = 2 - c;
        amb[c]              = (float)ambientColor[byte] / 255.0f * ambient;
        const float lit     = amb[c] + (float)diffuseColor[byte] / 255.0f * diffuse * lightDir.z;
        sum[c]              = lit < 1.0f ? lit : 1.0f;
    }
    amb[3] = 1.0f;
    sum[3] = 1.0f;
    GrDeviceSetConstant(nullptr, s_lightAmbient, amb);
    GrDeviceSetConstant(nullptr, s_lightDiffusePlusAmbient, sum);
}
