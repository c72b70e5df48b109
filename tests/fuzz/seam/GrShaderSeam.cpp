// GrShaderSeam: the one material the precompiled-shader reader asks the device layer for on the fuzz build.
#include "GrShaderSeam.h"

#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrShader.h"

static const void * s_chunk;
static u32          s_materialFlags;
static u32          s_layerCount;
static const i32 *  s_layers;

void GrShaderSeamSet (const void * chunk, u32 materialFlags, u32 layerCount, const i32 * layers) {
    s_chunk         = chunk;
    s_materialFlags = materialFlags;
    s_layerCount    = layerCount;
    s_layers        = layers;
}

const void * GrDdiGetShaderStages (u32, u32, u32 * shaderFlags, u32 * renderTargetMask, u32 * texTransformCount,
                                   const i32 ** texTransform) {
    *shaderFlags       = s_materialFlags;
    *renderTargetMask  = 0;
    *texTransformCount = s_layerCount;
    *texTransform      = s_layers;
    return s_chunk;
}

// No device: no metric.
bool GrDdiGetModeMetric (u32, u32, u32 *) {
    return false;
}

void GrIdSetDeviceBit (u32, u32, u32) {}
